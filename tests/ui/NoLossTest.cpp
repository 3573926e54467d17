// Work is never lost when a side step fails: a load or a save whose recent-files note cannot be
// written, the window's arguments, several windows' unsaved tables at one start, and a broken
// recovery file that cannot be moved aside.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "EditHistory.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "MarkupOutput.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "PreferenceStore.h"
#include "RecoveryMarkup.h"
#include "RecoveryOffer.h"
#include "RegManager.h"
#include "StrColGrid.h"
#include "TestEnv.h"
#include "RecoveryOffer.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"
#include "WindowFixture.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The settings store's update lock made a folder: every locked write of the store fails, as it
// does on a full disk or an unwritable settings folder.
struct TBrokenStoreLock {
    fs::path lock = TestRoot() / "config" / "Marlo" / "Quillet.conf.update-lock";
    TBrokenStoreLock() {
        fs::remove_all(lock);
        fs::create_directories(lock);
    }
    ~TBrokenStoreLock() { fs::remove_all(lock); }
};

struct TNoLossFixture : TWindowFixture {
    QString savedAs;
    TNoLossFixture() {
        questions.OnSaveFileName = [this] {
            savedAs = TestPath("asked.html");
            return savedAs;
        };
    }
    static QString TestPath(const std::string& name) {
        return QString::fromStdString((TestRoot() / name).string());
    }
};

}  // namespace

// Opening B after working on A while the recent-files note fails: the table, the history, the
// save target and the title change together, so 元に戻す never takes a step on A's records and
// 上書き保存 never writes B over A unasked.
TEST_F(TNoLossFixture, AFailedRecentFilesNoteNeverSplitsALoad) {
    const QString a = TestPath("a.html");
    const QString b = TestPath("b.csv");
    std::ofstream(b.toStdString()) << "b1,b2\n";
    Load({"x,y", "z,w"});
    ASSERT_TRUE(form.SaveTo(a));
    form.OpenTableFile(a);
    ASSERT_EQ(form.SaveFileName(), a);
    Doc().SetCellText(1, 1, "edited");
    form.actSave->trigger();
    const std::string savedA = Slurp(a);
    Doc().SetCellText(1, 1, "edited again");
    questions.OnAskToSave = [] { return QMessageBox::Discard; };

    const TBrokenStoreLock broken;
    form.OpenTableFile(b);
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "b1");
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("b.csv")))
        << form.windowTitle().toStdString();
    EXPECT_FALSE(form.History().Stack().canUndo());
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(
        QStringLiteral("最近使ったファイルには記録できませんでした")))
        << form.statusBar()->currentMessage().toStdString();
    form.actUndo->trigger();
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "b1");

    // 上書き保存 of B asks for a name: A is not B's file.
    form.actSave->trigger();
    EXPECT_EQ(savedAs, TestPath("asked.html"));
    EXPECT_EQ(Slurp(a), savedA);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// A save that reached the disk is a save, whatever the recent-files note does after it.
TEST_F(TNoLossFixture, AFailedRecentFilesNoteNeverUndoesASave) {
    Load({"x,y"});
    Doc().SetCellText(1, 1, "changed");
    const TBrokenStoreLock broken;
    const QString target = TestPath("saved.html");
    ASSERT_TRUE(form.SaveTo(target));
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_EQ(form.SaveFileName(), target);
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("saved.html")));
    const QString message = form.statusBar()->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("に保存しました"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("最近使ったファイルには記録できませんでした")));
    EXPECT_NE(Slurp(target).find("changed"), std::string::npos);
}

// The window's arguments: "--" ends the options, so a file whose name starts with "-" opens.
TEST(WindowArguments, DoubleDashEndsTheOptions) {
    ErrorRecorder errors;
    const fs::path dashed = TestRoot() / "-x.csv";
    std::ofstream(dashed) << "dash,ed\n";
    QDir::setCurrent(QString::fromStdString(TestRoot().string()));
    struct TCase {
        const char* name;
        QStringList arguments;
        std::string first;
    };
    const TCase cases[] = {
        {"after --", {QStringLiteral("--"), QStringLiteral("-x.csv")}, "dash"},
        {"alone", {QStringLiteral("-x.csv")}, "dash"},
        {"only --", {QStringLiteral("--")}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm form(c.arguments);
        EXPECT_EQ(form.Document().Grid().Cells(1, 1), c.first);
        EXPECT_FALSE(form.statusBar()->currentMessage().contains(QStringLiteral("--")))
            << form.statusBar()->currentMessage().toStdString();
    }
    EXPECT_TRUE(errors.messages.isEmpty());
}

namespace {

// The recovery files of windows that ended without their users, under process numbers that
// run nowhere; each holds a table whose first text names it.
struct TOrphansFixture : ::testing::Test {
    ErrorRecorder errors;
    TScriptedQuestions questions;
    QStringList offered;
    QStringList broken;

    ~TOrphansFixture() override { QDir(TRecoveryKeeper::Folder()).removeRecursively(); }
    static QString Plant(int pid, const std::string& first) {
        TTableDocument table;
        table.LoadTableText({first + ",b", "c,d"}, TDelimiterKind::dkComma);
        QDir().mkpath(TRecoveryKeeper::Folder());
        const QString orphan =
            TRecoveryKeeper::Folder() + QStringLiteral("/recovery-%1.xhtml").arg(pid);
        std::ofstream(orphan.toStdString(), std::ios::binary) << RecoveryMarkup(table);
        return orphan;
    }
    // Answers each offer by the first text of its table.
    void Answer(std::function<TRecoveryAnswer(const QString& first, bool canRestore)> answer) {
        questions.OnAskToRecover = [this, answer](const QString& path, bool canRestore) {
            const QString description = TRecoveryOffer::Describe(path);
            const qsizetype at = description.indexOf(QStringLiteral("「")) + 1;
            const QString first = description.mid(at, description.indexOf(QStringLiteral("」")) - at);
            offered << first + (canRestore ? "" : " (held)");
            return answer(first, canRestore);
        };
    }
};

}  // namespace

// Two windows killed at once leave two tables: both are offered, and a file goes only when its
// table is thrown away or restored here; the one left for later is offered at the next start.
TEST_F(TOrphansFixture, EveryUnsavedTableIsOfferedAndKeptUntilChosen) {
    const QString older = Plant(4194311, "older");
    const QString newer = Plant(4194312, "newer");
    const QString third = Plant(4194313, "third");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(older.toStdString(), now - std::chrono::seconds(60));
    fs::last_write_time(third.toStdString(), now - std::chrono::seconds(120));

    Answer([](const QString& first, bool) {
        return first == QStringLiteral("older")   ? TRecoveryAnswer::raRestore
               : first == QStringLiteral("third") ? TRecoveryAnswer::raDiscard
                                                  : TRecoveryAnswer::raLater;
    });
    {
        TMainForm started({}, &questions);
        EXPECT_EQ(offered.join(','), QStringLiteral("newer,older,third (held)"));
        EXPECT_EQ(started.Document().Grid().Cells(1, 1), "older");
        EXPECT_TRUE(started.isWindowModified());
        EXPECT_TRUE(QFile::exists(newer));
        EXPECT_FALSE(QFile::exists(third));
        // The restored table's file is this window's own copy now.
        EXPECT_FALSE(QFile::exists(older));
        EXPECT_NE(Slurp(started.Recovery().FilePath()).find("older"), std::string::npos);
        // The window closes with the table unsaved: its copy stays for the next start.
        QFile::rename(started.Recovery().FilePath(), older);
    }

    // The older table's copy was written last: it comes first now.
    offered.clear();
    Answer([](const QString& first, bool) {
        return first == QStringLiteral("newer") ? TRecoveryAnswer::raRestore
                                                : TRecoveryAnswer::raLater;
    });
    TMainForm again({}, &questions);
    EXPECT_EQ(offered.join(','), QStringLiteral("older,newer"));
    EXPECT_EQ(again.Document().Grid().Cells(1, 1), "newer");
    EXPECT_TRUE(QFile::exists(older));
    again.Recovery().Remove();
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// A broken file the user keeps is never deleted, even when it cannot be moved aside (no space,
// a read-only folder); the next start asks again with a way out, after which it asks no more.
TEST_F(TOrphansFixture, ABrokenFileTheUserKeepsIsNeverDeleted) {
    const QString planted = TRecoveryKeeper::Folder() + QStringLiteral("/restoring-4194314.xhtml");
    QDir().mkpath(TRecoveryKeeper::Folder());
    std::ofstream(planted.toStdString()) << "<body><table><tr><td>half";
    TBrokenRecoveryAnswer answer = TBrokenRecoveryAnswer::baKeepAside;
    questions.OnAskAboutBrokenRecovery = [&](const QString& path, const QString&) {
        broken << QFileInfo(path).fileName();
        return answer;
    };
    QStringList notes;
    QStringList warnings;
    // A start of the program, on a disk with no room to move the file aside.
    const auto start = [&] {
        TTableDocument document;
        const std::unique_ptr<TRegManager> store =
            CreatePreferenceStore([](const std::string& message) { ADD_FAILURE() << message; });
        TRecoveryOffer::ConfigureStore(*store);
        TRecoveryOffer offer(
            document, *store, questions,
            {[&](const QString& message) { notes << message; },
             [&](const QString& message) { warnings << message; }},
            [](const TRecoveryOrigin&, const QString&) { ADD_FAILURE() << "restored"; });
        offer.MoveAside = [](const QString&) -> QString {
            throw std::runtime_error("デバイスに空き領域がありません");
        };
        offer.Offer();
    };
    start();
    EXPECT_EQ(broken.join(','), QStringLiteral("restoring-4194314.xhtml"));
    EXPECT_TRUE(QFile::exists(planted));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("デバイスに空き領域がありません")));
    EXPECT_TRUE(warnings.front().contains(QDir::toNativeSeparators(planted)));

    answer = TBrokenRecoveryAnswer::baNeverAsk;
    start();
    EXPECT_EQ(broken.size(), 2);
    EXPECT_TRUE(notes.value(0).contains(QStringLiteral("今後尋ねません"))) << notes.join('\n').toStdString();
    start();
    TMainForm window({}, &questions);
    EXPECT_EQ(broken.size(), 2);
    EXPECT_TRUE(QFile::exists(planted));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The document tells its history when it replaces the table, so no caller can leave steps on
// records a load freed; a refused load replaces nothing and the history stays.
TEST(HistoryOnLoad, EveryLoadForgetsTheStepsAndARefusedOneKeepsThem) {
    TTableDocument doc;
    TEditHistory history(doc);
    const std::function<void()> loads[] = {
        [&] { doc.LoadTableText({"p,q", "r,s"}, TDelimiterKind::dkComma); },
        [&] { doc.LoadContent(doc.Content()); },
    };
    for (const auto& load : loads) {
        doc.LoadTableText({"a,b", "c,d"}, TDelimiterKind::dkComma);
        doc.SetCellText(1, 1, "x");
        doc.InsertRow(1);
        ASSERT_TRUE(history.Stack().canUndo());

        TTableContent tooWide;
        tooWide.ColCount = 30'000'000;
        tooWide.Rows.resize(1);
        EXPECT_ANY_THROW(doc.LoadContent(tooWide));
        EXPECT_EQ(history.Stack().count(), 2);

        load();
        EXPECT_FALSE(history.Stack().canUndo());
        EXPECT_FALSE(history.Modified());
        history.Undo();  // nothing to take back, nothing written into the new table
    }
}

// A zero byte ends a CSV text, as it always has; the rows after it are never gone without a word.
TEST_F(TNoLossFixture, RowsAZeroByteCutOffAreTold) {
    const QString file = QString::fromStdString(
        WriteTestFile("zero.csv", std::string("a,b\nc,d\ne,\0f\ng,h\n", 15)));
    const std::function<void()> ways[] = {
        [&] { form.OpenTableFile(file); },
        [&] {
            questions.OnOpenFileName = [&] { return file; };
            form.actPourFileExecute();
        },
    };
    for (const auto& way : ways) {
        form.statusBar()->clearMessage();
        way();
        EXPECT_EQ(Doc().Grid().RowCount(), 4);
        EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("3 行目に値 0 のバイト")))
            << form.statusBar()->currentMessage().toStdString();
    }
}

// For a person to look at: the offer of two windows' tables, the second while the first is
// restored, the question about a broken file with its way out, and the window after a load whose
// recent-files note failed.
TEST_F(TOrphansFixture, Screenshots) {
    const char* folder = std::getenv("QUILLET_SCREENSHOT_DIR");
    if (!folder) {
        GTEST_SKIP() << "QUILLET_SCREENSHOT_DIR not set";
    }
    Plant(4194321, "東京");
    const QString second = Plant(4194322, "大阪");
    fs::last_write_time(second.toStdString(),
                        fs::file_time_type::clock::now() - std::chrono::seconds(60));
    QDir().mkpath(TRecoveryKeeper::Folder());
    std::ofstream((TRecoveryKeeper::Folder() + QStringLiteral("/restoring-4194323.xhtml")).toStdString())
        << "<body><table><tr><td>half";
    int shot = 0;
    questions.OnDialog = [&](QDialog& dialog) {
        dialog.show();
        SaveScreenshot(dialog, QString::fromUtf8(folder),
                       QStringLiteral("recovery-question-%1.png").arg(++shot));
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        // The first button: 復元, 後で, 壊れた復元ファイルとして残す.
        if (box && !box->buttons().isEmpty()) {
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::AcceptRole ||
                    box->buttonRole(button) == QMessageBox::RejectRole) {
                    button->click();
                    break;
                }
            }
        }
        dialog.hide();
        return 0;
    };
    TMainForm window({}, &questions);
    window.resize(900, 500);
    window.show();
    QApplication::processEvents();
    SaveScreenshot(window, QString::fromUtf8(folder), QStringLiteral("restored-window.png"));
    EXPECT_EQ(shot, 3);
    window.Recovery().Remove();
}

// A structural command past the ceiling keeps the message users know and says by how much.
TEST(ErrorBoxMessages, ARefusedCommandSaysItsCount) {
    const QString message = TErrorBox::MessageOf(ERangeError(20'000'002));
    EXPECT_TRUE(message.startsWith(QStringLiteral("範囲チェックエラー\n"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("20,000,002"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("20,000,000"))) << message.toStdString();
}

// A message the window gives while it is being made (a file not found, tables left for later)
// covers the position once the window shows, as every message does, instead of being drawn
// under it.
TEST(WindowArguments, AMessageFromTheStartIsReadable) {
    ErrorRecorder errors;
    TMainForm form({QString::fromStdString((TestRoot() / "missing.csv").string())});
    ASSERT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("見つかりません")));
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.lblPosition->isVisible());
    form.statusBar()->clearMessage();
    EXPECT_TRUE(form.lblPosition->isVisible());
}
