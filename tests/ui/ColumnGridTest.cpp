/*
 * Tests for TStrColGrid, a grid view over a TGridData store that paints each cell through hooks
 * and per-cell parameters. The fixture loads three rows of three cells, builds the grid with a
 * palette of distinct colours and an unantialiased 12-pixel font, and shows it. Most tests call
 * RenderCell on a 50×20 rectangle and read single pixels, or install OnDrawTextOneLine to see the
 * bands a cell is split into. Other tests drive focus, keys and mouse clicks to check the order of
 * exit, enter and changed notifications, refusals by throwing handlers, editor setup, tooltips,
 * column fitting and teardown order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <new>

#include "GridData.h"
#include "StrColGrid.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Draw states passed to RenderCell: kCurrent marks the focused cell within the selection, and
// kFixed marks a header cell.
constexpr TGridDrawState kPlain{};
constexpr TGridDrawState kSelected{TGridDrawFlag::gdSelected};
constexpr TGridDrawState kCurrent{TGridDrawFlag::gdSelected, TGridDrawFlag::gdFocused};
constexpr TGridDrawState kFixed{TGridDrawFlag::gdFixed};
// Every pixel test renders into this rectangle, so x runs from 0 to 49 and y from 0 to 19.
const QRect kCell(0, 0, 50, 20);

// Distinct colours for every role the grid paints with, so pixels tell them apart.
QPalette TestPalette() {
    QPalette p;
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    // A dark blue highlight makes its bitwise inverse, which the row-select frame uses, come out
    // as 0xFFFF3F.
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0xC0));
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0x00));
    p.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    p.setColor(QPalette::Light, QColor(0xF8, 0xF8, 0xF8));
    p.setColor(QPalette::Dark, QColor(0x40, 0x40, 0x40));
    return p;
}

// QColor built from a QRgb is made opaque, so it compares by value with the palette colours.
QColor Px(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// Columns holding a dark (text) pixel.
std::vector<int> DarkColumns(const QImage& image) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // A grey level below 100 counts as text: black glyphs are 0, while white is 255 and
            // the silver separator is 192.
            if (qGray(image.pixel(x, y)) < 100) {
                // Breaking after the first hit lists each column once, in increasing x, so front()
                // and back() are the leftmost and rightmost text columns.
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// One call of the line hook: the rectangle it got, the line's index within the cell, and its text.
// The defaulted == lets ElementsAreArray compare whole bands.
struct Band {
    TSCGRect rect;
    int index;
    std::string text;
    bool operator==(const Band&) const = default;
};

// Lets gmock print a failing band as left, top, right, bottom, then its index and text.
std::ostream& operator<<(std::ostream& out, const Band& b) {
    return out << "{" << b.rect.Left << "," << b.rect.Top << "," << b.rect.Right << ","
               << b.rect.Bottom << " #" << b.index << " '" << b.text << "'}";
}

struct ColumnGridFixture : ::testing::Test {
    TGridData data;
    std::unique_ptr<TStrColGrid> grid;

    void SetUp() override {
        // Grid column c, row r holds row r's c-th string here, so (1,2) is "d" and (2,3) is "h",
        // as later tests rely on.
        data.LoadRows({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}, 4);
        grid = std::make_unique<TStrColGrid>(data);
        grid->setPalette(TestPalette());
        QFont font = grid->font();
        // Without antialiasing, glyph pixels stay pure black, so DarkColumns and the colour checks
        // see exact values.
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(12);
        grid->setFont(font);
        grid->resize(400, 300);
        grid->show();
        // Pixel, focus and event tests need a real exposed window; an ASSERT in SetUp stops the
        // test before it runs against an unexposed widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Focus is waited for until the window is active, because the grid's drawing reads
    // HasKeyboardFocus. The final assert proves that the requested state took hold.
    void Focus(bool focused) {
        if (focused) {
            grid->activateWindow();
            grid->setFocus();
            ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        } else {
            grid->clearFocus();
        }
        ASSERT_EQ(grid->HasKeyboardFocus(), focused);
    }
    // Resolves a colour role through the grid's current palette, so expectations follow
    // TestPalette.
    QColor Role(TSCGColor color) const { return TSCGCanvas::Resolve(color, grid->palette()); }
    // The bands the grid draws for a cell, as its line hook sees them.
    std::vector<Band> Bands(int col, int row, TGridDrawState state = kPlain,
                            const QRect& rect = kCell) {
        // The hook captures bands by reference, so it is cleared after the one render; a later
        // render would otherwise write into a dead vector.
        std::vector<Band> bands;
        grid->OnDrawTextOneLine = [&](TSCGSender, TStrColGrid&, const TSCGRect& r, int, int,
                                      int index, TGridDrawState, std::string& text, TAlignment&,
                                      TTextLayout&, bool&) {
            bands.push_back({r, index, text});
        };
        grid->RenderCell(col, row, rect, state);
        grid->OnDrawTextOneLine = nullptr;
        return bands;
    }
    QPoint CellCentre(int col, int row) const {
        // Grid columns and rows count the fixed column and row, and the model does not, so grid
        // (col, row) is model index (row-1, col-1).
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }
};

// Silver is the colour of the inner separators between bands.
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0, 0, 0);

}  // namespace

// Text splits at \r, \n or \r\n. The cell height is divided by the line count, and the last band
// takes the remainder: three lines in 20 pixels give 20/3 = 6, so the bands are 0–6, 6–12 and
// 12–20.
TEST_F(ColumnGridFixture, OneBandPerLineWithTheRestInTheLast) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Band> bands;
    };
    // Empty text still gets one full band, a trailing break adds no empty band, and an empty line
    // between two breaks does get its own band.
    const Case cases[] = {
        {"Empty", "", {{{0, 0, 50, 20}, 0, ""}}},
        {"CrLf", "東京\r\n大阪", {{{0, 0, 50, 10}, 0, "東京"}, {{0, 10, 50, 20}, 1, "大阪"}}},
        {"Three",
         "a\rb\nc",
         {{{0, 0, 50, 6}, 0, "a"}, {{0, 6, 50, 12}, 1, "b"}, {{0, 12, 50, 20}, 2, "c"}}},
        {"FinalBreakAddsNoBand", "word\r", {{{0, 0, 50, 20}, 0, "word"}}},
        {"EmptyLineInside",
         "a\r\rb",
         {{{0, 0, 50, 6}, 0, "a"}, {{0, 6, 50, 12}, 1, ""}, {{0, 12, 50, 20}, 2, "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.SetCells(1, 1, c.text);
        EXPECT_THAT(Bands(1, 1), ElementsAreArray(c.bands));
    }
}

// Separators sit on the band boundaries y=6 and y=12 and span the full width; they are checked at
// both edge columns, x=0 and x=49.
TEST_F(ColumnGridFixture, InnerLinesSeparateTheBands) {
    data.SetCells(1, 1, "a\rb\rc");
    const QImage cell = grid->RenderCell(1, 1, kCell, kPlain);
    for (int y = 0; y < 20; ++y) {
        SCOPED_TRACE(y);
        const bool line = y == 6 || y == 12;
        EXPECT_EQ(Px(cell, 0, y), line ? kSilver : kWhite);
        EXPECT_EQ(Px(cell, 49, y), line ? kSilver : kWhite);
    }
    // Fixed cells: a light line on top of every band but the first, a shadow at the bottom
    // of every band but the last.
    data.SetCells(0, 1, "a\rb\rc");
    const QImage fixed = grid->RenderCell(0, 1, kCell, kFixed);
    const QColor light = Role(TSCGSystemColor::scBtnHighlight);
    const QColor shadow = Role(TSCGSystemColor::scBtnShadow);
    // Within a fixed cell, the shadow ends one band at y=5 and the light line starts the next at
    // y=6. The face colour at y=18 shows that the last band carries no shadow of its own.
    EXPECT_EQ(Px(fixed, 40, 5), shadow);
    EXPECT_EQ(Px(fixed, 40, 6), light);
    EXPECT_EQ(Px(fixed, 40, 11), shadow);
    EXPECT_EQ(Px(fixed, 40, 12), light);
    EXPECT_EQ(Px(fixed, 40, 18), Role(TSCGSystemColor::scBtnFace));
    // Without goHorzLine there are none.
    grid->SetOptions(grid->Options().Without(TGridOption::goHorzLine));
    EXPECT_EQ(Px(grid->RenderCell(1, 1, kCell, kPlain), 40, 6), kWhite);
}

// Expected lines per caption type: ctCaption always shows the caption, and ctCellText falls back
// to the caption when the text is empty. ctHeader and ctFooter join caption and text on one line.
// ctTop and ctBottom put them on two lines, even when the text is empty.
TEST_F(ColumnGridFixture, CaptionTypesCombineCaptionAndText) {
    struct Case {
        TSCGCellCaptionType type;
        std::string text;
        std::vector<std::string> lines;
    };
    using enum TSCGCellCaptionType;
    const Case cases[] = {
        {ctCaption, "x", {"cap"}},   {ctCaption, "", {"cap"}},  {ctCellText, "x", {"x"}},
        {ctCellText, "", {"cap"}},   {ctHeader, "x", {"capx"}}, {ctFooter, "x", {"xcap"}},
        {ctTop, "x", {"cap", "x"}},  {ctTop, "", {"cap", ""}},  {ctBottom, "x", {"x", "cap"}},
        {ctBottom, "", {"", "cap"}},
    };
    // The parameter is created once; each case only changes its caption type and the cell text.
    TSCGCellParam* param = grid->FindCellParam(1, 1, true);
    param->SetCaption("cap");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " '" << c.text << "'");
        param->SetCaptionType(c.type);
        data.SetCells(1, 1, c.text);
        std::vector<std::string> lines;
        for (const Band& b : Bands(1, 1)) {
            lines.push_back(b.text);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// FontWidth 3 draws the line at x, x+1 and x+2, so the first dark column stays put and the last
// moves right by exactly 2. FontWidth 0 draws no text at all.
TEST_F(ColumnGridFixture, FontWidthDrawsTheLineOncePerPixelToTheRight) {
    data.SetCells(1, 1, "I");
    TSCGCellParam* param = grid->FindCellParam(1, 1, true);
    const std::vector<int> once = DarkColumns(grid->RenderCell(1, 1, kCell, kPlain));
    ASSERT_FALSE(once.empty());
    param->SetFontWidth(3);
    const std::vector<int> thrice = DarkColumns(grid->RenderCell(1, 1, kCell, kPlain));
    ASSERT_FALSE(thrice.empty());
    EXPECT_EQ(thrice.front(), once.front());
    EXPECT_EQ(thrice.back(), once.back() + 2);
    param->SetFontWidth(0);
    EXPECT_TRUE(DarkColumns(grid->RenderCell(1, 1, kCell, kPlain)).empty());
}

// Highlighting needs a selected state plus either keyboard focus or FocusDraw. The focused cell
// itself stays unhighlighted unless goDrawFocusSelected or goRowSelect is set.
TEST_F(ColumnGridFixture, HighlightDependsOnFocusFocusDrawAndOptions) {
    struct Case {
        const char* name;
        bool focused;
        bool focusDraw;
        TGridDrawState state;
        TGridOptions extra;
        bool highlighted;
    };
    const Case cases[] = {
        {"SelectedWithoutFocus", false, true, kSelected, {}, true},
        {"SelectedWithoutFocusNorFocusDraw", false, false, kSelected, {}, false},
        {"SelectedWithFocusWithoutFocusDraw", true, false, kSelected, {}, true},
        {"NotSelected", true, true, kPlain, {}, false},
        {"FocusedCell", true, true, kCurrent, {}, false},
        {"FocusedCellWithDrawFocusSelected",
         true,
         true,
         kCurrent,
         {TGridOption::goDrawFocusSelected},
         true},
        {"FocusedCellWithRowSelect", true, true, kCurrent, {TGridOption::goRowSelect}, true},
    };
    // Each case ORs its extra options onto the initial set, so options from earlier cases never
    // carry over.
    const TGridOptions base = grid->Options();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(c.focused);
        grid->SetFocusDraw(c.focusDraw);
        grid->SetOptions(TGridOptions::FromBits(base.Bits() | c.extra.Bits()));
        const QImage cell = grid->RenderCell(2, 2, kCell, c.state);
        // (30,10) lies inside the cell, away from the edge pixels where frames are drawn.
        EXPECT_EQ(Px(cell, 30, 10), c.highlighted ? Role(TSCGSystemColor::scHighlight) : kWhite);
    }
}

TEST_F(ColumnGridFixture, HighlightedTextColour) {
    data.SetCells(2, 2, "III");
    const auto textColour = [&] {
        const QImage cell = grid->RenderCell(2, 2, kCell, kSelected);
        for (int x = 0; x < cell.width(); ++x) {
            for (int y = 0; y < cell.height(); ++y) {
                // Scans column by column and returns the first pixel that is not the highlight;
                // the expectations take it as the colour of the "III" text.
                if (Px(cell, x, y) != Role(TSCGSystemColor::scHighlight)) {
                    return Px(cell, x, y);
                }
            }
        }
        // An invalid colour is returned if nothing differs, which fails both expectations.
        return QColor();
    };
    // The highlighted text colour replaces the font colour only once SetFocusCellFontColorEnabled
    // is on.
    EXPECT_EQ(textColour(), kBlack);  // the font colour stays unless enabled
    grid->SetFocusCellFontColorEnabled(true);
    EXPECT_EQ(textColour(), Role(TSCGSystemColor::scHighlightText));
}

// The focus frame alternates by coordinate parity. Even x on the top and bottom rows, and even y
// on the side columns, are black; odd ones show the white background.
TEST_F(ColumnGridFixture, DottedFrameOnlyOnTheFocusedDataCellWithFocus) {
    Focus(true);
    const QImage cell = grid->RenderCell(2, 2, kCell, kCurrent);
    for (int x = 0; x < 50; ++x) {
        SCOPED_TRACE(x);
        const QColor expected = x % 2 == 0 ? kBlack : kWhite;
        EXPECT_EQ(Px(cell, x, 0), expected);
        EXPECT_EQ(Px(cell, x, 19), expected);
    }
    for (int y = 1; y < 19; ++y) {
        SCOPED_TRACE(y);
        const QColor expected = y % 2 == 0 ? kBlack : kWhite;
        EXPECT_EQ(Px(cell, 0, y), expected);
        EXPECT_EQ(Px(cell, 49, y), expected);
    }
    // A pixel just inside the frame keeps the background, so only the border is dotted.
    EXPECT_EQ(Px(cell, 2, 2), kWhite);

    // A fixed cell never has one, whatever its state.
    const QImage fixed = grid->RenderCell(0, 2, kCell, kFixed.With(TGridDrawFlag::gdFocused));
    // Adding gdFocused to a fixed state leaves the image identical pixel for pixel.
    EXPECT_EQ(fixed, grid->RenderCell(0, 2, kCell, kFixed));
    // Without the focus there is none.
    Focus(false);
    EXPECT_EQ(Px(grid->RenderCell(2, 2, kCell, kCurrent), 0, 0), kWhite);
}

TEST_F(ColumnGridFixture, RowSelectFramesTheWholeCurrentRow) {
    Focus(true);
    grid->SetOptions(grid->Options().With(TGridOption::goRowSelect));
    data.SetCurrent(2, 2);
    struct Case {
        int col;
        bool left, right;
    };
    for (const Case c : {Case{1, true, false}, Case{2, false, false}, Case{3, false, true}}) {
        SCOPED_TRACE(c.col);
        const QImage cell = grid->RenderCell(c.col, 2, kCell, kSelected);
        const QColor highlight = Role(TSCGSystemColor::scHighlight);
        // The frame inverts the highlight's RGB bits: 0x0000C0 becomes 0xFFFF3F.
        const QColor framed(~highlight.rgb() & 0xFFFFFF);
        EXPECT_EQ(Px(cell, 20, 0), framed);
        EXPECT_EQ(Px(cell, 20, 19), framed);
        // Only the first column draws the left edge and only the last draws the right edge, so the
        // three cells together form one frame around the current row.
        EXPECT_EQ(Px(cell, 0, 2), c.left ? framed : highlight);
        EXPECT_EQ(Px(cell, 49, 2), c.right ? framed : highlight);
    }
    // Other rows have none.
    EXPECT_EQ(Px(grid->RenderCell(2, 3, kCell, kPlain), 20, 0), kWhite);
}

TEST_F(ColumnGridFixture, FramePixelsTakeTheContrastColour) {
    struct Case {
        const char* name;
        QRgb background;
        QRgb frame;
    };
    // The frame is the background's inverse, except near mid grey, where it is white. By these
    // cases, 0x83 on each channel still counts as near and 0x84 gives its inverse 0x7B7B7B; one
    // channel may stray to 0x8A but not to 0x8C.
    const Case cases[] = {
        {"White", 0xFFFFFF, 0x000000},
        {"Black", 0x000000, 0xFFFFFF},
        {"Red", 0xFF0000, 0x00FFFF},
        {"MiddleGrey", 0x808080, 0xFFFFFF},
        {"DarkerGrey", 0x7F7F7F, 0xFFFFFF},
        {"NearGrey", 0x838383, 0xFFFFFF},
        {"NotNearEnough", 0x848484, 0x7B7B7B},
        {"NearGreyOneChannelOff", 0x8A8080, 0xFFFFFF},
        {"OneChannelTooFar", 0x8C8080, 0x737F7F},
    };
    Focus(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor background(c.background);
        grid->SetColor(TSCGColor::Rgb(background.red(), background.green(), background.blue()));
        const QImage cell = grid->RenderCell(2, 2, kCell, kCurrent);
        // (1,0) is an odd x on the top row, so it shows the background; (0,0) is an even frame
        // pixel.
        EXPECT_EQ(Px(cell, 1, 0), background);
        EXPECT_EQ(Px(cell, 0, 0).rgb() & 0xFFFFFF, c.frame);
    }
}

// The top row and left column are the button highlight, and the bottom row and right column are
// 0x808080. The loops check that the top-right corner is light and the bottom-left corner is grey.
TEST_F(ColumnGridFixture, FixedCellsAreRaised) {
    const QImage cell = grid->RenderCell(1, 0, kCell, kFixed);
    const QColor light = Role(TSCGSystemColor::scBtnHighlight);
    const QColor grey(0x80, 0x80, 0x80);
    for (int x = 0; x < 50; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Px(cell, x, 0), light);
        EXPECT_EQ(Px(cell, x, 19), grey);
    }
    for (int y = 0; y < 20; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Px(cell, 0, y), y == 19 ? grey : light);
        EXPECT_EQ(Px(cell, 49, y), y == 0 ? light : grey);
    }
    EXPECT_EQ(Px(cell, 30, 10), Role(TSCGSystemColor::scBtnFace));
    // Without Ctl3D there is no raised edge, so even the corner pixel shows the face colour.
    grid->SetCtl3D(false);
    EXPECT_EQ(Px(grid->RenderCell(1, 0, kCell, kFixed), 0, 0), Role(TSCGSystemColor::scBtnFace));
}

TEST_F(ColumnGridFixture, ParameterColoursBrushAndFont) {
    TSCGCellParam* param = grid->FindCellParam(2, 2, true);
    param->SetCellColor(TSCGColor::Rgb(0x10, 0x80, 0x10));
    QImage cell = grid->RenderCell(2, 2, kCell, kPlain);
    EXPECT_EQ(Px(cell, 30, 10), QColor(0x10, 0x80, 0x10));
    // A solid brush covers the whole cell, its last column and row included.
    param->SetBrush({TSCGColor::Rgb(0xFF, 0, 0), TBrushStyle::bsSolid});
    param->SetBrushEnabled(true);
    cell = grid->RenderCell(2, 2, kCell, kPlain);
    EXPECT_EQ(Px(cell, 49, 19), QColor(0xFF, 0, 0));
    EXPECT_EQ(Px(cell, 0, 0), QColor(0xFF, 0, 0));

    // Registers a 30-point blue font under a name and points the parameter at it. The hook reads
    // the canvas state during the paint, after the parameter's font has been applied.
    TSCGCellFont& font = grid->Fonts().Add();
    font.SetFont({"", 30, TSCGColor::Rgb(0, 0, 0xFF)});
    font.SetName("大");
    param->SetFontName("大");
    param->SetFontColorEnabled(false);
    int size = 0;
    TSCGColor colour;
    grid->OnDrawTextOneLine = [&](TSCGSender, TStrColGrid& g, const TSCGRect&, int, int, int,
                                  TGridDrawState, std::string&, TAlignment&, TTextLayout&, bool&) {
        size = g.Canvas().State().Font.pointSize();
        colour = g.Canvas().State().FontColor;
    };
    grid->RenderCell(2, 2, kCell, kPlain);
    EXPECT_EQ(size, 30);
    EXPECT_EQ(colour, TSCGColor::Rgb(0, 0, 0xFF));  // the named font's colour …
    param->SetFontColorEnabled(true);
    grid->RenderCell(2, 2, kCell, kPlain);
    EXPECT_EQ(colour, param->FontColor());  // … unless the parameter's is enabled
}

TEST_F(ColumnGridFixture, FindCellParamCreatesForOneCell) {
    // With create false, a missing parameter gives nullptr. With true, one is appended, and later
    // lookups return that same pointer.
    EXPECT_EQ(grid->FindCellParam(2, 2, false), nullptr);
    TSCGCellParam* created = grid->FindCellParam(2, 2, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(grid->FindCellParam(2, 2, false), created);
    // The display name holds the parameter's number and its cell range.
    EXPECT_EQ(created->GetDisplayName(), "パラメータ1 (  2,  2)-(  0,  0)");
    // A new parameter copies the grid's cell colour and font colour, with both switches on. A
    // parameter on column 0, a fixed cell, takes FixedColor instead.
    EXPECT_EQ(created->CellColor(), grid->Color());
    EXPECT_EQ(created->FontColor(), grid->Font().Color);
    EXPECT_TRUE(created->CellColorEnabled());
    EXPECT_TRUE(created->FontColorEnabled());
    EXPECT_EQ(grid->FindCellParam(0, 3, true)->CellColor(), grid->FixedColor());
    // A negative column throws ESCGRangeError, whose message names the newly appended third
    // parameter.
    try {
        grid->FindCellParam(-1, 1, true);
        ADD_FAILURE() << "no exception";
    } catch (const ESCGRangeError& e) {
        EXPECT_STREQ(e.what(), "パラメータ3 (  0,  0)-(  0,  0).Col の値が 0 を下まわりました");
    }
    EXPECT_EQ(grid->CellParams().Count(), 3);  // appended before the check failed
}

// OnOutCellText receives the caption and may rewrite the value before the line hook sees it. (1,2)
// holds "d", so appending "!" with col 1 and row 2 gives "d!12".
TEST_F(ColumnGridFixture, TextHooksChangeTheTextAndMayKeepTheirCanvas) {
    std::vector<std::string> drawn;
    std::vector<TSCGColor> colours;
    grid->OnDrawTextOneLine = [&](TSCGSender, TStrColGrid& g, const TSCGRect&, int, int, int,
                                  TGridDrawState, std::string& text, TAlignment&, TTextLayout&,
                                  bool&) {
        drawn.push_back(text);
        colours.push_back(g.Canvas().State().FontColor);
    };
    bool reset = true;
    std::string caption;
    grid->OnOutCellText = [&](TSCGSender sender, TStrColGrid& g, const TSCGRect&, int col, int row,
                              const std::string& aCaption, std::string& value, bool& doReset) {
        EXPECT_EQ(std::get<TStrColGrid*>(sender), &g);
        caption = aCaption;
        value += "!" + std::to_string(col) + std::to_string(row);
        g.Canvas().State().FontColor = TSCGColor::Rgb(1, 2, 3);
        // When doReset is true, the canvas font colour is restored before the line is drawn, so
        // the first render still sees scWindowText. When false, the colour the hook set is kept.
        doReset = reset;
    };
    grid->RenderCell(1, 2, kCell, kPlain);
    reset = false;
    grid->RenderCell(1, 2, kCell, kPlain);
    EXPECT_THAT(drawn, ElementsAre("d!12", "d!12"));
    EXPECT_EQ(colours[0], TSCGColor(TSCGSystemColor::scWindowText));
    EXPECT_EQ(colours[1], TSCGColor::Rgb(1, 2, 3));

    // A cell with a parameter uses the parameter's hook, never the grid's.
    TSCGCellParam* param = grid->FindCellParam(1, 2, true);
    param->SetCaption("見出し");
    grid->RenderCell(1, 2, kCell, kPlain);
    EXPECT_EQ(drawn.back(), "d");
    param->OnOutCellText = [&](TSCGSender sender, TStrColGrid&, const TSCGRect&, int, int,
                               const std::string& aCaption, std::string& value, bool&) {
        EXPECT_EQ(std::get<TSCGCellParam*>(sender), param);
        caption = aCaption;
        value = "P";
    };
    grid->RenderCell(1, 2, kCell, kPlain);
    EXPECT_EQ(drawn.back(), "P");
    EXPECT_EQ(caption, "見出し");
}

// With CellDivide off, the text is word-wrapped as a whole, and OnDrawTextOneLine never fires.
TEST_F(ColumnGridFixture, WordWrappedModeSkipsTheLineHooks) {
    grid->SetCellDivide(false);
    data.SetCells(1, 1, "III III III III III");
    int lines = 0;
    grid->OnDrawTextOneLine = [&](auto, auto&, auto&, int, int, int, auto, auto&, auto&, auto&,
                                  auto&) { ++lines; };
    // A 60-pixel-tall cell leaves room for several wrapped rows of text.
    const QImage cell = grid->RenderCell(1, 1, QRect(0, 0, 50, 60), kPlain);
    EXPECT_EQ(lines, 0);
    // The words wrap onto more than one row of text inside the 2-pixel margin.
    int firstDark = -1;
    int lastDark = -1;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            if (qGray(cell.pixel(x, y)) < 100) {
                firstDark = firstDark < 0 ? y : firstDark;
                lastDark = y;
            }
        }
    }
    // The first dark row at y≥2 shows the margin is kept. A span above 20 pixels means more than
    // one row of text was drawn.
    EXPECT_GE(firstDark, 2);
    EXPECT_GT(lastDark - firstDark, 20);
}

TEST_F(ColumnGridFixture, UnregisteredFontNameFailsThePaint) {
    TSCGCellParam* param = grid->FindCellParam(1, 1, true);
    grid->BeginLoad();
    param->SetFontName("未登録");
    grid->EndLoad();  // an unregistered name applies only when painted
    QSignalSpy failures(grid.get(), &TStrColGrid::Failure);
    // Called directly, RenderCell lets ESCGFontError reach the caller.
    try {
        grid->RenderCell(1, 1, kCell, kPlain);
        ADD_FAILURE() << "no exception";
    } catch (const ESCGFontError& e) {
        EXPECT_STREQ(e.what(), "CellParams で指定されたフォント名が Fonts に登録されていません");
    }
    // When painted as a widget, the same error is reported through the Failure signal with the
    // same message.
    grid->grab();
    ASSERT_GE(failures.count(), 1);
    EXPECT_EQ(failures.first().first().toString(),
              QStringLiteral("CellParams で指定されたフォント名が Fonts に登録されていません"));
}

TEST_F(ColumnGridFixture, TheWidgetPaintsThroughTheGrid) {
    Focus(true);
    int beforeDraw = 0;
    grid->BeforeDraw = [&](TStrColGrid&) { ++beforeDraw; };
    // grab() paints through the widget's own paint path, which runs BeforeDraw and the grid's cell
    // rendering.
    const QImage shot = grid->grab().toImage();
    EXPECT_GT(beforeDraw, 0);
    // visualRect is in viewport coordinates, so it is shifted by the viewport's offset inside the
    // widget before reading the grab.
    const QPoint viewport = grid->viewport()->mapTo(grid.get(), QPoint(0, 0));
    const QRect current = grid->visualRect(grid->model()->index(0, 0)).translated(viewport);
    // The focused cell's dotted frame, the raised frame of the fixed row above it.
    EXPECT_EQ(Px(shot, current.left(), current.top()), kBlack);
    EXPECT_EQ(Px(shot, current.left() + 1, current.top()), kWhite);
    const QPoint header = grid->horizontalHeader()->mapTo(grid.get(), QPoint(0, 0));
    // The header's top row is the light raised edge, and 10 pixels down is the face colour.
    EXPECT_EQ(Px(shot, header.x() + 5, header.y()), Role(TSCGSystemColor::scBtnHighlight));
    EXPECT_EQ(Px(shot, header.x() + 5, header.y() + 10), Role(TSCGSystemColor::scBtnFace));

    // Standard painting: the grid's own hooks and frames are not used.
    int lines = 0;
    grid->OnDrawTextOneLine = [&](auto, auto&, auto&, int, int, int, auto, auto&, auto&, auto&,
                                  auto&) { ++lines; };
    // SetDefaultDrawing(true) bypasses the grid's own rendering, so the line hook stays silent;
    // turning it off brings the hook back.
    grid->SetDefaultDrawing(true);
    grid->grab();
    EXPECT_EQ(lines, 0);
    grid->SetDefaultDrawing(false);
    grid->grab();
    EXPECT_GT(lines, 0);
}

namespace {

// Records every notification of the grid and of the parameters at (1, 1) and (2, 2).
struct MoveRecorder {
    std::vector<std::string> calls;

    // Formats a call as its name followed by its integer arguments, so expectations read like
    // "P11.ExitCell 1 1 2 2".
    static std::string Text(const char* name, std::initializer_list<int> values) {
        std::string s = name;
        for (int v : values) {
            s += " " + std::to_string(v);
        }
        return s;
    }
    // Each hook checks it got this parameter and this grid, then records tag-prefixed text. check
    // holds references, so the grid and parameter must outlive the hooks.
    void Watch(TStrColGrid& grid, TSCGCellParam& param, const std::string& tag) {
        const auto check = [&grid, &param](TSCGCellParam& sender, TStrColGrid& aGrid) {
            EXPECT_EQ(&sender, &param);
            EXPECT_EQ(&aGrid, &grid);
        };
        // Cell hooks receive old col, old row, new col, new row; column and row hooks receive old
        // and new values.
        param.OnExitCell = [=, this](auto& s, auto& g, int a, int b, int c, int d) {
            check(s, g);
            calls.push_back(Text((tag + ".ExitCell").c_str(), {a, b, c, d}));
        };
        param.OnExitCol = [=, this](auto& s, auto& g, int a, int b) {
            check(s, g);
            calls.push_back(Text((tag + ".ExitCol").c_str(), {a, b}));
        };
        param.OnExitRow = [=, this](auto& s, auto& g, int a, int b) {
            check(s, g);
            calls.push_back(Text((tag + ".ExitRow").c_str(), {a, b}));
        };
        param.OnEnterCell = [=, this](auto& s, auto& g, int a, int b, int c, int d) {
            check(s, g);
            calls.push_back(Text((tag + ".EnterCell").c_str(), {a, b, c, d}));
        };
        param.OnEnterCol = [=, this](auto& s, auto& g, int a, int b) {
            check(s, g);
            calls.push_back(Text((tag + ".EnterCol").c_str(), {a, b}));
        };
        param.OnEnterRow = [=, this](auto& s, auto& g, int a, int b) {
            check(s, g);
            calls.push_back(Text((tag + ".EnterRow").c_str(), {a, b}));
        };
    }
    void Watch(TStrColGrid& grid) {
        grid.OnCellChanged = [this](auto&, int a, int b, int c, int d) {
            calls.push_back(Text("CellChanged", {a, b, c, d}));
        };
        grid.OnColChanged = [this](auto&, int a, int b) {
            calls.push_back(Text("ColChanged", {a, b}));
        };
        grid.OnRowChanged = [this](auto&, int a, int b) {
            calls.push_back(Text("RowChanged", {a, b}));
        };
    }
};

}  // namespace

TEST_F(ColumnGridFixture, MovesNotifyExitEnterAndChangedInOrder) {
    MoveRecorder recorder;
    recorder.Watch(*grid, *grid->FindCellParam(1, 1, true), "P11");
    recorder.Watch(*grid, *grid->FindCellParam(2, 2, true), "P22");
    recorder.Watch(*grid);
    grid->BeginLoad();
    grid->EndLoad();  // the current cell (1, 1) becomes the last one, without notification
    EXPECT_TRUE(recorder.calls.empty());

    data.SetCurrent(2, 2);
    // Order: the old cell's parameter exits (cell, column, row), then the new cell's parameter
    // enters, then the grid's changed hooks run. Column and row hooks fire only when that
    // coordinate changes.
    EXPECT_THAT(recorder.calls,
                ElementsAre("P11.ExitCell 1 1 2 2", "P11.ExitCol 1 2", "P11.ExitRow 1 2",
                            "P22.EnterCell 1 1 2 2", "P22.EnterCol 1 2", "P22.EnterRow 1 2",
                            "CellChanged 1 1 2 2", "ColChanged 1 2", "RowChanged 1 2"));
    recorder.calls.clear();

    Focus(true);  // gaining the focus asks about the same cell: nothing to tell
    data.SetCurrent(2, 2);
    EXPECT_TRUE(recorder.calls.empty());

    QTest::keyClick(grid.get(), Qt::Key_Down);  // a keyboard move asks the same way
    EXPECT_EQ(data.Row(), 3);
    // Down from (2,2) to (2,3) changes only the row, so no column hooks fire. (2,3) has no
    // parameter, so nothing enters.
    EXPECT_THAT(recorder.calls, ElementsAre("P22.ExitCell 2 2 2 3", "P22.ExitRow 2 3",
                                            "CellChanged 2 2 2 3", "RowChanged 2 3"));
    recorder.calls.clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    EXPECT_EQ(data.Col(), 1);
    // Clicking (1,1) from (2,3) changes both coordinates. Only P11 reports, on entering, because
    // (2,3) has no parameter to exit.
    EXPECT_THAT(recorder.calls,
                ElementsAre("P11.EnterCell 2 3 1 1", "P11.EnterCol 2 1", "P11.EnterRow 3 1",
                            "CellChanged 2 3 1 1", "ColChanged 2 1", "RowChanged 3 1"));
}

// A handler that throws refuses the move: the current cell, view index and selection stay at
// (1,1). No Click or changed hook runs, and no Failure is raised.
TEST_F(ColumnGridFixture, ARaisingHandlerRefusesTheMoveSilently) {
    // BeginLoad and EndLoad make (1,1) the last current cell, so moves start from there.
    grid->BeginLoad();
    grid->EndLoad();
    TSCGCellParam* refusing = grid->FindCellParam(2, 1, true);
    refusing->OnEnterCell = [](auto&, auto&, int, int, int, int) {
        throw std::runtime_error("no");
    };
    std::vector<std::string> changed;
    grid->OnCellChanged = [&](auto&, int, int, int c, int r) {
        changed.push_back(std::to_string(c) + "," + std::to_string(r));
    };
    QSignalSpy failures(grid.get(), &TStrColGrid::Failure);
    QSignalSpy clicks(grid.get(), &TStrColGrid::Click);
    Focus(true);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(data.Col(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    EXPECT_EQ(data.Col(), 1);
    EXPECT_EQ(data.Selection(), (TGridRect{1, 1, 1, 1}));
    // Setting the current cell in the data is refused the same way as the key and the click.
    data.SetCurrent(2, 1);
    EXPECT_EQ(data.Col(), 1);
    EXPECT_TRUE(changed.empty());    // refused before the grid's own notification
    EXPECT_EQ(failures.count(), 0);  // nothing is shown
    // The last current cell stayed, so the next move starts from (1, 1).
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_THAT(changed, ElementsAre("1,2"));
    EXPECT_EQ(data.Row(), 2);
}

// A std::bad_alloc from a handler still stops the move, but it is reported once through Failure
// instead of passing silently.
TEST_F(ColumnGridFixture, RunningOutOfMemoryInAHandlerIsToldNotTakenForARefusal) {
    grid->BeginLoad();
    grid->EndLoad();
    grid->FindCellParam(2, 1, true)->OnEnterCell = [](auto&, auto&, int, int, int, int) {
        throw std::bad_alloc();
    };
    QSignalSpy failures(grid.get(), &TStrColGrid::Failure);
    Focus(true);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(data.Col(), 1);
    EXPECT_EQ(failures.count(), 1);
}

// While a cell is current, its parameter's enabled options replace the grid's options
// (OptionsInForce). Options() and the data's options keep reporting the base set.
TEST_F(ColumnGridFixture, ACellsOptionsRuleWhileItIsCurrentButOptionsReadTheBase) {
    const TGridOptions base = grid->Options();
    EXPECT_EQ(base.Bits(), 31);  // the string grid's default set
    TSCGCellParam* editable = grid->FindCellParam(2, 1, true);
    editable->SetOptions(base.With(TGridOption::goEditing));
    editable->SetOptionsEnabled(true);
    const QModelIndex cell = grid->model()->index(0, 1);
    data.SetCurrent(2, 1);
    EXPECT_EQ(grid->OptionsInForce(), base.With(TGridOption::goEditing));
    EXPECT_EQ(grid->Options(), base);
    EXPECT_EQ(data.Options(), base);
    // With goEditing in force, the model cell is editable and setData succeeds. After moving away,
    // the same write is refused and the earlier text stays.
    EXPECT_TRUE(grid->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->setData(cell, "typed"));
    data.SetCurrent(1, 1);
    EXPECT_EQ(grid->OptionsInForce(), base);
    EXPECT_FALSE(grid->model()->setData(cell, "again"));
    EXPECT_EQ(data.Cells(2, 1), "typed");
    // Writing the base set puts it in force until the next move.
    data.SetCurrent(2, 1);
    grid->SetOptions(base);
    EXPECT_EQ(grid->OptionsInForce(), base);
}

// The grid's imClose mode keeps input methods enabled with a Latin hint. An editor on a cell
// without a parameter copies the grid's font size and input settings.
TEST_F(ColumnGridFixture, EditorTakesTheCellsFontAndInputMode) {
    TSCGCellFont& big = grid->Fonts().Add();
    big.SetFont({"", 20});
    TSCGCellParam* param = grid->FindCellParam(2, 1, true);
    param->SetFontName(big.Name());
    param->SetImeMode(TImeMode::imDisable);
    param->SetImeModeEnabled(true);
    grid->SetImeMode(TImeMode::imClose);
    EXPECT_TRUE(grid->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(grid->inputMethodHints(), Qt::ImhPreferLatin);
    grid->SetOptions(grid->Options().With(TGridOption::goEditing));

    grid->edit(grid->model()->index(0, 0));  // (1, 1): no parameter
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->font().pointSize(), grid->font().pointSize());
    EXPECT_TRUE(editor->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(editor->inputMethodHints(), Qt::ImhPreferLatin);

    // Moving on re-dresses the open editor before the view replaces it.
    data.SetCurrent(2, 1);
    EXPECT_EQ(editor->font().pointSize(), 20);
    EXPECT_FALSE(editor->testAttribute(Qt::WA_InputMethodEnabled));

    grid->SetImeMode(TImeMode::imOpen);  // the grid's mode goes to the grid and the editor
    EXPECT_EQ(grid->inputMethodHints(), Qt::ImhNone);
    EXPECT_TRUE(editor->testAttribute(Qt::WA_InputMethodEnabled));
    // imDisable turns off the input method attribute on the grid itself.
    grid->SetImeMode(TImeMode::imDisable);
    EXPECT_FALSE(grid->testAttribute(Qt::WA_InputMethodEnabled));
}

// Destroying the grid releases the fonts first, so when the parameter list reports its update, the
// parameter's font name is already empty. Exactly one update arrives, and it is for the item
// rather than the whole list.
TEST_F(ColumnGridFixture, ReleasingTheGridReleasesFontsBeforeParameters) {
    grid->Fonts().Add();
    TSCGCellParam* param = grid->FindCellParam(1, 1, true);
    param->SetFontName("フォント1");
    std::vector<std::string> told;
    grid->CellParams().OnUpdate = [&](TSCGCellParam* item) {
        told.push_back(item ? item->FontName() : "(list)");
    };
    grid.reset();
    EXPECT_THAT(told, ElementsAre(""));
}

// Guards against reading released grid data: a window releases its members before its child
// widgets, so the grid may outlive the data it shows.
TEST(ColumnGrid, OutlivingItsDataLeavesTheGridEmpty) {
    auto data = std::make_unique<TGridData>();
    data->LoadRows({{"a", "b"}, {"c", "d"}}, 3);
    TStrColGrid grid(*data);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    // After the data is destroyed under the live grid, its model has no rows and no header data;
    // painting and key input must still run without reading the released store.
    data.reset();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical), QVariant());
    grid.grab();
    QTest::keyClick(&grid, Qt::Key_Down);
    grid.hide();
}

// The cells, each header and the corner are painted as widgets of their own; BeforeDraw was
// called for every one of them instead of once per paint.
TEST_F(ColumnGridFixture, BeforeDrawRunsOncePerPaint) {
    int beforeDraw = 0;
    grid->BeforeDraw = [&](TStrColGrid&) { ++beforeDraw; };
    // One after the other, with and without the event loop turning in between.
    for (int paint = 1; paint <= 4; ++paint) {
        SCOPED_TRACE(paint);
        beforeDraw = 0;
        grid->grab();
        EXPECT_EQ(beforeDraw, 1);
        if (paint % 2 == 0) {
            QCoreApplication::processEvents();
        }
    }
    // A paint of a header alone is a paint too.
    QCoreApplication::processEvents();
    beforeDraw = 0;
    // repaint() paints the header synchronously, so the count can be read right after.
    grid->horizontalHeader()->viewport()->repaint();
    EXPECT_EQ(beforeDraw, 1);
}

// Ticking the edit switch showed no editor until the current cell moved, although the grid
// always shows its editor while editing is allowed.
TEST_F(ColumnGridFixture, EditingAllowedOpensTheEditorOnTheCurrentCell) {
    // Grid cell (2,3) is model index (2,1) and holds "h".
    data.SetCurrent(2, 3);
    const QModelIndex current = grid->model()->index(2, 1);
    // With goAlwaysShowEditor set, toggling goEditing opens or closes the editor on the current
    // cell at once.
    const TGridOptions base = grid->Options().With(TGridOption::goAlwaysShowEditor);
    grid->SetOptions(base);
    EXPECT_EQ(grid->indexWidget(current), nullptr);
    grid->SetOptions(base.With(TGridOption::goEditing));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(current));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "h");
    grid->SetOptions(base);
    EXPECT_EQ(grid->indexWidget(current), nullptr);

    // Without the always-shown editor, allowing edits opens nothing by itself.
    grid->SetOptions(base.Without(TGridOption::goAlwaysShowEditor).With(TGridOption::goEditing));
    EXPECT_EQ(grid->indexWidget(current), nullptr);
}

TEST_F(ColumnGridFixture, CutOffTextsAreTheTooltip) {
    const std::string wide = "とても長いセルの文字列 with more words";
    struct Case {
        const char* name;
        std::string text;
        bool cutOff;
    };
    // CutOffText returns the full text when any part of it does not fit the cell, whether too wide
    // or a line below the row height, and an empty string otherwise.
    const Case cases[] = {
        {"Fits", "a", false},
        {"Empty", "", false},
        {"TooWide", wide, true},
        {"SecondLineBelowTheRow", "a\r\nb", true},
        {"WideSecondLine", "a\n" + wide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.SetCells(2, 2, c.text);
        EXPECT_EQ(grid->CutOffText(2, 2), c.cutOff ? QString::fromStdString(c.text) : QString());
    }
    EXPECT_EQ(grid->CutOffText(0, 2), QString());  // fixed cells are not asked

    // Hovering shows the text as typed, markup included, not rendered.
    data.SetCells(2, 2, "<b>" + wide + "</b>");
    // A ToolTip help event on a cut-off cell shows its text escaped, so the markup appears as
    // &lt;b&gt;.
    QHelpEvent hover(QEvent::ToolTip, CellCentre(2, 2),
                     grid->viewport()->mapToGlobal(CellCentre(2, 2)));
    QApplication::sendEvent(grid->viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("&lt;b&gt;"));
    QHelpEvent fits(QEvent::ToolTip, CellCentre(1, 1),
                    grid->viewport()->mapToGlobal(CellCentre(1, 1)));
    QApplication::sendEvent(grid->viewport(), &fits);
    // A help event on a cell that fits hides the tooltip; qWaitFor allows for the tooltip hiding
    // later rather than at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(ColumnGridFixture, FittedColumnsCutNothingOff) {
    const std::string wide = "とても長いセルの文字列 with more words";
    data.SetCells(2, 3, wide);
    data.SetCells(3, 1, wide + wide);
    ASSERT_FALSE(grid->CutOffText(2, 3).isEmpty());
    // FitColumnsToContents sets each column's width from its own longest text, so no cell is left
    // cut off.
    grid->FitColumnsToContents();
    for (int col = 1; col <= 3; ++col) {
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(testing::Message() << col << "," << row);
            EXPECT_FALSE(grid->CutOffText(col, row).contains("長い"));
        }
    }
    EXPECT_GT(grid->columnWidth(2), grid->columnWidth(1));          // each column to its own text
    // Model column 0 is grid column 1, holding single letters, so it shrinks below
    // DefaultColWidth.
    EXPECT_LT(grid->columnWidth(0), TStrColGrid::DefaultColWidth);  // a, d, g

    // A column without text keeps the default width rather than shrinking to a sliver.
    for (int row = 1; row <= 3; ++row) {
        data.SetCells(1, row, "");
    }
    grid->FitColumnsToContents();
    EXPECT_EQ(grid->columnWidth(0), TStrColGrid::DefaultColWidth);
}
