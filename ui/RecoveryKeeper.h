#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "RecoveryMarkup.h"

class TTableDocument;

// Keeps a copy of a table with unsaved changes where a crash or a killed program cannot take it:
// a recovery file of its own under $XDG_STATE_HOME/Quillet, written a moment after each change
// and every 30 seconds while there are changes, atomically and readable by the owner alone.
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
    // Recovery files that no running window keeps, newest first.
    static QStringList Orphans();

    // The table changed: a write follows shortly, however many changes come first.
    void TableChanged();
    // Writes now while there are changes; removes the file when there are none.
    void WriteNow();
    // The table was saved or the window closes cleanly.
    void Remove();
    // Where the table came from, written with it from the next write on.
    void SetOrigin(const TRecoveryOrigin& origin) { FOrigin = origin; }

private:
    const TTableDocument& FDocument;
    std::function<bool()> FModified;
    std::function<void(const QString&)> FFailed;
    QTimer FSoon;
    QTimer FPeriodic;
    bool FPending = false;
    TRecoveryOrigin FOrigin;
};
