/*
 * Reads the clipboard into an editable text box and loads it into a table document, either split
 * by tab, comma or space or read as an HTML table. The 読み直し button (Button3Click) reads the
 * clipboard's plain text and HTML into FPlainText and FHtml, checks the HTML kind when the HTML
 * holds a table, and turns on the standard quote reading where it is needed. The box shows one of
 * the two texts at a time; switching to or from HTML first stores the box's edited text back.
 * LoadInto reads the box as it stands, so corrections made there are what gets loaded.
 */
#include "ClipLoadForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "DataPouring.h"
#include "MarkupParser.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "UiFonts.h"

TClipLoadForm::TClipLoadForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog),
      mmData(new QPlainTextEdit(this)),
      rbTab(new QRadioButton(QStringLiteral("タブ区切り"), this)),
      rbComma(new QRadioButton(QStringLiteral("カンマ区切り(CSV)"), this)),
      rbSpace(new QRadioButton(QStringLiteral("スペース区切り"), this)),
      rbHtml(new QRadioButton(QStringLiteral("HTML の表"), this)),
      cbStandardQuotes(
          new QCheckBox(QStringLiteral("引用符を標準の読み方 (RFC 4180) で読む(&Q)"), this)),
      btnReread(new QPushButton(QStringLiteral("読み直し"), this)),
      btnOk(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"), this)),
      FSplitChoice(rbTab) {
    setWindowTitle(QStringLiteral("クリップボードからの読み込み"));

    mmData->setAccessibleName(QStringLiteral("クリップボードのテキスト"));
    mmData->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmData->setFont(JapaneseFixedFont());
    mmData->setMinimumHeight(153);
    mmData->setTabChangesFocus(true);
    // Enter is a line break in the text; Ctrl+Enter is OK.
    mmData->installEventFilter(this);
    // Tab splitting starts checked, matching FSplitChoice's first value; the HTML kind stays
    // disabled until a re-read finds HTML.
    rbTab->setChecked(true);
    rbHtml->setEnabled(false);
    btnOk->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mmData, 0, 0, 1, 2);
    auto* radios = new QVBoxLayout;
    radios->setSpacing(0);
    radios->addWidget(rbTab);
    radios->addWidget(rbComma);
    radios->addWidget(rbSpace);
    radios->addWidget(rbHtml);
    radios->addWidget(cbStandardQuotes);
    layout->addLayout(radios, 1, 0, 2, 1);
    layout->addWidget(btnReread, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 2, 1);
    // Its size, or taller where the fonts need it: the HTML kind under the three split kinds
    // would otherwise lie under the text box. It opens at that size and may be made larger,
    // the text box taking the room, to read a long copied range.
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    // With a layout minimum of 320×300, say, the dialog opens at 343×300 and cannot be made
    // smaller.
    const QSize opening = QSize(343, 264).expandedTo(layout->minimumSize());
    setMinimumSize(opening);
    resize(opening);
    setSizeGripEnabled(true);

    connect(btnReread, &QPushButton::clicked, this, &TClipLoadForm::Button3Click);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // FSplitChoice follows only the three split kinds, so that when HTML is gone, Button3Click can
    // return to the kind the user chose last.
    for (QRadioButton* split : {rbTab, rbComma, rbSpace}) {
        connect(split, &QRadioButton::toggled, this, [this, split](bool checked) {
            if (checked) {
                FSplitChoice = split;
            }
        });
    }
    connect(rbHtml, &QRadioButton::toggled, this, &TClipLoadForm::ShowChosenText);
    // Quotes matter to comma and tab text only.
    const auto quotesApply = [this] {
        cbStandardQuotes->setEnabled(rbComma->isChecked() || rbTab->isChecked());
    };
    for (QRadioButton* kind : {rbTab, rbComma, rbSpace, rbHtml}) {
        connect(kind, &QRadioButton::toggled, this, quotesApply);
    }
}

TCsvQuotes TClipLoadForm::ChosenQuotes() const {
    return cbStandardQuotes->isChecked() ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
}

void TClipLoadForm::SetQuotes(TCsvQuotes quotes) {
    cbStandardQuotes->setChecked(quotes == TCsvQuotes::cqStandard);
}

void TClipLoadForm::Button3Click() {
    const QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    FPlainText = clipboard->text();
    // No HTML flavour leaves FHtml empty, which disables the HTML kind below.
    FHtml = data && data->hasHtml() ? data->html() : QString();
    {
        // The memo is filled below, from what was just read.
        const QSignalBlocker blocker(rbHtml);
        rbHtml->setEnabled(!FHtml.isEmpty());
        if (FHtml.contains(QStringLiteral("<table"), Qt::CaseInsensitive)) {
            rbHtml->setChecked(true);
        } else if (FHtml.isEmpty() && rbHtml->isChecked()) {
            FSplitChoice->setChecked(true);
        }
    }
    // Set here because ShowChosenText was blocked and did not record the switch.
    FShowsHtml = rbHtml->isChecked();
    mmData->clear();
    mmData->setPlainText(FShowsHtml ? FHtml : FPlainText);
    // A range copied from a spreadsheet (it comes with an HTML flavour), or text whose quotes
    // only make sense read the standard way (a cell of two lines, a doubled quote), is read the
    // standard way this time; the check box shows it and can be cleared.
    if (!cbStandardQuotes->isChecked() &&
        (!FHtml.isEmpty() || QuotesNeedTheStandardReading())) {
        cbStandardQuotes->setChecked(true);
    }
}

bool TClipLoadForm::QuotesNeedTheStandardReading() const {
    // Without a double quote, the classic and standard readings cannot differ.
    if (!FPlainText.contains(QLatin1Char('"'))) {
        return false;
    }
    std::vector<std::string> lines;
    // Copied text may end lines with CR LF; the CR is dropped so it is not read as part of the
    // last cell.
    for (QString line : FPlainText.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        lines.push_back(line.toStdString());
    }
    // Both quoting kinds are tried, since the split kind that will be chosen is not known yet.
    for (const TDelimiterKind kind : {TDelimiterKind::dkTab, TDelimiterKind::dkComma}) {
        if (SplitTableData(lines, kind, TCsvQuotes::cqClassic).Quotes.QuotesDiffer) {
            return true;
        }
    }
    return false;
}

void TClipLoadForm::ShowChosenText() {
    // Runs on rbHtml's toggle both on and off; it acts only when the shown text no longer matches
    // the choice.
    if (rbHtml->isChecked() == FShowsHtml) {
        return;
    }
    (FShowsHtml ? FHtml : FPlainText) = mmData->toPlainText();
    FShowsHtml = rbHtml->isChecked();
    mmData->setPlainText(FShowsHtml ? FHtml : FPlainText);
}

bool TClipLoadForm::HtmlChosen() const {
    return rbHtml->isChecked();
}

std::string TClipLoadForm::LoadInto(TTableDocument& document, bool dataOnly,
                                    const TOutputPreferences& preferences,
                                    TQuoteFindings& quotes) const {
    // Cleared first so that the HTML path and the no-kind path report no quote findings.
    quotes = {};
    if (HtmlChosen()) {
        const TMarkupReadResult read = ReadMarkupText(
            mmData->toPlainText().toStdString(),
            {preferences.EmptyCells, preferences.KeepPresentation});
        RequireTable(read, "クリップボードの HTML");
        std::string message = LeftOutMessage(read);
        // Data only pours the cell texts into the current table and reports any text it covered;
        // otherwise the read content replaces the table.
        if (dataOnly) {
            message += CoveredTextMessage(document.PourData(ContentTexts(read.Content)));
        } else {
            document.LoadContent(read.Content);
        }
        return message;
    }
    const std::optional<TDelimiterKind> kind = ChosenKind();
    // With no split kind checked, nothing is loaded and no message is given.
    if (!kind) {
        return {};
    }
    if (dataOnly) {
        // Split here so that its quote findings can be handed back; the full load returns them
        // from LoadTableText instead.
        const TSplitTable data = SplitTableData(Lines(), *kind, ChosenQuotes());
        const std::string message = CoveredTextMessage(document.PourData(data));
        quotes = data.Quotes;
        return message;
    }
    quotes = document.LoadTableText(Lines(), *kind, ChosenQuotes());
    return {};
}

std::optional<TDelimiterKind> TClipLoadForm::ChosenKind() const {
    if (rbComma->isChecked()) {
        return TDelimiterKind::dkComma;
    }
    if (rbTab->isChecked()) {
        return TDelimiterKind::dkTab;
    }
    if (rbSpace->isChecked()) {
        return TDelimiterKind::dkSpace;
    }
    return std::nullopt;
}

std::vector<std::string> TClipLoadForm::Lines() const {
    std::vector<std::string> lines;
    const QString text = mmData->toPlainText();
    // An empty box gives no lines: splitting an empty text would give one empty line.
    if (text.isEmpty()) {
        return lines;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

void TClipLoadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The text is there to be read and perhaps corrected, not replaced: selected, the first
    // key typed (Enter, say) would throw the pasted table away.
    mmData->setFocus(Qt::OtherFocusReason);
    // The cursor goes to the start with nothing selected.
    QTextCursor start = mmData->textCursor();
    start.movePosition(QTextCursor::Start);
    mmData->setTextCursor(start);
}

bool TClipLoadForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mmData && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Ctrl with Return or keypad Enter accepts; the keypad modifier is masked out, while any
        // other modifier, Shift say, leaves the key to the text box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
