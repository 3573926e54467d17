/*
 * Checks TPreviewDock, which draws the table document as rich text in a QTextBrowser. The checks
 * cover the structure of the drawn tables (groups, header cells, spans, splits into several
 * tables), the mapping from grid cells to drawn cells and back, and renders that are put off and
 * merged into one. They also cover no renders while hidden, showing a build error and recovering
 * from it, and the window of rows and columns drawn for a large table. Inside a full main form
 * they check the preview action, each view selecting the other's cell, dock state kept across a
 * restart, and waiting for a pause in typing. Describe turns each drawn table into a short string,
 * so a case's expected structure fits on one line.
 */
#include "PreviewDock.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ErrorBox.h"
#include "ErrorRecorder.h"
#include "MainForm.h"
#include "StrColGrid.h"
#include "TableDocument.h"
#include "TestEnv.h"
#include "Screenshot.h"

namespace fs = std::filesystem;

namespace {

// Only tables directly in the root frame are collected, in document order; a table nested inside a
// cell is not listed.
std::vector<QTextTable*> Tables(const QTextDocument& document) {
    std::vector<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            tables.push_back(table);
        }
    }
    return tables;
}

// Returns the format of the first text fragment in the cell, skipping blocks with no fragments; an
// empty cell gives a default format, whose normal weight Describe reads as a data cell.
QTextCharFormat FirstCharFormat(const QTextTableCell& cell) {
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        for (auto fragment = it.currentBlock().begin(); !fragment.atEnd(); ++fragment) {
            return fragment.fragment().charFormat();
        }
    }
    return {};
}

// A table as rows "G:cells" joined by " / ": G is the group its shading shows (H thead,
// F tfoot, B tbody or none), each cell d or h, with c<n> and r<n> for spans.
std::string Describe(const QTextTable& table) {
    // For the "merge" case, a 3 by 3 table whose top-left cell spans two rows and two columns
    // reads "B:dc2r2,d / B:d / B:d,d,d": row 1 lists only its one uncovered cell.
    std::string text;
    for (int r = 0; r < table.rows(); ++r) {
        std::string row;
        std::string group = "B";
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // cellAt on a covered position returns the spanning cell, whose row and column are
            // those of its top-left corner, so each cell is listed once, at that corner.
            if (cell.row() != r || cell.column() != c) {
                continue;
            }
            // Any cell in the row with one of the two shades sets the group; a row with neither
            // stays "B".
            const QColor background = cell.format().background().color();
            if (background == QColor(0xdc, 0xe6, 0xf4)) {
                group = "H";
            } else if (background == QColor(0xf4, 0xea, 0xd6)) {
                group = "F";
            }
            row += row.empty() ? "" : ",";
            // A bold first character marks a header cell "h"; anything lighter is "d".
            row += FirstCharFormat(cell).fontWeight() >= QFont::Bold ? "h" : "d";
            if (cell.columnSpan() > 1) {
                row += "c" + std::to_string(cell.columnSpan());
            }
            if (cell.rowSpan() > 1) {
                row += "r" + std::to_string(cell.rowSpan());
            }
        }
        text += (text.empty() ? "" : " / ") + group + ":" + row;
    }
    return text;
}

std::vector<std::string> DescribeAll(const QTextDocument& document) {
    std::vector<std::string> tables;
    for (const QTextTable* table : Tables(document)) {
        tables.push_back(Describe(*table));
    }
    return tables;
}

// A preview dock inside a bare main window, reading the fixture's own document and preferences.
struct PreviewFixture : ::testing::Test {
    TTableDocument document;
    TOutputPreferences preferences;
    QMainWindow window;
    // The lambda returns the member's current value on each call, so a case can change preferences
    // before Refresh and have the change used.
    TPreviewDock* dock = new TPreviewDock(
        document, [this] { return preferences; }, &window);

    // The dock is shown before any case runs, since a hidden dock does not render until it is
    // shown again.
    PreviewFixture() {
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.resize(700, 500);
        window.show();
        QApplication::processEvents();
    }
    // The dock is deleted before the window member is destroyed; a deleted child leaves its
    // parent's list, so the window does not delete it a second time.
    ~PreviewFixture() override { delete dock; }
    void Load(const std::vector<std::string>& lines) {
        document.LoadTableText(lines, TDelimiterKind::dkComma);
    }
    const QTextDocument& Picture() { return *dock->Browser()->document(); }
    // Two passes, so that events posted while the first pass runs, such as a refresh put off by a
    // change, are handled before the checks.
    void Settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(PreviewFixture, PictureHasTheTableStructureOfTheMarkup) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::function<void(TTableDocument&, TOutputPreferences&)> shape;
        std::vector<std::string> tables;
    };
    const auto none = [](TTableDocument&, TOutputPreferences&) {};
    // The cases together show the rectangle arguments read as column, row, column, row: in the
    // last case, SetCellsTh on (1, 2) marks the first cell of the second row, and MergeCells over
    // columns 2 to 3 of row 1 gives "dc2".
    const Case cases[] = {
        {"plain", {"a,b", "c,d"}, none, {"B:d,d / B:d,d"}},
        {"thead of th",
         {"a,b", "c,d", "e,f"},
         [](TTableDocument& d, TOutputPreferences&) {
             d.ApplyTheadRule(1, 1, false);
             d.ApplyRowKind(1, 1, TRowKind::rkThead);
         },
         {"H:h,h / B:d,d / B:d,d"}},
        {"merge",
         {"a,b,c", "d,e,f", "g,h,i"},
         [](TTableDocument& d, TOutputPreferences&) {
             d.MergeCells({1, 1, 2, 2});
         },
         {"B:dc2r2,d / B:d / B:d,d,d"}},
        {"caption, two head rows, body, foot",
         {"cap,", "h1,h2", "h3,h4", "a,b", "f,g"},
         [](TTableDocument& d, TOutputPreferences&) {
             // The caption row draws no table row, so five grid rows give four drawn rows.
             d.ApplyRowKind(1, 1, TRowKind::rkCaption);
             d.ApplyTheadRule(2, 3, true);
             d.ApplyRowKind(2, 3, TRowKind::rkThead);
             d.ApplyRowKind(5, 5, TRowKind::rkTfoot);
         },
         {"H:h,h / H:h,h / B:d,d / F:d,d"}},
        {"each foot below its own table's body",
         {"h1,h2", "f1,f2", "b1,b2", "b3,b4", "between,", "g1,g2", "c1,c2"},
         [](TTableDocument& d, TOutputPreferences&) {
             d.ApplyRowKind(1, 1, TRowKind::rkThead);
             d.ApplyRowKind(2, 2, TRowKind::rkTfoot);
             // The block row splits the grid into two tables, and each foot is drawn after its own
             // table's body. The first table's foot, grid row 2, comes last; in the second, the
             // foot merged over two columns follows the body row below it.
             d.ApplyRowKind(5, 5, TRowKind::rkBlock, "p");
             d.ApplyRowKind(6, 6, TRowKind::rkTfoot);
             d.MergeCells({1, 6, 2, 6});
         },
         {"H:d,d / B:d,d / B:d,d / F:d,d", "B:d,d / F:dc2"}},
        {"block between tables",
         {"a,b", "text,", "c,d"},
         [](TTableDocument& d, TOutputPreferences&) {
             d.ApplyRowKind(2, 2, TRowKind::rkBlock, "p");
         },
         {"B:d,d", "B:d,d"}},
        {"head after body starts a table",
         {"a,b", "c,d"},
         [](TTableDocument& d, TOutputPreferences&) { d.ApplyRowKind(2, 2, TRowKind::rkThead); },
         {"B:d,d", "H:d,d"}},
        {"basic table has no groups",
         {"a,b", "c,d"},
         [](TTableDocument& d, TOutputPreferences& p) {
             d.ApplyRowKind(1, 1, TRowKind::rkThead);
             // With BasicTable set, the head row gets no shade and its cells stay data cells.
             p.BasicTable = true;
         },
         {"B:d,d / B:d,d"}},
        {"th cells in the body and a wide merge",
         {"a,b,c", "d,e,f"},
         [](TTableDocument& d, TOutputPreferences&) {
             d.SetCellsTh({1, 2, 1, 2}, true);
             d.MergeCells({2, 1, 3, 1});
         },
         {"B:d,dc2 / B:h,d,d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences are reset for each case, so a setting such as BasicTable does not carry into
        // later cases.
        preferences = {};
        Load(c.lines);
        c.shape(document, preferences);
        // Refresh renders at once, so the picture is checked without waiting for events.
        dock->Refresh();
        // An empty ErrorText means the markup was built without error.
        EXPECT_EQ(dock->ErrorText(), QString());
        EXPECT_EQ(DescribeAll(Picture()), c.tables);
    }
}

TEST_F(PreviewFixture, FootDrawnLastStillStandsForItsGridCells) {
    Load({"f1,f2", "b1,b2", "b3,b4"});
    // The foot is grid row 1 but is drawn below the body, so its cells sit at drawn row 2 while
    // body row 2 sits at drawn row 0.
    document.ApplyRowKind(1, 1, TRowKind::rkTfoot);
    dock->Refresh();
    const auto tables = Tables(Picture());
    ASSERT_EQ(tables.size(), 1u);
    struct Case {
        int col, row;
        int pictureRow;
        const char* text;
    };
    for (const Case& c :
         {Case{1, 1, 2, "f1"}, Case{2, 1, 2, "f2"}, Case{1, 2, 0, "b1"}, Case{2, 3, 1, "b4"}}) {
        SCOPED_TRACE(c.text);
        const TPreviewDock::TCellPlace place = dock->PlaceOf(c.col, c.row);
        ASSERT_EQ(place.Table, tables[0]);
        EXPECT_EQ(place.Row, c.pictureRow);
        const QTextTableCell cell = place.Table->cellAt(place.Row, place.Column);
        EXPECT_EQ(cell.firstCursorPosition().block().text(), QString::fromUtf8(c.text));
        const QRect at = dock->Browser()->cursorRect(cell.firstCursorPosition());
        // The point is moved 2 pixels right of the caret rectangle at the cell's start, onto the
        // first character, and must map back to the same grid cell.
        EXPECT_EQ(dock->GridCellAt(at.center() + QPoint(2, 0)), QPoint(c.col, c.row));
    }
}

TEST_F(PreviewFixture, CaptionEmLinksBlocksAndTheFillerShowAsWritten) {
    // Only row 2 becomes a table row: row 1 is the caption, row 3 a block. Its empty middle cell
    // shows the EmptyCells filler, and its first cell, "x", is drawn italic and as a link.
    Load({"the caption,,", "x,,y", "a block,,"});
    document.ApplyRowKind(1, 1, TRowKind::rkCaption);
    document.ApplyRowKind(3, 3, TRowKind::rkBlock, "p");
    document.SetCellsEm({1, 2, 1, 2}, true);
    document.SetCellsHref({1, 2, 1, 2}, "target.html");
    preferences.EmptyCells = "(empty)";
    dock->Refresh();
    const QString text = Picture().toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("the caption"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(empty)")));
    EXPECT_TRUE(text.contains(QStringLiteral("a block")));
    // The caption comes before the table's cells.
    EXPECT_LT(text.indexOf(QStringLiteral("the caption")), text.indexOf(QStringLiteral("x")));
    const auto tables = Tables(Picture());
    ASSERT_EQ(tables.size(), 1u);
    const QTextCharFormat format = FirstCharFormat(tables[0]->cellAt(0, 0));
    EXPECT_TRUE(format.fontItalic());
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.anchorHref(), QStringLiteral("target.html"));
}

TEST_F(PreviewFixture, BurstOfChangesRendersOnce) {
    Load({"a,b", "c,d"});
    Settle();
    QSignalSpy rendered(dock, &TPreviewDock::Rendered);
    // Five text changes and a merge come before any event is handled; none renders synchronously,
    // and one Settle gives a single render showing the last text and the merge.
    for (int i = 0; i < 5; ++i) {
        document.SetCellText(1, 1, "t" + std::to_string(i));
    }
    document.MergeCells({1, 2, 2, 2});
    EXPECT_EQ(rendered.count(), 0);
    Settle();
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_TRUE(Picture().toPlainText().contains(QStringLiteral("t4")));
    EXPECT_EQ(DescribeAll(Picture()), std::vector<std::string>{"B:d,d / B:dc2"});
}

TEST_F(PreviewFixture, HiddenPreviewRendersWhenShownAgain) {
    Load({"a"});
    Settle();
    dock->hide();
    // Renders are counted, not waited for: a change while hidden must leave the count alone, and
    // showing the dock must add exactly one.
    const int before = dock->RenderCount();
    document.SetCellText(1, 1, "changed");
    Settle();
    EXPECT_EQ(dock->RenderCount(), before);
    dock->show();
    Settle();
    EXPECT_EQ(dock->RenderCount(), before + 1);
    EXPECT_TRUE(Picture().toPlainText().contains(QStringLiteral("changed")));
}

TEST_F(PreviewFixture, FailedBuildShowsItsMessageAndTheNextGoodChangeRecovers) {
    Load({"a,b", "c,d"});
    // A block row with an empty element name makes the build fail. The picture then holds the
    // error text and no table until the next change that builds.
    document.ApplyRowKind(1, 1, TRowKind::rkBlock, "");
    Settle();
    // The message as the error box words it: in Japanese, with the row and the name.
    const QString message =
        QStringLiteral("名前に使えない文字があります（空の名前も使えません）。");
    EXPECT_EQ(dock->ErrorText(), message + QStringLiteral("\n行 1 の要素名「」"));
    EXPECT_TRUE(Picture().toPlainText().contains(message));
    EXPECT_TRUE(Tables(Picture()).empty());
    document.ApplyRowKind(1, 1, TRowKind::rkTbody);
    Settle();
    EXPECT_EQ(dock->ErrorText(), QString());
    EXPECT_EQ(DescribeAll(Picture()), std::vector<std::string>{"B:d,d / B:d,d"});
}

// 120 rows by 80 columns, each cell holding "column:row", with the current cell at column 40, row
// 60.
TEST_F(PreviewFixture, LargeTableShowsAWindowAroundTheCurrentCell) {
    std::vector<std::string> lines;
    for (int r = 1; r <= 120; ++r) {
        std::string line;
        for (int c = 1; c <= 80; ++c) {
            line += (c > 1 ? "," : "") + std::to_string(c) + ":" + std::to_string(r);
        }
        lines.push_back(line);
    }
    Load(lines);
    // Shown: rows 35 … 84 and columns 32 … 47. One merge starts above the window, one
    // reaches past its right edge.
    document.MergeCells({36, 20, 37, 40});
    document.MergeCells({45, 50, 55, 50});
    document.ViewState().SetCurrent(40, 60);
    dock->Refresh();
    const auto tables = Tables(Picture());
    ASSERT_EQ(tables.size(), 1u);
    // The drawn table has 50 rows (35 to 84) and 16 columns (32 to 47). The note of what is left
    // out counts 120 − 50 = 70 rows and 80 − 16 = 64 columns.
    EXPECT_EQ(tables[0]->rows(), kPreviewMaxRows);
    EXPECT_EQ(tables[0]->columns(), kPreviewMaxCols);
    const QString text = Picture().toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("70 行、64 列"))) << text.right(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("40:60")));
    EXPECT_EQ(dock->PlaceOf(40, 60).Table, tables[0]);
    // Column 31 lies left of the window and row 85 below it, so neither has a drawn place.
    EXPECT_EQ(dock->PlaceOf(31, 60).Table, nullptr);
    EXPECT_EQ(dock->PlaceOf(40, 85).Table, nullptr);
    const TPreviewDock::TCellPlace cut = dock->PlaceOf(45, 50);
    ASSERT_NE(cut.Table, nullptr);
    // The merge over columns 45 to 55 is cut at the window's right edge, column 47, leaving a span
    // of 3.
    EXPECT_EQ(cut.Table->cellAt(cut.Row, cut.Column).columnSpan(), 47 - 45 + 1);
    // Cells covered from above the window stand on their own.
    for (const int col : {36, 37}) {
        const TPreviewDock::TCellPlace place = dock->PlaceOf(col, 35);
        ASSERT_NE(place.Table, nullptr) << col;
        EXPECT_EQ(place.Row, 0);
        EXPECT_EQ(place.Table->cellAt(place.Row, place.Column).rowSpan(), 1);
    }

    QSignalSpy rendered(dock, &TPreviewDock::Rendered);
    document.ViewState().SetCurrent(41, 61);
    dock->FollowCurrent();
    Settle();
    // A move that stays inside the drawn window only moves the highlight and emits no Rendered.
    EXPECT_EQ(rendered.count(), 0);  // still inside the window: only the highlight moves
    document.ViewState().SetCurrent(1, 1);
    dock->FollowCurrent();
    Settle();
    // Column 1, row 1 lies outside the window, so following the current cell draws a new window
    // around it.
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_NE(dock->PlaceOf(1, 1).Table, nullptr);
    EXPECT_TRUE(Picture().toPlainText().contains(QStringLiteral("1:1")));
}

namespace {

bool SamePlace(const TPreviewDock::TCellPlace& a, const TPreviewDock::TCellPlace& b) {
    return a.Table == b.Table && a.Row == b.Row && a.Column == b.Column;
}

// The one cell painted as the current one, or no place when there is none or more than one.
TPreviewDock::TCellPlace Highlighted(const TPreviewDock& dock) {
    const auto selections = dock.Browser()->extraSelections();
    if (selections.size() != 1 ||
        selections[0].format.background().color() != QColor(255, 224, 120)) {
        return {};
    }
    const QTextCursor& cursor = selections[0].cursor;
    QTextTable* table = cursor.currentTable();
    if (!table) {
        return {};
    }
    const QTextTableCell cell = table->cellAt(cursor);
    // The selection covers the whole cell and no more.
    if (cursor.selectionStart() != cell.firstCursorPosition().position() ||
        cursor.selectionEnd() != cell.lastCursorPosition().position()) {
        return {};
    }
    return {table, cell.row(), cell.column()};
}

// A full main form, replaced on Restart so that state stored by one form can be read by the next.
struct FormFixture : ::testing::Test {
    ErrorRecorder errors;
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();

    FormFixture() { Open(); }
    void Open() {
        form->resize(800, 600);
        form->show();
        QApplication::processEvents();
    }
    void Restart() {
        // The old form is closed before the new one is made, so the dock state it stores is there
        // when the new form reads it.
        form->close();
        form = std::make_unique<TMainForm>();
        Open();
    }
    TTableDocument& Doc() { return form->Document(); }
    void Settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The form is destroyed before the settings file is removed, so the next test does not start
    // with this test's dock state.
    ~FormFixture() override {
        form.reset();
        fs::remove(TestRoot() / "config" / "Marlo" / "Quillet.conf");
    }
};

}  // namespace

TEST_F(FormFixture, PreviewCommandShowsAndHidesTheDock) {
    QAction* preview = form->actPreview;
    EXPECT_EQ(preview->text(), QStringLiteral("プレビュー(&P)"));
    EXPECT_EQ(preview->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(preview->isCheckable());
    EXPECT_FALSE(form->PreviewDock->isVisible());
    preview->trigger();
    EXPECT_TRUE(form->PreviewDock->isVisible());
    EXPECT_TRUE(preview->isChecked());
    // Closing the dock by itself must uncheck the action too, so the two never disagree.
    form->PreviewDock->close();
    EXPECT_FALSE(preview->isChecked());
}

TEST_F(FormFixture, GridAndPreviewSelectEachOthersCells) {
    Doc().LoadTableText({"a,b,c", "d,e,f", "g,h,i"}, TDelimiterKind::dkComma);
    form->actPreview->trigger();
    Settle();
    TPreviewDock& dock = *form->PreviewDock;

    // The grid's current cell is highlighted in the preview.
    QApplication::processEvents();
    // The model is 0-based while the document's Col and Row start at 1: index (1, 2) is grid
    // column 3, row 2.
    const QRect gridCell = form->gTable->visualRect(form->gTable->model()->index(1, 2));
    QTest::mouseClick(form->gTable->viewport(), Qt::LeftButton, {}, gridCell.center());
    Settle();
    ASSERT_EQ(Doc().Grid().Col(), 3);
    ASSERT_EQ(Doc().Grid().Row(), 2);
    const TPreviewDock::TCellPlace place = dock.PlaceOf(3, 2);
    ASSERT_NE(place.Table, nullptr);
    EXPECT_TRUE(SamePlace(Highlighted(dock), place));
    // Besides the highlight, the browser's own text cursor is placed in the matching drawn cell.
    EXPECT_EQ(place.Table->cellAt(dock.Browser()->textCursor()).column(), place.Column);

    // A click in the preview moves the grid's current cell.
    const TPreviewDock::TCellPlace target = dock.PlaceOf(2, 3);
    ASSERT_NE(target.Table, nullptr);
    const QRect at = dock.Browser()->cursorRect(
        target.Table->cellAt(target.Row, target.Column).firstCursorPosition());
    // As in the foot case, the click is 2 pixels right of the caret at the cell's start, so it
    // lands on the cell's text.
    QTest::mouseClick(dock.Browser()->viewport(), Qt::LeftButton, {}, at.center() + QPoint(2, 0));
    Settle();
    EXPECT_EQ(Doc().Grid().Col(), 2);
    EXPECT_EQ(Doc().Grid().Row(), 3);
    // Grid column 2, row 3 is model row 2, column 1.
    EXPECT_EQ(form->gTable->currentIndex().row(), 2);
    EXPECT_EQ(form->gTable->currentIndex().column(), 1);
    EXPECT_TRUE(SamePlace(Highlighted(dock), dock.PlaceOf(2, 3)));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(FormFixture, DockVisibilityAndPlaceSurviveARestart) {
    EXPECT_FALSE(form->PreviewDock->isVisible());
    form->actPreview->trigger();
    // The dock is moved to the right area so that both its visibility and its area can be checked
    // after the restart.
    form->addDockWidget(Qt::RightDockWidgetArea, form->PreviewDock);
    Restart();
    EXPECT_TRUE(form->PreviewDock->isVisible());
    EXPECT_TRUE(form->actPreview->isChecked());
    EXPECT_EQ(form->dockWidgetArea(form->PreviewDock), Qt::RightDockWidgetArea);

    form->actPreview->trigger();
    Restart();
    EXPECT_FALSE(form->PreviewDock->isVisible());
    // A dock hidden at close stays hidden at the next start, yet keeps the area it had.
    EXPECT_EQ(form->dockWidgetArea(form->PreviewDock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(FormFixture, RefreshWaitsForAPauseInTyping) {
    Doc().LoadTableText({"a,b", "c,d"}, TDelimiterKind::dkComma);
    form->actPreview->trigger();
    Settle();
    TPreviewDock& dock = *form->PreviewDock;
    // Renders wait until 3000 ms pass without keyboard input, which is longer than the events
    // handled here take.
    dock.SetInputPause(3000);
    QSignalSpy rendered(&dock, &TPreviewDock::Rendered);
    // Keys, and a change as the editor's commit makes it between them.
    QTest::keyClick(form->gTable, Qt::Key_Shift);
    Doc().SetCellText(1, 1, "typed");
    Settle();
    QTest::keyClick(form->gTable, Qt::Key_Shift);
    Doc().SetCellText(2, 1, "again");
    Settle();
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_TRUE(dock.RefreshPending());
    // Once the keys pause, the burst renders once.
    ASSERT_TRUE(rendered.wait(20000));
    Settle();
    EXPECT_EQ(rendered.count(), 1);
    const QString text = dock.Browser()->document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("typed")) && text.contains(QStringLiteral("again")))
        << text.toStdString();
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// With QUILLET_SCREENSHOT_DIR set, leaves pictures of the window with the preview open.
TEST_F(FormFixture, Screenshots) {
    const char* folder = std::getenv("QUILLET_SCREENSHOT_DIR");
    if (!folder) {
        GTEST_SKIP() << "QUILLET_SCREENSHOT_DIR not set";
    }
    // A captioned table with two head rows, merges, a foot, header cells, an emphasised cell and a
    // link, then a block and a second caption that starts another table.
    Doc().LoadTableText({"2026年 上半期の売上,,,", "地域,上半期,,合計", ",4月–6月,1月–3月,",
                         "東京,120,98,218", "大阪,80,,80", "名古屋,64,71,135", "合計,264,169,433",
                         "注: 単位は万円,,,", "次の表,,,", "x,y,z,w"},
                        TDelimiterKind::dkComma);
    Doc().ApplyRowKind(1, 1, TRowKind::rkCaption);
    Doc().ApplyTheadRule(2, 3, true);
    Doc().ApplyRowKind(2, 3, TRowKind::rkThead);
    Doc().MergeCells({1, 2, 1, 3});
    Doc().MergeCells({2, 2, 3, 2});
    Doc().MergeCells({4, 2, 4, 3});
    Doc().ApplyRowKind(7, 7, TRowKind::rkTfoot);
    Doc().SetCellsTh({1, 4, 1, 7}, true);
    Doc().SetCellsEm({2, 5, 2, 5}, true);
    Doc().SetCellsHref({1, 5, 1, 5}, "osaka.html");
    Doc().ApplyRowKind(8, 8, TRowKind::rkBlock, "p");
    Doc().ApplyRowKind(9, 9, TRowKind::rkCaption);
    Doc().ViewState().SetCurrent(3, 5);
    form->resize(900, 700);
    form->actPreview->trigger();
    Settle();
    SaveScreenshot(*form, QString::fromUtf8(folder), QStringLiteral("preview-window.png"));

    std::vector<std::string> lines;
    for (int r = 1; r <= 300; ++r) {
        std::string line;
        for (int c = 1; c <= 3333; ++c) {
            line += (c > 1 ? "," : "") + std::to_string(r) + "-" + std::to_string(c);
        }
        lines.push_back(line);
    }
    // 300 rows by 3333 columns with the current cell at column 1500, row 150, far outside the
    // first window drawn.
    Doc().LoadTableText(lines, TDelimiterKind::dkComma);
    Doc().ViewState().SetCurrent(1500, 150);
    form->PreviewDock->FollowCurrent();
    Settle();
    SaveScreenshot(*form, QString::fromUtf8(folder), QStringLiteral("preview-largest.png"));
    // Scrolled on, past the rows and columns shown.
    form->gTable->setFocus();
    // Thirty moves down and right take the current cell past the rows and columns drawn, so a new
    // window must be rendered.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(form->gTable, Qt::Key_Down);
        QTest::keyClick(form->gTable, Qt::Key_Right);
    }
    Settle();
    QSignalSpy rendered(form->PreviewDock, &TPreviewDock::Rendered);
    SaveScreenshot(*form, QString::fromUtf8(folder), QStringLiteral("preview-largest-scrolling.png"));
    // The spy only counts renders after it was made, so either one has already arrived by the next
    // check or one is waited for, up to 5 seconds.
    EXPECT_TRUE(rendered.count() > 0 || rendered.wait(5'000));
    SaveScreenshot(*form, QString::fromUtf8(folder), QStringLiteral("preview-largest-scrolled.png"));
}
