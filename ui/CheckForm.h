#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "AccessibilityCheck.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The modeless window that lists the findings of the accessibility check. It knows nothing of
// the table: the owner gives it the findings after each change and follows GoToCell and
// RepairChosen. A finding with a mechanical repair names it in the list's 修正 column; the 修正
// button, or Ctrl+Enter in the list, asks for the current finding's repair.
class TCheckForm : public QWidget {
    Q_OBJECT
public:
    explicit TCheckForm(QWidget* parent = nullptr);

    // Replaces the list; the finding at the same place and of the same rule as the current one
    // stays current, so refreshing after each change keeps the user's place.
    void ShowFindings(const std::vector<TFinding>& findings);
    // The same for findings gathered into groups; a group is one entry that names its block.
    void ShowGroups(std::vector<TFindingGroup> groups);
    // Says that the findings are being made; the list stays as it was until they come.
    void ShowChecking();
    // The width the message column is given at least when the window first opens.
    int MessageColumnWidth() const;
    // A stored place and size; the window then opens as the user left it.
    void RestoreGeometry(const QByteArray& geometry);
    // Once opened or restored, the window's geometry is the user's and worth storing.
    bool SizeSettled() const { return FSized; }

    QTreeWidget* lvFindings;
    QLabel* lSummary;
    QPushButton* btnRepair;
    QPushButton* btnClose;

signals:
    // A finding was activated (double click or Enter): select grid cell (col, row); col 0
    // stands for the whole row.
    void GoToCell(int col, int row);
    // A group was activated: select its block, grid cells (col, row) to (lastCol, lastRow).
    void GoToBlock(int col, int row, int lastCol, int lastRow);
    // The user asked for the repair of finding, which has one.
    void RepairChosen(const TFinding& finding);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first opening widens the window, within the screen, until the messages can be read.
    void showEvent(QShowEvent* event) override;
    // A closed window holds no findings: a large table's may be many.
    void hideEvent(QHideEvent* event) override;

private:
    void lvFindingsItemActivated(QTreeWidgetItem* item);
    void btnRepairClick();
    // The 修正 button follows the current finding.
    void UpdateRepairButton();
    const TFinding* CurrentFinding() const;

    std::vector<TFindingGroup> FGroups;
    bool FSized = false;
};
