#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DelimitedReader.h"
#include "OutputPreferences.h"

class QCheckBox;
class QPlainTextEdit;
class TTableDocument;
class QRadioButton;
class QPushButton;

// Shows the clipboard's text for review and lets the user choose how it is split.
// Created once; the chosen kind stays chosen between openings. When the clipboard holds HTML
// the dialog also offers it as "HTML の表", shows that markup while it is chosen, and chooses
// it by itself when the markup has a table.
class TClipLoadForm : public QDialog {
    Q_OBJECT
public:
    explicit TClipLoadForm(QWidget* parent = nullptr);

    // Empties the memo and pastes the clipboard's current text into it.
    void Button3Click();
    // The kind of the checked radio button, tested comma, tab, space; none when none is checked.
    std::optional<TDelimiterKind> ChosenKind() const;
    // The memo's lines, whole, as UTF-8.
    std::vector<std::string> Lines() const;
    bool HtmlChosen() const;

    // How quotes of comma and tab text are read this time.
    TCsvQuotes ChosenQuotes() const;
    void SetQuotes(TCsvQuotes quotes);

    // Puts what the user chose into the document: the whole table, or with dataOnly the texts
    // alone into the table as it is marked up, read with the preferences' empty-cell filler and
    // presentation choice. Returns the message naming what was left out ("" when nothing was);
    // with no kind chosen nothing happens. HTML without a table throws ENoTable and changes
    // nothing. quotes receives what the quotes of split text showed.
    std::string LoadInto(TTableDocument& document, bool dataOnly,
                         const TOutputPreferences& preferences, TQuoteFindings& quotes) const;

    QPlainTextEdit* mmData;
    QRadioButton* rbTab;
    QRadioButton* rbComma;
    QRadioButton* rbSpace;
    QRadioButton* rbHtml;
    QCheckBox* cbStandardQuotes;
    QPushButton* btnReread;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    // Every opening starts in the text, at its start, with nothing selected.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Swaps the memo between the plain text and the HTML as the HTML kind comes and goes,
    // keeping what the user edited in each.
    void ShowChosenText();
    // Whether the classic reading of the plain text, split by tabs or commas, would give another
    // table than the standard reading.
    bool QuotesNeedTheStandardReading() const;

    QString FPlainText;
    QString FHtml;
    bool FShowsHtml = false;
    // The split kind the user chose last, chosen again when the clipboard has no HTML.
    QRadioButton* FSplitChoice;
};
