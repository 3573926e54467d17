#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "MainForm.h"

namespace {

// Stands in for the desktop's handler of file addresses.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened.push_back(url); }
};

}  // namespace

TEST(Help, ManualOpensBesideTheProgramWhateverTheCurrentFolder) {
    TUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QDir::rootPath());
    TMainForm form;
    form.H1->trigger();
    QDir::setCurrent(saved);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.Opened.size(), 1);
    EXPECT_EQ(recorder.Opened.front().toLocalFile(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/manual/index.html"));
}

#include "HelpTest.moc"
