#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;
class TRegManager;

// ファイル ▸ 最近使ったファイル: the files opened or saved last, newest first, kept in the
// settings store so that every window and the next run see them. The menu is rebuilt from the
// store each time it opens.
class TRecentFiles : public QObject {
    Q_OBJECT
public:
    // The store must hold the recent-files item; failures of the store show in the error box
    // over window.
    TRecentFiles(TRegManager& store, QMenu& menu, QWidget& window);

    // A file was opened or saved: it goes to the top of the list.
    void Add(const QString& path);
    QStringList Files() const;
    // The folder of the newest file, where the open dialog starts; empty without one.
    QString LastFolder() const;
    // 一覧を消去.
    void Clear();
    // Rebuilds the menu from the store.
    void Refresh();

signals:
    // A listed file that exists was chosen.
    void OpenRequested(const QString& path);
    // A listed file no longer exists and has been taken off the list.
    void Removed(const QString& path);

private:
    void ChoosePath(const QString& path);

    TRegManager& FStore;
    QMenu& FMenu;
    QWidget& FWindow;
};
