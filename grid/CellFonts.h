#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    TSCGCellOwner& Owner() const;

    TSCGCellFonts& FCollection;
    TSCGFont FFont;
    std::string FName;
};

// The grid's named fonts.
class TSCGCellFonts {
public:
    explicit TSCGCellFonts(TSCGCellOwner& owner) : FOwner(owner) {}
    TSCGCellFonts(const TSCGCellFonts&) = delete;
    TSCGCellFonts& operator=(const TSCGCellFonts&) = delete;
    ~TSCGCellFonts();

    TSCGCellOwner& Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // A new font at the end, a copy of the grid's, named "フォント" and the count after
    // insertion; the name is not checked.
    TSCGCellFont& Add();
    // An index outside 0 … Count−1 throws std::out_of_range.
    TSCGCellFont& Items(int index) const;
    void Delete(int index);
    void Clear();
    void Assign(const TSCGCellFonts& source);
    // The first font named exactly name; throws ESCGFontError when there is none.
    int IndexOf(const std::string& name) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Told after a font changed (the font) or after fonts were added or removed (nullptr).
    std::function<void(TSCGCellFont* item)> OnUpdate;

private:
    friend class TSCGCellFont;
    void Changed(TSCGCellFont* item);
    int IndexOfItem(const TSCGCellFont& item) const;

    TSCGCellOwner& FOwner;
    std::vector<std::unique_ptr<TSCGCellFont>> FItems;
    int FUpdateCount = 0;
};
