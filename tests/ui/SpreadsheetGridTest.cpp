/*
 * Drives the main window through GoogleTest cases, most of them on a fixture that shows and
 * activates the window and gives the grid focus, so that key clicks reach whichever widget holds
 * focus. Each test loads comma-separated lines through the base fixture's Load, acts through keys,
 * actions or page widgets, then checks the grid's data through Texts, the selection and current
 * cell, the clipboard, the edit history's stack, the status bar and the recorded error messages.
 * The questions object answers dialogs and file prompts with lambdas that the tests set. Some
 * tests build a second TMainForm to check that settings written on close are read back, then
 * remove the settings file so no later test inherits them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>
#include <filesystem>

#include "AttributeForm.h"
#include "AttributeListEditor.h"
#include "CellMerging.h"
#include "CellProperties.h"
#include "CheckForm.h"
#include "ClipLoadForm.h"
#include "DeleteAttributeForm.h"
#include "DomException.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "OutputForm.h"
#include "PreferenceForm.h"
#include "QtTranslation.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "TableOpener.h"
#include "TestEnv.h"
#include "WindowFixture.h"

// The grid as a spreadsheet user expects it: ranges copied, cut, cleared and pasted, the
// keyboard's edge moves and edit-mode paths, rows added at the end, and the keys going where
// the table is.

using ::testing::HasSubstr;

namespace {

using TRows = std::vector<std::string>;

// Flattens the grid's data cells into one string per row. Row 0 and column 0 are skipped because
// they hold the fixed captions. Cells in a row are joined with a bar, so {"a,b","c,d"} gives
// {"a|b","c|d"}, and emptied cells leave bars side by side, as in "||c".
TRows Texts(const TTableDocument& doc) {
    TRows rows;
    for (int r = 1; r < doc.Grid().RowCount(); ++r) {
        std::string joined;
        for (int c = 1; c < doc.Grid().ColCount(); ++c) {
            // The bar goes before every cell but the first, so n columns give n-1 bars. Cells
            // takes the column first, then the row.
            joined += (c > 1 ? "|" : "") + doc.Grid().Cells(c, r);
        }
        rows.push_back(joined);
    }
    return rows;
}

// A shown, active window whose grid has the keyboard focus, as a user has it.
struct KeyboardFixture : TWindowFixture {
    // The window must be active before setFocus, because a widget holds the application's focus
    // only inside the active window. Without that, Key would find no focus widget.
    void SetUp() override {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.gTable->setFocus();
        QTRY_VERIFY(form.gTable->hasFocus());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to whatever has focus now, not to a fixed widget, so they follow focus as it
        // moves between the grid, the cell editor and the pages. A failed ASSERT here returns only
        // from Key.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // The current cell as x = column and y = row, in the grid's 1-based data indexes, matching the
    // QPoint literals in the tests.
    QPoint Current() { return {Doc().Grid().Col(), Doc().Grid().Row()}; }
    void EditMode() {
        form.actEditMode->trigger();
        // Edit mode counts as open only once a line edit, the cell editor, holds focus.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
    }
    // Gives null whenever focus is not on a line edit, which is why tests poll it after each move
    // before sending the next key.
    QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
};

}  // namespace

TEST_F(KeyboardFixture, CtrlCCopiesTheRangeAsTabTextAndAsMarkup) {
    Load({"a,b,c", "d,e,f", "g,h,i"});
    // Rectangles read as left, top, right, bottom, as the later selection checks show: here every
    // cell of row 1 becomes th, including c, which lies outside the copied range.
    Doc().SetCellsTh({1, 1, 3, 1}, true);
    Doc().SetCellsEm({2, 2, 2, 2}, true);
    Select(1, 1, 2, 2);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Plain text puts a tab between cells and CR LF between rows, with no line break after the
    // last row.
    EXPECT_EQ(data->text(), QStringLiteral("a\tb\r\nd\te"));
    ASSERT_TRUE(data->hasHtml());
    const QString html = data->html();
    EXPECT_THAT(html.toStdString(), HasSubstr("<th>a</th>"));
    EXPECT_THAT(html.toStdString(), HasSubstr("<em>e</em>"));
    // The HTML holds only the selected 2x2 block, so th cell c must not appear even though it is
    // marked.
    EXPECT_THAT(html.toStdString(), ::testing::Not(HasSubstr(">c<")));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(KeyboardFixture, CopyOfARangeWithABadBlockNameStillGivesItsText) {
    Load({"a,b"});
    // ApplyRowKind sets the block name directly, bypassing the check on the row page, which
    // refuses a name with a space. The copy must still give the plain text and record no error.
    Doc().ApplyRowKind(1, 1, TRowKind::rkBlock, "my div");
    Select(1, 1, 2, 1);
    form.actCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(KeyboardFixture, DeleteAndCtrlXEmptyTheRangeKeepingMarksAsOneStep) {
    Load({"a,b,c", "d,e,f"});
    Doc().SetCellsTh({1, 1, 3, 2}, true);
    // Clearing the history first makes the count below reflect the Delete alone.
    form.History().Clear();
    Select(1, 1, 2, 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Texts(Doc()), (TRows{"||c", "||f"}));
    // Delete empties the text but keeps the th mark on the cell.
    EXPECT_TRUE(FindCell(Doc(), 1, 1)->Th);
    EXPECT_EQ(form.History().Stack().count(), 1);
    form.actUndo->trigger();
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b|c", "d|e|f"}));

    Select(2, 1, 3, 1);
    Key(Qt::Key_X, Qt::ControlModifier);
    // Ctrl+X puts the range on the clipboard before emptying it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b\tc"));
    EXPECT_EQ(Texts(Doc()), (TRows{"a||", "d|e|f"}));
    // The undo caption names the last step, here the cut, in the program's Japanese.
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): 切り取り"));
    form.actUndo->trigger();
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b|c", "d|e|f"}));
}

TEST_F(KeyboardFixture, CtrlVPastesAtTheCurrentCellGrowingTheTableAsOneStep) {
    Load({"a,b", "c,d"});
    form.History().Clear();
    Select(2, 2, 2, 2);
    // The trailing CR LF does not make an empty fourth row: the 2x2 block pasted at (2,2) of a 2x2
    // table grows it to 3 columns by 3 rows.
    QApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b|", "c|1|2", "|3|4"}));
    // The selection covers the pasted block, (2,2) to (3,3), while the current cell stays at its
    // top-left.
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{2, 2, 3, 3}));
    EXPECT_EQ(Current(), QPoint(2, 2));
    EXPECT_EQ(form.History().Stack().count(), 1);
    form.actUndo->trigger();
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b", "c|d"}));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(KeyboardFixture, PasteOverAMergeLeavesTheCoveredCellsAndSaysSo) {
    Load({"a,b,c"});
    Doc().MergeCells({1, 1, 2, 1});
    Select(1, 1, 1, 1);
    QApplication::clipboard()->setText(QStringLiteral("x\ty\tz"));
    form.actPaste->trigger();
    // x lands in the merge's first cell. The covered cell keeps its arrow, z goes to column 3, and
    // y is dropped.
    EXPECT_EQ(Texts(Doc()), (TRows{"x|→|z"}));
    ASSERT_EQ(errors.messages.size(), 1);
    // Exactly one message is recorded, and it names the dropped text.
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("y")));
}

TEST_F(KeyboardFixture, ArrowsWithCtrlAndShiftGoToTheDataEdge) {
    Load({"a,b,,d", "e,,,", "f,,,"});
    Select(1, 1, 1, 1);
    // Row 1 is a, b, blank, d. Ctrl+Right from a stops at b, the end of the filled run.
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Current(), QPoint(2, 1));
    // From b the next cell is blank, so the move skips the blank to the next filled cell, d in
    // column 4, and collapses the selection there.
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Current(), QPoint(4, 1));
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{4, 1, 4, 1}));
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Current(), QPoint(2, 1));
    // With Shift the range grows from the anchor at column 2 to column 1.
    Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 1, 2, 1}));
    // Column 1 is filled in all three rows, so Ctrl+Shift+Down reaches row 3 and keeps both
    // selected columns.
    Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 1, 2, 3}));
    EXPECT_EQ(Current(), QPoint(1, 3));
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 1, 2, 2}));
    // A plain arrow collapses the range to a single cell, one step right of the current cell
    // (1,2).
    Key(Qt::Key_Right);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{2, 2, 2, 2}));
}

TEST_F(KeyboardFixture, RowsAndColumnsAreAddedAfterTheLast) {
    Load({"a,b", "c,d"});
    Select(2, 2, 2, 2);
    form.actInsertRowBelow->trigger();
    form.actInsertColRight->trigger();
    // On the last row and column, inserting below and to the right appends an empty row and an
    // empty column.
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b|", "c|d|", "||"}));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(KeyboardFixture, EnterAndDownOnTheLastRowAddNothingButSayHowToAddOne) {
    Load({"a", "b"});
    Select(1, 2, 1, 2);
    EditMode();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down}) {
        // Clearing the message first means the check below sees only what this key said.
        form.statusBar()->clearMessage();
        Key(key);
        // Three counts the fixed row plus the two data rows, so nothing was added.
        EXPECT_EQ(Doc().Grid().RowCount(), 3);
        EXPECT_EQ(Current(), QPoint(1, 2));
        // The hint names the command for inserting a row below.
        EXPECT_THAT(form.statusBar()->currentMessage().toStdString(), HasSubstr("行を下に挿入"));
    }
}

TEST_F(KeyboardFixture, EditModeKeysMoveLikeASpreadsheet) {
    Load({"a,b,c", "d,e,f"});
    Select(1, 1, 1, 1);
    EditMode();
    QLineEdit* editor = Editor();
    editor->setText(QStringLiteral("ab"));
    // The caret is placed between a and b, so one Right stays inside the text.
    editor->setCursorPosition(1);
    Key(Qt::Key_Right);  // inside the text: the cursor moves
    EXPECT_EQ(Current(), QPoint(1, 1));
    Key(Qt::Key_Right);  // at the end: to the next cell, the text put in
    QTRY_COMPARE(Current(), QPoint(2, 1));
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "ab");
    QTRY_VERIFY(Editor() != nullptr);
    // Caret at the start, so Left leaves the cell instead of moving inside the text.
    Editor()->setCursorPosition(0);
    Key(Qt::Key_Left);
    QTRY_COMPARE(Current(), QPoint(1, 1));
    QTRY_VERIFY(Editor() != nullptr);
    Key(Qt::Key_Tab);
    QTRY_COMPARE(Current(), QPoint(2, 1));
    QTRY_VERIFY(Editor() != nullptr);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(Current(), QPoint(1, 1));
    QTRY_VERIFY(Editor() != nullptr);
    Key(Qt::Key_Return);
    QTRY_COMPARE(Current(), QPoint(1, 2));
    QTRY_VERIFY(Editor() != nullptr);
    Editor()->setText(QStringLiteral("typo"));
    // Escape drops the typed text, so the cell keeps d, but edit mode stays on.
    Key(Qt::Key_Escape);
    // Lets the Escape handling finish before the cell is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Doc().Grid().Cells(1, 2), "d");
    EXPECT_TRUE(form.actEditMode->isChecked());
}

TEST_F(KeyboardFixture, AfterALoadTheKeysGoToTheGrid) {
    // Focus sits on a radio button of the row page before the file opens.
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    form.TabSheet3->rbTBody->setFocus();
    QTRY_VERIFY(form.TabSheet3->rbTBody->hasFocus());
    questions.OnOpenFileName = [] {
        const QString path = QDir::temp().filePath(QStringLiteral("focus.csv"));
        QFile file(path);
        // The QFile is closed when the lambda returns, so its bytes are on disk before the open
        // action reads the path.
        file.open(QIODevice::WriteOnly);
        file.write("a,b\nc,d\n");
        return path;
    };
    form.actOpen->trigger();
    QTRY_VERIFY(form.gTable->hasFocus());
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    // Had the Downs gone to the radio group, they could have changed the first row's role. It
    // stays tbody, so the keys went to the grid.
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkTbody);
    EXPECT_EQ(Current(), QPoint(1, 2));
}

TEST_F(KeyboardFixture, ABlockRowWaitsForAUsableElementName) {
    Load({"a,b", "c,d"});
    Select(1, 1, 1, 1);
    // Row(0) of the model is the first data row, grid row 1, which Select made current.
    TSelectedRowPage& page = *form.TabSheet3;
    form.PageControl1->setCurrentWidget(&page);
    // An empty element name makes choosing a block role wait for a name.
    page.edtElementName->clear();
    page.rbTBody->setFocus();
    QTRY_VERIFY(page.rbTBody->hasFocus());
    // Arrow keys in the radio group move without choosing: the row keeps its role.
    Key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page.rbSomeBlock);
    EXPECT_TRUE(page.rbTBody->isChecked());
    // Two Ups pass back over rbTBody to rbTfoot, so the group's order here runs rbTfoot, rbTBody,
    // rbSomeBlock.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), page.rbTfoot);
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkTbody);
    // Space chooses 任意のブロック要素 without a name: the row waits for one.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Space);
    EXPECT_TRUE(page.rbSomeBlock->isChecked());
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkTbody);
    EXPECT_FALSE(page.NameProblem().isEmpty());
    // The field's tooltip shows the problem text itself.
    EXPECT_EQ(page.edtElementName->toolTip(), page.NameProblem());
    // A row left waiting must not make markup generation throw.
    EXPECT_NO_THROW(form.MarkupText());

    // The space makes the name unusable, so the row keeps tbody and the problem names the text.
    page.edtElementName->setText(QStringLiteral("my div"));
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkTbody);
    EXPECT_TRUE(page.NameProblem().contains(QStringLiteral("my div")));
    // A usable name applies the block role at once, on the text change alone.
    page.edtElementName->setText(QStringLiteral("div"));
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkBlock);
    EXPECT_EQ(Doc().Model().Row(0).ElementName, "div");
    EXPECT_TRUE(page.NameProblem().isEmpty());
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(TWindowFixture, TheClipboardDialogOpensOnItsTextWithNothingSelected) {
    // Lines end with a bare LF here, and the text still loads as two rows.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\nc\td\n"));
    bool checked = false;
    questions.OnDialog = [&](QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The text box has focus with no selection, so typing does not replace the text.
        EXPECT_EQ(dialog.focusWidget(), form.ClipLoadForm->mmData);
        EXPECT_FALSE(form.ClipLoadForm->mmData->textCursor().hasSelection());
        // Enter is a line break in the text; Ctrl+Enter is OK.
        QTest::keyClick(form.ClipLoadForm->mmData, Qt::Key_Return, Qt::ControlModifier);
        checked = true;
        dialog.hide();
        // Returning the dialog's own result lets the Ctrl+Return accept decide whether the text is
        // loaded.
        return dialog.result();
    };
    form.C1Click();
    // The flag proves the callback ran and its checks were made.
    EXPECT_TRUE(checked);
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b", "c|d"}));
}

TEST_F(TWindowFixture, FixedRowAndColumnShowNumbers) {
    Load({"a,b,c", "d,e,f"});
    Doc().ApplyRowKind(1, 1, TRowKind::rkThead);
    const QAbstractItemModel& model = *form.gTable->model();
    // Section 0 of the view's vertical header is grid row 1, so the number is one more than the
    // section index, and a row with a role shows it after the number.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1 thead"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("3"));
    // The grid's own texts stay the role captions.
    EXPECT_EQ(Doc().Grid().Cells(0, 1), "thead");
    EXPECT_EQ(Doc().Grid().Cells(3, 0), "");
}

// Each cell is rendered into a 50x20 image, and its dark pixels, those with gray below 128, are
// counted.
TEST_F(TWindowFixture, ThIsBoldEmItalicAndLinksUnderlinedInTheGrid) {
    Load({"WWWW,WWWW,WWWW,WWWW"});
    form.resize(900, 500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Select(4, 1, 4, 1);  // away from the cells drawn
    Doc().SetCellsTh({2, 1, 2, 1}, true);
    Doc().SetCellsEm({3, 1, 3, 1}, true);
    Doc().SetCellsHref({4, 1, 4, 1}, "#x");
    const QRect rect(0, 0, 50, 20);
    const auto dark = [&](int col) {
        const QImage image = form.gTable->RenderCell(col, 1, rect, {});
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return std::pair(count, image);
    };
    const auto [plain, plainImage] = dark(1);
    const auto [bold, boldImage] = dark(2);
    const auto [italic, italicImage] = dark(3);
    const auto [underlined, underlinedImage] = dark(4);
    // Bold and underline add ink, so their counts must exceed the plain cell's. Italic may keep
    // the count, so only a different image is required.
    EXPECT_GT(bold, plain);
    EXPECT_NE(italicImage, plainImage);
    EXPECT_GT(underlined, plain);
}

TEST(PreferenceFormFiller, NamesAFillerOfBlanks) {
    struct TCase {
        const char* name;
        QString text;
        QString shown;
    };
    const TCase cases[] = {
        {"OneBlank", QStringLiteral(" "), QStringLiteral("（半角スペース 1 個）")},
        {"ThreeBlanks", QStringLiteral("   "), QStringLiteral("（半角スペース 3 個）")},
        {"WideBlank", QString(QChar(0x3000)), QStringLiteral("（全角スペース 1 個）")},
        {"TextShowsItself", QStringLiteral("&nbsp;"), QString()},
        {"Nothing", QString(), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TPreferenceForm::VisibleFiller(c.text), c.shown);
    }
    TPreferenceForm form;
    form.Fill(TOutputPreferences{});
    // The default empty-cell filler is one half-width space, which the label names. The field's
    // placeholder stands for an empty filler.
    EXPECT_EQ(form.lblEmptyCellsShown->text(), QStringLiteral("（半角スペース 1 個）"));
    EXPECT_EQ(form.edtEmptyCells->placeholderText(), QStringLiteral("（なし）"));
}

TEST_F(KeyboardFixture, TypingInAFieldIsOneStepPerVisit) {
    Load({"a,b", "c,d"});
    form.History().Clear();
    Select(1, 1, 2, 1);
    QLineEdit* href = form.tbsSelectedCells->leHref;
    href->setFocus();
    QTRY_VERIFY(href->hasFocus());
    // With the two-cell range selected, the typed link goes to both cells.
    QTest::keyClicks(href, QStringLiteral("#adj"));
    EXPECT_EQ(FindCell(Doc(), 2, 1)->Href(), "#adj");
    // Each keystroke changes the cells, yet the whole visit is one step.
    EXPECT_EQ(form.History().Stack().count(), 1);
    // Another visit is another step.
    form.gTable->setFocus();
    QTRY_VERIFY(form.gTable->hasFocus());
    href->setFocus();
    QTRY_VERIFY(href->hasFocus());
    QTest::keyClicks(href, QStringLiteral("2"));
    EXPECT_EQ(form.History().Stack().count(), 2);
    form.actUndo->trigger();
    // The first undo takes back only the "2" of the second visit.
    EXPECT_EQ(FindCell(Doc(), 1, 1)->Href(), "#adj");
    form.actUndo->trigger();
    // The second undo clears both cells, restoring the state before the first visit.
    EXPECT_EQ(FindCell(Doc(), 1, 1)->Href(), "");
    EXPECT_EQ(FindCell(Doc(), 2, 1)->Href(), "");
}

TEST_F(KeyboardFixture, EditingTheAttributeListIsOneStepPerVisit) {
    Load({"a,b"});
    form.History().Clear();
    Select(1, 1, 1, 1);
    TAttributeListEditor& list = *form.tbsSelectedCells->lAttributes;
    list.setFocus();
    QTRY_VERIFY(list.hasFocus());
    list.AddEntry();
    list.item(0, 0)->setText(QStringLiteral("class"));
    list.item(0, 1)->setText(QStringLiteral("x"));
    // Name and value are stored as one entry, name=value.
    EXPECT_EQ(FindCell(Doc(), 1, 1)->Attributes(), std::vector<std::string>{"class=x"});
    EXPECT_EQ(form.History().Stack().count(), 1);
    form.actUndo->trigger();
    EXPECT_TRUE(FindCell(Doc(), 1, 1)->Attributes().empty());
}

TEST_F(KeyboardFixture, TheCellEditorIsOneStepPerVisit) {
    Load({"a,b"});
    form.History().Clear();
    Select(1, 1, 1, 1);
    EditMode();
    QTest::keyClicks(Editor(), QStringLiteral("xy"));
    // A command half-way puts the text in; the rest of the visit joins that step.
    form.gTable->CommitEditor();
    QTest::keyClicks(Editor(), QStringLiteral("z"));
    Key(Qt::Key_Tab);
    QTRY_COMPARE(Current(), QPoint(2, 1));
    // Edit mode opened the cell with the caret after its text, as F2 does in spreadsheets.
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "axyz");
    EXPECT_EQ(form.History().Stack().count(), 1);
}

TEST_F(TWindowFixture, MergingAsksUntilTheUserSaysNotTo) {
    Load({"a,b,c,d"});
    int asked = 0;
    questions.OnDialog = [&](QDialog& dialog) {
        ++asked;
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        // Without a box, or a box without the checkbox, the failure is reported and Cancel keeps
        // the merge from happening.
        if (!box || !box->checkBox()) {
            ADD_FAILURE() << "no 今後は確認しない";
            return int(QMessageBox::Cancel);
        }
        EXPECT_EQ(box->checkBox()->text(), QStringLiteral("今後は確認しない(&D)"));
        // Ticking the checkbox before OK stores the choice not to ask again.
        box->checkBox()->setChecked(true);
        return int(QMessageBox::Ok);
    };
    Select(1, 1, 2, 1);
    form.btnSpanClick();
    Select(3, 1, 4, 1);
    form.btnSpanClick();
    // The second merge went ahead without asking.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Texts(Doc()), (TRows{"a|→|c|→"}));
    {
        // A new window reads the stored choice, so its merge asks nothing either.
        TMainForm next({}, &questions);  // the choice is stored
        next.Document().LoadTableText({"x,y"}, TDelimiterKind::dkComma);
        next.Document().ViewState().SelectRange(1, 1, 2, 1);
        next.btnSpanClick();
        EXPECT_EQ(asked, 1);
    }
    // The preferences dialog turns the question on again.
    questions.OnDialog = [&](QDialog& dialog) {
        auto* preferences = qobject_cast<TPreferenceForm*>(&dialog);
        if (!preferences) {
            // Any dialog other than the preferences counts as the merge question and is cancelled.
            ++asked;
            return int(QMessageBox::Cancel);
        }
        // The confirm option shows off because of the stored choice.
        EXPECT_FALSE(preferences->cbConfirmMerge->isChecked());
        preferences->cbConfirmMerge->setChecked(true);
        return int(QDialog::Accepted);
    };
    form.O2Click();
    Load({"a,b"});
    Select(1, 1, 2, 1);
    form.btnSpanClick();
    // The question is back, and the Cancel leaves the two cells unmerged.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Texts(Doc()), (TRows{"a|b"}));
    // Discarding keeps close from stopping on a save prompt.
    questions.OnAskToSave = [] { return QMessageBox::Discard; };
    form.close();
    // Removing the settings file keeps the stored choice from reaching other tests.
    std::filesystem::remove(TestRoot() / "config" / "Marlo" / "Quillet.conf");
}

TEST_F(TWindowFixture, ResultAndCheckWindowsOpenReadableAndAreRemembered) {
    Load({"a,b"});
    form.Show1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.OutputForm));
    QPlainTextEdit& source = *form.OutputForm->mmSource;
    // The source view fits at least 80 digit widths.
    EXPECT_GE(source.viewport()->width(),
              80 * source.fontMetrics().horizontalAdvance(QLatin1Char('0')));
    form.CheckForm->ShowFindings(
        {{TSeverity::svError, 1, 1, std::string(60, 'x'), "table-caption", {}}});
    form.CheckForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.CheckForm));
    // The message column is at least the smaller of its own wanted width and a third of the
    // screen's free width.
    QTRY_VERIFY(form.CheckForm->lvFindings->header()->sectionSize(2) >=
                std::min(form.CheckForm->MessageColumnWidth(),
                         form.CheckForm->screen()->availableGeometry().width() / 3));
    form.OutputForm->resize(500, 300);
    form.CheckForm->resize(600, 250);
    questions.OnAskToSave = [] { return QMessageBox::Discard; };
    form.close();
    {
        TMainForm next({}, &questions);
        // Sizes set before the first window closed are the sizes the new window opens with.
        EXPECT_EQ(next.OutputForm->size(), QSize(500, 300));
        EXPECT_EQ(next.CheckForm->size(), QSize(600, 250));
    }
    std::filesystem::remove(TestRoot() / "config" / "Marlo" / "Quillet.conf");
}

namespace {

// Every text a window shows or says: captions, labels, titles, tooltips, placeholders,
// accessible names and descriptions, tab and column titles, menu items.
void CollectTexts(const QWidget& window, QStringList& texts) {
    // findChildren searches recursively, so the window and every descendant widget are visited.
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        widgets.push_back(child);
    }
    for (const QWidget* widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip() << widget->accessibleName()
              << widget->accessibleDescription();
        // Only the first matching widget type adds its own texts. The actions of every widget are
        // read after the chain.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            texts << edit->placeholderText();
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                texts << tabs->tabText(i);
            }
        } else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
            for (int i = 0; i < tree->columnCount(); ++i) {
                texts << tree->headerItem()->text(i);
            }
        }
        for (const QAction* action : widget->actions()) {
            texts << action->text() << action->toolTip() << action->statusTip();
        }
    }
}

}  // namespace

TEST(WindowTexts, NoEnglishIsLeftInTheWindowsAndDialogs) {
    // Qt's own texts (the dock's buttons, say) come in Japanese as the program installs them.
    struct TJapanese {
        QTranslator* Translator = InstallQtJapanese();
        // Removing the translator in the destructor undoes the install even when an ASSERT ends
        // the test early.
        ~TJapanese() { QCoreApplication::removeTranslator(Translator); }
    } japanese;
    ASSERT_NE(japanese.Translator, nullptr) << "Qt's Japanese texts are missing";
    ErrorRecorder errors;
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    QStringList texts;
    for (const QWidget* window : std::initializer_list<const QWidget*>{
             &form, form.OutputForm, form.CheckForm, form.ClipLoadForm, form.AttributeForm,
             form.DeleteAttributeForm}) {
        CollectTexts(*window, texts);
    }
    TPreferenceForm preferences;
    CollectTexts(preferences, texts);
    // File dialog filters are split at ";;" so each filter is checked as its own text.
    texts << TTableOpener::OpenFilter().split(QStringLiteral(";;"))
          << TTableOpener::PourFilter().split(QStringLiteral(";;"));
    texts << TErrorBox::MessageOf(EdomException(TdomExceptionCode::ecInvalidCharacter));
    // Two English words in a row are a phrase; names of markup and formats stand alone.
    const QRegularExpression phrase(QStringLiteral("[A-Za-z]{2,} [a-z]{2,}"));
    QStringList english;
    for (const QString& text : texts) {
        if (phrase.match(text).hasMatch()) {
            english << text;
        }
    }
    // On failure, every English text found is listed in one line.
    EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
}

// The run a keyboard user makes, with no mouse: open a table, make its first row the caption,
// the second the thead and the first column's data cells th, and save.
TEST_F(KeyboardFixture, KeyboardAloneMarksUpATableAndSavesIt) {
    const QString csv = QDir::temp().filePath(QStringLiteral("keys.csv"));
    const QString saved = QDir::temp().filePath(QStringLiteral("keys.html"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("果物の在庫,,\n品名,数,値段\nりんご,3,100\nみかん,5,80\n");
    }
    questions.OnOpenFileName = [&] { return csv; };
    questions.OnSaveFileName = [&] { return saved; };
    QTabBar* pages = form.PageControl1->findChild<QTabBar*>();
    ASSERT_NE(pages, nullptr);
    // Presses Tab up to 60 times until the predicate holds for the focus widget, then reports
    // whether it does, so a lost path fails instead of looping forever.
    const auto tabTo = [&](auto reached) {
        for (int presses = 0; presses < 60 && !reached(QApplication::focusWidget()); ++presses) {
            Key(Qt::Key_Tab);
        }
        return reached(QApplication::focusWidget());
    };
    const auto is = [](QWidget* target) { return [target](QWidget* w) { return w == target; }; };
    TSelectedRowPage& rows = *form.TabSheet3;
    // A role button is a radio button whose direct parent is the row page.
    const auto aRoleButton = [&](QWidget* w) {
        return w && w->parentWidget() == &rows && qobject_cast<QRadioButton*>(w);
    };
    // In the role group the arrows move to the button asked for, and Space chooses it.
    const auto chooseRole = [&](QRadioButton* button, Qt::Key toward) {
        // At most six arrow presses toward the wanted button, then Space checks it; the result
        // tells whether it was chosen.
        for (int presses = 0; presses < 6 && QApplication::focusWidget() != button; ++presses) {
            Key(toward);
        }
        Key(Qt::Key_Space);
        return button->isChecked();
    };

    Key(Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(form.gTable->hasFocus());
    // Five rows are the fixed row plus the file's four lines.
    ASSERT_EQ(Doc().Grid().RowCount(), 5);

    // Row 1: caption, on the page 選択行.
    ASSERT_TRUE(tabTo(is(pages)));
    // On the tab bar, Right moves to the next page, the row page.
    Key(Qt::Key_Right);
    ASSERT_EQ(form.PageControl1->currentWidget(), form.TabSheet3);
    ASSERT_TRUE(tabTo(aRoleButton));
    // Tab comes into the group at the row's role.
    EXPECT_EQ(QApplication::focusWidget(), rows.rbTBody);
    ASSERT_TRUE(chooseRole(rows.rbCaption, Qt::Key_Up));
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkCaption);

    // Row 2: thead.
    ASSERT_TRUE(tabTo(is(form.gTable)));
    // The grid kept row 1 current, so one Down reaches row 2.
    Key(Qt::Key_Down);
    ASSERT_TRUE(tabTo(aRoleButton));
    ASSERT_TRUE(chooseRole(rows.rbThead, Qt::Key_Up));
    // Row 1 keeps caption while row 2 becomes thead.
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkCaption);
    EXPECT_EQ(Doc().Model().Row(1).Kind, TRowKind::rkThead);

    // The first column's data cells: th, on the page 選択セル.
    ASSERT_TRUE(tabTo(is(form.gTable)));
    Key(Qt::Key_Down);
    // Column 1 is filled in rows 3 and 4, so the extension stops at the table's last row.
    Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 3, 1, 4}));
    ASSERT_TRUE(tabTo(is(pages)));
    // Left on the tab bar goes back to the selected-cells page.
    Key(Qt::Key_Left);
    ASSERT_TRUE(tabTo(is(form.tbsSelectedCells->cbTh)));
    Key(Qt::Key_Space);

    // Ctrl+Shift+S asks for a name, which the questions object gives as the saved path.
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string markup = file.readAll().toStdString();
    EXPECT_THAT(markup, HasSubstr("<caption>果物の在庫</caption>"));
    // The thead row's th cells get a column scope in the output.
    EXPECT_THAT(markup, HasSubstr("<th scope=\"col\">品名</th>"));
    EXPECT_THAT(markup, HasSubstr("<th>りんご</th>"));
    EXPECT_THAT(markup, HasSubstr("<th>みかん</th>"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(' ').toStdString();
}

// Home and End as spreadsheets have them: with Ctrl the table's corners, with Shift the
// selection reaches there from where it was anchored.
TEST_F(KeyboardFixture, HomeAndEndMoveAndExtendAsSpreadsheetsDo) {
    const struct {
        const char* name;
        QPoint from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TGridRect selection;
    } cases[] = {
        {"Ctrl+Shift+End", {1, 1}, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, {1, 1, 3, 3}},
        {"Ctrl+Shift+Home", {3, 3}, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, {1, 1, 3, 3}},
        {"Shift+End", {1, 2}, Qt::Key_End, Qt::ShiftModifier, {1, 2, 3, 2}},
        {"Shift+Home", {3, 2}, Qt::Key_Home, Qt::ShiftModifier, {1, 2, 3, 2}},
        {"Ctrl+End", {1, 1}, Qt::Key_End, Qt::ControlModifier, {3, 3, 3, 3}},
        {"Ctrl+Home", {2, 3}, Qt::Key_Home, Qt::ControlModifier, {1, 1, 1, 1}},
    };
    Load({"a,b,c", "d,e,f", "g,h,i"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetCurrent also sets the anchor, so each case starts fresh: Shift+Home from (3,2) spans
        // columns 1 to 3 of row 2.
        Doc().ViewState().SetCurrent(c.from.x(), c.from.y());
        Key(c.key, c.modifiers);
        EXPECT_EQ(Doc().Grid().Selection(), c.selection);
    }
}

// A scope chosen in the list's popup hands the keys back to the grid: the arrows that follow
// move in the grid and never give the whole selection another scope. Stepping through the
// list with the keyboard is one step of the history.
TEST_F(KeyboardFixture, AScopeChosenInThePopupGivesTheKeysBackToTheGrid) {
    Load({"a,b", "c,d", "e,f"});
    Doc().SetCellsTh({1, 1, 1, 3}, true);
    Select(1, 1, 1, 3);
    QComboBox* scope = form.tbsSelectedCells->cbScope;
    scope->setFocus();
    QTRY_VERIFY(scope->hasFocus());
    scope->showPopup();
    QAbstractItemView* list = scope->view();
    QTRY_VERIFY(list->isVisible());
    // List rows follow the combo's items, and index 2 is the row scope.
    list->setCurrentIndex(list->model()->index(2, 0));  // row (行の見出し)
    QTest::keyClick(list, Qt::Key_Return);
    // Choosing with Return hands focus back to the grid rather than leaving it in the combo.
    QTRY_VERIFY(form.gTable->hasFocus());
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(FindCell(Doc(), 1, row)->Attributes(), (std::vector<std::string>{"scope=row"}));
    }
    // This Down moves in the grid; through the combo it would have given the selected cells
    // another scope.
    Key(Qt::Key_Down);
    EXPECT_EQ(FindCell(Doc(), 1, 1)->Attributes(), (std::vector<std::string>{"scope=row"}));

    Select(1, 1, 1, 3);
    const int steps = form.History().Stack().count();
    scope->setFocus();
    QTRY_VERIFY(scope->hasFocus());
    // Two Ups step the combo from the row scope to its first item, which leaves no scope
    // attribute.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(FindCell(Doc(), 1, 2)->Attributes(), std::vector<std::string>{});
    // Both key steps through the list make a single history step.
    EXPECT_EQ(form.History().Stack().count(), steps + 1);
}
