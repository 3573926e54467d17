/*
 * Stores the look and behaviour settings for one cell or a rectangle of cells, and finds the
 * setting that applies to a given cell. Each notifying setter stores its value and then calls
 * Changed, which hands the item to its collection's change notification. The coordinate setters
 * store the new value first and then re-run the dependent checks along SetCol/SetRow →
 * SetColMax/SetRowMax → SetRangeEnabled. If a check throws, the old value is put back, and the
 * notification comes from the end of that chain. Find scans the items from the last one back, so a
 * later item overrides an earlier one where they overlap.
 */
#include "CellParams.h"

#include <cstdio>

#include "CellFonts.h"

// A new parameter starts with the owner's base option set, so the owner must already answer
// Options() when its collection adds items.
TSCGCellParam::TSCGCellParam(TSCGCellParams& collection)
    : FCollection(collection), FOptions(collection.Owner().Options()) {}

TSCGCellOwner& TSCGCellParam::Owner() const {
    return FCollection.Owner();
}

int TSCGCellParam::Index() const {
    // The position is asked of the collection on each call, not stored in the item.
    return FCollection.IndexOfItem(*this);
}

void TSCGCellParam::Changed() {
    FCollection.Changed(this);
}

// FCollection is a reference and is not reassigned, so the item stays in its own collection.
// Fields are written directly, so an inverted range or an unregistered font name is copied as it
// is.
void TSCGCellParam::Assign(const TSCGCellParam& source) {
    if (&source == this) {
        return;
    }
    FAlignment = source.FAlignment;
    FCaption = source.FCaption;
    FCaptionType = source.FCaptionType;
    FCellColor = source.FCellColor;
    FCellColorEnabled = source.FCellColorEnabled;
    FCol = source.FCol;
    FColMax = source.FColMax;
    FBrushEnabled = source.FBrushEnabled;
    FFontName = source.FFontName;
    FFontColor = source.FFontColor;
    FFontColorEnabled = source.FFontColorEnabled;
    FFontWidth = source.FFontWidth;
    FImeMode = source.FImeMode;
    FImeModeEnabled = source.FImeModeEnabled;
    FLayout = source.FLayout;
    FName = source.FName;
    FOptions = source.FOptions;
    FOptionsEnabled = source.FOptionsEnabled;
    FRangeEnabled = source.FRangeEnabled;
    FRow = source.FRow;
    FRowMax = source.FRowMax;
    FTag = source.FTag;
    OnEnterCell = source.OnEnterCell;
    OnExitCell = source.OnExitCell;
    OnEnterCol = source.OnEnterCol;
    OnExitCol = source.OnExitCol;
    OnEnterRow = source.OnEnterRow;
    OnExitRow = source.OnExitRow;
    OnOutCellText = source.OnOutCellText;
    OnDrawTextOneLine = source.OnDrawTextOneLine;
    OnDrawCell = source.OnDrawCell;
    // Copying the brush is the one change that is told.
    SetBrush(source.FBrush);
}

// Each coordinate takes at least three characters. For example, Name "A" with Col 1, Row 2, ColMax
// 3 and RowMax 4 gives "A (  1,  2)-(  3,  4)". Four ints and the punctuation fit well inside the
// 64-byte buffer.
std::string TSCGCellParam::GetDisplayName() const {
    char coordinates[64];
    std::snprintf(coordinates, sizeof coordinates, " (%3d,%3d)-(%3d,%3d)", FCol, FRow, FColMax,
                  FRowMax);
    return FName + coordinates;
}

// The bounds are inclusive. With Col 2..4 and Row 1..1, the parameter covers (3,1) but not (5,1).
// Without the range, ColMax and RowMax are ignored and only (Col, Row) matches.
bool TSCGCellParam::Covers(int col, int row) const {
    if (FRangeEnabled) {
        return FCol <= col && col <= FColMax && FRow <= row && row <= FRowMax;
    }
    return col == FCol && row == FRow;
}

void TSCGCellParam::SetAlignment(TAlignment value) {
    FAlignment = value;
    Changed();
}

void TSCGCellParam::SetCaption(std::string value) {
    FCaption = std::move(value);
    Changed();
}

void TSCGCellParam::SetCaptionType(TSCGCellCaptionType value) {
    FCaptionType = value;
    Changed();
}

void TSCGCellParam::SetCellColor(TSCGColor value) {
    FCellColor = value;
    Changed();
}

void TSCGCellParam::SetCellColorEnabled(bool value) {
    FCellColorEnabled = value;
    Changed();
}

// The check runs after the store so that it sees the new value. Any exception restores the old
// value and is rethrown. Because the checks end in SetRangeEnabled, a successful store is notified
// from inside the check.
template <typename Check>
void TSCGCellParam::StoreChecked(int& field, int value, Check check) {
    const int previous = field;
    field = value;
    try {
        check();
    } catch (...) {
        field = previous;
        throw;
    }
}

// A negative value is refused before anything is stored. The check re-sets ColMax to its current
// value, which re-runs the range check. With the range on and ColMax 3, SetCol(5) throws and Col
// keeps its previous value.
void TSCGCellParam::SetCol(int value) {
    if (value < 0) {
        throw ESCGRangeError(GetDisplayName() + ".Col の値が 0 を下まわりました");
    }
    StoreChecked(FCol, value, [this] { SetColMax(FColMax); });
}

// There is no lower bound here; only the inversion check applies, and only while RangeEnabled is
// true.
void TSCGCellParam::SetColMax(int value) {
    StoreChecked(FColMax, value, [this] { SetRangeEnabled(FRangeEnabled); });
}

// Same scheme as SetCol, chained through SetRowMax.
void TSCGCellParam::SetRow(int value) {
    if (value < 0) {
        throw ESCGRangeError(GetDisplayName() + ".Row の値が 0 を下まわりました");
    }
    StoreChecked(FRow, value, [this] { SetRowMax(FRowMax); });
}

void TSCGCellParam::SetRowMax(int value) {
    StoreChecked(FRowMax, value, [this] { SetRangeEnabled(FRangeEnabled); });
}

// Turning the range off never fails. While the owner is loading, no check is made, so a loader can
// set Col before ColMax without a passing failure.
void TSCGCellParam::SetRangeEnabled(bool value) {
    if (value && !Owner().Loading() && (FCol > FColMax || FRow > FRowMax)) {
        throw ESCGRangeError("範囲が不正です");
    }
    FRangeEnabled = value;
    Changed();
}

void TSCGCellParam::SetBrush(const TSCGBrush& value) {
    FBrush = value;
    Changed();
}

void TSCGCellParam::SetBrushEnabled(bool value) {
    FBrushEnabled = value;
    Changed();
}

// An empty name and any name set while loading are stored without a lookup. Outside loading, the
// lookup throws ESCGFontError for a name the owner's fonts do not know.
void TSCGCellParam::SetFontName(std::string value) {
    if (!value.empty() && !Owner().Loading()) {
        try {
            Owner().Fonts().IndexOf(value);
        } catch (const ESCGFontError&) {
            // An unknown name is dropped rather than refused: the cell falls back to the grid's
            // font.
            value.clear();
        }
    }
    FFontName = std::move(value);
    Changed();
}

void TSCGCellParam::SetFontColor(TSCGColor value) {
    FFontColor = value;
    Changed();
}

void TSCGCellParam::SetFontColorEnabled(bool value) {
    FFontColorEnabled = value;
    Changed();
}

// Zero is accepted; only negative values throw.
void TSCGCellParam::SetFontWidth(int value) {
    if (value < 0) {
        throw ESCGRangeError(GetDisplayName() + ".FontWidth の値が範囲を超えました");
    }
    FFontWidth = value;
    Changed();
}

void TSCGCellParam::SetLayout(TTextLayout value) {
    FLayout = value;
    Changed();
}

void TSCGCellParam::SetOptions(TGridOptions value) {
    FOptions = value;
    Changed();
}

void TSCGCellParam::SetOptionsEnabled(bool value) {
    FOptionsEnabled = value;
    Changed();
}

// The items are released here, in the derived destructor, before the base collection's destructor
// runs.
TSCGCellParams::~TSCGCellParams() {
    FItems.clear();
}

// Scanning from the back returns the last covering item. If nothing covers the cell, the result is
// nullptr; it never creates an item.
TSCGCellParam* TSCGCellParams::Find(int col, int row) const {
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if ((*it)->Covers(col, row)) {
            return it->get();
        }
    }
    return nullptr;
}
