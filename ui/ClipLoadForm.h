#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "DelimitedReader.h"

class QPlainTextEdit;
class QRadioButton;
class QPushButton;

// Shows the clipboard's text for review and lets the user choose how it is split.
// Created once; the chosen kind stays chosen between openings.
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

    QPlainTextEdit* mmData;
    QRadioButton* rbTab;
    QRadioButton* rbComma;
    QRadioButton* rbSpace;
    QPushButton* btnReread;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    // Every opening starts in the first field with its text selected.
    void showEvent(QShowEvent* event) override;
};
