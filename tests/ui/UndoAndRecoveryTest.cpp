// The window's history and its care for unsaved work: 元に戻す / やり直し, the change mark, the
// question before work would be lost, 上書き保存, and the recovery file after a crash or a kill.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CellProperties.h"
#include "ClipLoadForm.h"
#include "EditHistory.h"
#include "MarkupOutput.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "RecoveryMarkupReader.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "StrColGrid.h"
#include "TestEnv.h"
#include "WindowFixture.h"

// Declared so the parent test below can copy its whole environment into the child process it
// spawns.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Writes the bytes through WriteTestFile and returns the path as a QString, which is the form the
// window's open and drop calls take.
QString WriteFile(const std::string& name, const std::string& bytes) {
    return QString::fromStdString(WriteTestFile(name, bytes));
}

// The file dragged onto the window and dropped there.
void DropFile(TMainForm& form, const QString& path) {
    // The enter event goes first, as in a real drag, and only then the drop. sendEvent delivers
    // both at once, so the stack-held mime data outlives them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
}

// The markup bytes under default output preferences. The tests compare these strings as the
// table's whole visible state, so equal output stands for an equal table.
std::string Markup(TMainForm& form) {
    return TMarkupWriter().MarkupBytes(form.Document(), TOutputPreferences());
}

// A marked-up table as a user builds it through the window's document.
void MarkUp(TTableDocument& doc) {
    // Cells are addressed column first, so {left, top, right, bottom}. Rows 1, 2 and 5 become
    // caption, thead with its rule, and tfoot. The merge joins columns 2–3 of row 3 (東京's 14 and
    // 2194), the link goes on 大阪, and class num covers columns 2–3 of rows 4–5.
    doc.LoadTableText({"都道府県別", "県,人口,面積", "東京,14,2194", "大阪,8,1905", "計,22,4099"},
                      TDelimiterKind::dkComma);
    doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
    doc.ApplyTheadRule(2, 2, true);
    doc.ApplyRowKind(2, 2, TRowKind::rkThead);
    doc.ApplyRowKind(5, 5, TRowKind::rkTfoot);
    doc.MergeCells({2, 3, 3, 3});
    doc.SetCellsHref({1, 4, 1, 4}, "osaka.html");
    doc.SetAttributeInCells({2, 4, 3, 5}, "class", "num");
}

// Every ask-to-save question is logged in saveQuestions and answered with answer. It defaults to
// Cancel, so a question a test did not plan for keeps the work.
struct THistoryFixture : TWindowFixture {
    QStringList saveQuestions;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;

    THistoryFixture() {
        questions.OnAskToSave = [this] {
            saveQuestions << QStringLiteral("save");
            return answer;
        };
    }
};

}  // namespace

// Undo and redo stay disabled right after Load. Each becomes enabled and names its step only once
// there is something to go back or forward to.
TEST_F(THistoryFixture, UndoAndRedoNameTheStepAndGreyOutAtTheEnds) {
    Load({"a,b,c", "d,e,f"});
    EXPECT_FALSE(form.actUndo->isEnabled());
    EXPECT_FALSE(form.actRedo->isEnabled());
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U)"));
    EXPECT_EQ(form.actUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(form.actRedo->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // Taken after Load, which puts no step on the history, so undoing the merge must return
    // exactly to this output.
    const std::string before = Markup(form);

    Select(1, 1, 2, 2);
    // The merge confirmation is answered yes so the click really merges.
    questions.OnConfirmMerge = [] { return true; };
    form.tbsSelectedCells->btnSpan->click();
    const std::string merged = Markup(form);
    ASSERT_NE(merged, before);
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): セルを結合"));
    EXPECT_TRUE(form.actUndo->isEnabled());

    form.actUndo->trigger();
    EXPECT_EQ(Markup(form), before);
    // Cell (2,2) was covered by the merge. After undo it holds its own text "e" again.
    EXPECT_EQ(Doc().Grid().Cells(2, 2), "e");
    // Undo also restores the selection that was in place when the merge ran.
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 1, 2, 2}));
    EXPECT_FALSE(form.actUndo->isEnabled());
    EXPECT_EQ(form.actRedo->text(), QStringLiteral("やり直し(&R): セルを結合"));

    form.actRedo->trigger();
    EXPECT_EQ(Markup(form), merged);
    EXPECT_FALSE(form.actRedo->isEnabled());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// Checking th and then clicking thead changes both the cell and the row kind. The stack count of 1
// shows the two went in as one step.
TEST_F(THistoryFixture, OneWindowActionIsOneStepAndThePanelShowsTheRestoredCell) {
    Load({"h1,h2", "a,b"});
    Select(1, 1, 2, 1);
    // The thead choice with th sets the rule and the role: both go back together.
    form.TabSheet3->cbThInTHead->setChecked(true);
    form.TabSheet3->rbThead->click();
    ASSERT_TRUE(FindCell(Doc(), 1, 1)->Th);
    ASSERT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkThead);
    EXPECT_EQ(form.History().Stack().count(), 1);

    // The selection is moved to another cell before undo. Row() coming back as 1 then shows the
    // view was restored from the step, not kept from the current selection.
    Select(1, 2, 1, 2);
    form.actUndo->trigger();
    EXPECT_FALSE(FindCell(Doc(), 1, 1)->Th);
    EXPECT_EQ(Doc().Model().Row(0).Kind, TRowKind::rkTbody);
    // The view of the moment of the command comes back, and the panel shows its cell.
    EXPECT_EQ(Doc().Grid().Row(), 1);
    EXPECT_FALSE(form.tbsSelectedCells->cbTh->isChecked());
    EXPECT_TRUE(form.TabSheet3->rbTBody->isChecked());
    form.actRedo->trigger();
    EXPECT_TRUE(form.tbsSelectedCells->cbTh->isChecked());
    EXPECT_TRUE(form.TabSheet3->rbThead->isChecked());
}

// Ten changes, five back, two forward: the output is the one after the seventh change.
TEST_F(THistoryFixture, TenChangesFiveBackTwoForward) {
    Load({"a,b,c,d", "e,f,g,h", "i,j,k,l"});
    // outputs[0] is the loaded table and outputs[i] is the output after change i. From ten
    // changes, five undos reach outputs[5], and two redos then reach outputs[7].
    std::vector<std::string> outputs{Markup(form)};
    const std::function<void()> changes[] = {
        [&] {
            Doc().SetCellsTh({1, 1, 4, 1}, true);
        },
        [&] { Doc().InsertRow(2); },
        [&] { Doc().SetCellText(1, 2, "新しい行"); },
        [&] {
            Doc().MergeCells({2, 3, 3, 4});
        },
        [&] { Doc().DeleteCol(4); },
        [&] {
            Doc().SetCellsEm({1, 4, 1, 4}, true);
        },
        [&] { Doc().ApplyRowKind(1, 1, TRowKind::rkThead); },
        [&] { Doc().InsertCol(1); },
        [&] {
            Doc().SetAttributeInCells({2, 2, 3, 3}, "class", "x");
        },
        [&] { Doc().UnmergeCells(3, 4); },
    };
    // Each change goes straight through the document, not the window's actions. The history still
    // takes one step per call, or the counted undos would land elsewhere.
    for (const auto& change : changes) {
        change();
        outputs.push_back(Markup(form));
    }
    for (int i = 0; i < 5; ++i) {
        form.actUndo->trigger();
    }
    EXPECT_EQ(Markup(form), outputs[5]);
    form.actRedo->trigger();
    form.actRedo->trigger();
    EXPECT_EQ(Markup(form), outputs[7]);
    // A new change drops what was undone.
    Doc().SetCellText(1, 1, "z");
    EXPECT_FALSE(form.actRedo->isEnabled());
}

// Ctrl+Z inside the line editor undoes the editor's own typing. The history stack stays empty and
// the cell keeps "abc" until the edit is committed.
TEST_F(THistoryFixture, CtrlZInTheInPlaceEditorUndoesTyping) {
    Load({"abc"});
    form.show();
    form.gTable->setFocus();
    // Edit mode opens the editor on the current cell at once.
    form.actEditMode->trigger();
    auto* editor = form.gTable->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    ASSERT_EQ(editor->text(), QStringLiteral("xyz"));
    QTest::keySequence(editor, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_NE(editor->text(), QStringLiteral("xyz"));
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "abc");
    EXPECT_EQ(form.History().Stack().count(), 0);

    // Once put in, the edit is one step of the table's history.
    editor->setText(QStringLiteral("typed"));
    // Return commits the editor. processEvents lets the commit reach the document before the cell
    // is read.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(Doc().Grid().Cells(1, 1), "typed");
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): セル内テキストの編集"));
    form.actUndo->trigger();
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "abc");
}

// The title keeps the [*] placeholder that Qt shows or hides from isWindowModified. The change
// mark is judged by that flag, not by the text.
TEST_F(THistoryFixture, TheChangeMarkFollowsUndoToTheSavedTable) {
    const QString csv = WriteFile("mark.csv", "a,b\n");
    form.OpenTableFile(csv);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("mark.csv[*] - table要素の出力"));
    EXPECT_FALSE(form.isWindowModified());
    Doc().SetCellsTh({1, 1, 1, 1}, true);
    EXPECT_TRUE(form.isWindowModified());
    // Undoing back to the opened state clears the mark, and redo sets it again, so the mark
    // follows the saved point rather than a count of changes.
    form.actUndo->trigger();
    EXPECT_FALSE(form.isWindowModified());
    form.actRedo->trigger();
    EXPECT_TRUE(form.isWindowModified());

    // 上書き保存 asks for a name once (a CSV is never written over), then saves there.
    const QString target = QString::fromStdString((TestRoot() / "mark.xhtml").string());
    int asked = 0;
    questions.OnSaveFileName = [&] {
        ++asked;
        return target;
    };
    form.actSave->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("mark.xhtml[*] - table要素の出力"));
    Doc().SetCellText(2, 1, "c");
    EXPECT_TRUE(form.isWindowModified());
    form.actSave->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form.isWindowModified());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes on disk equal the current markup exactly, so saving writes the same output the
    // tests compare.
    EXPECT_EQ(saved.readAll().toStdString(), Markup(form));
    // Undo past the save marks the table changed again.
    form.actUndo->trigger();
    EXPECT_TRUE(form.isWindowModified());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The window's markup is saved under own so a new window can open it. A page with loose text
// around its table is the counter case.
TEST_F(THistoryFixture, OpeningItsOwnMarkupMakesItTheFileToSaveTo) {
    MarkUp(Doc());
    const QString own = QString::fromStdString((TestRoot() / "own.xhtml").string());
    questions.OnSaveFileName = [&] { return own; };
    form.S2->trigger();
    const QString page = WriteFile("page.html",
                                   "<html><body><p>前書き</p><table><tr><td>x</td></tr></table>"
                                   "</body></html>");
    const struct {
        QString file;
        bool savesThere;
    } cases[] = {{own, true}, {page, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Each case gets a new window with no changes and no save name. Only the opened file then
        // decides SaveFileName: its own path for its own markup, empty for the page.
        TMainForm other({}, &questions);
        other.OpenTableFile(c.file);
        EXPECT_EQ(other.SaveFileName(), c.savesThere ? c.file : QString());
    }
}

// Markup in which no table is found never takes the work's place as an empty table or as its
// loose text: every way in refuses it in the error box and leaves the table, its steps and the
// file it saves to as they were.
TEST_F(THistoryFixture, MarkupWithoutATableIsRefusedAndTheWorkStays) {
    // A page holding no table element, and a file with a markup extension but CSV text inside,
    // both read as markup. Neither may fall back to loose text.
    const QString page =
        WriteFile("notes.html", "<html><body><h1>メモ</h1><p>表はまだありません</p></body></html>");
    const QString csvText = WriteFile("pref.xhtml", "県,人口\n東京,14\n");
    const auto noTable = [](const QString& source) {
        return source + QStringLiteral(" には表がありません");
    };
    const QString clipboard = QStringLiteral("クリップボードの HTML");
    // Discard lets the question about unsaved work pass, so each way reaches the reading where the
    // refusal must happen.
    answer = QMessageBox::Discard;
    // The clipboard dialog is steered to its HTML choice, so the clipboard's HTML part is what
    // gets read.
    questions.OnDialog = [&](QDialog& dialog) {
        EXPECT_EQ(&dialog, form.ClipLoadForm);
        form.ClipLoadForm->rbHtml->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    };
    const auto open = [&](const QString& path) {
        questions.OnOpenFileName = [path] { return path; };
        form.actOpen->trigger();
    };
    // The clipboard takes ownership of the new QMimeData. Both plain text and HTML are set, so
    // only the HTML choice finds no table.
    const auto copy = [] {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("a b"));
        data->setHtml(QStringLiteral("<p>a <b>b</b></p>"));
        QApplication::clipboard()->setMimeData(data);
    };
    struct TWay {
        const char* name;
        std::function<void()> run;
        QString message;
    };
    const TWay ways[] = {
        {"OpenAPage", [&] { open(page); }, noTable(QStringLiteral("ファイル ") + page)},
        {"OpenTextAsMarkup", [&] { open(csvText); },
         noTable(QStringLiteral("ファイル ") + csvText)},
        {"Drop", [&] { DropFile(form, page); }, noTable(QStringLiteral("ファイル ") + page)},
        {"RecentFile", [&] { emit form.RecentFiles->OpenRequested(page); },
         noTable(QStringLiteral("ファイル ") + page)},
        {"Clipboard",
         [&] {
             copy();
             form.C1->trigger();
         },
         noTable(clipboard)},
        {"ClipboardDataOnly",
         [&] {
             copy();
             form.actPourClipboard->trigger();
         },
         noTable(clipboard)},
    };
    const QString own = QString::fromStdString((TestRoot() / "kept.xhtml").string());
    questions.OnSaveFileName = [&] { return own; };
    questions.OnConfirmMerge = [] { return true; };
    // Each pass rebuilds and saves the marked-up table, then merges two cells. The merge gives a
    // known last step and a modified window for the refused way to leave alone.
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.name);
        MarkUp(Doc());
        form.S2->trigger();
        const std::string saved = Markup(form);
        Select(1, 4, 2, 4);
        form.tbsSelectedCells->btnSpan->click();
        const std::string merged = Markup(form);
        ASSERT_NE(merged, saved);
        // Cleared so the only message counted is the one the way under test produces.
        errors.messages.clear();

        way.run();
        // Exactly one error names the source. The table, the mark, the save name and the undo step
        // all stay, and undo still returns to the saved, unmarked state.
        EXPECT_EQ(errors.messages, QStringList{way.message});
        EXPECT_EQ(Markup(form), merged);
        EXPECT_TRUE(form.isWindowModified());
        EXPECT_EQ(form.SaveFileName(), own);
        EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): セルを結合"));
        form.actUndo->trigger();
        EXPECT_EQ(Markup(form), saved);
        EXPECT_FALSE(form.isWindowModified());
    }

    // Named first on the command line, it leaves the empty table of a new window.
    errors.messages.clear();
    // With the page given at start, the error appears and the window's markup equals a blank
    // window's, so nothing from the page was taken in.
    TMainForm started({page}, &questions);
    EXPECT_EQ(errors.messages, QStringList{noTable(QStringLiteral("ファイル ") + page)});
    TMainForm fresh({}, &questions);
    EXPECT_EQ(Markup(started), Markup(fresh));
}

// Each way of losing the table asks first, and each answer does what it says.
TEST_F(THistoryFixture, TheQuestionBeforeWorkIsLost) {
    // Every pairing of the four ways with the three answers is run, and each run starts from a
    // one-change table.
    const QString next = WriteFile("next.csv", "next\n");
    const QString savedTo = QString::fromStdString((TestRoot() / "answer.xhtml").string());
    questions.OnSaveFileName = [&] { return savedTo; };
    questions.OnDialog = [&](QDialog& dialog) {
        if (&dialog == form.ClipLoadForm) {
            return static_cast<int>(QDialog::Accepted);
        }
        ADD_FAILURE() << "unexpected dialog";
        return static_cast<int>(QDialog::Rejected);
    };
    struct TWay {
        const char* name;
        std::function<void()> run;
        std::function<bool()> wentOn;
    };
    const TWay ways[] = {
        {"open",
         [&] {
             questions.OnOpenFileName = [&] { return next; };
             form.actOpen->trigger();
         },
         [&] { return Doc().Grid().Cells(1, 1) == "next"; }},
        {"drop", [&] { DropFile(form, next); }, [&] { return Doc().Grid().Cells(1, 1) == "next"; }},
        {"clipboard",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("clip\tboard"));
             form.C1->trigger();
         },
         [&] { return Doc().Grid().Cells(1, 1) == "clip"; }},
        {"close",
         [&] {
             form.show();
             form.close();
         },
         [&] { return !form.isVisible(); }},
    };
    // Cancel keeps the work, Discard goes on without writing, and Save writes to savedTo and then
    // goes on.
    const QMessageBox::StandardButton answers[] = {QMessageBox::Cancel, QMessageBox::Discard,
                                                   QMessageBox::Save};
    for (const TWay& way : ways) {
        for (const QMessageBox::StandardButton given : answers) {
            SCOPED_TRACE(std::string(way.name) + " answered " + std::to_string(given));
            Load({"work"});
            Doc().SetCellsTh({1, 1, 1, 1}, true);
            // Removed first, so the file existing afterwards proves that only the Save answer
            // wrote it.
            QFile::remove(savedTo);
            saveQuestions.clear();
            answer = given;
            way.run();
            EXPECT_EQ(saveQuestions.size(), 1);
            // Exactly one question is asked per try. The way goes on for every answer except
            // Cancel, and after Cancel the th change and the mark remain.
            EXPECT_EQ(way.wentOn(), given != QMessageBox::Cancel);
            if (given == QMessageBox::Cancel) {
                EXPECT_TRUE(FindCell(Doc(), 1, 1)->Th);
                EXPECT_TRUE(form.isWindowModified());
            }
            EXPECT_EQ(QFile::exists(savedTo), given == QMessageBox::Save);
            // Without changes nothing is asked.
            saveQuestions.clear();
            // After going on, the table is unchanged, so running the way again must ask nothing.
            // Close is skipped because the window is already closed, and Cancel because the change
            // is still there.
            if (given != QMessageBox::Cancel && std::string(way.name) != "close") {
                way.run();
                EXPECT_TRUE(saveQuestions.isEmpty());
            }
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(THistoryFixture, RecoveryFileIsWrittenOwnerOnlyAndRemovedOnSaveAndCleanClose) {
    Load({"a"});
    TRecoveryKeeper& keeper = form.Recovery();
    // The path must lie under the test state root, which the kill test below also sets as
    // XDG_STATE_HOME.
    const QString path = keeper.FilePath();
    EXPECT_TRUE(
        path.startsWith(QString::fromStdString((TestRoot() / "state" / "Quillet").string())));
    Doc().SetCellText(1, 1, "unsaved");
    // Right after the change the file does not exist yet. The write is delayed, and the wait of up
    // to 5,000 ms shows it comes soon after.
    EXPECT_FALSE(QFile::exists(path));  // a moment later, not on every keystroke
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 5'000));
    struct stat info {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    // Only the owner's read and write bits may be set, since the file holds unsaved work.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    questions.OnSaveFileName = [&] {
        return QString::fromStdString((TestRoot() / "saved.xhtml").string());
    };
    // Saving removes the recovery file. WriteNow then writes at once, without the delay, so the
    // clean close can be seen removing it again.
    form.actSave->trigger();
    EXPECT_FALSE(QFile::exists(path));
    Doc().SetCellText(1, 1, "again");
    keeper.WriteNow();
    EXPECT_TRUE(QFile::exists(path));
    // Discard lets the close go on. A clean close removes the recovery file too.
    answer = QMessageBox::Discard;
    form.show();
    form.close();
    EXPECT_FALSE(QFile::exists(path));
}

// A long table is kept a slice at a time between the window's events; a change on the way
// drops the copy of the table that is no more, and the file then holds the changed table.
TEST_F(THistoryFixture, AChangeWhileTheCopyIsOnItsWayIsKept) {
    // 30,000 rows of four columns are enough that the copy is still being written when the next
    // changes are made.
    std::vector<std::string> lines(30'000, "セル,cell,1234,end");
    Load(lines);
    TRecoveryKeeper& keeper = form.Recovery();
    const QString path = keeper.FilePath();
    Doc().SetCellText(1, 1, "first");
    keeper.WriteSoon();
    // The copy on its way has the table's columns: it must not go on with fewer.
    Doc().DeleteCol(3);
    Doc().SetCellText(2, 29'999, "second");
    const auto holds = [&](const char* text) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    // Polls for up to 10 s until a copy made after both changes reaches the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holds("second"); }, 10'000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TTableDocument back;
    back.LoadContent(ReadRecoveryMarkup(file.readAll().toStdString()));
    // Cells are numbered from 1, and the counts are one more than the table's size. Cell (3,
    // 30000) holding "end" shows the old fourth column moved into third place.
    EXPECT_EQ(back.Grid().RowCount() - 1, 30'000);
    EXPECT_EQ(back.Grid().Cells(1, 1), "first");
    EXPECT_EQ(back.Grid().Cells(2, 29'999), "second");
    EXPECT_EQ(back.Grid().ColCount() - 1, 3);
    EXPECT_EQ(back.Grid().Cells(3, 30'000), "end");
}

namespace {

// The recovery file of a window that ended without its user, under a process number that runs
// nowhere.
QString OrphanOf(const QString& path) {
    // The copy is named after another process number. QFile::copy will not overwrite, so any
    // earlier copy is removed first.
    const QString orphan = TRecoveryKeeper::Folder() + QStringLiteral("/recovery-4194305.xhtml");
    QFile::remove(orphan);
    EXPECT_TRUE(QFile::copy(path, orphan));
    return orphan;
}

}  // namespace

TEST_F(THistoryFixture, RecoveryFoundAtStartRestoresTheTableExactly) {
    struct TCase {
        const char* name;
        std::function<void(TTableDocument&)> markUp;
    };
    // The second case adds a block row and an attribute whose names hold a space. Recovery must
    // bring back even names the output would not accept.
    const TCase cases[] = {
        {"marked up", MarkUp},
        {"a block element whose name is being typed",
         [](TTableDocument& d) {
             MarkUp(d);
             d.InsertRow(1);
             d.ApplyRowKind(1, 1, TRowKind::rkBlock, "my div");
             d.SetCellText(1, 1, "見出し");
             d.SetAttributeInCells({2, 3, 2, 3}, "bad name", "v");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.markUp(Doc());
        // Captured before writing, so the restored window is compared with the table as it was
        // kept.
        const TTableContent expected = Doc().Content();
        form.Recovery().WriteNow();
        const QString orphan = OrphanOf(form.Recovery().FilePath());

        // 破棄: the file goes, the window starts empty.
        questions.OnAskToRecover = [](const QString&, bool) { return TRecoveryAnswer::raDiscard; };
        {
            TMainForm discarded({}, &questions);
            EXPECT_EQ(discarded.Document().Grid().Cells(1, 1), "");
            EXPECT_FALSE(discarded.isWindowModified());
        }
        EXPECT_FALSE(QFile::exists(orphan));
        OrphanOf(form.Recovery().FilePath());

        bool asked = false;
        // At the moment of asking, the orphan is already renamed to restoring-<this pid>. A crash
        // while the question is open therefore finds no recovery file to offer again.
        questions.OnAskToRecover = [&](const QString& path, bool) {
            asked = true;
            // Marked as being read before it is offered: a crash now never repeats itself.
            EXPECT_FALSE(QFile::exists(orphan));
            EXPECT_EQ(QFileInfo(path).fileName(),
                      QStringLiteral("restoring-%1.xhtml").arg(QCoreApplication::applicationPid()));
            return TRecoveryAnswer::raRestore;
        };
        TMainForm restored({}, &questions);
        // Cleared so windows built later with these questions do not call a lambda that writes
        // into this pass's asked.
        questions.OnAskToRecover = {};
        EXPECT_TRUE(asked);
        EXPECT_FALSE(QFile::exists(orphan));
        // A restored table has never been saved, so it starts marked as changed.
        EXPECT_TRUE(restored.isWindowModified());
        const TTableContent content = restored.Document().Content();
        ASSERT_EQ(content.Rows.size(), expected.Rows.size());
        for (std::size_t r = 0; r < content.Rows.size(); ++r) {
            EXPECT_EQ(content.Rows[r].Kind, expected.Rows[r].Kind) << r;
            EXPECT_EQ(content.Rows[r].ElementName, expected.Rows[r].ElementName) << r;
            EXPECT_EQ(content.Rows[r].Texts, expected.Rows[r].Texts) << r;
            for (std::size_t k = 0; k < content.Rows[r].Cells.size(); ++k) {
                const TTableCell& a = content.Rows[r].Cells[k];
                const TTableCell& e = expected.Rows[r].Cells[k];
                // Each cell's attributes, th, em, link and covered state must match what was kept.
                EXPECT_EQ(a.Attributes(), e.Attributes()) << r << "," << k;
                EXPECT_EQ(a.Th, e.Th);
                EXPECT_EQ(a.Em, e.Em);
                EXPECT_EQ(a.Href(), e.Href());
                EXPECT_EQ(a.Cover, e.Cover);
            }
        }
        // Its own recovery file keeps it from now on.
        EXPECT_TRUE(QFile::exists(restored.Recovery().FilePath()));
        // Removed so this window's recovery file is not found by the windows of the next case or
        // later tests.
        restored.Recovery().Remove();
    }
}

// Started with a file while a recovery file waited, 復元 restored the table and then asked at
// once whether to throw it away for the file. The restored table stays; the file waits in the
// recent files, and the status bar says so.
TEST_F(THistoryFixture, RestoringAtStartLeavesTheGivenFileForLater) {
    MarkUp(Doc());
    const TTableContent expected = Doc().Content();
    form.Recovery().WriteNow();
    const QString orphan = OrphanOf(form.Recovery().FilePath());
    const QString csv = QString::fromStdString(WriteTestFile("given.csv", "x,y\n"));
    questions.OnAskToRecover = [](const QString&, bool) { return TRecoveryAnswer::raRestore; };
    // The given CSV is not opened over the restored table. It goes to the top of the recent files,
    // and the status bar names it by its native path.
    TMainForm restored({csv}, &questions);
    questions.OnAskToRecover = {};
    EXPECT_EQ(restored.Document().Content().Rows.size(), expected.Rows.size());
    EXPECT_EQ(restored.Document().Content().Rows.front().Texts, expected.Rows.front().Texts);
    EXPECT_TRUE(restored.isWindowModified());
    EXPECT_TRUE(restored.statusBar()->currentMessage().contains(QDir::toNativeSeparators(csv)));
    EXPECT_EQ(restored.RecentFiles->Files().value(0), csv);
    EXPECT_FALSE(QFile::exists(orphan));
    restored.Recovery().Remove();
    EXPECT_TRUE(errors.messages.isEmpty());
}

// Runs only as the child of the test below: marks a table up and waits to be killed.
TEST(RecoveryChild, KeepsItsWorkUntilKilled) {
    // Without the variable set by the parent test, this test does nothing but skip.
    const char* state = std::getenv("QUILLET_RECOVERY_CHILD_STATE");
    if (!state) {
        GTEST_SKIP() << "runs as the child of KilledWindowLeavesARecoveryFileThatRestores";
    }
    // Points the state folder at the parent's, so the recovery file lands where the parent looks
    // for it.
    setenv("XDG_STATE_HOME", state, 1);
    ErrorRecorder errors;
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    MarkUp(form.Document());
    // qWait keeps the event loop turning, so the delayed recovery write can happen. After 60 s the
    // child ends by itself even if it is never killed.
    for (int waited = 0; waited < 60; ++waited) {
        QTest::qWait(1'000);
    }
}

TEST(RecoveryAfterAKill, KilledWindowLeavesARecoveryFileThatRestores) {
    ErrorRecorder errors;
    const std::string state = (TestRoot() / "killed-state").string();
    fs::create_directories(state);
    const std::string variable = "QUILLET_RECOVERY_CHILD_STATE=" + state;
    std::vector<char*> environment;
    // The child gets this process's environment plus the variable, ending in the null entry
    // posix_spawn requires.
    for (char** entry = environ; *entry; ++entry) {
        environment.push_back(*entry);
    }
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    // /proc/self/exe names the running test binary. The filter makes the child run only the
    // RecoveryChild test.
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=RecoveryChild.*";
    char* arguments[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(
        ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    // The child's window names its recovery file after its own process number.
    const fs::path file =
        fs::path(state) / "Quillet" / ("recovery-" + std::to_string(child) + ".xhtml");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 50 ms for up to 30 s for the child's first recovery write.
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(file)) << "the child wrote no recovery file";
    ASSERT_TRUE(WIFSIGNALED(status));

    // This process now uses the child's state folder, so the new window finds the killed window's
    // file as an orphan.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    TScriptedQuestions questions;
    questions.OnAskToRecover = [](const QString&, bool) { return TRecoveryAnswer::raRestore; };
    TMainForm restored({}, &questions);
    TTableDocument expected;
    MarkUp(expected);
    // The restored window must write the same markup as a table built fresh by MarkUp.
    EXPECT_EQ(Markup(restored), TMarkupWriter().MarkupBytes(expected, TOutputPreferences()));
    EXPECT_TRUE(restored.isWindowModified());
    EXPECT_FALSE(fs::exists(file));
    restored.Recovery().Remove();
    // Puts the state folder back to the test state root used by the other tests.
    setenv("XDG_STATE_HOME", (TestRoot() / "state").c_str(), 1);
    EXPECT_TRUE(errors.messages.isEmpty());
}
