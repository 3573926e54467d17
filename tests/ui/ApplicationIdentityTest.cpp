#include <gtest/gtest.h>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApplicationIdentity.h"
#include "MainForm.h"
#include "ScriptedQuestions.h"
#include "ManualPath.h"
#include "QtTranslation.h"
#include "TestEnv.h"
#include "Version.h"

namespace {

struct ManualCase {
    const char* name;
    std::vector<std::string> files;  // under the case's own folder
    std::string programDir;
    std::string expected;
};

const std::string kInstalled = "usr/share/doc/quillet/manual/index.html";

const ManualCase kManualCases[] = {
    {"BuildFolder", {"build/bin/manual/index.html"}, "build/bin", "build/bin/manual/index.html"},
    {"InstalledProgram", {kInstalled}, "usr/bin", kInstalled},
    {"InstalledProgramFolder", {kInstalled}, "usr/lib/quillet", kInstalled},
    {"BesideTheProgramWins",
     {kInstalled, "usr/bin/manual/index.html"},
     "usr/bin",
     "usr/bin/manual/index.html"},
    // Nothing found: the desktop is asked for the path beside the program and reports it.
    {"Missing", {}, "usr/bin", "usr/bin/manual/index.html"},
};

}  // namespace

TEST(ManualPath, FindsTheManualBesideOrInstalled) {
    for (const ManualCase& c : kManualCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path root = TestRoot() / "manual-path" / c.name;
        std::filesystem::create_directories(root / c.programDir);
        for (const std::string& file : c.files) {
            std::filesystem::create_directories((root / file).parent_path());
            std::ofstream(root / file) << "manual";
        }
        const QString found = ManualPath(QString::fromStdString((root / c.programDir).string()));
        EXPECT_EQ(QDir::cleanPath(found), QString::fromStdString((root / c.expected).string()));
    }
}

TEST(ApplicationIdentity, NamesTheProgramAndKeepsTheWindowTitle) {
    SetApplicationIdentity();
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("quillet"));
    EXPECT_EQ(QApplication::desktopFileName(), QStringLiteral(QUILLET_APP_ID));
    EXPECT_EQ(QApplication::applicationVersion().toStdString(), QuilletVersion());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    form.show();
    // "[*]" is where the window shows its change mark; it is nothing while there is no change.
    EXPECT_EQ(form.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("table要素の出力"));
    // X11 and Wayland add " — <display name>" to a title that does not already end with it.
    EXPECT_TRUE(form.windowTitle().endsWith(QApplication::applicationDisplayName()));
}

TEST(QtJapanese, StandardDialogTextsAreJapanese) {
    QTranslator* translator = InstallQtJapanese();
    ASSERT_NE(translator, nullptr)
        << "qtbase_ja not found in "
        << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QStringLiteral("キャンセル"));
    // The file dialog's kind of a folder, which Qt's catalog leaves in English.
    const QTemporaryDir folder;
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(folder.path())),
              QStringLiteral("フォルダー"));
    // The other tests see Qt as they expect it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
