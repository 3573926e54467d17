#pragma once

#include <QTableView>

#include "GridData.h"

class TGridTableModel;

// The string grid of the main window: a table view over the grid data, with the fixed row
// and column shown as headers. Keeps the data side's current cell and selection in step with
// the view and sends Click after a mouse selection ends and after each keyboard move.
class TStrColGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 50;
    static constexpr int DefaultRowHeight = 20;

    explicit TStrColGrid(TGridData& grid, QWidget* parent = nullptr);

    TGridData& Grid() const { return FGrid; }
    // Sets the data side's options and follows the edit switch.
    void SetOptions(TGridOptions options);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ViewSelectionChanged();
    void DataSelectionChanged();

    TGridData& FGrid;
    TGridTableModel* FModel;
    bool FSyncing = false;
};
