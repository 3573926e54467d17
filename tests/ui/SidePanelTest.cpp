/*
 * Exercises the main window's two side-panel pages, the selected cells and the selected row,
 * together with the attribute dialogs. PanelFixture holds both pages and small helpers over the
 * fixture's window and document. Each test loads text with Load and moves the selection with
 * Select, whose first pair is the anchor and last pair the current cell. It then clicks controls
 * and checks the model through FindCell and FindRow, the grid texts through Text (column 0 shows
 * row roles), or the written markup. Dialogs are answered through the scripted questions'
 * handlers, and messages are collected by the fixture's recorder.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AttributeForm.h"
#include "AttributeList.h"
#include "AttributeListEditor.h"
#include "CellMerging.h"
#include "CellProperties.h"
#include "CheckList.h"
#include "DeleteAttributeForm.h"
#include "ErrorBox.h"
#include "ErrorRecorder.h"
#include "MainForm.h"
#include "MarkupOutput.h"
#include "OutputForm.h"
#include "RowRoles.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "StrColGrid.h"
#include "TestEnv.h"
#include "WindowFixture.h"

namespace {

using TLines = TAttributeLines;

// Checks that the document's model covers the visible grid. The grid's row 0 and column 0 are
// fixed, so a grid with RowCount 3 and ColCount 4 needs at least 2 model rows of at least 3 cells
// each. Only lower bounds are checked; extra model rows or cells still pass.
bool ModelHoldsGrid(const TTableDocument& doc) {
    const auto& rows = doc.Model().RowList();
    if (static_cast<int>(rows.size()) < doc.Grid().RowCount() - 1) {
        return false;
    }
    for (int r = 0; r < doc.Grid().RowCount() - 1; ++r) {
        if (static_cast<int>(rows[r]->Cells.size()) < doc.Grid().ColCount() - 1) {
            return false;
        }
    }
    return true;
}

// Binds the window's two side-panel pages once, at construction. The helpers below read or write
// the fixture's document directly, not through the panel.
struct PanelFixture : TWindowFixture {
    TSelectedCellsPage& cells = *form.tbsSelectedCells;
    TSelectedRowPage& rows = *form.TabSheet3;

    // Click selects one cell, so that cell is both anchor and current cell.
    void Click(int col, int row) { Select(col, row, col, row); }
    const TTableCell& Cell(int col, int row) { return *FindCell(Doc(), col, row); }
    // The one-cell range and the position passed after it are the same cell, so exactly that
    // cell's attribute lines are stored.
    void SetAttributes(int col, int row, const TAttributeLines& lines) {
        Doc().StoreCellAttributes({col, row, col, row}, col, row, lines);
    }
    std::string Text(int col, int row) { return Doc().Grid().Cells(col, row); }
    // Answers the merge warning box with the given button, checking its texts.
    void AnswerMerge(QMessageBox::StandardButton answer) {
        // Replaces the dialog handler for the dialogs that follow. Anything that is not a message
        // box fails the test and answers Cancel, so no merge goes ahead unchecked. A message box
        // must be the two-button warning with these exact texts before the given answer is
        // returned.
        questions.OnDialog = [answer](QDialog& dialog) {
            auto* box = dynamic_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box) {
                return int(QMessageBox::Cancel);
            }
            EXPECT_EQ(box->windowTitle(), QStringLiteral("警告"));
            EXPECT_EQ(box->text(),
                      QStringLiteral("左上のセル以外は内容を削除されます。よろしいですか？"));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->buttons().size(), 2);
            EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
            EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
            return int(answer);
        };
    }
};

}  // namespace

TEST_F(PanelFixture, TypicalRunFromFileToMarkup) {
    const std::filesystem::path csv = TestRoot() / "data.csv";
    // Written in binary mode so the CRLF line ends reach the reader unchanged; the last row's
    // third field is empty.
    std::ofstream(csv, std::ios::binary) << "名前,人口,備考\r\n東京,1400,首都\r\n大阪,880,\r\n";
    questions.OnOpenFileName = [&] { return QString::fromStdString(csv.string()); };
    form.actOpen->trigger();

    // The whole first row is selected and marked thead, and column 0 of the grid then shows the
    // row's role.
    Select(1, 1, 3, 1);
    rows.rbThead->click();
    EXPECT_EQ(Text(0, 1), "thead");

    // Merges (1, 2) with (2, 2) after OK in the warning; the covered cell shows an arrow pointing
    // to its left.
    Select(1, 2, 2, 2);
    AnswerMerge(QMessageBox::Ok);
    cells.btnSpan->click();
    EXPECT_EQ(Text(2, 2), "→");

    // The expected source has the thead cells as th with scope=col and the merge as colspan=2. The
    // empty last cell of row 3 is written as a single space.
    form.Show1->trigger();
    EXPECT_EQ(form.OutputForm->mmSource->toPlainText(),
              QStringLiteral("\n"
                             " <table>\n"
                             "  <thead>\n"
                             "   <tr><th scope=\"col\">名前</th><th scope=\"col\">人口</th>"
                             "<th scope=\"col\">備考</th></tr>\n"
                             "  </thead>\n"
                             "  <tbody>\n"
                             "   <tr><td colspan=\"2\">東京</td><td>首都</td></tr>\n"
                             "   <tr><td>大阪</td><td>880</td><td> </td></tr>\n"
                             "  </tbody>\n"
                             " </table>\n"
                             "\n"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// Before anything is loaded the model is empty while the grid shows one cell: every command
// either creates what it needs or does nothing, and the markup can be shown afterwards.
TEST(SidePanelBeforeLoad, EveryCommandOnAFreshWindowIsSafe) {
    ErrorRecorder errors;
    // Each command pairs a name for SCOPED_TRACE with an action run against a fresh window.
    struct Command {
        const char* name;
        std::function<void(TMainForm&)> run;
    };
    // accept turns a fill step into an action that installs a dialog handler. The handler runs
    // fill on the window and the shown dialog, then reports Accepted, so whichever dialog the
    // command opens is filled and taken as OK.
    const auto accept = [](auto fill) {
        return [fill](TMainForm& f) {
            // The window is built with a TScriptedQuestions in the loop below, so this cast
            // reaches its handlers.
            static_cast<TScriptedQuestions&>(f.Questions()).OnDialog = [&f, fill](QDialog& dialog) {
                fill(f, dialog);
                return int(QDialog::Accepted);
            };
        };
    };
    const Command commands[] = {
        {"InsertRow", [](TMainForm& f) { f.actInsertRow->trigger(); }},
        {"InsertCol", [](TMainForm& f) { f.actInsertCol->trigger(); }},
        {"DeleteRow", [](TMainForm& f) { f.actDeleteRow->trigger(); }},
        {"DeleteCol", [](TMainForm& f) { f.actDeleteCol->trigger(); }},
        {"InsertCell", [](TMainForm& f) { f.actInsertCell->trigger(); }},
        {"DeleteCell", [](TMainForm& f) { f.actDeleteCell->trigger(); }},
        {"Concat", [](TMainForm& f) { f.actConcat->trigger(); }},
        {"EditMode", [](TMainForm& f) { f.actEditMode->trigger(); }},
        {"GridClick", [](TMainForm& f) { emit f.gTable->Click(); }},
        {"Th", [](TMainForm& f) { f.tbsSelectedCells->cbTh->click(); }},
        {"Em", [](TMainForm& f) { f.tbsSelectedCells->cbEm->click(); }},
        {"Href", [](TMainForm& f) { QTest::keyClicks(f.tbsSelectedCells->leHref, "a.html"); }},
        {"AttributeList",
         [](TMainForm& f) {
             // Adds an entry, names it, then deletes it, all before the model has any row.
             f.tbsSelectedCells->lAttributes->AddEntry();
             f.tbsSelectedCells->lAttributes->item(0, 0)->setText("class");
             f.tbsSelectedCells->lAttributes->DeleteEntry();
         }},
        {"SetAttribute",
         [&](TMainForm& f) {
             // Fills the attribute dialog with class=x, ready for when the button opens it.
             accept([](TMainForm& form, QDialog&) {
                 form.AttributeForm->leName->setText("class");
                 form.AttributeForm->leValue->setText("x");
             })(f);
             f.tbsSelectedCells->btnSetAttribute->click();
         }},
        {"DeleteAttribute",
         [&](TMainForm& f) {
             // The delete dialog is accepted with nothing checked.
             accept([](TMainForm&, QDialog&) {})(f);
             f.tbsSelectedCells->btnDeleteAttribute->click();
         }},
        {"Span",
         [](TMainForm& f) {
             // The merge question is answered yes, so the merge runs on the one-cell grid.
             static_cast<TScriptedQuestions&>(f.Questions()).OnConfirmMerge = [] { return true; };
             f.tbsSelectedCells->btnSpan->click();
         }},
        {"Unspan", [](TMainForm& f) { f.btnUnspanClick(); }},
        {"Summary", [](TMainForm& f) { f.TabSheet3->rbSummary->click(); }},
        {"Caption", [](TMainForm& f) { f.TabSheet3->rbCaption->click(); }},
        {"Thead", [](TMainForm& f) { f.TabSheet3->rbThead->click(); }},
        {"Tfoot", [](TMainForm& f) { f.TabSheet3->rbTfoot->click(); }},
        {"Tbody", [](TMainForm& f) { f.TabSheet3->rbTBody->click(); }},
        {"Block",
         [](TMainForm& f) {
             f.TabSheet3->rbSomeBlock->click();
             QTest::keyClicks(f.TabSheet3->edtElementName, "div");
         }},
        {"ThInThead", [](TMainForm& f) { f.TabSheet3->cbThInTHead->click(); }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        // Each command gets a new questions object and window, so no command sees another's state;
        // the recorder outlives them all.
        TScriptedQuestions questions;
        TMainForm form({}, &questions);
        command.run(form);
        const TTableDocument& doc = form.Document();
        // After the command alone the model may still be empty, but if the command built it, it
        // must cover the grid.
        EXPECT_TRUE(doc.Model().RowList().empty() || ModelHoldsGrid(doc));
        // Showing the markup must then leave a model that covers the grid, and write some
        // non-blank text.
        form.Show1->trigger();
        EXPECT_TRUE(ModelHoldsGrid(doc));
        EXPECT_FALSE(form.OutputForm->mmSource->toPlainText().trimmed().isEmpty());
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
        // Cleared so that each command's messages are reported under its own trace.
        errors.messages.clear();
    }
}

// In a fresh window no row role is checked and both thead options are checked. The element name is
// disabled, and merge is offered but unmerge is not.
TEST_F(PanelFixture, StartsWithNoRoleAndBothTheadOptions) {
    EXPECT_EQ(rows.CheckedKind(), std::nullopt);
    for (QRadioButton* button : {rows.rbSummary, rows.rbCaption, rows.rbThead, rows.rbTfoot,
                                 rows.rbTBody, rows.rbSomeBlock}) {
        EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
    }
    EXPECT_TRUE(rows.cbThInTHead->isChecked());
    EXPECT_TRUE(rows.cbScopeColInTHead->isChecked());
    EXPECT_TRUE(rows.cbScopeColInTHead->isEnabled());
    EXPECT_FALSE(rows.edtElementName->isEnabled());
    EXPECT_TRUE(cells.btnSpan->isEnabled());
    EXPECT_FALSE(cells.btnUnspan->isEnabled());
}

TEST_F(PanelFixture, RefreshShowsTheCurrentCellAndNeverWritesBack) {
    Load({"a,b,c", "d,e,f"});
    // (1, 1) gets th, a link and class=x, while (2, 1) gets em and a different link, so the
    // panel's values show which cell it reads.
    Doc().SetCellsTh({1, 1, 1, 1}, true);
    Doc().SetCellsHref({1, 1, 1, 1}, "first.html");
    SetAttributes(1, 1, {"class=x"});
    Doc().SetCellsEm({2, 1, 2, 1}, true);
    Doc().SetCellsHref({2, 1, 2, 1}, "second.html");

    Select(1, 1, 2, 1);  // the drag ends on (2, 1)
    // The panel shows the current cell (2, 1): no th, em checked, its own link and no attributes.
    EXPECT_FALSE(cells.cbTh->isChecked());
    EXPECT_TRUE(cells.cbEm->isChecked());
    EXPECT_EQ(cells.leHref->text(), QStringLiteral("second.html"));
    EXPECT_EQ(cells.lAttributes->EntryCount(), 0);
    Select(2, 1, 1, 1);  // and back the other way
    EXPECT_TRUE(cells.cbTh->isChecked());
    EXPECT_EQ(cells.lAttributes->Lines(), TLines{"class=x"});

    // The two refreshes wrote nothing back. Each cell still holds only what was set on it above,
    // so (1, 1) did not take em, and (2, 1) took neither th nor attributes.
    EXPECT_TRUE(Cell(1, 1).Th);
    EXPECT_FALSE(Cell(2, 1).Th);
    EXPECT_FALSE(Cell(1, 1).Em);
    EXPECT_EQ(Cell(1, 1).Href(), "first.html");
    EXPECT_EQ(Cell(2, 1).Href(), "second.html");
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());
}

TEST_F(PanelFixture, CoveredCellDisablesTheControlsWithoutClearingItsAttributes) {
    Load({"a,b,c", "d,e,f"});
    // (2, 1) carries an attribute and th, and both must survive being covered.
    SetAttributes(2, 1, {"id=kept"});
    Doc().SetCellsTh({2, 1, 2, 1}, true);
    Click(1, 1);
    // Answering OnConfirmMerge yes stands in for the warning box here.
    questions.OnConfirmMerge = [] { return true; };
    Select(1, 1, 2, 1);
    cells.btnSpan->click();
    // The merge handler itself refreshes nothing; the window follows the change and shows the
    // current cell, now covered.
    EXPECT_FALSE(cells.btnSpan->isEnabled());
    EXPECT_TRUE(cells.btnUnspan->isEnabled());

    // Clicking away and back makes the covered (2, 1) the current cell.
    Click(1, 1);
    Click(2, 1);
    // Each listed property control is disabled for a covered cell; only unmerge stays available.
    for (QWidget* control : std::initializer_list<QWidget*>{
             cells.cbTh, cells.cbEm, cells.leHref, cells.lAttributes, cells.btnSpan,
             cells.btnSetAttribute, cells.btnDeleteAttribute}) {
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    }
    EXPECT_TRUE(cells.btnUnspan->isEnabled());
    EXPECT_FALSE(cells.cbTh->isChecked());  // keeps showing (1, 1)
    EXPECT_EQ(cells.lAttributes->EntryCount(), 0);
    // The model keeps the covered cell's attribute even though the panel shows none.
    EXPECT_EQ(Cell(2, 1).Attributes(), TLines{"id=kept"});

    // Unmerging from the covered cell brings its th and attribute back into the panel. Its text
    // stays empty, since the merge removed it.
    cells.btnUnspan->click();
    Click(2, 1);
    EXPECT_TRUE(cells.cbTh->isEnabled());
    EXPECT_TRUE(cells.cbTh->isChecked());
    EXPECT_EQ(cells.lAttributes->Lines(), TLines{"id=kept"});
    EXPECT_FALSE(cells.btnUnspan->isEnabled());
    EXPECT_EQ(Text(2, 1), "");
}

TEST_F(PanelFixture, PropertyEditsWriteTheWholeSelection) {
    Load({"a,b,c", "d,e,f", "g,h,i"});
    // In a 2 × 2 selection, each checkbox click writes th or em to all four cells and to none
    // outside.
    Select(1, 1, 2, 2);
    cells.cbTh->click();
    cells.cbEm->click();
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const bool inside = r <= 2 && c <= 2;
            EXPECT_EQ(Cell(c, r).Th, inside) << c << "," << r;
            EXPECT_EQ(Cell(c, r).Em, inside) << c << "," << r;
        }
    }
    // Unchecking th clears it on all four cells and leaves em alone.
    cells.cbTh->click();
    EXPECT_FALSE(Cell(1, 1).Th || Cell(2, 1).Th || Cell(1, 2).Th || Cell(2, 2).Th);
    EXPECT_TRUE(Cell(1, 1).Em);

    // Each keystroke writes the whole text of the line edit to all four cells at once; (3, 3),
    // outside the selection, never gets a link.
    cells.leHref->setFocus();
    for (const char* typed : {"u", "ur", "url"}) {
        // Sends only the last character of each string, so after the three clicks the edit reads
        // u, ur and url in turn.
        QTest::keyClick(cells.leHref, typed[std::strlen(typed) - 1]);
        for (const auto& [c, r] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
            EXPECT_EQ(Cell(c, r).Href(), typed);
        }
        EXPECT_EQ(Cell(3, 3).Href(), "");
    }
}

TEST_F(PanelFixture, AttributeListStoresOnlyForASingleCell) {
    Load({"a,b", "c,d"});
    SetAttributes(1, 1, {"class=x", "id=a"});
    Click(1, 1);
    TAttributeListEditor& list = *cells.lAttributes;
    // Column 1 of the list holds values, so changing the first entry's value writes class=y to the
    // cell at once.
    list.item(0, 1)->setText("y");
    EXPECT_EQ(Cell(1, 1).Attributes(), (TLines{"class=y", "id=a"}));
    // Deleting the second entry removes id=a; adding an entry and filling its name and value
    // appends lang=ja.
    list.setCurrentCell(1, 0);
    list.actDeleteEntry->trigger();
    EXPECT_EQ(Cell(1, 1).Attributes(), TLines{"class=y"});
    list.actAddEntry->trigger();
    list.item(1, 0)->setText("lang");
    list.item(1, 1)->setText("ja");
    EXPECT_EQ(Cell(1, 1).Attributes(), (TLines{"class=y", "lang=ja"}));

    Select(2, 1, 1, 1);  // two cells: the list shows (1, 1) but stores nothing
    // Editing while two cells are selected changes neither the shown (1, 1) nor (2, 1).
    list.item(0, 1)->setText("z");
    EXPECT_EQ(Cell(1, 1).Attributes(), (TLines{"class=y", "lang=ja"}));
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());
    // Clicking (1, 1) again reloads the list from the model, which never took the z.
    Click(1, 1);
    EXPECT_EQ(list.Lines(), (TLines{"class=y", "lang=ja"}));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(PanelFixture, AttributeListRefusesDuplicateNamesAndEquals) {
    Load({"a"});
    SetAttributes(1, 1, {"class=x", "id=a"});
    Click(1, 1);
    TAttributeListEditor& list = *cells.lAttributes;
    struct Case {
        const char* name;
        QString typed;
        QString message;
    };
    // Both cases rename the second entry. CLASS is refused as a name that already exists, matching
    // class although its case differs, and a=b holds an equals sign.
    const Case cases[] = {
        {"SameNameInAnotherCase", "CLASS", QStringLiteral("属性名 'CLASS' はすでにあります")},
        {"Equals", "a=b", QStringLiteral("属性名に '=' は使えません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.messages.clear();
        list.item(1, 0)->setText(c.typed);
        // Pending events are processed before the checks. Afterwards the entry reads id again, the
        // cell is unchanged and exactly one message is recorded.
        QCoreApplication::processEvents();
        EXPECT_EQ(list.item(1, 0)->text(), QStringLiteral("id"));
        EXPECT_EQ(Cell(1, 1).Attributes(), (TLines{"class=x", "id=a"}));
        EXPECT_EQ(errors.messages, QStringList{c.message});
    }
    list.item(1, 0)->setText("ID");  // its own name in another case is no conflict
    EXPECT_EQ(Cell(1, 1).Attributes(), (TLines{"class=x", "ID=a"}));
}

TEST_F(PanelFixture, SetAttributeDialog) {
    Load({"a,b,c"});
    SetAttributes(2, 1, {"CLASS=y", "id=b"});
    // Each step gives the list's current entry, the dialog's answers and the expected lines of (1,
    // 1) and (2, 1) afterwards. (3, 1) is outside the selection and must stay empty.
    struct Step {
        const char* name;
        int entry;             // the list editor's current entry
        QString expectedName;  // what the dialog shows
        QString name_;
        QString value;
        int result;
        TLines first;
        TLines second;
    };
    // Step 1 only checks the name taken from entry 1, then rejects. Step 2 accepts class=x: (1,
    // 1), which had nothing, gets it appended, while (2, 1) has CLASS=y replaced in place under
    // the typed name. Step 3 accepts id with an empty value, which removes id=b from (2, 1) and
    // leaves (1, 1) as it was.
    const Step steps[] = {
        {"NameFromTheCurrentEntry", 1, "id", "id", "", QDialog::Rejected, {}, {"CLASS=y", "id=b"}},
        {"ReplacesInPlaceAndAppends",
         1,
         "id",
         "class",
         "x",
         QDialog::Accepted,
         {"class=x"},
         {"class=x", "id=b"}},
        {"EmptyValueDeletes", 0, "class", "id", "", QDialog::Accepted, {"class=x"}, {"class=x"}},
    };
    QDialog* shown = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // (2, 1) is the current cell, so the list and the dialog's name come from its entries.
        Select(1, 1, 2, 1);
        cells.lAttributes->setCurrentCell(step.entry, 0);
        questions.OnDialog = [&](QDialog& dialog) {
            EXPECT_TRUE(shown == nullptr || shown == &dialog);  // created once, reused
            shown = &dialog;
            EXPECT_EQ(&dialog, form.AttributeForm);
            EXPECT_EQ(form.AttributeForm->leName->text(), step.expectedName);
            // The value field starts empty on every step, even after step 2 accepted x.
            EXPECT_EQ(form.AttributeForm->leValue->text(), QString());
            form.AttributeForm->leName->setText(step.name_);
            form.AttributeForm->leValue->setText(step.value);
            return step.result;
        };
        cells.btnSetAttribute->click();
        EXPECT_EQ(Cell(1, 1).Attributes(), step.first);
        EXPECT_EQ(Cell(2, 1).Attributes(), step.second);
        EXPECT_TRUE(Cell(3, 1).Attributes().empty());
    }
    // The panel was refreshed: it shows the current cell (2, 1).
    EXPECT_EQ(cells.lAttributes->Lines(), TLines{"class=x"});

    Click(3, 1);  // an empty list keeps the name of the last use
    questions.OnDialog = [&](QDialog&) {
        EXPECT_EQ(form.AttributeForm->leName->text(), QStringLiteral("id"));
        return int(QDialog::Rejected);
    };
    cells.btnSetAttribute->click();
}

// A name that cannot be an attribute's is said as it is typed, and OK waits for one that can:
// it never fails later, when the markup is written.
TEST_F(PanelFixture, TheAttributeDialogRefusesANameAsItIsTyped) {
    Load({"a,b"});
    Select(1, 1, 2, 1);
    TAttributeForm& dialog = *form.AttributeForm;
    // A name with a space, or one starting with a digit, is refused; a hyphenated name and an
    // empty field leave OK enabled.
    const struct {
        const char* name;
        bool usable;
    } names[] = {{"data value", false}, {"1st", false}, {"data-value", true}, {"", true}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        dialog.leName->setText(QString::fromUtf8(n.name));
        EXPECT_EQ(dialog.btnOK->isEnabled(), n.usable);
        // Visibility is checked relative to the dialog, since the dialog itself is not shown here.
        // A refused name must also appear in the problem text.
        EXPECT_EQ(dialog.lblNameProblem->isVisibleTo(&dialog), !n.usable);
        if (!n.usable) {
            EXPECT_TRUE(dialog.lblNameProblem->text().contains(QString::fromUtf8(n.name)));
        }
    }
    // Clicking OK accepts the dialog, and its result is what the scripted handler reports.
    questions.OnDialog = [&](QDialog&) {
        dialog.leName->setText(QStringLiteral("data-value"));
        dialog.leValue->setText(QStringLiteral("1"));
        dialog.btnOK->click();
        return dialog.result();
    };
    form.tbsSelectedCells->btnSetAttribute->click();
    // The attribute reaches (2, 1), the current cell of the selection.
    EXPECT_EQ(Cell(2, 1).Attributes(), (std::vector<std::string>{"data-value=1"}));
}

TEST_F(PanelFixture, DeleteAttributeDialog) {
    Load({"a,b,c"});
    SetAttributes(1, 1, {"class=a", "id=1"});
    SetAttributes(2, 1, {"Class=b", "title=t"});
    // With both cells selected, the dialog lists each attribute name once with case ignored: class
    // and Class become one class entry, beside id and title.
    Select(1, 1, 2, 1);
    // The first pass rejects and must delete nothing, so the second pass sees the same three
    // unchecked names.
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        SCOPED_TRACE(result);
        questions.OnDialog = [&](QDialog& dialog) {
            EXPECT_EQ(&dialog, form.DeleteAttributeForm);
            TCheckList& list = *form.DeleteAttributeForm->clbAttributes;
            EXPECT_EQ(list.Count(), 3);
            const QStringList expected = {"class", "id", "title"};
            for (int i = 0; i < list.Count() && i < 3; ++i) {
                EXPECT_EQ(list.Entry(i)->text(), expected[i]);
                EXPECT_FALSE(list.Entry(i)->isChecked());
            }
            // Checks class and title. On accept both go from both cells, Class=b included, leaving
            // only id=1 on (1, 1).
            list.Entry(0)->setChecked(true);
            list.Entry(2)->setChecked(true);
            return result;
        };
        cells.btnDeleteAttribute->click();
    }
    EXPECT_EQ(Cell(1, 1).Attributes(), TLines{"id=1"});
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());
    EXPECT_TRUE(cells.lAttributes->Lines().empty());  // refreshed: shows (2, 1)
}

TEST_F(PanelFixture, MergeAsksFirstAndUnmergeReportsABadSpan) {
    Load({"a,b,c", "d,e,f"});
    // A single cell gives no warning; any dialog here fails the test.
    Select(1, 1, 1, 1);
    questions.OnDialog = [](QDialog&) {
        ADD_FAILURE() << "a single cell is never merged";
        return int(QDialog::Rejected);
    };
    cells.btnSpan->click();

    // Anchor (3, 2) and current (2, 1) span columns 2 to 3 and rows 1 to 2; the top-left (2, 1) is
    // the cell that keeps its text.
    Select(3, 2, 2, 1);
    // Cancel leaves texts and attributes untouched.
    AnswerMerge(QMessageBox::Cancel);
    cells.btnSpan->click();
    EXPECT_EQ(Text(3, 1), "c");
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());

    // OK writes both spans on (2, 1); the covered (3, 2) shows → and (2, 2) shows ↓.
    AnswerMerge(QMessageBox::Ok);
    cells.btnSpan->click();
    EXPECT_EQ(Cell(2, 1).Attributes(), (TLines{"colspan=2", "rowspan=2"}));
    EXPECT_EQ(Text(3, 2), "→");
    EXPECT_EQ(Text(2, 2), "↓");

    // A rowspan that is not an integer makes unmerge, started from a covered cell, report it and
    // leave the merge in place.
    SetAttributes(2, 1, {"colspan=2", "rowspan=二"});
    Click(3, 2);
    cells.btnUnspan->click();
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("'二' は整数ではありません")});
    EXPECT_EQ(Text(3, 2), "→");
    // With valid spans, unmerge clears the covered texts and (2, 1) keeps b.
    SetAttributes(2, 1, {"colspan=2", "rowspan=2"});
    cells.btnUnspan->click();
    EXPECT_EQ(Text(3, 2), "");
    EXPECT_EQ(Text(2, 1), "b");
}

TEST_F(PanelFixture, TheadRuleAndItsOptions) {
    struct Case {
        const char* name;
        bool th;
        bool scope;
    };
    // Both gives th with scope=col, and ThOnly gives th without scope. Neither has th unchecked,
    // so the still-checked scope option is disabled and has no effect.
    const Case cases[] = {{"Both", true, true}, {"ThOnly", true, false}, {"Neither", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads five rows, so the previous case's thead leaves nothing behind.
        Load({"a,b", "c,d", "e,f", "g,h", "i,j"});
        Click(1, 1);
        rows.rbTBody->click();  // so that thead is a change
        rows.cbThInTHead->setChecked(c.th);
        rows.cbScopeColInTHead->setChecked(c.scope);
        EXPECT_EQ(rows.cbScopeColInTHead->isEnabled(), c.th);
        // Only column 1 of rows 2 to 4 is selected, yet every cell of those rows is marked.
        Select(1, 2, 1, 4);
        rows.rbThead->click();
        for (int r = 1; r <= 5; ++r) {
            const bool thead = r >= 2 && r <= 4;
            EXPECT_EQ(Text(0, r), thead ? "thead" : "");
            for (int col = 1; col <= 2; ++col) {  // the whole row, whatever the selection
                EXPECT_EQ(Cell(col, r).Th, thead && c.th) << col << "," << r;
                EXPECT_EQ(AttributeValue(Cell(col, r).Attributes(), "scope"),
                          thead && c.th && c.scope ? "col" : "");
            }
        }
    }
}

TEST_F(PanelFixture, RoleButtonsFollowTheRowAndApplyOnlyTheUsersChoice) {
    // Four one-cell rows: row 2 becomes thead and row 3 a p block, while rows 1 and 4 keep the
    // loaded tbody role.
    Load({"a", "b", "c", "d"});
    Doc().ApplyRowKind(2, 2, TRowKind::rkThead);
    Doc().ApplyRowKind(3, 3, TRowKind::rkBlock, "p");

    Click(1, 3);  // a block row
    EXPECT_TRUE(rows.rbSomeBlock->isChecked());
    EXPECT_EQ(rows.edtElementName->text(), QStringLiteral("p"));
    EXPECT_TRUE(rows.edtElementName->isEnabled());
    EXPECT_EQ(FindRow(Doc(), 3)->ElementName, "p");

    Select(1, 1, 1, 2);  // several rows: the current row's role, never another row's
    EXPECT_TRUE(rows.rbThead->isChecked());
    // Showing row 2's thead did not apply it to row 1.
    EXPECT_EQ(Text(0, 1), "");

    Click(1, 2);  // a thead row checks thead, and nothing is applied
    EXPECT_TRUE(rows.rbThead->isChecked());
    EXPECT_FALSE(rows.edtElementName->isEnabled());
    Select(1, 4, 1, 3);  // the current row is the block row
    EXPECT_TRUE(rows.rbSomeBlock->isChecked());
    Select(1, 3, 1, 4);  // the current row is the tbody row, whatever the anchor row is
    EXPECT_TRUE(rows.rbTBody->isChecked());
    rows.rbTBody->click();  // already checked: nothing
    EXPECT_EQ(FindRow(Doc(), 3)->Kind, TRowKind::rkBlock);
    EXPECT_EQ(FindRow(Doc(), 4)->Kind, TRowKind::rkTbody);
    EXPECT_FALSE(Cell(1, 4).Th);
    // A new choice applies to every selected row. Rows 3 and 4 become caption, then thead, and as
    // thead their cells get th because that option is checked from the start.
    rows.rbCaption->click();
    EXPECT_EQ(Text(0, 3), "caption");
    EXPECT_EQ(Text(0, 4), "caption");
    rows.rbThead->click();
    EXPECT_EQ(Text(0, 3), "thead");
    EXPECT_TRUE(Cell(1, 3).Th);
    EXPECT_TRUE(Cell(1, 4).Th);

    // tbody, the loaded role, leaves column 0 blank.
    rows.rbTBody->click();
    EXPECT_EQ(Text(0, 3), "");
    EXPECT_EQ(Text(0, 4), "");

    // All four rows become blocks. Each key typed into the element name renames every selected
    // row, and column 0 shows the name typed so far.
    Select(1, 1, 1, 4);
    rows.rbSomeBlock->click();
    rows.edtElementName->clear();
    const char* captions[] = {"d", "di", "div"};
    for (int k = 0; k < 3; ++k) {
        // "div"[k] is the k-th character of the literal.
        QTest::keyClick(rows.edtElementName, "div"[k]);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(Text(0, r), captions[k]);
            EXPECT_EQ(FindRow(Doc(), r)->Kind, TRowKind::rkBlock);
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(PanelFixture, EditingActionsWorkOnTheCurrentCell) {
    struct Case {
        const char* name;
        QAction* action;
        std::vector<std::string> rows;
    };
    // Each expected list gives the grid texts row by row, with cells joined by |, so a||b is a, an
    // empty cell, then b. The current cell is (2, 2): rows and columns are inserted before it, and
    // row 2 or column 2 is the one deleted.
    const Case cases[] = {
        {"InsertRow", form.actInsertRow, {"a|b", "|", "c|d"}},
        {"InsertCol", form.actInsertCol, {"a||b", "c||d"}},
        {"DeleteRow", form.actDeleteRow, {"a|b"}},
        {"DeleteCol", form.actDeleteCol, {"a", "c"}},
        {"InsertCell", form.actInsertCell, {"a|b", "c|"}},
        {"DeleteCell", form.actDeleteCell, {"a|b", "c|"}},
        {"Concat", form.actConcat, {"a|b", "cd|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"a,b", "c,d"});
        Select(1, 1, 2, 2);  // the selection does not matter, the current cell does
        // Each action must also be offered in PopupMenu1.
        EXPECT_TRUE(form.PopupMenu1->actions().contains(c.action));
        c.action->trigger();
        std::vector<std::string> texts;
        // Counting rows and columns from 1 skips the grid's fixed row and column.
        for (int r = 1; r < Doc().Grid().RowCount(); ++r) {
            std::string row;
            for (int col = 1; col < Doc().Grid().ColCount(); ++col) {
                row += (col > 1 ? "|" : "") + Text(col, r);
            }
            texts.push_back(row);
        }
        EXPECT_EQ(texts, c.rows);
        // The model must still cover the grid after every edit.
        EXPECT_TRUE(ModelHoldsGrid(Doc()));
    }
}

TEST_F(PanelFixture, DialogsAreLaidOutAsNamed) {
    // Texts are compared as displayed; (&K) and (&V) mark mnemonic keys, and both dialogs make OK
    // the default button.
    const TAttributeForm& set = *form.AttributeForm;
    EXPECT_EQ(set.windowTitle(), QStringLiteral("属性の設定"));
    EXPECT_EQ(set.Label1->text(), QStringLiteral("選択セルの属性を一括設定します。"));
    EXPECT_EQ(set.lblName->text(), QStringLiteral("属性名(&K)"));
    EXPECT_EQ(set.lblValue->text(), QStringLiteral("属性値(&V)"));
    EXPECT_EQ(set.btnOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(set.btnOK->isDefault());
    EXPECT_EQ(set.btnCancel->text(), QStringLiteral("キャンセル"));
    const TDeleteAttributeForm& del = *form.DeleteAttributeForm;
    EXPECT_EQ(del.windowTitle(), QStringLiteral("属性の削除"));
    EXPECT_EQ(del.Label1->text(), QStringLiteral("削除する属性をチェックしてください。"));
    EXPECT_TRUE(del.btnOK->isDefault());
    EXPECT_EQ(del.btnCancel->text(), QStringLiteral("キャンセル"));

    EXPECT_EQ(cells.cbTh->text(), QStringLiteral("th"));
    EXPECT_EQ(cells.cbEm->text(), QStringLiteral("em"));
    EXPECT_EQ(cells.lblHref->text(), QStringLiteral("ハイパーリンク"));
    EXPECT_EQ(cells.btnSpan->text(), QStringLiteral("セルを結合"));
    EXPECT_EQ(cells.btnUnspan->text(), QStringLiteral("結合を解除"));
    EXPECT_EQ(cells.btnSetAttribute->text(), QStringLiteral("属性を設定"));
    EXPECT_EQ(cells.btnDeleteAttribute->text(), QStringLiteral("属性を削除"));
    EXPECT_EQ(cells.lAttributes->horizontalHeaderItem(0)->text(), QStringLiteral("属性名"));
    EXPECT_EQ(cells.lAttributes->horizontalHeaderItem(1)->text(), QStringLiteral("属性値"));
    EXPECT_EQ(rows.rbSomeBlock->text(), QStringLiteral("任意のブロック要素"));
    EXPECT_EQ(rows.cbThInTHead->text(), QStringLiteral("新たに設定するtheadのセルを全てthとする"));
    EXPECT_EQ(rows.cbScopeColInTHead->text(), QStringLiteral("scope=\"col\""));
}

// Every control has a name a screen reader can speak, every label is tied to its edit, and
// every control can be reached with Tab.
TEST_F(PanelFixture, ControlsAreNamedAndReachableFromTheKeyboard) {
    // The two panel pages and the two attribute dialogs, each searched through all of its child
    // widgets.
    const QList<QWidget*> containers = {&cells, &rows, form.AttributeForm,
                                        form.DeleteAttributeForm};
    for (QWidget* container : containers) {
        for (QWidget* control : container->findChildren<QWidget*>()) {
            // Buttons, line edits, combo boxes and item views count as controls; labels and plain
            // containers are skipped.
            const bool interactive =
                qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control);
            // A combo box's list is a popup of its own, spoken through the box.
            if (!interactive || control->parentWidget()->inherits("QAbstractItemView") ||
                control->window() != container->window()) {
                // Children of an item view, and widgets whose window is not the container's, are
                // not checked on their own.
                continue;
            }
            SCOPED_TRACE(control->metaObject()->className());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr);
            // Each remaining control needs a non-empty accessible name and must take focus from
            // Tab.
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
            EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
        }
        for (QLabel* label : container->findChildren<QLabel*>()) {
            // A label with & carries a mnemonic and needs a buddy to pass focus to; lblHref has no
            // mnemonic but is still required to have a buddy.
            if (label->text().contains("&") || label == cells.lblHref) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
    }
    EXPECT_EQ(cells.lblHref->buddy(), cells.leHref);
    EXPECT_EQ(form.AttributeForm->lblName->buddy(), form.AttributeForm->leName);
    EXPECT_EQ(form.AttributeForm->lblValue->buddy(), form.AttributeForm->leValue);
    // The attribute list does not keep Tab for moving between its cells, so Tab leaves it for the
    // next control.
    EXPECT_FALSE(cells.lAttributes->tabKeyNavigation());
}

// Several row groups: the mark opens a new tbody at the selected rows, shows in the fixed
// column, and goes back as one step; the scope choice writes scope on the header cells only.
TEST_F(PanelFixture, NewRowGroupAndScopeChoice) {
    Load({"h,x", "a,1", "b,2", "c,3"});
    // Row 1 is the head, and rows 2 to 4 form the body.
    Doc().ApplyRowKind(1, 1, TRowKind::rkThead);
    Click(1, 1);
    EXPECT_FALSE(rows.cbNewGroup->isEnabled());  // a head stays one group
    Click(1, 3);
    EXPECT_TRUE(rows.cbNewGroup->isEnabled());
    EXPECT_FALSE(rows.cbNewGroup->isChecked());
    // Marking row 3 starts a new group there, and column 0 shows +tbody.
    rows.cbNewGroup->click();
    EXPECT_TRUE(FindRow(Doc(), 3)->NewGroup);
    EXPECT_EQ(Text(0, 3), "+tbody");
    TMarkupWriter writer;
    TOutputPreferences preferences;
    // With no indentation, the markup closes the first tbody after row 2 and opens the next before
    // row 3, checked as one exact string.
    preferences.IndentWidth = 0;
    const std::string bytes = writer.MarkupBytes(Doc(), preferences);
    EXPECT_NE(bytes.find("<tr><td>a</td><td>1</td></tr>\n</tbody>\n<tbody>\n<tr><td>b</td>"),
              std::string::npos)
        << bytes;
    // One undo removes the mark, its text in column 0 and the checkbox's tick.
    form.actUndoExecute();
    EXPECT_FALSE(FindRow(Doc(), 3)->NewGroup);
    EXPECT_EQ(Text(0, 3), "");
    EXPECT_FALSE(rows.cbNewGroup->isChecked());

    // Row 2 gets a header of its group; the data cell beside it keeps no scope.
    Doc().SetCellsTh({1, 2, 1, 2}, true);
    Select(2, 2, 1, 2);  // the current cell is the header
    ASSERT_TRUE(cells.cbScope->isEnabled());
    EXPECT_EQ(cells.cbScope->currentText(), QStringLiteral("なし"));
    // Choices are found by their data value. setCurrentIndex alone does not emit activated, so the
    // test emits it as a user's choice would.
    const int rowgroup = cells.cbScope->findData(QStringLiteral("rowgroup"));
    ASSERT_GE(rowgroup, 0);
    cells.cbScope->setCurrentIndex(rowgroup);
    emit cells.cbScope->activated(rowgroup);
    // Only (1, 2), the header cell, gets scope; the selected data cell (2, 2) gets nothing.
    EXPECT_EQ(Cell(1, 2).Attributes(), TAttributeLines{"scope=rowgroup"});
    EXPECT_TRUE(Cell(2, 2).Attributes().empty());
    Click(2, 2);
    // The scope choice is disabled for a cell that is not a header.
    EXPECT_FALSE(cells.cbScope->isEnabled());
    Click(1, 2);
    // The combo shows the stored scope with its description, and choosing index 0 removes the
    // attribute again.
    EXPECT_EQ(cells.cbScope->currentText(), QStringLiteral("rowgroup (行グループの見出し)"));
    cells.cbScope->setCurrentIndex(0);
    emit cells.cbScope->activated(0);
    EXPECT_TRUE(Cell(1, 2).Attributes().empty());
    EXPECT_TRUE(errors.messages.isEmpty());
}
