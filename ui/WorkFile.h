#pragma once

#include <sys/types.h>

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ExportFormat.h"
#include "RecoveryFormat.h"
#include "UserQuestions.h"
#include "WindowCalls.h"

class QFileDialog;
class QWidget;
class TEditHistory;
class TMarkupWriter;
class TTableDocument;
struct TOutputPreferences;

// The file the window's table belongs to, and saving it: where the table came from, where
// 上書き保存 writes it, what that file was when the window last read or wrote it, and the
// question before unsaved changes would be lost.
class TWorkFile {
public:
    // What saving works with; the functions say what happened where the user sees it.
    struct TParts {
        QWidget& Window;
        const TTableDocument& Document;
        TEditHistory& History;
        TUserQuestions& Questions;
        const TOutputPreferences& Preferences;
        TMarkupWriter& Writer;
        TRememberFile Remember;
        TLastFolder LastFolder;
        TSayMessage Say;
        // The file, the target or the origin changed: the title and the recovery file follow.
        std::function<void()> Changed;
    };

    explicit TWorkFile(TParts parts);

    // A new table came in from fileName (empty: not from a file); saveFileName is where
    // 上書き保存 may write it (empty: it asks for a name).
    void Loaded(const QString& fileName, const QString& saveFileName, bool fromClipboard);
    // Saves to fileName and makes it the file of the table; false when fileName is empty.
    bool SaveTo(const QString& fileName);
    // ファイルに保存: asks for a name, then saves in the output format. A format other than the
    // markup cannot hold the whole table: that file is written out, the table's own file and
    // its unsaved changes stay as they were.
    void SaveAs();
    // 上書き保存: the markup to the file last saved, or asking for one; a file changed on disk
    // since the window read or wrote it is not replaced unasked.
    void Save();
    // Asks what to do with unsaved changes before they would be lost: true goes on (saved or
    // discarded), false stops (cancelled, or the save failed or was not given a name).
    bool MayDiscardChanges();

    // The save dialog as ファイルに保存 shows it: markup files first, every file second, the
    // suggested name selected, and a question before an existing file is replaced.
    // In format; without, in the output format.
    std::unique_ptr<QFileDialog> MakeSaveDialog(std::optional<TExportFormat> format = {}) const;
    // The current file's name with the format's extension in its folder (msft.csv →
    // msft.html, msft.md …), or 表.html (表.md …) for a table from no file.
    QString SuggestedSaveName(std::optional<TExportFormat> format = {}) const;
    // Writes the table in a format other than the markup to fileName; false when it is empty.
    bool ExportTo(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    const QString& SaveFileName() const { return FSaveFileName; }
    // Where the table came from, as its recovery file keeps it.
    TRecoveryOrigin Origin() const;

private:
    TExportFormat FormatOr(std::optional<TExportFormat> format) const;
    // Asks for a name for the markup, then saves it.
    void SaveMarkupAs();

    // What the file 上書き保存 writes to was when this window last read or wrote it.
    struct TFileStamp {
        bool Known = false;
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        time_t Seconds = 0;
        long Nanoseconds = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    static TFileStamp StampOf(const QString& fileName);

    TParts FParts;
    QString FFileName;
    QString FSaveFileName;
    TFileStamp FSaveStamp;
    bool FFromClipboard = false;
};
