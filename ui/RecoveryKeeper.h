#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "RecoveryMarkup.h"

class TTableDocument;

// Keeps a copy of a table with unsaved changes where a crash or a killed program cannot take it:
// a recovery file of its own under $XDG_STATE_HOME/Quillet, written a moment after each change
// and every 30 seconds while there are changes, atomically and readable by the owner alone. The
// folder must be the user's own real folder; otherwise no copy is kept for the run, and the
// window is told once.
class TRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // modified tells whether the table has changes not saved; failed hears why a write failed.
    TRecoveryKeeper(const TTableDocument& document, std::function<bool()> modified,
                    std::function<void(const QString&)> failed, QObject* parent = nullptr);
    ~TRecoveryKeeper() override;

    // $XDG_STATE_HOME/Quillet, or ~/.local/state/Quillet.
    static QString Folder();
    // This window's recovery file.
    QString FilePath() const;
    // Recovery files that no running window keeps, newest first. Nothing when the folder is a
    // link or not the user's own.
    static QStringList Orphans();
    // Recovery files that a window was restoring when it ended: never to be restored again.
    static QStringList Interrupted();
    // Marks a recovery file as being restored (renames it); returns its new path, or path when
    // it cannot be marked.
    static QString MarkRestoring(const QString& path);
    // Moves a recovery file aside under a 壊れた復元ファイル name that is never offered;
    // returns the new path. Throws with the cause when it cannot be moved; the file then stays.
    static QString KeepAside(const QString& path);

    // The table changed: a write follows shortly, however many changes come first.
    void TableChanged();
    // Writes now while there are changes; removes the file when there are none.
    void WriteNow();
    // The same a slice at a time between the window's events, so that keeping a table of
    // millions of cells never holds the window up; a change on the way starts it again later.
    void WriteSoon();
    // The table was saved or the window closes cleanly.
    void Remove();
    // The table of the recovery file at path is this window's now: the file becomes this
    // window's own, so that it goes only when the table is saved or its changes are thrown away.
    void Adopt(const QString& path);
    // Where the table came from, written with it from the next write on.
    void SetOrigin(const TRecoveryOrigin& origin) { FOrigin = origin; }

private:
    const TTableDocument& FDocument;
    std::function<bool()> FModified;
    std::function<void(const QString&)> FFailed;
    QTimer FSoon;
    QTimer FPeriodic;
    QTimer FSlice;  // the next slice of a copy on its way
    std::unique_ptr<TRecoveryMarkupWriter> FWriting;
    // How a replacement of the file ended: "" when it did, else the message, and whether the
    // folder is one the program may not use.
    struct TKept {
        QString Failure;
        bool Unsafe = false;
    };
    // A copy written a slice at a time goes to the disk on a thread of its own: tens of
    // megabytes written and synced would hold the window up.
    std::future<TKept> FKeeping;
    QTimer FKeptPoll;
    unsigned FChanges = 0;  // changes heard so far
    unsigned FChangesKept = 0;  // the changes the copy on its way to the disk holds
    bool FPending = false;
    // Off for the run: the folder is not one the program may use.
    bool FOff = false;
    TRecoveryOrigin FOrigin;
    // An adopted file that could not take this window's name: it goes with Remove.
    QString FAdopted;

    void GoOnWriting();
    // Replaces the recovery file with bytes, or says why it could not.
    void Keep(const std::string& bytes);
    // Safe on any thread: touches nothing of the keeper.
    static TKept Replace(const std::string& folder, const std::string& name,
                         const std::string& bytes);
    void Heed(const TKept& kept, bool current);
    // Waits for a copy on its way to the disk and hears how it went.
    void FinishKeeping();
    static bool FolderIsSafe();
    static QStringList FilesOfDeadWindows(const QString& prefix);
};
