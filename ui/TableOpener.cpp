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
#include "TableDocument.h"
#include "TableFiles.h"
#include "WorkFile.h"

TTableOpener::TTableOpener(TParts parts) : FParts(std::move(parts)) {}

QString TTableOpener::OpenFilter() {
    // Every table the program reads is listed at first: a saved page is as much a table as a CSV.
    return QStringLiteral("表 (*.csv *.html *.htm *.xhtml);;CSV (*.csv);;"
                          "マークアップ (*.html *.htm *.xhtml);;すべてのファイル (*)");
}

QString TTableOpener::PourFilter() {
    return QStringLiteral("CSV (*.csv);;すべてのファイル (*)");
}

void TTableOpener::ShowLeftOut(QWidget& window, const std::string& message) {
    if (!message.empty()) {
        TErrorBox::ShowNote(&window, QString::fromStdString(message));
    }
}

void TTableOpener::Open() {
    const QString fileName =
        FParts.Questions.OpenFileName(QString(), FParts.LastFolder(), OpenFilter());
    if (!fileName.isEmpty()) {
        OpenFile(fileName);
    }
}

void TTableOpener::Remember(const QString& fileName) {
    const QString failure = FParts.Remember(fileName);
    if (!failure.isEmpty()) {
        FParts.Say(failure);
    }
}

void TTableOpener::OpenFile(const QString& fileName) {
    const std::string path = fileName.toStdString();
    // A name that says nothing (a table saved without an extension) is judged by what it holds;
    // bytes that are no text are refused before the table is put at risk.
    const bool markup =
        HasMarkupExtension(path) ||
        (!HasCsvExtension(path) &&
         TableFileKind(path, ReadRegularFileBytes(path)) == TTableFileKind::tkMarkup);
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
            try {
                return ReadBoundedFileBytes(path) ==
                       FParts.Writer.DocumentBytes(FParts.Document, FParts.Preferences, path);
            } catch (const std::exception&) {
                return false;
            }
        }();
        FParts.Loaded(fileName, own ? fileName : QString(), false);
        Remember(fileName);
        ShowLeftOut(FParts.Window, leftOut);
        return;
    }
    const TQuoteFindings quotes =
        LoadCsvFile(FParts.Document, path, FParts.Preferences.CsvQuotes);
    FParts.Loaded(fileName, QString(), false);
    Remember(fileName);
    ShowQuoteFindings(quotes,
                      quotes.QuotesDiffer ? DecodeTableFile(ReadRegularFileBytes(path), path)
                                          : std::vector<std::string>(),
                      TDelimiterKind::dkComma,
                      quotes.QuotesDiffer ? FParts.Document.Content() : TTableContent());
}

void TTableOpener::FromClipboard(bool dataOnly) {
    TClipLoadForm& form = FParts.ClipLoad;
    form.setWindowTitle(dataOnly ? QStringLiteral("クリップボードからデータだけを読み込む")
                                 : QStringLiteral("クリップボードからの読み込み"));
    form.SetQuotes(FParts.Preferences.CsvQuotes);
    form.Button3Click();
    if (FParts.Questions.RunDialog(form) != QDialog::Accepted) {
        return;
    }
    // Data poured in is a step of the history; a new table replaces the work, so it asks first.
    const bool newTable = !dataOnly && (form.HtmlChosen() || form.ChosenKind());
    if (newTable && !FParts.File.MayDiscardChanges()) {
        return;
    }
    const TTableContent before = dataOnly ? FParts.Document.Content() : TTableContent();
    TQuoteFindings quotes;
    const std::string leftOut = form.LoadInto(FParts.Document, dataOnly, FParts.Preferences, quotes);
    if (newTable) {
        FParts.Loaded(QString(), QString(), true);
    }
    ShowLeftOut(FParts.Window, leftOut);
    const std::optional<TDelimiterKind> kind = form.ChosenKind();
    ShowQuoteFindings(
        quotes, quotes.QuotesDiffer ? form.Lines() : std::vector<std::string>(),
        kind.value_or(TDelimiterKind::dkComma),
        dataOnly || !quotes.QuotesDiffer ? before : FParts.Document.Content());
}

void TTableOpener::PourFile() {
    const QString fileName = FParts.Questions.OpenFileName(QStringLiteral("データだけを読み込む"),
                                                           QString(), PourFilter());
    if (fileName.isEmpty()) {
        return;
    }
    const std::string path = fileName.toStdString();
    if (!HasCsvExtension(path)) {
        FParts.Say(QStringLiteral("%1 は CSV ファイル (.csv) ではないため読み込みませんでした")
                       .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    const TTableContent before = FParts.Document.Content();
    TQuoteFindings quotes;
    ShowLeftOut(FParts.Window,
                PourCsvFile(FParts.Document, path, FParts.Preferences.CsvQuotes, &quotes));
    ShowQuoteFindings(quotes,
                      quotes.QuotesDiffer ? DecodeTableFile(ReadRegularFileBytes(path), path)
                                          : std::vector<std::string>(),
                      TDelimiterKind::dkComma, before);
}

void TTableOpener::ShowQuoteFindings(const TQuoteFindings& quotes, std::vector<std::string> lines,
                                     TDelimiterKind kind, TTableContent layout) {
    FParts.QuoteNotice.Clear();
    const QString message = QString::fromStdString(QuoteFindingsMessage(quotes));
    // Rows a zero byte cut off are never gone without a word.
    const QString cut = QString::fromStdString(ZeroByteMessage(quotes));
    if (message.isEmpty() && cut.isEmpty()) {
        return;
    }
    FParts.Say(message.isEmpty() ? cut
               : cut.isEmpty()   ? message
                                 : message + QLatin1Char(' ') + cut);
    if (!quotes.QuotesDiffer) {
        return;
    }
    FParts.QuoteNotice.Offer(
        message, [this, lines = std::move(lines), kind, layout = std::move(layout)] {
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
