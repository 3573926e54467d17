#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>

#include "GridData.h"

// Shows the data cells of a TGridData to a Qt item view: view row r, column c is grid cell
// (c+1, r+1). The fixed column's texts (the row captions) are the vertical header labels,
// the fixed row's texts the horizontal ones.
class TGridTableModel : public QAbstractTableModel, private TGridObserver {
    Q_OBJECT
public:
    explicit TGridTableModel(TGridData& grid, QObject* parent = nullptr);
    ~TGridTableModel() override;

    TGridData& Grid() const { return FGrid; }
    // False once the grid data has been destroyed before the model: the model is empty then.
    bool HasGrid() const { return FGridAlive; }
    // Asked before the data side moves the current cell; unset, every move is allowed.
    std::function<bool(int col, int row)> MoveGuard;
    // Where a text typed into the view goes; unset, it is written into the grid data. An owner
    // that keeps the texts together with other records routes it through its own command.
    std::function<void(int col, int row, std::string text)> TextEdited;
    // Asked whether a cell takes typing while editing is on; unset, every cell does.
    std::function<bool(int col, int row)> EditGuard;
    // The fixed row shows each column's number, the fixed column each row's number before its
    // text, so that a place named "行 2, 列 5" is found; the grid data keeps its texts.
    void SetNumbered(bool numbered);
    bool Numbered() const { return FNumbered; }
    // What the fixed cell (col, row) shows.
    std::string FixedText(int col, int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The data side moved the current cell or the selection.
    void GridSelectionChanged();

private:
    void GridAboutToReset() override;
    void GridReset() override;
    void CellChanged(int col, int row) override;
    void SelectionChanged() override;
    bool CanMoveCurrent(int col, int row) override;
    void GridDestroyed() override;

    TGridData& FGrid;
    bool FGridAlive = true;
    bool FNumbered = false;
};
