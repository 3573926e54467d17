/*
 * Checks that the manual opens from the program's own folder, even when the working directory is
 * the filesystem root. The URL is caught by TScriptedQuestions rather than opened.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include "MainForm.h"
#include "ScriptedQuestions.h"

TEST(Help, ManualOpensBesideTheProgramWhateverTheCurrentFolder) {
    QList<QUrl> opened;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QDir::rootPath());
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    questions.OnOpenUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    form.H1->trigger();
    // The working directory is restored before any ASSERT, so a failure cannot leave later tests
    // running from the root folder.
    QDir::setCurrent(saved);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toLocalFile(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/manual/index.html"));
}
