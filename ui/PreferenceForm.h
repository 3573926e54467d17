#pragma once

#include <QDialog>

#include "OutputPreferences.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The preferences dialog, built anew for each use.
class TPreferenceForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreferenceForm(QWidget* parent = nullptr);

    // Shows the preferences in the controls.
    void Fill(const TOutputPreferences& preferences);
    // The preferences the controls give, applied over current in the order the dialog defines.
    // Throws EConvertError for a width that is not an integer; nothing is applied then.
    TOutputPreferences Apply(const TOutputPreferences& current) const;

    QRadioButton* rbTabIndent;
    QRadioButton* rbSpaceIndent;
    QLineEdit* edtIndentWidth;
    QCheckBox* cbEmptyCellsFilled;
    QLineEdit* edtEmptyCells;
    // Beside the filler: names a filler of blanks, which the field itself shows as nothing.
    class QLabel* lblEmptyCellsShown;
    QCheckBox* cbBasicTable;
    QCheckBox* cbHeadersIds;
    // What a saved file holds: 断片, XHTML 文書 or HTML 文書, in the order of TMarkupDocument.
    QComboBox* cbDocument;
    // The markup language: XHTML 1.0 or HTML, in the order of TOutputProfile.
    QComboBox* cbProfile;
    // 読み込み: how other programs' data is read.
    QRadioButton* rbClassicCsv;
    QRadioButton* rbStandardCsv;
    QCheckBox* cbKeepPresentation;
    // セルの結合の前に確認する: turned off by 「今後は確認しない」, turned on again here.
    QCheckBox* cbConfirmMerge;

    // What the filler field holds, named when it cannot be seen: 「（半角スペース 1 個）」 for
    // one blank; empty for a text that shows itself.
    static QString VisibleFiller(const QString& text);

    // OK: taken only when the controls give preferences; otherwise the dialog stays open with
    // every choice in it, says why, and puts the focus where the fault is.
    void accept() override;

protected:
    QWidget* CreateReadingPage();
    // Every opening starts in the first field with its text selected.
    void showEvent(QShowEvent* event) override;
};
