/*
 * Tests of the main window's secondary behaviour, driven through TWindowFixture's window with
 * scripted questions and a recorded error box. RecentFixture empties the shared recent-file store
 * before each test and finds the recent-files menu by its caption. Its Shown() emits the menu's
 * aboutToShow so the entries are built as they are when the menu opens, then puts each file's full
 * path from its status tip in place of the shortened caption. The control tests build a fresh
 * window for every use through ControlCase closures. Each closure turns the control's effect into
 * one string, so a mouse click, an accessible Press and an accessible Toggle can be compared with
 * each other and with doing nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "AttributeForm.h"
#include "CheckForm.h"
#include "CheckList.h"
#include "ClipLoadForm.h"
#include "DeleteAttributeForm.h"
#include "ErrorRecorder.h"
#include "MainForm.h"
#include "OutputForm.h"
#include "PreferenceForm.h"
#include "RecentFiles.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "StrColGrid.h"
#include "WindowFixture.h"

// The window's smaller conveniences: recent files, fitted columns, the output window's layout,
// the editor and input method where typing belongs, and every control working alike by mouse
// and through the accessibility interface.

void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace {

// Returns the first QMenu below window whose title equals title exactly, accelerator marker
// included, or nullptr when none matches; callers assert on the result.
QMenu* MenuNamed(QWidget& window, const QString& title) {
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (menu->title() == title) {
            return menu;
        }
    }
    return nullptr;
}

// Keeps the menu's action order and writes "-" for a separator, so two files, a separator and a
// command read as "&1 …", "&2 …", "-", and the command's text.
QStringList Captions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* action : menu.actions()) {
        captions.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return captions;
}

// ASSERT_TRUE in a void helper returns only from this helper, so the calling test carries on after
// a failed open; QFile closes and flushes when it goes out of scope, before the caller reads the
// file.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// folder holds every file a test writes; recent is looked up again in each SetUp, because every
// test has a new window.
struct RecentFixture : TWindowFixture {
    // Removed with its contents when the fixture is destroyed, so no test sees another's files.
    QTemporaryDir folder;
    QMenu* recent = nullptr;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Windows of earlier tests share the store.
        form.RecentFiles->Clear();
        // Looked up by its full caption, accelerator marker included; if the caption changes, this
        // assertion fails for every test of the fixture.
        recent = MenuNamed(form, QStringLiteral("最近使ったファイル(&R)"));
        ASSERT_NE(recent, nullptr);
    }
    // Gives the absolute path inside the temporary folder, in the same form as the entries of
    // RecentFiles->Files(), which the tests compare against it.
    QString Path(const QString& name) const { return folder.filePath(name); }
    // A file's entry as its number and whole path: the caption itself shortens a path as long
    // as the test's temporary folder may be.
    QStringList Shown() {
        // Lets whatever fills the menu on opening run before its actions are read.
        emit recent->aboutToShow();
        QStringList shown = Captions(*recent);
        for (int i = 0; i < shown.size(); ++i) {
            // Only file entries carry a path here; the placeholder, the separator and the clear
            // command have an empty tip and keep their caption.
            const QString path = recent->actions().at(i)->statusTip();
            if (!path.isEmpty()) {
                // Keeps only the first word of the caption, the numbered accelerator, and appends
                // the tip; "&2 /t…/b.csv" with tip "/tmp/xyz/b.csv" becomes "&2 /tmp/xyz/b.csv".
                shown[i] = shown[i].section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + path;
            }
        }
        return shown;
    }
};

}  // namespace

TEST_F(RecentFixture, OpenedAndSavedFilesAreListedNewestFirst) {
    // An empty list shows one placeholder entry, which is disabled.
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("（なし）")});
    EXPECT_FALSE(recent->actions().front()->isEnabled());

    WriteFile(Path("a.csv"), "1,2\n");
    WriteFile(Path("b.csv"), "3,4\n");
    WriteFile(Path("notes.txt"), "x\n");
    form.OpenTableFile(Path("a.csv"));
    form.OpenTableFile(Path("b.csv"));
    form.OpenTableFile(Path("notes.txt"));  // read by what it holds
    // S1Click saves under whatever name the scripted save question returns, and a saved file joins
    // the list like an opened one.
    questions.OnSaveFileName = [&] { return Path("out.html"); };
    form.S1Click();
    questions.OnSaveFileName = [&] { return Path("out"); };  // opened again by what it holds
    form.S1Click();
    form.OpenTableFile(Path("a.csv"));  // again: back to the top

    // Native separators, because Shown() takes each path from the status tip.
    const QString a = QDir::toNativeSeparators(Path("a.csv"));
    const QString out = QDir::toNativeSeparators(Path("out.html"));
    const QString bare = QDir::toNativeSeparators(Path("out"));
    const QString notes = QDir::toNativeSeparators(Path("notes.txt"));
    const QString b = QDir::toNativeSeparators(Path("b.csv"));
    // Opening a, b and notes gives [notes, b, a]; the two saves put out.html and then out in
    // front; opening a again moves it up instead of adding a duplicate: [a, out, out.html, notes,
    // b].
    EXPECT_EQ(Shown(), (QStringList{"&1 " + a, "&2 " + bare, "&3 " + out, "&4 " + notes,
                                    "&5 " + b, "-", QStringLiteral("一覧を消去(&C)")}));
    // The open dialog starts where the last file was.
    EXPECT_EQ(form.RecentFiles->LastFolder(), QFileInfo(Path("a.csv")).absolutePath());

    // A new window (the next run) lists them too.
    TMainForm next({}, &questions);
    // A second window over the same questions reads the store the first one wrote, with the same
    // files in the same order.
    EXPECT_EQ(next.RecentFiles->Files(), form.RecentFiles->Files());

    // The last action is the clear command; after it the store is empty and the menu shows the
    // placeholder again.
    recent->actions().back()->trigger();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("（なし）")});
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(RecentFixture, ChoosingAFileOpensIt) {
    WriteFile(Path("a.csv"), "1,2\n");
    WriteFile(Path("b.csv"), "3,4,5\n6,7,8\n");
    // After these opens the list is [a, b], so action 1 is b's entry.
    form.OpenTableFile(Path("b.csv"));
    form.OpenTableFile(Path("a.csv"));
    ASSERT_EQ(Doc().Grid().Cells(1, 1), "1");
    // The result is ignored; the call only builds the menu's actions.
    Shown();
    recent->actions().at(1)->trigger();
    // Cells takes (col, row): column 3 of b's second line is "8", so b replaced a in the grid.
    EXPECT_EQ(Doc().Grid().Cells(3, 2), "8");
    EXPECT_EQ(form.RecentFiles->Files().front(), Path("b.csv"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(RecentFixture, AMissingFileIsTakenOffWithAMessage) {
    WriteFile(Path("gone.csv"), "1,2\n");
    WriteFile(Path("kept.csv"), "3,4\n");
    form.OpenTableFile(Path("kept.csv"));
    form.OpenTableFile(Path("gone.csv"));
    ASSERT_TRUE(QFile::remove(Path("gone.csv")));
    Shown();
    // gone.csv was opened last, so it is the first entry.
    recent->actions().front()->trigger();
    EXPECT_EQ(form.RecentFiles->Files(), QStringList{Path("kept.csv")});
    EXPECT_TRUE(
        form.statusBar()->currentMessage().contains(QDir::toNativeSeparators(Path("gone.csv"))));
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "1");  // the table stays as it was
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A deep path keeps its start and its file name in the menu, and "&" in a name stays a
// character instead of becoming the entry's accelerator.
TEST_F(RecentFixture, ALongPathIsShortenedInTheMiddle) {
    // A folder name of 80 characters makes the path long enough that the caption has to be
    // shortened.
    const QString deep = Path(QString(80, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/R&D.csv");
    WriteFile(path, "1\n");
    form.OpenTableFile(path);
    emit recent->aboutToShow();
    const QString caption = recent->actions().front()->text();
    // The shortened caption still begins with the accelerator and the root of the path.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("&1 ") + QDir::rootPath()))
        << caption.toStdString();
    // In an action's text "&&" stands for a literal "&", so "R&D.csv" does not become an
    // accelerator.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("R&&D.csv"))) << caption.toStdString();
    // U+2026, the horizontal ellipsis, marks where the middle of the path was cut.
    EXPECT_TRUE(caption.contains(QChar(0x2026))) << caption.toStdString();
    // The status tip keeps the full native path that Shown() relies on.
    EXPECT_EQ(recent->actions().front()->statusTip(), QDir::toNativeSeparators(path));
}

TEST_F(RecentFixture, TheTenNewestAreKept) {
    // Eleven files are opened one after another, so t1 is the one pushed off the end.
    for (int i = 1; i <= 11; ++i) {
        const QString path = Path(QStringLiteral("t%1.csv").arg(i));
        WriteFile(path, "1\n");
        form.OpenTableFile(path);
    }
    const QStringList files = form.RecentFiles->Files();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.front(), Path("t11.csv"));
    EXPECT_EQ(files.back(), Path("t2.csv"));
    // The tenth entry's caption is "1&0 …", which makes 0 its accelerator key.
    EXPECT_TRUE(Shown().at(9).startsWith(QStringLiteral("1&0 ")));
}

namespace {

// Adds nothing to TWindowFixture; it only groups the tests below.
struct DetailsFixture : TWindowFixture {};

}  // namespace

TEST_F(DetailsFixture, FittingTheColumnsIsAnEditCommand) {
    const std::string wide = "北海道札幌市中央区北一条西二丁目";
    Load({"a," + wide, "b,c"});
    // Shown, so the columns have real widths against which the text is measured.
    form.show();
    // Before fitting, part of the long text in column 2, row 1 is hidden.
    ASSERT_FALSE(form.gTable->CutOffText(2, 1).isEmpty());
    QMenu* edit = MenuNamed(form, QStringLiteral("編集(&E)"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->actions().contains(form.actFitColumns));
    form.actFitColumns->trigger();
    EXPECT_TRUE(form.gTable->CutOffText(2, 1).isEmpty());
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(DetailsFixture, EditModeOpensTheEditorAtOnce) {
    Load({"a,b", "c,d"});
    form.show();
    // SetCurrent takes 1-based (col, row) while model indexes are 0-based (row, column); both name
    // the cell holding "d".
    Doc().ViewState().SetCurrent(2, 2);
    const QModelIndex current = form.gTable->model()->index(1, 1);
    // The first trigger opens a QLineEdit on the current cell straight away; the second closes it,
    // so the cell has no index widget.
    form.actEditMode->trigger();
    auto* editor = qobject_cast<QLineEdit*>(form.gTable->indexWidget(current));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "d");
    form.actEditMode->trigger();
    EXPECT_EQ(form.gTable->indexWidget(current), nullptr);
}

// Text typed into a cell under a merge replaced its arrow and never reached the markup, and was
// gone after unmerging: such a cell takes no typing, in edit mode or not.
TEST_F(DetailsFixture, ACoveredCellTakesNoTyping) {
    Load({"a,b,c", "d,e,f"});
    // {1, 2, 2, 2} joins columns 1 and 2 of row 2; the cell at model index (1, 1) becomes covered
    // and shows the arrow checked at the end.
    Doc().MergeCells({1, 2, 2, 2});
    form.show();
    form.actEditMode->trigger();
    const QAbstractItemModel& view = *form.gTable->model();
    EXPECT_FALSE(view.flags(view.index(1, 1)) & Qt::ItemIsEditable) << "the covered cell";
    EXPECT_TRUE(view.flags(view.index(1, 0)) & Qt::ItemIsEditable) << "its anchor";
    EXPECT_TRUE(view.flags(view.index(1, 2)) & Qt::ItemIsEditable) << "the cell beside";
    Doc().ViewState().SetCurrent(2, 2);
    // Runs what moving the current cell queued, so an editor that would open has opened before the
    // check.
    QApplication::processEvents();
    EXPECT_EQ(form.gTable->indexWidget(view.index(1, 1)), nullptr);
    // Typing and Return go to the grid while the covered cell is current; the cell keeps its
    // arrow.
    QTest::keyClicks(form.gTable, "zz");
    QTest::keyClick(form.gTable, Qt::Key_Return);
    EXPECT_EQ(Doc().Grid().Cells(2, 2), "→");
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A tab a level of the toolkit's 80 pixels pushed a deep table's cells out of the window.
TEST(OutputWindow, DeepIndentStaysInView) {
    TOutputForm output;
    // Tab stops are measured in the editor's own font: four spaces wide.
    const QFontMetricsF metrics(output.mmSource->font());
    EXPECT_DOUBLE_EQ(output.mmSource->tabStopDistance(), 4 * metrics.horizontalAdvance(' '));
    // Eight tabs deep, the same nesting depth the check below measures.
    const QString deep = QString(8, QLatin1Char('\t')) + QStringLiteral("<td>東京</td>");
    output.ShowText(deep);
    // Waits until the window is on screen, so the viewport has its real width.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&output));
    // Eight tab stops plus the width of the cell text must fit inside the viewport.
    EXPECT_LT(8 * output.mmSource->tabStopDistance() + metrics.horizontalAdvance("<td>東京</td>"),
              output.mmSource->viewport()->width());
}

// The buttons were 75 × 25 whatever their text and font needed.
TEST(OutputWindow, ButtonTextsKeepTheirMargins) {
    TOutputForm output;
    QFont large = output.font();
    large.setPointSize(16);
    // The larger font is set before show(), so the buttons are laid out for it.
    output.setFont(large);
    output.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&output));
    for (QPushButton* button : {output.btnCopyAll, output.btnClose}) {
        SCOPED_TRACE(button->text().toStdString());
        // Each button is at least as large as its size hint asks and never narrower than 75
        // pixels.
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_GE(button->height(), button->sizeHint().height());
        EXPECT_GE(button->width(), 75);
    }
}

// The filler's edit and the block element's name had their input method switched off, so a
// full-width filler or a Japanese element name could not be composed; they are closed (direct
// input first) instead, and stay enabled.
TEST(InputMethod, EditsForFullWidthTextStartClosed) {
    TPreferenceForm dialog;
    // Fill({}) starts from default preferences; unchecking the box shows the edit stays enabled
    // even when no filler is used.
    dialog.Fill({});
    dialog.cbEmptyCellsFilled->setChecked(false);
    TSelectedRowPage rows;
    rows.rbSomeBlock->setChecked(true);
    // Choosing a block element and applying the rule puts the element-name edit in the state the
    // user meets.
    rows.UpdateElementNameEnabled();
    struct Case {
        const char* name;
        QLineEdit* edit;
    };
    const Case cases[] = {{"空白セルの文字列", dialog.edtEmptyCells},
                          {"ブロック要素の名前", rows.edtElementName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.edit->isEnabled());
        // The input method stays enabled, and ImhPreferLatin is the only hint set, so composition
        // starts in direct input.
        EXPECT_TRUE(c.edit->testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_EQ(c.edit->inputMethodHints(), Qt::ImhPreferLatin);
    }
}

namespace {

// Nothing is the baseline; Mouse clicks; Press and Toggle go through the accessibility action
// interface.
enum class TWay { Nothing, Mouse, Press, Toggle };

// Uses control one way; whatever that starts has run when this returns.
void Use(QWidget& control, TWay way) {
    // Every way that does something ends with processEvents, so queued work has run when Use
    // returns.
    switch (way) {
        case TWay::Nothing:
            return;
        case TWay::Mouse:
            // Near the left edge: a check box or radio button takes clicks on its indicator
            // and caption, not on the empty rest of its row.
            QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(8, control.height() / 2));
            break;
        case TWay::Press:
        case TWay::Toggle: {
            // A missing accessible interface or action interface is recorded as a failure, and the
            // control is left unused.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
            EXPECT_NE(accessible, nullptr);
            if (!accessible || !accessible->actionInterface()) {
                ADD_FAILURE() << "no accessible actions";
                return;
            }
            const QString action = way == TWay::Press ? QAccessibleActionInterface::pressAction()
                                                      : QAccessibleActionInterface::toggleAction();
            // Only Toggle must be listed among the action names; Press is performed without that
            // check.
            if (way == TWay::Toggle) {
                EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(action));
            }
            accessible->actionInterface()->doAction(action);
            break;
        }
    }
    // Press is a click the button plays back after a moment, holding the button down until then.
    if (auto* button = qobject_cast<QAbstractButton*>(&control); button && way == TWay::Press) {
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }));
    }
    QApplication::processEvents();
}

// One control in a fresh copy of its window: use(way) builds the window, uses the control that
// way and describes everything the control may have changed.
struct ControlCase {
    // name labels the case in failure traces; checkable makes the test compare Toggle as well.
    const char* name;
    bool checkable;
    // Called once per way; each call builds its own window, so the ways never see each other's
    // effects.
    std::function<QString(TWay)> use;
};

// One "|text:xe" item per button in findChildren order: x checked or - not, e enabled or d
// disabled; a checked, enabled "th" gives "|th:xe".
QString ButtonStates(const QWidget& parent) {
    QString states;
    for (const QAbstractButton* button : parent.findChildren<QAbstractButton*>()) {
        states += QStringLiteral("|%1:%2%3")
                      .arg(button->text())
                      .arg(button->isChecked() ? 'x' : '-')
                      .arg(button->isEnabled() ? 'e' : 'd');
    }
    return states;
}

// A control of the side panel, over a 3 × 2 table with the first two cells of row 1 selected.
ControlCase OnPanel(const char* name, bool checkable, QWidget* (*control)(TMainForm&),
                    void (*prepare)(TTableDocument&) = nullptr) {
    // A new recorder, questions and window on every call, so every way starts from the same table
    // and selection.
    return {name, checkable, [control, prepare](TWay way) {
                ErrorRecorder errors;
                TScriptedQuestions questions;
                TMainForm form({}, &questions);
                QStringList opened;
                // Every dialog the control opens is rejected at once, and its title is recorded as
                // part of the effect.
                questions.OnDialog = [&](QDialog& dialog) {
                    opened << dialog.windowTitle();
                    return static_cast<int>(QDialog::Rejected);
                };
                // Merges are confirmed without a question.
                questions.OnConfirmMerge = [] { return true; };
                TTableDocument& doc = form.Document();
                doc.LoadTableText({"a,b,c", "d,e,f"}, TDelimiterKind::dkComma);
                form.show();
                // Columns 1 and 2 of row 1 are selected; prepare may then change the table or the
                // selection.
                doc.ViewState().SelectRange(1, 1, 2, 1);
                if (prepare) {
                    prepare(doc);
                }
                // Tells the window of the selection the way a drag does, as the fixture's Select
                // also does.
                emit form.gTable->Click();
                QWidget* target = control(form);
                // The page holding the target is made current, so a mouse click reaches it; if
                // several pages contain it, the last one wins.
                for (int i = 0; i < form.PageControl1->count(); ++i) {
                    if (form.PageControl1->widget(i)->isAncestorOf(target)) {
                        form.PageControl1->setCurrentIndex(i);
                    }
                }
                Use(*target, way);
                QString effect;
                // A throw from MarkupText becomes the description itself, so the ways can still be
                // compared.
                try {
                    effect = form.MarkupText();
                } catch (const std::exception& e) {
                    effect = QString::fromUtf8(e.what());
                }
                // The description joins the markup, the titles of dialogs opened, the panel's
                // button states and the recorded errors.
                return effect + "|dialogs:" + opened.join(',') + ButtonStates(*form.PageControl1) +
                       "|errors:" + errors.messages.join(',');
            }};
}

// A control of a window or dialog made, filled and shown on its own.
template <typename Window>
ControlCase OnWindow(const char* name, bool checkable, void (*fill)(Window&),
                     QWidget* (*control)(Window&), QString (*effect)(Window&)) {
    // fill runs before show() and effect after the use; visibility is appended, so OK and Cancel
    // count as changes when they close the window.
    return {name, checkable, [fill, control, effect](TWay way) {
                Window window;
                fill(window);
                window.show();
                Use(*control(window), way);
                return effect(window) + ButtonStates(window) +
                       QStringLiteral("|visible:%1").arg(window.isVisible());
            }};
}

// QDialog's result(): 0 for Rejected, 1 for Accepted.
template <typename Dialog>
QString DialogResult(Dialog& dialog) {
    return QStringLiteral("result:%1").arg(dialog.result());
}

// Returns the first push button whose text matches exactly; otherwise it records a failure and
// returns nullptr.
QPushButton* ButtonNamed(QWidget& parent, const QString& text) {
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void FillPreferences(TPreferenceForm& dialog) {
    TOutputPreferences preferences;
    preferences.IndentChar = 32;  // neither radio button checked
    // An empty filler string, so any filler in the applied preferences comes from the dialog.
    preferences.EmptyCells.clear();
    dialog.Fill(preferences);
}

// Applies the dialog over a start whose IndentChar is 32, so a result still at 32 means no indent
// button took effect; the format is "char width [filler] basic headers|result:N".
QString AppliedPreferences(TPreferenceForm& dialog) {
    TOutputPreferences start;
    start.IndentChar = 32;
    const TOutputPreferences applied = dialog.Apply(start);
    return QStringLiteral("%1 %2 [%3] %4 %5|")
               .arg(applied.IndentChar)
               .arg(applied.IndentWidth)
               .arg(QString::fromStdString(applied.EmptyCells))
               .arg(applied.BasicTable)
               .arg(applied.HeadersIds) +
           DialogResult(dialog);
}

void FillClipLoad(TClipLoadForm& dialog) {
    // No kind chosen yet, so that each radio button changes something.
    for (QRadioButton* kind : {dialog.rbTab, dialog.rbComma, dialog.rbSpace}) {
        // An auto-exclusive button cannot be unchecked by setChecked(false), so exclusivity is
        // lifted around the uncheck and restored afterwards.
        kind->setAutoExclusive(false);
        kind->setChecked(false);
        kind->setAutoExclusive(true);
    }
    QApplication::clipboard()->setText("a\tb\nc\td");
    // Reads the tab-separated clipboard into the dialog before the text changes.
    dialog.Button3Click();
    // 読み直し has something new to read.
    QApplication::clipboard()->setText("x y");
}

void FillAttributeNames(TDeleteAttributeForm& dialog) {
    // Two names give entries 0 and 1; the list case uses Entry(1), "id".
    dialog.SetNames({"class", "id"});
}

// Each checked name followed by "/", then the result: "checked:id/|result:0" when only id is
// ticked and the dialog is still open.
QString CheckedAttributes(TDeleteAttributeForm& dialog) {
    QString names;
    for (const std::string& name : dialog.CheckedNames()) {
        names += QString::fromStdString(name) + '/';
    }
    return "checked:" + names + '|' + DialogResult(dialog);
}

QString ClipLoadChoice(TClipLoadForm& dialog) {
    // No kind chosen is written as -1, so it differs from every kind's integer value.
    const auto kind = dialog.ChosenKind();
    QString lines;
    for (const std::string& line : dialog.Lines()) {
        lines += QString::fromStdString(line) + '/';
    }
    return QStringLiteral("kind:%1 lines:%2|").arg(kind ? static_cast<int>(*kind) : -1).arg(lines) +
           DialogResult(dialog);
}

std::vector<ControlCase> EveryControl() {
    using F = TMainForm;
    // Merges the first two cells of row 1 and selects the covered second cell, so the unmerge
    // button has a merge to undo.
    const auto merged = [](TTableDocument& doc) {
        doc.MergeCells({1, 1, 2, 1});
        doc.ViewState().SelectRange(2, 1, 2, 1);
    };
    const auto captionRow = [](TTableDocument& doc) {
        // Row 1 starts as caption, so the tbody button has a different kind to change from.
        doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
    };
    return {
        OnPanel("th", true, [](F& f) -> QWidget* { return f.tbsSelectedCells->cbTh; }),
        OnPanel("em", true, [](F& f) -> QWidget* { return f.tbsSelectedCells->cbEm; }),
        OnPanel("セルを結合", false, [](F& f) -> QWidget* { return f.tbsSelectedCells->btnSpan; }),
        OnPanel(
            "結合を解除", false, [](F& f) -> QWidget* { return f.tbsSelectedCells->btnUnspan; },
            merged),
        OnPanel("属性を設定", false,
                [](F& f) -> QWidget* { return f.tbsSelectedCells->btnSetAttribute; }),
        OnPanel("属性を削除", false,
                [](F& f) -> QWidget* { return f.tbsSelectedCells->btnDeleteAttribute; }),
        OnPanel("@summary", true, [](F& f) -> QWidget* { return f.TabSheet3->rbSummary; }),
        OnPanel("caption", true, [](F& f) -> QWidget* { return f.TabSheet3->rbCaption; }),
        OnPanel("thead", true, [](F& f) -> QWidget* { return f.TabSheet3->rbThead; }),
        OnPanel("tfoot", true, [](F& f) -> QWidget* { return f.TabSheet3->rbTfoot; }),
        OnPanel(
            "tbody", true, [](F& f) -> QWidget* { return f.TabSheet3->rbTBody; }, captionRow),
        OnPanel("任意のブロック要素", true,
                [](F& f) -> QWidget* { return f.TabSheet3->rbSomeBlock; }),
        OnPanel("theadのセルを全てth", true,
                [](F& f) -> QWidget* { return f.TabSheet3->cbThInTHead; }),
        OnPanel("scope=col", true, [](F& f) -> QWidget* { return f.TabSheet3->cbScopeColInTHead; }),

        OnWindow<TPreferenceForm>(
            "設定: タブ", true, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return d.rbTabIndent; }, AppliedPreferences),
        OnWindow<TPreferenceForm>(
            "設定: スペース", true, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return d.rbSpaceIndent; }, AppliedPreferences),
        OnWindow<TPreferenceForm>(
            "設定: 空白セル", true, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return d.cbEmptyCellsFilled; },
            AppliedPreferences),
        OnWindow<TPreferenceForm>(
            "設定: Basic Table", true, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return d.cbBasicTable; }, AppliedPreferences),
        OnWindow<TPreferenceForm>(
            "設定: headers/id", true, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return d.cbHeadersIds; }, AppliedPreferences),
        OnWindow<TPreferenceForm>(
            "設定: OK", false, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return ButtonNamed(d, "OK"); },
            AppliedPreferences),
        OnWindow<TPreferenceForm>(
            "設定: キャンセル", false, FillPreferences,
            [](TPreferenceForm& d) -> QWidget* { return ButtonNamed(d, "キャンセル"); },
            AppliedPreferences),

        OnWindow<TAttributeForm>(
            "属性を設定: OK", false, [](TAttributeForm&) {},
            [](TAttributeForm& d) -> QWidget* { return d.btnOK; }, DialogResult<TAttributeForm>),
        OnWindow<TAttributeForm>(
            "属性を設定: キャンセル", false, [](TAttributeForm&) {},
            [](TAttributeForm& d) -> QWidget* { return d.btnCancel; },
            DialogResult<TAttributeForm>),
        OnWindow<TDeleteAttributeForm>(
            "属性を削除: 一覧の項目", true, FillAttributeNames,
            [](TDeleteAttributeForm& d) -> QWidget* { return d.clbAttributes->Entry(1); },
            CheckedAttributes),
        OnWindow<TDeleteAttributeForm>(
            "属性を削除: OK", false, FillAttributeNames,
            [](TDeleteAttributeForm& d) -> QWidget* { return d.btnOK; }, CheckedAttributes),
        OnWindow<TDeleteAttributeForm>(
            "属性を削除: キャンセル", false, FillAttributeNames,
            [](TDeleteAttributeForm& d) -> QWidget* { return d.btnCancel; }, CheckedAttributes),

        OnWindow<TClipLoadForm>(
            "クリップボード: タブ区切り", true, FillClipLoad,
            [](TClipLoadForm& d) -> QWidget* { return d.rbTab; }, ClipLoadChoice),
        OnWindow<TClipLoadForm>(
            "クリップボード: カンマ区切り", true, FillClipLoad,
            [](TClipLoadForm& d) -> QWidget* { return d.rbComma; }, ClipLoadChoice),
        OnWindow<TClipLoadForm>(
            "クリップボード: スペース区切り", true, FillClipLoad,
            [](TClipLoadForm& d) -> QWidget* { return d.rbSpace; }, ClipLoadChoice),
        OnWindow<TClipLoadForm>(
            "クリップボード: 読み直し", false, FillClipLoad,
            [](TClipLoadForm& d) -> QWidget* { return d.btnReread; }, ClipLoadChoice),
        OnWindow<TClipLoadForm>(
            "クリップボード: OK", false, FillClipLoad,
            [](TClipLoadForm& d) -> QWidget* { return d.btnOk; }, ClipLoadChoice),
        OnWindow<TClipLoadForm>(
            "クリップボード: キャンセル", false, FillClipLoad,
            [](TClipLoadForm& d) -> QWidget* { return d.btnCancel; }, ClipLoadChoice),

        OnWindow<TOutputForm>(
            "結果: すべてコピー", false,
            [](TOutputForm& w) {
                // The clipboard is cleared after filling, so the effect is empty unless the button
                // copied.
                w.ShowText("<table>\n</table>");
                QApplication::clipboard()->clear();
            },
            [](TOutputForm& w) -> QWidget* { return w.btnCopyAll; },
            [](TOutputForm&) { return QApplication::clipboard()->text(); }),
        OnWindow<TOutputForm>(
            "結果: 閉じる", false, [](TOutputForm& w) { w.ShowText("<table>\n</table>"); },
            [](TOutputForm& w) -> QWidget* { return w.btnClose; },
            [](TOutputForm&) { return QString(); }),
        OnWindow<TCheckForm>(
            "アクセシビリティ検査: 修正", false,
            [](TCheckForm& w) {
                // A finding with a scope repair, so the repair button has something to emit.
                TFinding finding{TSeverity::svWarning, 1, 2, "m", "missing-scope"};
                finding.Repair = {TRepairKind::rpSetScope, "scope", {{1, 2}}, 0, 0, "col"};
                w.ShowFindings({finding});
                // The chosen finding's rule is kept in a dynamic property that the effect reads
                // back; the lambda captures the window, which outlives the connection.
                QObject::connect(&w, &TCheckForm::RepairChosen, &w, [&w](const TFinding& f) {
                    w.setProperty("repaired", QString::fromStdString(f.Rule));
                });
            },
            [](TCheckForm& w) -> QWidget* { return w.btnRepair; },
            [](TCheckForm& w) { return w.property("repaired").toString(); }),
        OnWindow<TCheckForm>(
            "アクセシビリティ検査: 閉じる", false, [](TCheckForm&) {},
            [](TCheckForm& w) -> QWidget* { return w.btnClose; },
            [](TCheckForm&) { return QString(); }),
    };
}

}  // namespace

// The th and em boxes listened to the mouse's click alone, so the accessibility interface's
// Toggle (screen readers, voice control, switch access) changed the box but not the cells.
// Every check box, radio button and button of both panel pages and of the dialogs and windows
// must do through its accessible action what it does under the mouse.
TEST(EveryControl, AccessibleActionsDoWhatTheMouseDoes) {
    // ASSERT_NE ends the whole test, so a failure stops the remaining cases.
    for (const ControlCase& c : EveryControl()) {
        SCOPED_TRACE(c.name);
        const QString mouse = c.use(TWay::Mouse);
        // A mouse click that changes nothing would make the comparisons below meaningless.
        ASSERT_NE(mouse, c.use(TWay::Nothing)) << "the mouse changes nothing here";
        EXPECT_EQ(c.use(TWay::Press), mouse);
        if (c.checkable) {
            EXPECT_EQ(c.use(TWay::Toggle), mouse);
        }
    }
}

// The check list of 属性を削除 from the keyboard: Space ticks the entry in focus, Up and Down
// stay inside the list, and a name is shown and deleted as it stands.
TEST(EveryControl, AttributeChecklistWorksFromTheKeyboard) {
    TDeleteAttributeForm dialog;
    dialog.SetNames({"class", "a&b", "id"});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TCheckList& list = *dialog.clbAttributes;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(dialog.focusWidget(), list.Entry(0));
    // The accessible name shows "&" as it stands, not as an accelerator marker.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list.Entry(1))->text(QAccessible::Name),
              QStringLiteral("a&b"));

    // Each key goes to whatever widget has focus at that moment, so focus moves are followed as
    // the user would see them.
    const auto press = [&dialog](Qt::Key key) { QTest::keyClick(dialog.focusWidget(), key); };
    press(Qt::Key_Up);
    EXPECT_EQ(dialog.focusWidget(), list.Entry(0)) << "Up leaves the list at its top";
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(dialog.focusWidget(), list.Entry(2)) << "Down leaves the list at its end";
    press(Qt::Key_Space);
    press(Qt::Key_Space);
    press(Qt::Key_Home);
    press(Qt::Key_Space);
    // Trace: Up stays on entry 0; Down and Space tick "a&b"; two Downs stop on "id"; two Spaces
    // tick and untick it; Home and Space tick "class".
    EXPECT_THAT(dialog.CheckedNames(), ::testing::ElementsAre("class", "a&b"));

    // A reopening starts from fresh entries; with none, on キャンセル.
    dialog.hide();
    // An empty name list leaves no entries, so focus falls to the cancel button.
    dialog.SetNames({});
    dialog.show();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(dialog.focusWidget(), dialog.btnCancel);
    EXPECT_TRUE(dialog.CheckedNames().empty());
}
