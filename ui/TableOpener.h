#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DelimitedReader.h"
#include "SheetBook.h"
#include "TableContent.h"
#include "UserQuestions.h"
#include "WindowCalls.h"

class QWidget;
class TClipLoadForm;
class TEditHistory;
class TMarkupWriter;
class TQuoteNotice;
class TTableDocument;
class TWorkFile;
struct TOutputPreferences;

// Bringing tables in: opening a file (CSV, markup or a spreadsheet book, judged by its content),
// taking one from the clipboard, and pouring only the texts of a file, a book's sheet or the
// clipboard into the table as it is marked up. A new table replaces the work only after the
// question about unsaved changes; it comes in whole, or the table stays as it was.
class TTableOpener {
public:
    struct TParts {
        QWidget& Window;
        TTableDocument& Document;
        TEditHistory& History;
        const TOutputPreferences& Preferences;
        TUserQuestions& Questions;
        TWorkFile& File;
        TMarkupWriter& Writer;
        TClipLoadForm& ClipLoad;
        TQuoteNotice& QuoteNotice;
        // A new table came in: from fileName (empty: not from a file), saved at saveFileName.
        std::function<void(const QString& fileName, const QString& saveFileName,
                           bool fromClipboard)>
            Loaded;
        TRememberFile Remember;
        TLastFolder LastFolder;
        TSayMessage Say;
        // For the bar's offer to read the text again, later.
        TRunCommand RunCommand;
    };

    explicit TTableOpener(TParts parts);

    // The file types the open dialogs offer (ファイルを開く, データだけを読み込む).
    static QString OpenFilter();
    static QString PourFilter();
    // What a load left out, in the error box; nothing for an empty message.
    static void ShowLeftOut(QWidget& window, const std::string& message);

    // ファイルを開く: the dialog, then OpenFile.
    void Open();
    // The one way a path is opened (dialog, drop, argument, recent files).
    void OpenFile(const QString& fileName);
    // The clipboard dialog, then its text into the table: whole, or with dataOnly the texts.
    void FromClipboard(bool dataOnly);
    // データだけを読み込む from a CSV file or a sheet of a book.
    void PourFile();

private:
    // Tells once what reading the quotes of lines showed, and where a zero byte ended the
    // text. When the standard reading would have given another table, the bar above the grid
    // offers it: pouring the lines read that way into layout (the table the reading replaced)
    // as one step. lead is said first (how the file was split), when not empty.
    void ShowQuoteFindings(const TQuoteFindings& quotes, std::vector<std::string> lines,
                           TDelimiterKind kind, TTableContent layout,
                           const std::string& lead = {});
    void Remember(const QString& fileName);
    // The sheet of the book the user wants read: the only one, or the one chosen from the
    // list (the active sheet chosen at first); -1 when the user cancelled.
    int ChooseSheet(const QString& fileName, TSheetBook& book);
    // The book's sheet the user chose, read; nothing when the user cancelled.
    std::optional<TSheetReadResult> ReadChosenSheet(const QString& fileName);

    TParts FParts;
};
