/*
 * Shows the recent-files list from the settings store as a menu, rebuilt each time it is about to
 * open, and turns a choice into OpenRequested or, for a file no longer there, its removal and
 * Removed. Paths are stored absolute. Store failures in Refresh, clearing and removal go to the
 * error box over the window; Add, Files and LastFolder do not catch them.
 */
#include "RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

#include "ErrorBox.h"
#include "RecentFileList.h"

namespace {

QStringList Files(const std::vector<std::string>& paths) {
    QStringList files;
    for (const std::string& path : paths) {
        files.push_back(QString::fromStdString(path));
    }
    return files;
}

}  // namespace

TRecentFiles::TRecentFiles(TRegManager& store, QMenu& menu, QWidget& window)
    : QObject(&window), FStore(store), FMenu(menu), FWindow(window) {
    connect(&FMenu, &QMenu::aboutToShow, this, &TRecentFiles::Refresh);
}

void TRecentFiles::Add(const QString& path) {
    // One file is one entry, whichever way its name was given.
    AddRecentFile(FStore, QFileInfo(path).absoluteFilePath().toStdString());
}

QStringList TRecentFiles::Files() const {
    return ::Files(ReadRecentFiles(FStore));
}

QString TRecentFiles::LastFolder() const {
    const QStringList files = Files();
    return files.isEmpty() ? QString() : QFileInfo(files.front()).absolutePath();
}

void TRecentFiles::Refresh() {
    FMenu.clear();
    QStringList files;
    // When the store fails, the error box shows and files stays empty, so the menu falls through
    // to the disabled （なし） item.
    TErrorBox::Run(&FWindow, [&] { files = Files(); });
    if (files.isEmpty()) {
        FMenu.addAction(QStringLiteral("（なし）"))->setEnabled(false);
        return;
    }
    const QFontMetrics metrics(FMenu.font());
    for (int i = 0; i < files.size(); ++i) {
        const QString shown = QDir::toNativeSeparators(files[i]);
        // A long path keeps its start and its file name; "&" in a name is not an accelerator.
        QString caption =
            metrics.elidedText(shown, Qt::ElideMiddle, 60 * metrics.averageCharWidth());
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine items take their digit as accelerator; the tenth, i = 9, shows 10 with 0
        // underlined.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QAction* item = FMenu.addAction(number + QLatin1Char(' ') + caption);
        item->setToolTip(shown);
        item->setStatusTip(shown);
        // Each lambda keeps its own copy of the path, so the list built here need not outlive the
        // menu.
        const QString path = files[i];
        connect(item, &QAction::triggered, this, [this, path] { ChoosePath(path); });
    }
    FMenu.addSeparator();
    FMenu.addAction(QStringLiteral("一覧を消去(&C)"), this,
                    [this] { TErrorBox::Run(&FWindow, [&] { ClearRecentFiles(FStore); }); });
}

void TRecentFiles::Clear() {
    TErrorBox::Run(&FWindow, [&] { ClearRecentFiles(FStore); });
}

void TRecentFiles::ChoosePath(const QString& path) {
    // Checked when chosen, since the file may have gone after the menu was built.
    if (!QFileInfo(path).isFile()) {
        TErrorBox::Run(&FWindow, [&] { RemoveRecentFile(FStore, path.toStdString()); });
        emit Removed(path);
        return;
    }
    emit OpenRequested(path);
}
