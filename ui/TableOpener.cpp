/*
 * Opens tables into the document from a chosen file or the clipboard, or pours their data into the
 * current table, working only through the services in FParts. OpenFile judges a file by its
 * content and loads it as a workbook sheet, as markup or as CSV; each way asks MayDiscardChanges
 * before the table is replaced, then calls Loaded and only after that Remember. PourFile and a
 * data-only FromClipboard change the data of the current table instead. What was left out goes to
 * a note box; quote findings go to Say and, when the quotes read differently, to QuoteNotice with
 * an offer to read again in the standard way as one named undo step.
 */
#include "TableOpener.h"

#include <QDir>
#include <QWidget>

#include "ClipLoadForm.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "Files.h"
#include "MarkupFiles.h"
#include "MarkupOutput.h"
#include "OutputPreferences.h"
#include "QuoteNotice.h"
#include "SheetBook.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "TableSource.h"
#include "WorkFile.h"

TTableOpener::TTableOpener(TParts parts) : FParts(std::move(parts)) {}

QString TTableOpener::OpenFilter() {
    // Every table the program reads is listed at first: a saved page is as much a table as a CSV.
    return QStringLiteral("表 (*.csv *.html *.htm *.xhtml *.xlsx *.ods);;CSV (*.csv);;"
                          "マークアップ (*.html *.htm *.xhtml);;表計算 (*.xlsx *.ods);;"
                          "すべてのファイル (*)");
}

// Only CSV and workbooks: PourFile refuses any other file after judging it.
QString TTableOpener::PourFilter() {
    return QStringLiteral("CSV と表計算 (*.csv *.xlsx *.ods);;CSV (*.csv);;"
                          "表計算 (*.xlsx *.ods);;すべてのファイル (*)");
}

// An empty message means nothing was left out, and no box opens.
void TTableOpener::ShowLeftOut(QWidget& window, const std::string& message) {
    if (!message.empty()) {
        TErrorBox::ShowNote(&window, QString::fromStdString(message));
    }
}

void TTableOpener::Open() {
    const QString fileName =
        FParts.Questions.OpenFileName(QString(), FParts.LastFolder(), OpenFilter());
    // An empty name means the user cancelled the dialog.
    if (!fileName.isEmpty()) {
        OpenFile(fileName);
    }
}

void TTableOpener::Remember(const QString& fileName) {
    // The table is already loaded when remembering fails, so the failure is only said and never
    // undoes the open.
    const QString failure = FParts.Remember(fileName);
    if (!failure.isEmpty()) {
        FParts.Say(failure);
    }
}

std::optional<TSheetReadResult> TTableOpener::ReadChosenSheet(const QString& fileName) {
    const std::string path = fileName.toStdString();
    TSheetBook book(ReadBoundedFileBytes(path), path);
    const int sheet = ChooseSheet(fileName, book);
    // A negative index means the user cancelled the choice of sheet.
    if (sheet < 0) {
        return std::nullopt;
    }
    return book.Read(sheet);
}

int TTableOpener::ChooseSheet(const QString& fileName, TSheetBook& book) {
    const std::vector<std::string> names = book.SheetNames();
    // A book of one sheet opens without a question.
    if (names.size() == 1) {
        return 0;
    }
    QStringList lines;
    for (const TSheetInfo& sheet : book.Sheets()) {
        // Each line names a sheet with its size, e.g. a sheet of 12 rows and 5 columns gets （12 行
        // × 5 列） after its name.
        lines << QStringLiteral("%1（%2 行 × %3 列）")
                     .arg(QString::fromStdString(sheet.Name))
                     .arg(sheet.Rows)
                     .arg(sheet.Cols);
    }
    return FParts.Questions.ChooseSheet(fileName, lines, book.ActiveSheet());
}

void TTableOpener::OpenFile(const QString& fileName) {
    const std::string path = fileName.toStdString();
    // Every file is judged by what it holds, whatever its name says; bytes that are no text
    // are refused before the table is put at risk.
    const TTableFileKind kind = JudgeTableFile(path);
    if (kind == TTableFileKind::tkSheet) {
        std::optional<TSheetReadResult> read = ReadChosenSheet(fileName);
        // The sheet is read and chosen before the question about unsaved changes, so cancelling
        // the sheet choice never asks it.
        if (!read || !FParts.File.MayDiscardChanges()) {
            return;
        }
        FParts.Document.LoadContent(std::move(read->Content));
        // A book is never saved over: saving writes markup.
        FParts.Loaded(fileName, QString(), false);
        Remember(fileName);
        ShowLeftOut(FParts.Window, SheetLeftOutMessage(*read));
        return;
    }
    const bool markup = kind == TTableFileKind::tkMarkup;
    if (!FParts.File.MayDiscardChanges()) {
        return;
    }
    // The table, its history, its file and the title change together: nothing between the load
    // and Loaded may fail, and noting the recent file comes after.
    if (markup) {
        // Markup is the work file: a table saved from here comes back with all its markings.
        const std::string leftOut =
            LoadMarkupFile(FParts.Document, path,
                           {FParts.Preferences.EmptyCells, FParts.Preferences.KeepPresentation});
        // Saving over it is safe only when the file is exactly what saving writes: anything
        // else (a web page around the table, other preferences) would be lost.
        const bool own = leftOut.empty() && [&] {
            // The && skips this compare when anything was left out; a read or a write that throws
            // counts as not own.
            try {
                return ReadBoundedFileBytes(path) ==
                       FParts.Writer.DocumentBytes(FParts.Document, FParts.Preferences, path);
            } catch (const std::exception&) {
                return false;
            }
        }();
        // When own, the file itself becomes where saving writes; otherwise the second argument is
        // empty.
        FParts.Loaded(fileName, own ? fileName : QString(), false);
        Remember(fileName);
        ShowLeftOut(FParts.Window, leftOut);
        return;
    }
    // Comma until LoadCsvFile writes the separator it found.
    TDelimiterKind separator = TDelimiterKind::dkComma;
    const TQuoteFindings quotes =
        LoadCsvFile(FParts.Document, path, FParts.Preferences.CsvQuotes, &separator);
    // A CSV file is never the save target: the second argument is empty, as for a book.
    FParts.Loaded(fileName, QString(), false);
    Remember(fileName);
    // Only when the quotes read differently are the file's lines decoded again and the loaded
    // content kept as layout, for the offer to read again; otherwise both are empty.
    ShowQuoteFindings(quotes,
                      quotes.QuotesDiffer ? DecodeTableFile(ReadRegularFileBytes(path), path)
                                          : std::vector<std::string>(),
                      separator, quotes.QuotesDiffer ? FParts.Document.Content() : TTableContent(),
                      DelimiterMessage(separator));
}

void TTableOpener::FromClipboard(bool dataOnly) {
    TClipLoadForm& form = FParts.ClipLoad;
    form.setWindowTitle(dataOnly ? QStringLiteral("クリップボードからデータだけを読み込む")
                                 : QStringLiteral("クリップボードからの読み込み"));
    form.SetQuotes(FParts.Preferences.CsvQuotes);
    form.Button3Click();
    // Nothing changes when the dialog is not accepted.
    if (FParts.Questions.RunDialog(form) != QDialog::Accepted) {
        return;
    }
    // Data poured in is a step of the history; a new table replaces the work, so it asks first.
    const bool newTable = !dataOnly && (form.HtmlChosen() || form.ChosenKind());
    // A load that is not data only and that the form reads as HTML or with a chosen delimiter
    // replaces the table, so only it asks first and calls Loaded.
    if (newTable && !FParts.File.MayDiscardChanges()) {
        return;
    }
    // The table before a data-only load, kept as the layout a reread pours onto.
    const TTableContent before = dataOnly ? FParts.Document.Content() : TTableContent();
    TQuoteFindings quotes;
    const std::string leftOut = form.LoadInto(FParts.Document, dataOnly, FParts.Preferences, quotes);
    if (newTable) {
        FParts.Loaded(QString(), QString(), true);
    }
    ShowLeftOut(FParts.Window, leftOut);
    const std::optional<TDelimiterKind> kind = form.ChosenKind();
    // The layout for a reread: the table before a data-only load, otherwise the content just
    // loaded; when the quotes agree no offer is made and it goes unused.
    ShowQuoteFindings(
        quotes, quotes.QuotesDiffer ? form.Lines() : std::vector<std::string>(),
        kind.value_or(TDelimiterKind::dkComma),
        dataOnly || !quotes.QuotesDiffer ? before : FParts.Document.Content());
}

void TTableOpener::PourFile() {
    // Pouring asks with its own title and starts in no given folder.
    const QString fileName = FParts.Questions.OpenFileName(QStringLiteral("データだけを読み込む"),
                                                           QString(), PourFilter());
    if (fileName.isEmpty()) {
        return;
    }
    const std::string path = fileName.toStdString();
    if (JudgeTableFile(path) == TTableFileKind::tkSheet) {
        const std::optional<TSheetReadResult> read = ReadChosenSheet(fileName);
        if (!read) {
            return;
        }
        // PourData's result becomes a message about covered text, prefixed with the file's path,
        // and both messages share one box.
        const std::string covered =
            CoveredTextMessage(FParts.Document.PourData(ContentTexts(read->Content)));
        ShowLeftOut(FParts.Window,
                    SheetLeftOutMessage(*read) +
                        (covered.empty() ? std::string() : "ファイル " + path + ": " + covered));
        return;
    }
    // Any other file, markup included, is refused with a line through Say, and the table is
    // untouched.
    if (!HasCsvExtension(path)) {
        FParts.Say(QStringLiteral("%1 は CSV ファイル (.csv) でも表計算のブック (.xlsx, .ods) でも"
                                  "ないため読み込みませんでした")
                       .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    // Taken before the pour, so a reread pours onto the table as it was.
    const TTableContent before = FParts.Document.Content();
    TQuoteFindings quotes;
    TDelimiterKind kind = TDelimiterKind::dkComma;
    ShowLeftOut(FParts.Window, PourCsvFile(FParts.Document, path, FParts.Preferences.CsvQuotes,
                                           &quotes, &kind));
    ShowQuoteFindings(quotes,
                      quotes.QuotesDiffer ? DecodeTableFile(ReadRegularFileBytes(path), path)
                                          : std::vector<std::string>(),
                      kind, before, DelimiterMessage(kind));
}

void TTableOpener::ShowQuoteFindings(const TQuoteFindings& quotes, std::vector<std::string> lines,
                                     TDelimiterKind kind, TTableContent layout,
                                     const std::string& lead) {
    // An offer left from an earlier load is withdrawn first, even when this load has nothing to
    // say.
    FParts.QuoteNotice.Clear();
    const QString message = QString::fromStdString(QuoteFindingsMessage(quotes));
    // Rows a zero byte cut off are never gone without a word.
    const QString cut = QString::fromStdString(ZeroByteMessage(quotes));
    QStringList said;
    // Only non-empty parts are joined, with single spaces; e.g. a delimiter message and a zero
    // byte message with no quote message give just those two.
    for (const QString& part : {QString::fromStdString(lead), message, cut}) {
        if (!part.isEmpty()) {
            said << part;
        }
    }
    if (said.isEmpty()) {
        return;
    }
    FParts.Say(said.join(QLatin1Char(' ')));
    // Findings without differing quotes are only said, with no offer to read again.
    if (!quotes.QuotesDiffer) {
        return;
    }
    FParts.QuoteNotice.Offer(
        message, [this, lines = std::move(lines), kind, layout = std::move(layout)] {
            // Naming the action inside RunCommand makes the reread one named step the user can
            // undo; it splits the kept lines again with cqStandard and pours them onto the kept
            // layout.
            FParts.RunCommand([&] {
                FParts.History.NameAction(QStringLiteral("標準の読み方で読み直す"));
                const TSplitTable data = SplitTableData(lines, kind, TCsvQuotes::cqStandard);
                ShowLeftOut(FParts.Window,
                            CoveredTextMessage(FParts.Document.PourData(data, &layout)));
                FParts.Say(QStringLiteral(
                    "標準の読み方 (RFC 4180) で読み直しました（元に戻すで戻せます）"));
            });
        });
}
