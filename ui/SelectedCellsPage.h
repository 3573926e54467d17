#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAttributeListEditor;
struct TTableCell;

// The side panel's page "選択セル": the current cell's properties, the merge buttons and the
// attribute commands. It only shows and reports; the main window decides what an edit does.
class TSelectedCellsPage : public QWidget {
    Q_OBJECT
public:
    explicit TSelectedCellsPage(QWidget* parent = nullptr);

    // Shows the cell. A covered cell disables the property controls, which keep showing what
    // they showed, and shows an empty attribute list. Never reports an edit.
    void ShowCell(const TTableCell& cell);

    QCheckBox* cbTh;
    QCheckBox* cbEm;
    QLabel* lblHref;
    QLineEdit* leHref;
    QPushButton* btnSpan;
    QPushButton* btnUnspan;
    QPushButton* btnSetAttribute;
    QPushButton* btnDeleteAttribute;
    TAttributeListEditor* lAttributes;

signals:
    // The user clicked cbTh or cbEm, or changed the link's text; sender is that control.
    void PropertyEdited(QObject* sender);
    // The user changed the attribute lines.
    void AttributesEdited();

private:
    bool FFilling = false;
};
