/*
 * Exercises TMainForm end to end: start-up arguments, menus, opening and dropping files, the
 * clipboard and output commands, error reporting, and the preferences dialog with its stored
 * settings. Each test builds a form with a TScriptedQuestions whose callbacks answer the file
 * pickers, dialogs and save prompts. The fixture's ErrorRecorder collects every error-box message,
 * so a test can compare them without blocking. Test files are written under TestRoot(). Tests that
 * let a form store its settings remove the stored configuration file at the end, so later tests
 * start from defaults.
 */
#include "MainForm.h"
#include "ScriptedQuestions.h"
#include "TableOpener.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "ClipLoadForm.h"
#include "ErrorBox.h"
#include "ErrorRecorder.h"
#include "OutputForm.h"
#include "PreferenceForm.h"
#include "RowRoles.h"
#include "StrColGrid.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Returns the written file's path as a QString, the form the form's APIs and question callbacks
// take.
QString WriteFile(const std::string& name, const std::string& bytes) {
    return QString::fromStdString(WriteTestFile(name, bytes));
}

// Reads in binary mode so that the comparison sees the exact bytes written, with each newline as a
// single \n.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Being a member, the recorder installs its presenter before each test body and clears it after,
// so error boxes never block and are always counted per test.
struct MainFormFixture : ::testing::Test {
    ErrorRecorder errors;
};

// Separators become "-", so a whole menu compares against one expected list in order.
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// Sends the enter event before the drop, the order a real drag delivers them, with both at widget
// position (10, 10).
void Drop(QWidget& target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

}  // namespace

TEST_F(MainFormFixture, StartsWithTheCsvArgumentShown) {
    const QString csv = WriteFile("start.csv", "名前,値\n東京,1\n");
    TScriptedQuestions questions;
    TMainForm form({csv}, &questions);
    // "[*]" is where Qt puts the modified marker; after a fresh load the window is not modified,
    // so no marker shows.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("start.csv[*] - table要素の出力"));
    EXPECT_FALSE(form.isWindowModified());
    // The header line is row 1, so the second line's first field is at column 1, row 2, and the
    // model has two rows.
    EXPECT_EQ(form.Document().Grid().Cells(1, 2), "東京");
    EXPECT_EQ(form.gTable->model()->rowCount(), 2);
    EXPECT_EQ(form.gTable->model()->columnCount(), 2);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A missing argument starts the empty window and says so; a name whose extension says nothing
// is judged by what it holds, as the open command judges it.
TEST_F(MainFormFixture, StartsWithTheArgumentOrSaysWhyNot) {
    // A missing argument is reported in the status bar, not in an error box; the window still
    // starts with an empty two-column grid.
    const QString missing = QString::fromStdString((TestRoot() / "none.csv").string());
    {
        TScriptedQuestions questions;
        TMainForm form({missing}, &questions);
        EXPECT_EQ(form.Document().Grid().ColCount(), 2);
        EXPECT_EQ(form.Document().Grid().Cells(1, 1), "");
        const QString message = QStringLiteral("ファイル %1 が見つかりません").arg(missing);
        EXPECT_EQ(form.statusBar()->currentMessage(), message);
        // A screen reader hears it: the status bar's accessible name is the message.
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(form.statusBar());
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(QAccessible::Name), message);
    }
    {
        TScriptedQuestions questions;
        // ".txt" says nothing about the format, so the content "a,b" decides it and it reads as
        // two comma-separated fields.
        TMainForm form({WriteFile("data.txt", "a,b")}, &questions);
        EXPECT_EQ(form.Document().Grid().Cells(2, 1), "b");
    }
    {
        TScriptedQuestions questions;
        TMainForm form({}, &questions);
        EXPECT_EQ(form.Document().Grid().Cells(1, 1), "");
        EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    }
    // None of the three starts above may have raised an error box.
    EXPECT_TRUE(errors.messages.isEmpty());
    // Bytes that are no text: the message that says what the file is, and the empty window.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    TScriptedQuestions questions;
    TMainForm form({WriteFile("picture", binary)}, &questions);
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "");
    // Unreadable content gives exactly one error box, which names the detected kind, and leaves
    // the grid empty.
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("画像 (PNG)")));
}

TEST_F(MainFormFixture, MenusHoldEveryCommandInOrder) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    const QList<QAction*> menus = form.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(
        MenuTexts(menus[0]->menu()),
        (QStringList{"ファイルを開く(&O)", "読み込み(&L)", "上書き保存(&S)", "ファイルに保存(&A)",
                     "出力(&W)", "-", "最近使ったファイル(&R)", "-", "終了(&X)"}));
    // Every item has an access key, so that the keyboard reaches each one without counting.
    const QStringList editing = {"元に戻す(&U)",
                                 "やり直し(&R)",
                                 "-",
                                 "列の削除(&L)",
                                 "行の削除(&W)",
                                 "列の挿入(&I)",
                                 "行の挿入(&N)",
                                 "-",
                                 "セルを挿入して右詰め(&S)",
                                 "セルを削除して左詰め(&E)",
                                 "左のセルに続ける(&J)",
                                 "-",
                                 "セル内テキストの編集(&M)",
                                 "-",
                                 "列幅を合わせる(&F)",
                                 "-",
                                 "行を下に挿入(&B)",
                                 "列を右に挿入(&G)",
                                 "-",
                                 "切り取り(&T)",
                                 "コピー(&C)",
                                 "貼り付け(&P)",
                                 "内容の削除(&D)"};
    // Each non-separator caption must have an '&' followed by a key not used before. QChar
    // comparison is exact, so keys that differ only in case count as different.
    QSet<QChar> keys;
    for (const QString& caption : editing) {
        if (caption != QStringLiteral("-")) {
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            ASSERT_GE(amp, 0) << caption.toStdString();
            EXPECT_FALSE(keys.contains(caption.at(amp + 1))) << caption.toStdString();
            keys.insert(caption.at(amp + 1));
        }
    }
    EXPECT_EQ(menus[1]->text(), QStringLiteral("編集(&E)"));
    EXPECT_EQ(MenuTexts(menus[1]->menu()), editing);
    // The grid's popup menu must list exactly the same commands as the Edit menu.
    EXPECT_EQ(MenuTexts(form.PopupMenu1), editing);
    EXPECT_EQ(menus[2]->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(MenuTexts(menus[2]->menu()), (QStringList{"マニュアル(&H)", "設定(&O)"}));
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("選択セル"));
    EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("選択行"));
    EXPECT_EQ(form.PageControl1->width(), 280);
}

TEST_F(MainFormFixture, OpenAndDropWhateverTheExtension) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    const QString first = WriteFile("first.CSV", "a,b\n");
    const QString second = WriteFile("second.csv", "c\n");
    const QString text = WriteFile("third.txt", "x\n");

    // The upper-case ".CSV" extension must still load as comma-separated.
    questions.OnOpenFileName = [&] { return first; };
    form.actOpen->trigger();
    EXPECT_EQ(form.Document().Grid().Cells(2, 1), "b");

    // An empty file name means the dialog was cancelled: the document must be left as it was.
    questions.OnOpenFileName = [] { return QString(); };  // cancelled
    form.actOpen->trigger();
    EXPECT_EQ(form.Document().Grid().Cells(2, 1), "b");

    // Only the first dropped URL is loaded. The text file wins here, and second.csv's "c" is
    // ignored.
    Drop(form, {QUrl::fromLocalFile(text), QUrl::fromLocalFile(second)});
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "x");  // the first dropped file decides
    EXPECT_EQ(form.Document().Grid().ColCount(), 2);
    // With the order reversed, second.csv is loaded and first.CSV is ignored.
    Drop(form, {QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)});
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "c");
    EXPECT_EQ(form.Document().Grid().ColCount(), 2);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The delimiter choice starts on tab and survives between openings of the clipboard dialog; each
// opening refills the memo from the clipboard.
TEST_F(MainFormFixture, ClipboardDialogKeepsTheKindAndRefillsTheMemo) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    QApplication::clipboard()->setText(QStringLiteral("a b  c\nd\te"));
    EXPECT_TRUE(form.ClipLoadForm->rbTab->isChecked());
    questions.OnDialog = [&](QDialog& dialog) {
        EXPECT_EQ(&dialog, form.ClipLoadForm);
        EXPECT_EQ(form.ClipLoadForm->mmData->toPlainText(), QStringLiteral("a b  c\nd\te"));
        form.ClipLoadForm->mmData->setPlainText(QStringLiteral("edited"));
        // Re-reading replaces the edited memo with the clipboard text again, so the load below
        // sees the original data.
        form.ClipLoadForm->Button3Click();  // re-reading discards the edit
        form.ClipLoadForm->rbSpace->setChecked(true);
        return int(QDialog::Accepted);
    };
    form.C1->trigger();
    // Split on spaces, "a b  c" puts "c" at column 3, so the run of two spaces acts as one
    // delimiter. Row 2 keeps "d\te" whole because tab is no longer the delimiter.
    EXPECT_EQ(form.Document().Grid().Cells(3, 1), "c");
    EXPECT_EQ(form.Document().Grid().Cells(1, 2), "d\te");

    questions.OnDialog = [&](QDialog&) {
        EXPECT_TRUE(form.ClipLoadForm->rbSpace->isChecked());
        return int(QDialog::Rejected);
    };
    // A rejected dialog must not change the grid.
    form.C1->trigger();
    EXPECT_EQ(form.Document().Grid().Cells(3, 1), "c");
}

TEST_F(MainFormFixture, OutputWindowClipboardAndFileAgree) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    form.Document().LoadTableText({"<a>,&b,東京"}, TDelimiterKind::dkComma);
    TOutputPreferences preferences;
    // IndentChar is a character code: 9 produces the tab indents seen in the expected text.
    preferences.IndentChar = 9;
    form.SetPreferences(preferences);

    form.Show1->trigger();
    const QString shown = form.OutputForm->mmSource->toPlainText();
    // The window shows \n line ends, and the cell text is escaped: "<", ">" and "&" become
    // entities.
    EXPECT_EQ(shown,
              QStringLiteral("\n\t<table>\n\t\t<tbody>\n"
                             "\t\t\t<tr><td>&lt;a&gt;</td><td>&amp;b</td><td>東京</td></tr>\n"
                             "\t\t</tbody>\n\t</table>\n\n"));
    EXPECT_TRUE(form.OutputForm->isVisible());
    // Showing again must replace the window's text with the new table, not append to it.
    form.Document().LoadTableText({"second"}, TDelimiterKind::dkComma);
    form.Show1->trigger();
    EXPECT_TRUE(form.OutputForm->mmSource->toPlainText().contains("second"));
    EXPECT_FALSE(form.OutputForm->mmSource->toPlainText().contains("東京"));

    form.N6->trigger();
    QString clip = QApplication::clipboard()->text();
    // The clipboard copy uses \r\n line ends, unlike the window.
    EXPECT_TRUE(clip.startsWith(QStringLiteral("\r\n\t<table>\r\n"))) << clip.toStdString();

    const fs::path saved = TestRoot() / "saved.html";
    questions.OnSaveFileName = [&] { return QString::fromStdString(saved.string()); };
    form.S2->trigger();
    // The saved file wraps the table in <body> and uses \n line ends.
    EXPECT_EQ(Slurp(saved),
              "<body>\n\t<table>\n\t\t<tbody>\n\t\t\t<tr><td>second</td></tr>\n\t\t</tbody>\n"
              "\t</table>\n</body>\n");
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(MainFormFixture, FailedCommandShowsTheErrorBoxAndTheProgramGoesOn) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    form.Document().LoadTableText({"x"}, TDelimiterKind::dkComma);
    // An element name containing a space is invalid, so the show, copy and save commands must each
    // fail.
    form.Document().ApplyRowKind(1, 1, TRowKind::rkBlock, "my div");
    const fs::path target = TestRoot() / "never.html";
    questions.OnSaveFileName = [&] { return QString::fromStdString(target.string()); };
    form.Show1->trigger();
    form.N6->trigger();
    form.S2->trigger();
    // The system's message first, then where the bad name is.
    EXPECT_EQ(errors.messages,
              QStringList(3, QStringLiteral("名前に使えない文字があります（空の名前も使えません）。"
                                            "\n行 1 の要素名「my div」")));
    EXPECT_FALSE(form.OutputForm->isVisible());
    EXPECT_FALSE(fs::exists(target));

    questions.OnOpenFileName = [&] { return WriteFile("later.csv", "ok"); };
    // The earlier load left the document modified. Answering Discard lets the next open go ahead,
    // which shows the form still works after the failures.
    questions.OnAskToSave = [] { return QMessageBox::Discard; };
    form.actOpen->trigger();
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "ok");
}

TEST_F(MainFormFixture, UnreadableFileShowsTheOpenMessage) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    const QString missing = QString::fromStdString((TestRoot() / "gone.csv").string());
    questions.OnOpenFileName = [&] { return missing; };
    form.actOpen->trigger();
    // A missing file's message carries the system's reason after the path.
    EXPECT_EQ(errors.messages,
              QStringList{QStringLiteral("ファイル %1 は開けません (ファイルまたはフォルダーがありません)")
                              .arg(missing)});
    errors.messages.clear();
    const std::filesystem::path fifo = TestRoot() / "waiting.csv";
    // A named pipe is not a regular file. Reading one with no writer blocks, so this test would
    // hang if the form tried to read it before checking.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    questions.OnOpenFileName = [&] { return QString::fromStdString(fifo.string()); };
    form.actOpen->trigger();
    EXPECT_EQ(errors.messages,
              QStringList{QStringLiteral("ファイル %1 は通常のファイルではないため開けません")
                              .arg(QString::fromStdString(fifo.string()))});
}

TEST_F(MainFormFixture, PreferencesDialogOkCancelAndBadWidth) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    // Each step scripts one opening of the dialog: what to check and fill, how it closes, the
    // preferences expected afterwards, and the single error message, if any.
    struct Step {
        const char* name;
        std::function<void(TPreferenceForm&)> fill;
        int result;
        TOutputPreferences expected;
        QString error;
    };
    const TOutputPreferences defaults;
    TOutputPreferences tabTwo = defaults;
    tabTwo.IndentChar = 9;
    tabTwo.IndentWidth = 2;
    // Unchecking the fill box stores an empty EmptyCells, which the reopened dialog shows as an
    // empty edit.
    tabTwo.EmptyCells = "";
    tabTwo.BasicTable = true;
    const Step steps[] = {
        {"FirstStartShowsDefaults",
         [](TPreferenceForm& d) {
             EXPECT_TRUE(d.rbSpaceIndent->isChecked());
             EXPECT_FALSE(d.rbTabIndent->isChecked());
             EXPECT_EQ(d.edtIndentWidth->text(), QStringLiteral("1"));
             EXPECT_TRUE(d.cbEmptyCellsFilled->isChecked());
             EXPECT_EQ(d.edtEmptyCells->text(), QStringLiteral(" "));
             EXPECT_FALSE(d.cbBasicTable->isChecked());
         },
         QDialog::Rejected,
         defaults,
         {}},
        {"OkApplies",
         [](TPreferenceForm& d) {
             d.rbTabIndent->setChecked(true);
             d.edtIndentWidth->setText("2");
             d.cbEmptyCellsFilled->setChecked(false);
             d.cbBasicTable->setChecked(true);
         },
         QDialog::Accepted,
         tabTwo,
         {}},
        {"ReopenedShowsTheUncheckedFillBox",
         [](TPreferenceForm& d) {
             EXPECT_FALSE(d.cbEmptyCellsFilled->isChecked());
             EXPECT_EQ(d.edtEmptyCells->text(), QString());
             EXPECT_TRUE(d.rbTabIndent->isChecked());
             d.edtIndentWidth->setText("7");
         },
         QDialog::Rejected,
         tabTwo,
         {}},
        {"BadWidthAppliesNothing",
         [](TPreferenceForm& d) {
             d.edtIndentWidth->setText("x1");
             d.rbSpaceIndent->setChecked(true);
             d.cbBasicTable->setChecked(false);
         },
         QDialog::Accepted, tabTwo, QStringLiteral("'x1' は整数ではありません")},
        {"WidthAboveOneHundredAppliesNothing",
         [](TPreferenceForm& d) {
             d.edtIndentWidth->setText("2147483647");
             d.cbBasicTable->setChecked(false);
         },
         QDialog::Accepted, tabTwo,
         QStringLiteral("インデントの字数 2147483647 は大きすぎます (100 以下にしてください)")},
    };
    // The steps run in order on one form, and each starts from the preferences the previous one
    // left.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        errors.messages.clear();
        // The callback captures `step` by reference. That holds because trigger() runs the dialog
        // synchronously, inside this loop iteration.
        questions.OnDialog = [&](QDialog& dialog) {
            auto* preferences = dynamic_cast<TPreferenceForm*>(&dialog);
            EXPECT_NE(preferences, nullptr);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("設定"));
            step.fill(*preferences);
            return step.result;
        };
        form.O2->trigger();
        // Rejected, bad-width and too-large-width steps all leave the preferences as they were;
        // only the second step changes them.
        EXPECT_EQ(form.Preferences(), step.expected);
        EXPECT_EQ(errors.messages, step.error.isEmpty() ? QStringList() : QStringList{step.error});
    }
}

// OK with a width that is no number keeps the dialog open with every other choice in it; the
// preferences taken are stored at once, so a window that crashes later keeps them.
TEST_F(MainFormFixture, TheDialogKeepsTheChoicesUntilTheyAreValidAndStoresThem) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    // The first accept with a non-numeric width must keep the dialog open, keep the chosen profile
    // and show one message. The second accept with width 2 closes it.
    questions.OnDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<TPreferenceForm&>(dialog);
        d.cbProfile->setCurrentIndex(static_cast<int>(TOutputProfile::opHtml));
        d.edtIndentWidth->setText(QStringLiteral("abc"));
        d.accept();
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        EXPECT_EQ(d.cbProfile->currentIndex(), static_cast<int>(TOutputProfile::opHtml));
        EXPECT_EQ(errors.messages.size(), 1);
        d.edtIndentWidth->setText(QStringLiteral("2"));
        d.accept();
        return d.result();
    };
    form.O2->trigger();
    EXPECT_EQ(form.Preferences().Profile, TOutputProfile::opHtml);
    EXPECT_EQ(form.Preferences().IndentWidth, 2);
    // A second form reads the stored settings, which shows they were saved when the dialog closed,
    // not when a window closes.
    TMainForm next({}, &questions);
    EXPECT_EQ(next.Preferences().Profile, TOutputProfile::opHtml);
    EXPECT_EQ(next.Preferences().IndentWidth, 2);
    std::filesystem::remove(TestRoot() / "config" / "Marlo" / "Quillet.conf");
}

TEST_F(MainFormFixture, StoredCodeOfAnotherCharacterChecksNeitherButton) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    // The stored code matches neither radio button, so neither is checked. Accepting without
    // touching them must keep 32 rather than replace it.
    TOutputPreferences dot;
    dot.IndentChar = 32;
    form.SetPreferences(dot);
    questions.OnDialog = [](QDialog& dialog) {
        auto& d = dynamic_cast<TPreferenceForm&>(dialog);
        EXPECT_FALSE(d.rbSpaceIndent->isChecked());
        EXPECT_FALSE(d.rbTabIndent->isChecked());
        return int(QDialog::Accepted);
    };
    form.O2->trigger();
    EXPECT_EQ(form.Preferences().IndentChar, 32);
}

TEST_F(MainFormFixture, EditModeTogglesTypingAndTheCheckMark) {
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    // The form is shown because the in-place editor is only created on a visible view.
    form.show();
    EXPECT_FALSE(form.Document().Grid().Editing());
    form.actEditMode->trigger();
    EXPECT_TRUE(form.actEditMode->isChecked());
    EXPECT_TRUE(form.Document().Grid().Editing());
    // The in-place editor opens on the current cell at once; typing goes into it.
    auto* editor =
        qobject_cast<QLineEdit*>(form.gTable->indexWidget(form.gTable->model()->index(0, 0)));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("hi"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits through a queued call
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "hi");
    // Switching edit mode off must also make cells non-editable in the model, not just clear the
    // check mark.
    form.actEditMode->trigger();
    EXPECT_FALSE(form.actEditMode->isChecked());
    EXPECT_FALSE(form.Document().Grid().Editing());
    EXPECT_FALSE(form.gTable->model()->flags(form.gTable->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
}

TEST_F(MainFormFixture, CloseStoresTheSettingsAndTheNextStartRestoresThem) {
    TOutputPreferences chosen;
    chosen.IndentChar = 9;
    chosen.IndentWidth = 3;
    chosen.EmptyCells = "&nbsp;";
    chosen.BasicTable = true;
    {
        TScriptedQuestions questions;
        TMainForm form({}, &questions);
        // No size stored: large enough for the grid and the panel, within the screen.
        const QRect room = form.screen()->availableGeometry();
        EXPECT_GE(form.width(), std::min(900, room.width()));
        EXPECT_GE(form.height(), std::min(600, room.height()));
        EXPECT_TRUE(room.contains(form.geometry())) << form.geometry().width();
        EXPECT_EQ(form.Preferences(), TOutputPreferences{});
        form.SetPreferences(chosen);
        form.resize(420, 310);
        form.move(30, 40);
        // Closing is what stores the size, position and preferences that the next form restores.
        form.close();
    }
    TScriptedQuestions questions;
    TMainForm again({}, &questions);
    EXPECT_EQ(again.size(), QSize(420, 310));
    EXPECT_EQ(again.pos(), QPoint(30, 40));
    EXPECT_EQ(again.Preferences(), chosen);
    EXPECT_TRUE(errors.messages.isEmpty());
    const auto stored = TestRoot() / "config" / "Marlo" / "Quillet.conf";
    EXPECT_TRUE(fs::exists(stored));
    // The configuration file is removed so other tests start from defaults.
    fs::remove(stored);
}

// The open dialog starts at every table the program reads: a saved page is listed at once.
TEST(OpenDialog, StartsAtEveryReadableTable) {
    // Only the first filter entry is checked, because it is the one the open dialog starts with,
    // and it must list every readable table type.
    const QString first = TTableOpener::OpenFilter().split(QStringLiteral(";;")).front();
    for (const char* pattern : {"*.csv", "*.html", "*.htm", "*.xhtml", "*.xlsx", "*.ods"}) {
        EXPECT_TRUE(first.contains(QLatin1String(pattern))) << first.toStdString();
    }
}
