/*
 * Keeps the grid's named fonts in step with the cell parameters that name them: renaming a font
 * renames those references and releasing one clears them. Names are checked and references
 * followed only when the owner is not loading.
 */
#include "CellFonts.h"

#include "CellParams.h"

TSCGCellFont::TSCGCellFont(TSCGCellFonts& collection)
    : FCollection(collection), FFont(collection.Owner().Font()) {}

TSCGCellFont::~TSCGCellFont() {
    // The parameters outlive their fonts, so cells that used this one fall back to the grid's.
    TSCGCellParams& params = Owner().CellParams();
    for (int i = 0; i < params.Count(); ++i) {
        TSCGCellParam& param = params.Items(i);
        if (param.FontName() == FName) {
            param.SetFontName({});
        }
    }
}

TSCGCellOwner& TSCGCellFont::Owner() const {
    return FCollection.Owner();
}

int TSCGCellFont::Index() const {
    return FCollection.IndexOfItem(*this);
}

void TSCGCellFont::Assign(const TSCGCellFont& source) {
    if (&source == this) {
        return;
    }
    // The name is set directly, so only SetFont's notification is sent.
    FName = source.FName;
    SetFont(source.FFont);
}

// For name "Title", face "Sans" and size 10 this gives "Title( Sans, 10 )".
std::string TSCGCellFont::GetDisplayName() const {
    return FName + "( " + FFont.Name + ", " + std::to_string(FFont.Size) + " )";
}

void TSCGCellFont::SetFont(const TSCGFont& value) {
    FFont = value;
    FCollection.Changed(this);
}

void TSCGCellFont::SetName(std::string value) {
    if (value.empty()) {
        throw ESCGFontError("フォント名は空にできません");
    }
    // Everything that can throw comes before any change, so a rejected name leaves the fonts and
    // parameters as they were.
    if (!Owner().Loading()) {
        for (const auto& font : FCollection.FItems) {
            if (font->FName == value) {
                throw ESCGFontError("このフォント名はすでに使用されています");
            }
        }
        TSCGCellParams& params = Owner().CellParams();
        for (int i = 0; i < params.Count(); ++i) {
            TSCGCellParam& param = params.Items(i);
            // Compared with the old name, so this must run before FName changes.
            if (param.FFontName == FName) {
                param.FFontName = value;
                param.Changed();
            }
        }
    }
    FName = std::move(value);
    FCollection.Changed(this);
}

TSCGCellFonts::~TSCGCellFonts() {
    // Releases the fonts while this object is still whole, so each font's release still reaches
    // the parameters.
    Clear();
}

int TSCGCellFonts::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->FName == name) {
            return static_cast<int>(i);
        }
    }
    throw ESCGFontError("CellParams で指定されたフォント名が Fonts に登録されていません");
}
