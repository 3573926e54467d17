#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CellCollection.h"
#include "CellTypes.h"

class TSCGCellFonts;

// A font registered under a name that cell parameters refer to. Releasing it clears the
// FontName of every parameter that names it.
class TSCGCellFont {
public:
    // Items are made by their collection (TSCGCellFonts::Add).
    explicit TSCGCellFont(TSCGCellFonts& collection);
    TSCGCellFont(const TSCGCellFont&) = delete;
    TSCGCellFont& operator=(const TSCGCellFont&) = delete;
    ~TSCGCellFont();

    TSCGCellFonts& Collection() const { return FCollection; }
    int Index() const;
    // Copies the font and the name, without the uniqueness check.
    void Assign(const TSCGCellFont& source);
    // Name, face name and size in points.
    std::string GetDisplayName() const;

    const TSCGFont& Font() const { return FFont; }
    void SetFont(const TSCGFont& value);
    const std::string& Name() const { return FName; }
    // Fails for an empty name and for a name any font already has (this one's included);
    // parameters that named the old name name the new one afterwards.
    void SetName(std::string value);

private:
    friend class TSCGCellFonts;
    friend class TSCGCollection<TSCGCellFonts, TSCGCellFont>;
    TSCGCellOwner& Owner() const;

    TSCGCellFonts& FCollection;
    TSCGFont FFont;
    std::string FName;
};

// The grid's named fonts.
class TSCGCellFonts : public TSCGCollection<TSCGCellFonts, TSCGCellFont> {
public:
    explicit TSCGCellFonts(TSCGCellOwner& owner) : TSCGCollection(owner) {}
    ~TSCGCellFonts();

    // A new font at the end, a copy of the grid's, named "フォント" and the count after
    // insertion; the name is not checked.
    TSCGCellFont& Add() { return AddNamed("フォント"); }
    // The first font named exactly name; throws ESCGFontError when there is none.
    int IndexOf(const std::string& name) const;
};
