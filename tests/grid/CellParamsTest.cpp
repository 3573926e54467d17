/*
 * Tests the two collections a grid owns: cell parameters that match one cell or an inclusive range
 * and may name a font, and named fonts. TestOwner supplies what the items read from their owner:
 * the grid options and default font copied into new items, and a Loading flag that turns off most
 * checks during bulk loading. A setter that refuses a value throws and keeps the old one, and most
 * setters report the changed item through the collection's OnUpdate. Renaming, deleting or
 * clearing fonts rewrites the font names held by parameters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>

#include "CellFonts.h"
#include "CellParams.h"

using ::testing::ElementsAre;

namespace {

// Stands in for the grid: owns both collections, fonts released before parameters.
struct TestOwner : TSCGCellOwner {
    TGridOptions options = TGridOptions::FromBits(31);
    TSCGFont font{"Sans", 10};
    bool loading = false;
    // Members are destroyed in reverse order of declaration, so fonts, declared after params, go
    // first. This is why releasing the owner can still clear font references on live parameters.
    TSCGCellParams params{*this};
    TSCGCellFonts fonts{*this};

    TSCGCellParams& CellParams() override { return params; }
    TSCGCellFonts& Fonts() override { return fonts; }
    TGridOptions Options() const override { return options; }
    TSCGFont Font() const override { return font; }
    bool Loading() const override { return loading; }
};

// The range is turned on last. Turning it on checks Col..ColMax and Row..RowMax once against the
// finished bounds. Turning it on first would make each later setter check against bounds that are
// not set yet.
TSCGCellParam& AddRange(TSCGCellParams& params, int col, int row, int colMax, int rowMax) {
    TSCGCellParam& p = params.Add();
    p.SetColMax(colMax);
    p.SetRowMax(rowMax);
    p.SetCol(col);
    p.SetRow(row);
    p.SetRangeEnabled(true);
    return p;
}

// The range stays off, so only (col, row) matches, and ColMax and RowMax, still 0, are ignored.
TSCGCellParam& AddCell(TSCGCellParams& params, int col, int row) {
    TSCGCellParam& p = params.Add();
    p.SetCol(col);
    p.SetRow(row);
    return p;
}

// Returns the what() text of a std::exception thrown by call. If nothing is thrown it returns "(no
// exception)", so a missing throw shows up as a failed comparison. Other exception types are not
// caught.
template <typename Call>
std::string MessageOf(Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace

// Find returns the last-added parameter that covers the cell, so later items override earlier
// ones, and range bounds include both ends. For example, (2,3) matches item 0 as a single cell and
// item 1 through its range 1..4, and the result is index 1.
TEST(CellParams, LaterParameterWinsAndRangesAreInclusive) {
    TestOwner owner;
    AddCell(owner.params, 2, 3);                          // 0
    AddRange(owner.params, 1, 1, 4, 4);                   // 1
    // ColMax stays 0, below Col 3. This raises no error because the range is off.
    TSCGCellParam& single = AddCell(owner.params, 3, 3);  // 2: ColMax/RowMax below Col/Row
    EXPECT_EQ(single.ColMax(), 0);
    AddRange(owner.params, 5, 5, 5, 5);  // 3: a one-cell range
    struct Case {
        int col, row, expected;
    };
    const Case cases[] = {
        {2, 3, 1},   // covered by 0 and 1: the later one
        {3, 3, 2},   // a single cell ignores its smaller ColMax/RowMax
        {1, 1, 1},   // range corners are included
        {4, 4, 1},   //
        {5, 5, 3},   //
        {5, 4, -1},  // next to the one-cell range
        {0, 0, -1},  // a single cell only matches its own coordinates
        {0, 3, -1},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        const TSCGCellParam* found = owner.params.Find(c.col, c.row);
        EXPECT_EQ(found ? found->Index() : -1, c.expected);
    }
}

// Add gives fixed initial values, every Enabled flag off, and a name numbered from the item count.
// The owner's options are copied when the item is created, so later changes to owner.options do
// not reach it. A new font takes the owner's font.
TEST(CellParams, NewItemsTakeTheInitialValuesAndNumberedNames) {
    TestOwner owner;
    owner.options = TGridOptions{TGridOption::goEditing, TGridOption::goTabs};
    const TSCGCellParam& p = owner.params.Add();
    EXPECT_EQ(p.Name(), "パラメータ1");
    EXPECT_EQ(p.Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(p.Caption(), "");
    EXPECT_EQ(p.CaptionType(), TSCGCellCaptionType::ctCellText);
    EXPECT_EQ(p.CellColor().Value(), 0x80000005u);
    EXPECT_EQ(p.FontColor().Value(), 0x80000008u);
    EXPECT_EQ(p.Brush(), (TSCGBrush{TSCGColor::FromValue(0xFFFFFF), TBrushStyle::bsSolid}));
    EXPECT_EQ(p.FontWidth(), 1);
    EXPECT_EQ(p.ImeMode(), TImeMode::imDontCare);
    EXPECT_EQ(p.Layout(), TTextLayout::tlTop);
    EXPECT_EQ(p.Options(), owner.options);  // the base set at creation …
    owner.options = TGridOptions{};
    EXPECT_EQ(p.Options(), (TGridOptions{TGridOption::goEditing, TGridOption::goTabs}));  // … kept
    EXPECT_FALSE(p.CellColorEnabled() || p.FontColorEnabled() || p.BrushEnabled() ||
                 p.ImeModeEnabled() || p.OptionsEnabled() || p.RangeEnabled());
    EXPECT_EQ(owner.params.Add().Name(), "パラメータ2");

    const TSCGCellFont& f = owner.fonts.Add();
    EXPECT_EQ(f.Name(), "フォント1");
    EXPECT_EQ(f.Font(), owner.font);
}

// Each coordinate is right-aligned to width 3. Wider values such as 1234 are not cut. A font shows
// as name( family, size ).
TEST(CellParams, DisplayNamesRightAlignTheCoordinates) {
    TestOwner owner;
    TSCGCellParam& p = owner.params.Add();
    EXPECT_EQ(p.GetDisplayName(), "パラメータ1 (  0,  0)-(  0,  0)");
    p.SetColMax(123);
    p.SetRowMax(1234);
    p.SetCol(5);
    p.SetRow(12);
    EXPECT_EQ(p.GetDisplayName(), "パラメータ1 (  5, 12)-(123,1234)");
    TSCGCellFont& f = owner.fonts.Add();
    EXPECT_EQ(f.GetDisplayName(), "フォント1( Sans, 10 )");
}

// Each case starts from Col 2..3, Row 2..3, with the range off or on. Negative Col, Row and
// FontWidth are refused in both cases, and the message starts with the display name. A start past
// its Max, or a Max below its start, is refused only while the range is on. Each change runs
// twice, once for the message and once for the ESCGRangeError type. The old value and RangeEnabled
// must stay.
TEST(CellParams, ChecksRefuseAndKeepThePreviousValue) {
    struct Case {
        const char* name;
        bool range;  // RangeEnabled before the change (with Col 2..3, Row 2..3)
        std::function<void(TSCGCellParam&)> change;
        std::string message;
        std::function<int(const TSCGCellParam&)> kept;
        int keptValue;
    };
    const std::string display = "パラメータ1 (  2,  2)-(  3,  3)";
    const Case cases[] = {
        {"ColBelowZero", false, [](auto& p) { p.SetCol(-1); },
         display + ".Col の値が 0 を下まわりました", [](auto& p) { return p.Col(); }, 2},
        {"RowBelowZero", false, [](auto& p) { p.SetRow(-1); },
         display + ".Row の値が 0 を下まわりました", [](auto& p) { return p.Row(); }, 2},
        {"FontWidthBelowZero", false, [](auto& p) { p.SetFontWidth(-1); },
         display + ".FontWidth の値が範囲を超えました", [](auto& p) { return p.FontWidth(); }, 1},
        {"ColPastColMax", true, [](auto& p) { p.SetCol(5); }, "範囲が不正です",
         [](auto& p) { return p.Col(); }, 2},
        {"RowPastRowMax", true, [](auto& p) { p.SetRow(4); }, "範囲が不正です",
         [](auto& p) { return p.Row(); }, 2},
        {"ColMaxBelowCol", true, [](auto& p) { p.SetColMax(1); }, "範囲が不正です",
         [](auto& p) { return p.ColMax(); }, 3},
        {"RowMaxBelowRow", true, [](auto& p) { p.SetRowMax(0); }, "範囲が不正です",
         [](auto& p) { return p.RowMax(); }, 3},
        {"ColBelowZeroInARange", true, [](auto& p) { p.SetCol(-1); },
         display + ".Col の値が 0 を下まわりました", [](auto& p) { return p.Col(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestOwner owner;
        TSCGCellParam& p = AddRange(owner.params, 2, 2, 3, 3);
        p.SetRangeEnabled(c.range);
        EXPECT_EQ(MessageOf([&] { c.change(p); }), c.message);
        EXPECT_THROW(c.change(p), ESCGRangeError);
        EXPECT_EQ(c.kept(p), c.keptValue);
        EXPECT_EQ(p.RangeEnabled(), c.range);
    }
}

// With the range off, Col may exceed ColMax. Turning the range on then checks the bounds, refuses,
// and leaves the range off. An enabled range at 0..3 that is set straight to Col 7 would be
// refused, so ColMax is raised first. The result covers columns 7..9 and only row 0.
TEST(CellParams, RangeCheckOnlyWhileTheRangeIsOn) {
    TestOwner owner;
    TSCGCellParam& p = owner.params.Add();
    p.SetColMax(3);
    p.SetCol(5);  // no range: ColMax is ignored
    EXPECT_EQ(p.Col(), 5);
    EXPECT_EQ(MessageOf([&] { p.SetRangeEnabled(true); }), "範囲が不正です");
    EXPECT_FALSE(p.RangeEnabled());
    // Moving an enabled range to the right: widen first, then move.
    p.SetCol(0);
    p.SetRangeEnabled(true);
    p.SetColMax(9);
    p.SetCol(7);
    EXPECT_EQ(p.Col(), 7);
    EXPECT_TRUE(p.Covers(9, 0));
    EXPECT_FALSE(p.Covers(6, 0));
}

// While owner.loading is true, range checks and the registered-font check are skipped. A font
// rename is then neither checked for uniqueness nor passed on to parameters, so two fonts share
// "same" and IndexOf returns the first, 0.
TEST(CellParams, BulkLoadingSkipsTheChecks) {
    TestOwner owner;
    owner.loading = true;
    TSCGCellParam& p = owner.params.Add();
    p.SetRangeEnabled(true);
    p.SetCol(5);  // properties arrive in any order
    p.SetFontName("未登録");
    EXPECT_EQ(p.Col(), 5);
    EXPECT_EQ(p.FontName(), "未登録");
    TSCGCellFont& a = owner.fonts.Add();
    TSCGCellFont& b = owner.fonts.Add();
    a.SetName("same");
    b.SetName("same");                  // no uniqueness check …
    EXPECT_EQ(p.FontName(), "未登録");  // … and no rename of references
    EXPECT_EQ(owner.fonts.IndexOf("same"), 0);
    // Negative coordinates and empty font names are refused all the same.
    EXPECT_THROW(p.SetCol(-1), ESCGRangeError);
    EXPECT_THROW(a.SetName(""), ESCGFontError);
}

// A registered name is stored. An unregistered name, compared byte for byte, does not throw but
// stores an empty name. Each of the four SetFontName calls reports the item through OnUpdate,
// including the one that cleared the name. Outside loading, IndexOf throws for a name that is not
// registered.
TEST(CellParams, FontNameMustBeRegistered) {
    TestOwner owner;
    owner.fonts.Add().SetName("見出し");
    TSCGCellParam& p = owner.params.Add();
    int updates = 0;
    owner.params.OnUpdate = [&](TSCGCellParam* item) {
        EXPECT_EQ(item, &p);
        ++updates;
    };
    p.SetFontName("見出し");
    EXPECT_EQ(p.FontName(), "見出し");
    EXPECT_NO_THROW(p.SetFontName("見出"));  // lookups are exact, byte for byte
    EXPECT_EQ(p.FontName(), "");
    p.SetFontName("見出し");
    p.SetFontName("");
    EXPECT_EQ(p.FontName(), "");
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(MessageOf([&] { owner.fonts.IndexOf("本文"); }),
              "CellParams で指定されたフォント名が Fonts に登録されていません");
}

// SetName refuses an empty name and any name already in use, including the font's own current
// name, and keeps the old name. A successful rename rewrites only the parameters that named the
// old name, and the font keeps its index.
TEST(CellParams, NamingAFont) {
    TestOwner owner;
    TSCGCellFont& first = owner.fonts.Add();
    TSCGCellFont& second = owner.fonts.Add();
    TSCGCellParam& a = owner.params.Add();
    TSCGCellParam& b = owner.params.Add();
    a.SetFontName("フォント1");
    b.SetFontName("フォント2");
    EXPECT_EQ(MessageOf([&] { first.SetName(""); }), "フォント名は空にできません");
    EXPECT_EQ(MessageOf([&] { first.SetName("フォント2"); }),
              "このフォント名はすでに使用されています");
    EXPECT_EQ(MessageOf([&] { first.SetName("フォント1"); }),
              "このフォント名はすでに使用されています");
    EXPECT_EQ(first.Name(), "フォント1");
    first.SetName("見出し");
    EXPECT_EQ(first.Name(), "見出し");
    EXPECT_EQ(a.FontName(), "見出し");  // references follow the rename
    EXPECT_EQ(b.FontName(), "フォント2");
    EXPECT_EQ(second.Index(), 1);
}

// Deleting a font clears FontName only on the parameters that named it. After the delete one font
// is left, so the count-based default name of the next font repeats that font's name. IndexOf then
// returns the surviving original at 0. Clear removes every reference. Items and Delete past the
// end throw std::out_of_range, and only indices 0 and 1 exist in params.
TEST(CellParams, RemovingAFontClearsTheReferences) {
    TestOwner owner;
    owner.fonts.Add();
    owner.fonts.Add();
    TSCGCellParam& a = owner.params.Add();
    TSCGCellParam& b = owner.params.Add();
    a.SetFontName("フォント1");
    b.SetFontName("フォント2");
    owner.fonts.Delete(0);
    EXPECT_EQ(a.FontName(), "");
    EXPECT_EQ(b.FontName(), "フォント2");
    // Default names count the items, so a later font may repeat a name; the first one wins.
    EXPECT_EQ(owner.fonts.Add().Name(), "フォント2");
    EXPECT_EQ(owner.fonts.IndexOf("フォント2"), 0);
    owner.fonts.Clear();
    EXPECT_EQ(b.FontName(), "");
    EXPECT_THROW(owner.fonts.Items(0), std::out_of_range);
    EXPECT_THROW(owner.params.Delete(2), std::out_of_range);
}

// Destroying the owner releases the fonts first. Their release clears the parameter's FontName and
// reports the item while params still exists, so seen gets "" exactly once. A list-wide notice
// would show up as "(list)".
TEST(CellParams, ReleasingTheOwnerClearsReferencesWhileParametersLive) {
    auto owner = std::make_unique<TestOwner>();
    owner->fonts.Add();
    owner->params.Add().SetFontName("フォント1");
    std::vector<std::string> seen;
    owner->params.OnUpdate = [&](TSCGCellParam* item) {
        seen.push_back(item ? item->FontName() : "(list)");
    };
    owner.reset();
    EXPECT_THAT(seen, ElementsAre(""));
}

// The source is built while loading, so it can hold an inverted range and an unregistered font.
// Assign copies every property, flag, the Tag and the event handlers, without validation, and
// reports once. OnExitCell stays empty because the source never set it.
TEST(CellParams, AssignCopiesEverythingWithoutChecks) {
    TestOwner owner;
    owner.loading = true;
    TSCGCellParam& source = owner.params.Add();
    source.SetRangeEnabled(true);
    source.SetCol(4);  // an inverted range, possible only while loading
    source.SetRow(6);
    source.SetColMax(1);
    source.SetRowMax(2);
    source.SetFontName("未登録");
    source.SetAlignment(TAlignment::taCenter);
    source.SetCaption("見出し");
    source.SetCaptionType(TSCGCellCaptionType::ctTop);
    source.SetCellColor(TSCGColor::Rgb(1, 2, 3));
    source.SetCellColorEnabled(true);
    source.SetBrush({TSCGColor::Rgb(4, 5, 6), TBrushStyle::bsCross});
    source.SetBrushEnabled(true);
    source.SetFontColor(TSCGColor::Rgb(7, 8, 9));
    source.SetFontColorEnabled(true);
    source.SetFontWidth(3);
    source.SetImeMode(TImeMode::imHira);
    source.SetImeModeEnabled(true);
    source.SetLayout(TTextLayout::tlBottom);
    source.SetName("元");
    source.SetOptions(TGridOptions{TGridOption::goRowSelect});
    source.SetOptionsEnabled(true);
    source.SetTag(42);
    int entered = 0;
    source.OnEnterCell = [&](auto&, auto&, int, int, int, int) { ++entered; };
    // Checks are back on before Assign, which shows that Assign skips them itself.
    owner.loading = false;

    TSCGCellParam& copy = owner.params.Add();
    int updates = 0;
    owner.params.OnUpdate = [&](TSCGCellParam*) { ++updates; };
    copy.Assign(source);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(copy.GetDisplayName(), "元 (  4,  6)-(  1,  2)");
    EXPECT_TRUE(copy.RangeEnabled());
    EXPECT_EQ(copy.FontName(), "未登録");
    EXPECT_EQ(copy.Alignment(), TAlignment::taCenter);
    EXPECT_EQ(copy.Caption(), "見出し");
    EXPECT_EQ(copy.CaptionType(), TSCGCellCaptionType::ctTop);
    EXPECT_EQ(copy.CellColor(), TSCGColor::Rgb(1, 2, 3));
    EXPECT_TRUE(copy.CellColorEnabled());
    EXPECT_EQ(copy.Brush(), source.Brush());
    EXPECT_TRUE(copy.BrushEnabled());
    EXPECT_EQ(copy.FontColor(), TSCGColor::Rgb(7, 8, 9));
    EXPECT_TRUE(copy.FontColorEnabled());
    EXPECT_EQ(copy.FontWidth(), 3);
    EXPECT_EQ(copy.ImeMode(), TImeMode::imHira);
    EXPECT_TRUE(copy.ImeModeEnabled());
    EXPECT_EQ(copy.Layout(), TTextLayout::tlBottom);
    EXPECT_EQ(copy.Options(), (TGridOptions{TGridOption::goRowSelect}));
    EXPECT_TRUE(copy.OptionsEnabled());
    EXPECT_EQ(copy.Tag(), 42);
    ASSERT_TRUE(copy.OnEnterCell);
    EXPECT_FALSE(copy.OnExitCell);

    // A font copies its name without the uniqueness check.
    TSCGCellFont& font = owner.fonts.Add();
    font.SetFont({"Serif", 14, TSCGColor::Rgb(9, 9, 9), true});
    TSCGCellFont& twin = owner.fonts.Add();
    twin.Assign(font);
    EXPECT_EQ(twin.Name(), "フォント1");
    EXPECT_EQ(twin.Font(), font.Font());
}

// Assign replaces the target's existing item with copies that belong to the target, as
// Collection() shows, and reports once after all items are copied. Names are copied as they are,
// so the second item keeps the source's default name "パラメータ2".
TEST(CellParams, CollectionAssignReplacesTheItems) {
    TestOwner from;
    AddRange(from.params, 1, 1, 2, 2).SetName("範囲");
    AddCell(from.params, 3, 3);
    from.fonts.Add().SetName("太字");
    TestOwner to;
    to.params.Add();
    int updates = 0;
    to.params.OnUpdate = [&](TSCGCellParam*) { ++updates; };
    to.params.Assign(from.params);
    to.fonts.Assign(from.fonts);
    EXPECT_EQ(updates, 1);  // told once, at the end
    ASSERT_EQ(to.params.Count(), 2);
    EXPECT_EQ(to.params.Items(0).GetDisplayName(), "範囲 (  1,  1)-(  2,  2)");
    EXPECT_EQ(&to.params.Items(0).Collection(), &to.params);
    EXPECT_EQ(to.params.Items(1).Name(), "パラメータ2");
    EXPECT_EQ(to.fonts.IndexOf("太字"), 0);
}

// Each case uses a fresh owner. The listed setters report the item once. Name, Tag, ImeMode and
// ImeModeEnabled change without reporting, and a refused change reports nothing.
TEST(CellParams, NotifyingAndDirectSetters) {
    struct Case {
        const char* name;
        std::function<void(TSCGCellParam&)> change;
        int updates;
    };
    const Case cases[] = {
        {"Alignment", [](auto& p) { p.SetAlignment(TAlignment::taCenter); }, 1},
        {"Caption", [](auto& p) { p.SetCaption("c"); }, 1},
        {"CaptionType", [](auto& p) { p.SetCaptionType(TSCGCellCaptionType::ctFooter); }, 1},
        {"CellColor", [](auto& p) { p.SetCellColor(TSCGColor::Rgb(1, 1, 1)); }, 1},
        {"Col", [](auto& p) { p.SetCol(3); }, 1},
        {"ColMax", [](auto& p) { p.SetColMax(3); }, 1},
        {"Row", [](auto& p) { p.SetRow(3); }, 1},
        {"RowMax", [](auto& p) { p.SetRowMax(3); }, 1},
        {"Brush", [](auto& p) { p.SetBrush({}); }, 1},
        {"FontWidth", [](auto& p) { p.SetFontWidth(0); }, 1},
        {"Layout", [](auto& p) { p.SetLayout(TTextLayout::tlCenter); }, 1},
        {"Options", [](auto& p) { p.SetOptions({}); }, 1},
        {"RangeEnabled", [](auto& p) { p.SetRangeEnabled(true); }, 1},
        {"Name", [](auto& p) { p.SetName("n"); }, 0},
        {"Tag", [](auto& p) { p.SetTag(1); }, 0},
        {"ImeMode", [](auto& p) { p.SetImeMode(TImeMode::imOpen); }, 0},
        {"ImeModeEnabled", [](auto& p) { p.SetImeModeEnabled(true); }, 0},
        {"FailedCol", [](auto& p) { EXPECT_ANY_THROW(p.SetCol(-2)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestOwner owner;
        TSCGCellParam& p = owner.params.Add();
        int updates = 0;
        owner.params.OnUpdate = [&](TSCGCellParam* item) {
            EXPECT_EQ(item, &p);
            ++updates;
        };
        c.change(p);
        EXPECT_EQ(updates, c.updates);
    }
    std::vector<TSCGCellFont*> told;  // outlives the owner, whose release is told too
    TestOwner owner;
    owner.fonts.OnUpdate = [&](TSCGCellFont* item) { told.push_back(item); };
    TSCGCellFont& f = owner.fonts.Add();
    f.SetFont({"Mono", 12});
    // Add reports nullptr, a list-wide notice, and SetFont then reports the font itself.
    EXPECT_THAT(told, ElementsAre(nullptr, &f));
}
