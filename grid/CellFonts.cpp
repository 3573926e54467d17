#include "CellFonts.h"

#include "CellParams.h"

namespace {

std::string ListIndexMessage(int index) {
    return "リストのインデックスが範囲を超えています (" + std::to_string(index) + ")";
}

}  // namespace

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
    FName = source.FName;
    SetFont(source.FFont);
}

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
    if (!Owner().Loading()) {
        for (const auto& font : FCollection.FItems) {
            if (font->FName == value) {
                throw ESCGFontError("このフォント名はすでに使用されています");
            }
        }
        TSCGCellParams& params = Owner().CellParams();
        for (int i = 0; i < params.Count(); ++i) {
            TSCGCellParam& param = params.Items(i);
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
    Clear();
}

TSCGCellFont& TSCGCellFonts::Add() {
    FItems.push_back(std::make_unique<TSCGCellFont>(*this));
    TSCGCellFont& item = *FItems.back();
    item.FName = "フォント" + std::to_string(Count());
    Changed(nullptr);
    return item;
}

TSCGCellFont& TSCGCellFonts::Items(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range(ListIndexMessage(index));
    }
    return *FItems[static_cast<std::size_t>(index)];
}

void TSCGCellFonts::Delete(int index) {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range(ListIndexMessage(index));
    }
    // Out of the list first, so that the parameters it updates on release see the fonts as
    // they will be.
    std::unique_ptr<TSCGCellFont> removed = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    removed.reset();
    Changed(nullptr);
}

void TSCGCellFonts::Clear() {
    if (FItems.empty()) {
        return;
    }
    std::vector<std::unique_ptr<TSCGCellFont>> removed = std::move(FItems);
    FItems.clear();
    removed.clear();
    Changed(nullptr);
}

void TSCGCellFonts::Assign(const TSCGCellFonts& source) {
    if (&source == this) {
        return;
    }
    WithUpdate(*this, [&] {
        Clear();
        for (const auto& item : source.FItems) {
            Add().Assign(*item);
        }
    });
}

int TSCGCellFonts::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->FName == name) {
            return static_cast<int>(i);
        }
    }
    throw ESCGFontError("CellParams で指定されたフォント名が Fonts に登録されていません");
}

void TSCGCellFonts::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        Changed(nullptr);
    }
}

void TSCGCellFonts::Changed(TSCGCellFont* item) {
    if (FUpdateCount == 0 && OnUpdate) {
        OnUpdate(item);
    }
}

int TSCGCellFonts::IndexOfItem(const TSCGCellFont& item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == &item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
