// The recovery file under hostile and unlucky conditions: a restore that fails or never
// finishes is not tried again silently, and a planted link or someone else's folder is never
// followed, written through or given a new mode.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "Files.h"
#include "MarkupOutput.h"
#include "RecoveryKeeper.h"
#include "TestEnv.h"
#include "WindowFixture.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file in the recovery folder as a window with process number pid left it.
QString Plant(const QString& name, const std::string& bytes) {
    QDir().mkpath(TRecoveryKeeper::Folder());
    const QString path = TRecoveryKeeper::Folder() + QLatin1Char('/') + name;
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    return path;
}

QStringList Entries() {
    return QDir(TRecoveryKeeper::Folder()).entryList(QDir::Files | QDir::System);
}

struct TRecoveryFixture : TWindowFixture {
    QStringList asked;
    bool keep = false;

    TRecoveryFixture() {
        questions.OnAskAboutBrokenRecovery = [this](const QString& path, const QString& reason) {
            asked << QFileInfo(path).fileName() + ": " + reason;
            return keep ? TBrokenRecoveryAnswer::baKeepAside : TBrokenRecoveryAnswer::baDiscard;
        };
        questions.OnAskToRecover = [](const QString&, bool) { return TRecoveryAnswer::raRestore; };
    }
    ~TRecoveryFixture() override {
        questions.OnAskAboutBrokenRecovery = {};
        questions.OnAskToRecover = {};
        QDir(TRecoveryKeeper::Folder()).removeRecursively();
    }
};

}  // namespace

// A restore that ended the window (a crash, a kill) left its file marked: the next start offers
// only to throw it away or keep it aside, with the reason, and never restores it.
TEST_F(TRecoveryFixture, AnInterruptedRestoreIsNeverTriedAgain) {
    TTableDocument table;
    table.LoadTableText({"a,b"}, TDelimiterKind::dkComma);
    const std::string markup = TMarkupWriter().MarkupBytes(table, TOutputPreferences());
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        asked.clear();
        keep = kept;
        Plant(QStringLiteral("restoring-4194308.xhtml"), markup);
        {
            TMainForm started({}, &questions);
            EXPECT_EQ(started.Document().Grid().Cells(1, 1), "");
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked.front().startsWith(QStringLiteral("restoring-4194308.xhtml: 前回")));
        }
        const QStringList left = Entries();
        if (kept) {
            ASSERT_EQ(left.size(), 1);
            EXPECT_TRUE(left.front().startsWith(QStringLiteral("壊れた復元ファイル-")));
        } else {
            EXPECT_TRUE(left.isEmpty());
        }
        // The next start asks nothing: what was kept aside is never offered.
        asked.clear();
        TMainForm again({}, &questions);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(again.Document().Grid().Cells(1, 1), "");
        QDir(TRecoveryKeeper::Folder()).removeRecursively();
    }
}

// A recovery file that cannot be read into the table is not kept for another silent try.
TEST_F(TRecoveryFixture, ARestoreThatFailsAsksWhatToDoWithTheFile) {
    // 1,001 rows of 20,000 columns: past the model's ceiling.
    std::string rows = "<body>\n<table>\n<tbody>\n<tr>";
    for (int c = 0; c < 20; ++c) {
        rows += "<td colspan=\"1000\">x</td>";
    }
    rows += "</tr>\n";
    for (int r = 0; r < 1000; ++r) {
        rows += "<tr><td>x</td></tr>\n";
    }
    rows += "</tbody>\n</table>\n</body>\n";
    Plant(QStringLiteral("recovery-4194309.xhtml"), rows);
    keep = true;
    TMainForm started({}, &questions);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("読み込めませんでした"))) << asked.front().toStdString();
    EXPECT_EQ(started.Document().Grid().Cells(1, 1), "");
    const QStringList left = Entries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.front().startsWith(QStringLiteral("壊れた復元ファイル-")));
    EXPECT_TRUE(started.statusBar()->currentMessage().contains(QStringLiteral("壊れた復元ファイル")));
}

// A recovery file nested 70,000 deep is refused before any tree is built, never crashing the
// window on 復元, and the next start asks nothing.
TEST_F(TRecoveryFixture, APlantedDeepFileNeverCrashesAStart) {
    std::string deep;
    for (int k = 0; k < 70000; ++k) {
        deep += "<table><tr><td>";
    }
    Plant(QStringLiteral("recovery-4194311.xhtml"), deep);
    keep = true;
    {
        TMainForm started({}, &questions);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.front().contains(QStringLiteral("入れ子"))) << asked.front().toStdString();
    }
    asked.clear();
    TMainForm again({}, &questions);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(TRecoveryKeeper::Orphans().isEmpty());
}

// A link planted where this window's recovery file goes is replaced, never written through.
TEST_F(TRecoveryFixture, APlantedLinkIsReplacedNotFollowed) {
    const fs::path victim = TestRoot() / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::permissions(victim, fs::perms(0644));
    QDir().mkpath(TRecoveryKeeper::Folder());
    fs::create_symlink(victim, form.Recovery().FilePath().toStdString());
    Load({"a,b"});
    Doc().SetCellText(1, 1, "changed");
    form.Recovery().WriteNow();
    EXPECT_EQ(Slurp(victim), "keep");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
    const fs::path written = form.Recovery().FilePath().toStdString();
    EXPECT_FALSE(fs::is_symlink(written));
    EXPECT_EQ(fs::status(written).permissions(), fs::perms(0600));
    EXPECT_NE(Slurp(written).find("changed"), std::string::npos);
}

// A recovery folder that is a link, or another user's, is neither used nor changed: recovery is
// off for the run, said once.
TEST_F(TRecoveryFixture, AFolderThatIsNotTheUsersOwnTurnsRecoveryOff) {
    const fs::path elsewhere = TestRoot() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::permissions(elsewhere, fs::perms(0755));
    const fs::path folder = TRecoveryKeeper::Folder().toStdString();
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    fs::create_symlink(elsewhere, folder);
    // An orphan in the linked folder is not offered either.
    std::ofstream(elsewhere / "recovery-4194310.xhtml") << "<body>\n</body>\n";
    TMainForm started({}, &questions);
    EXPECT_TRUE(TRecoveryKeeper::Orphans().isEmpty());

    Load({"a,b"});
    QStringList messages;
    QObject::connect(form.statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& message) { messages << message; });
    Doc().SetCellText(1, 1, "x");
    form.Recovery().WriteNow();
    Doc().SetCellText(1, 1, "y");
    form.Recovery().WriteNow();
    messages.removeAll(QString());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("シンボリックリンク"))) << messages.front().toStdString();
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms(0755));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    fs::remove(folder);

    if (::geteuid() != 0) {
        return;  // giving the folder to another user needs root
    }
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    TMainForm other({}, &questions);
    other.Document().LoadTableText({"a"}, TDelimiterKind::dkComma);
    other.Document().SetCellText(1, 1, "z");
    other.Recovery().WriteNow();
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755));
    fs::remove_all(folder);
}
