#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAttributeListEditor;
struct TAnnouncement;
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
    // Shows what a screen reader says on reaching the current cell; entering puts the table's
    // caption in front. A data cell without headers says so in the warning colour. nullptr
    // clears it.
    void ShowAnnouncement(const TAnnouncement* announcement, bool entering);
    // Shows why the announcement could not be made.
    void ShowAnnouncementError(const QString& message);
    // The announcement as plain text, as the accessibility interface gives it.
    QString AnnouncementText() const;

    QCheckBox* cbTh;
    QCheckBox* cbEm;
    // The header cell's scope: none, col, row or rowgroup; enabled on header cells.
    QLabel* lblScope;
    QComboBox* cbScope;
    QLabel* lblHref;
    QLineEdit* leHref;
    QPushButton* btnSpan;
    QPushButton* btnUnspan;
    QPushButton* btnSetAttribute;
    QPushButton* btnDeleteAttribute;
    TAttributeListEditor* lAttributes;
    QLabel* lblReadAloud;  // "読み上げ", the buddy's caption
    // Reachable with Tab and selectable, so a screen reader user reads and copies it too.
    QLabel* lblAnnouncement;

signals:
    // The user clicked cbTh or cbEm, or changed the link's text; sender is that control.
    void PropertyEdited(QObject* sender);
    // The user changed the attribute lines.
    void AttributesEdited();
    // The user chose a scope; empty for none.
    void ScopeChosen(const QString& scope);
    // The choice was made in the scope list's popup (a click, or Enter in it): the keys that
    // follow are the grid's again, never another scope for the whole selection.
    void ScopeChoiceMade();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FFilling = false;
    bool FScopePopupShown = false;
};
