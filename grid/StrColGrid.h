#pragma once

#include <QList>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <optional>

#include "CellCanvas.h"
#include "CellFonts.h"
#include "CellParams.h"
#include "GridData.h"

class TGridTableModel;
class TSCGCellDelegate;
class TSCGCellPainter;
class TSCGFixedHeader;
class QLineEdit;

using TSCGCellChangedEvent =
    std::function<void(TStrColGrid& Sender, int AOldCol, int AOldRow, int ANewCol, int ANewRow)>;
using TSCGColChangedEvent = std::function<void(TStrColGrid& Sender, int AOldCol, int ANewCol)>;
using TSCGRowChangedEvent = std::function<void(TStrColGrid& Sender, int AOldRow, int ANewRow)>;
using TSCGDrawGridCellEvent = std::function<void(TStrColGrid& Sender, int ACol, int ARow,
                                                 const TSCGRect& Rect, TGridDrawState State)>;
using TSCGSelectCellEvent =
    std::function<void(TStrColGrid& Sender, int ACol, int ARow, bool& CanSelect)>;
using TSCGNotifyEvent = std::function<void(TStrColGrid& Sender)>;

// How a data cell's text is drawn over its font: the owner's marks made visible.
struct TSCGTextMarks {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// The string grid of the main window: a table view over the grid data, with the fixed row
// and column shown as headers, that paints every cell itself by the cell parameters and
// named fonts it owns. Keeps the data side's current cell and selection in step with the view
// and sends Click after a mouse selection ends and after each keyboard move.
//
// Handlers and the painting calls may throw; where a call comes from Qt (painting, mouse,
// keys, the editor) the failure is caught there, the action is dropped and Failure tells the
// message.
class TStrColGrid : public QTableView, public TSCGCellOwner {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 50;
    static constexpr int DefaultRowHeight = 20;

    explicit TStrColGrid(TGridData& grid, QWidget* parent = nullptr);
    // Named fonts go first: releasing one clears references held by the parameters.
    ~TStrColGrid() override;
    // The overload below would hide the view's public edit(index).
    using QTableView::edit;

    TGridData& Grid() const { return FGrid; }
    // Where texts typed into the in-place editor go; unset, into the grid data. A failure of
    // the handler is told through Failure.
    void SetTextEditedHandler(std::function<void(int col, int row, std::string text)> handler);
    // Which cells take typing while editing is on; unset, every data cell does.
    void SetEditGuard(std::function<bool(int col, int row)> guard);
    // Hands the open in-place editor's text over now (through the handler above), keeping the
    // editor open; does nothing when no editor is open.
    void CommitEditor();
    // Makes (col, row) the current cell alone, as a click there would, asking SelectCell first;
    // tells Click when it moved. Returns whether it moved.
    bool MoveCurrentTo(int col, int row);
    // A key pressed in the in-place editor: Left at the start and Right at the end of the text
    // go to the neighbouring cell, Tab and Shift+Tab along the row, Enter down; the text is
    // committed as the cell is left. True when the key was taken.
    bool EditorKey(const QLineEdit& editor, const QKeyEvent& event);

    TSCGCellParams& CellParams() override { return *FCellParams; }
    TSCGCellFonts& Fonts() override { return *FFonts; }
    // The base option set; a cell parameter may put another set in force while its cell is
    // current, but this always reads back the base set.
    TGridOptions Options() const override { return FGrid.Options(); }
    // Sets the base set and puts it in force.
    void SetOptions(TGridOptions options);
    TGridOptions OptionsInForce() const { return FGrid.OptionsInForce(); }
    // The widget's font and the grid's font colour.
    TSCGFont Font() const override;
    void SetFont(const TSCGFont& font);
    bool Loading() const override { return FLoading; }
    // A bulk load of parameters and fonts: the checks of their setters are off until
    // EndLoad, which then applies the current cell's settings as after loading a form.
    void BeginLoad() { FLoading = true; }
    void EndLoad();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; }
    TAlignment FixedAlignment() const { return FFixedAlignment; }
    void SetFixedAlignment(TAlignment value) { FFixedAlignment = value; }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value) { FLayout = value; }
    TTextLayout FixedLayout() const { return FFixedLayout; }
    void SetFixedLayout(TTextLayout value) { FFixedLayout = value; }
    // Selected cells stay highlighted while the grid does not have the keyboard focus.
    bool FocusDraw() const { return FFocusDraw; }
    void SetFocusDraw(bool value);
    TSCGColor FocusCellColor() const { return FFocusCellColor; }
    void SetFocusCellColor(TSCGColor value);
    TSCGColor FocusCellFontColor() const { return FFocusCellFontColor; }
    void SetFocusCellFontColor(TSCGColor value);
    bool FocusCellFontColorEnabled() const { return FFocusCellFontColorEnabled; }
    void SetFocusCellFontColorEnabled(bool value);
    TImeMode ImeMode() const { return FImeMode; }
    // Applied at once to the grid and its in-place editor.
    void SetImeMode(TImeMode value);
    // True: one band per text line; false: the text is word-wrapped in the cell.
    bool CellDivide() const { return FCellDivide; }
    void SetCellDivide(bool value);
    // True: the toolkit's standard cell and header painting instead of the grid's own.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TSCGColor Color() const { return FColor; }
    void SetColor(TSCGColor value);
    TSCGColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TSCGColor value);
    // Fixed cells get a raised frame and light inner lines.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);

    // The parameter in force for a cell; with create, a new one for that cell alone when none
    // applies (a negative coordinate fails after it has been appended).
    TSCGCellParam* FindCellParam(int ACol, int ARow, bool ACreate);
    // Prepares the canvas for one cell and paints its background.
    virtual void DrawCellBackground(int ACol, int ARow, bool AFocusPaint, TSCGCellParam* AParam,
                                    TGridDrawState AState);
    // Asked before the current cell moves; false keeps it where it is.
    virtual bool SelectCell(int ACol, int ARow);

    // The canvas a cell is being drawn on; handlers draw on it while they are called.
    TSCGCanvas& Canvas() { return FCanvas; }
    // The grid or its in-place editor has the keyboard focus.
    bool HasKeyboardFocus() const;
    // The cell's rectangle in the coordinates it is drawn in, without the grid lines.
    TSCGRect CellRect(int ACol, int ARow) const;
    // The state a cell is drawn in now.
    TGridDrawState DrawState(int ACol, int ARow) const;
    // Draws a cell as the grid would into an image of rect's size (rect in the grid's
    // coordinates). Throws what the painting throws.
    QImage RenderCell(int ACol, int ARow, const QRect& rect, TGridDrawState AState);
    // Draws a cell at rect through painter; used by the delegate and the headers.
    void PaintCell(QPainter& painter, int ACol, int ARow, const QRect& rect, TGridDrawState AState);
    // Makes and prepares the in-place editor for index.
    virtual QWidget* CreateEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                  const QModelIndex& index);
    // The whole text of a data cell when the cell's rectangle cuts it off (too wide, or more
    // lines than its height shows); empty when it fits. Throws what the font lookup throws.
    QString CutOffText(int ACol, int ARow);
    // Numbers in the fixed row and column (see TGridTableModel::SetNumbered); off by default.
    void SetNumbered(bool numbered);
    // Fits every column to the widest text in it, as double-clicking its border does.
    void FitColumnsToContents();
    // Widens the first columns a table opens with to their texts, each at most maxWidth: a date
    // or a name is read whole at once. Columns are never made narrower than the default, and
    // only the first few are measured, so a table of thousands of columns opens as quickly.
    void FitOpenedColumns(int maxWidth = 320);
    // Gives the first rows of an opened table a band of the default height for each line of
    // their tallest cell, up to maxLines, instead of squashing the lines into one row's height.
    // Rows past the first ones keep the default until the user sizes them.
    void FitOpenedRows(int maxLines = 5);
    // Each part of the grid calls this as it starts to paint; BeforeDraw runs once per paint,
    // before the first part.
    void CallBeforeDraw(const QWidget& part);

    TSCGCellChangedEvent OnCellChanged;
    TSCGColChangedEvent OnColChanged;
    TSCGRowChangedEvent OnRowChanged;
    TSCGOutCellTextEvent OnOutCellText;
    TSCGDrawTextOneLineEvent OnDrawTextOneLine;
    TSCGNotifyEvent BeforeDraw;
    // Asked for each data cell as it is drawn; unset, texts are drawn in the font alone.
    std::function<TSCGTextMarks(int ACol, int ARow)> TextMarks;
    TSCGDrawGridCellEvent OnDrawCell;
    // The standard check before a move: clearing CanSelect refuses it.
    TSCGSelectCellEvent OnSelectCell;

signals:
    void Click();
    // Enter or Down on the last row while editing: the grid adds no row by itself.
    void PastLastRow();
    // The current cell or the selection moved, whatever moved it (mouse of any button, keys,
    // the data side).
    void SelectionMoved();
    // A call from Qt failed with message; what it was doing was dropped.
    void Failure(const QString& message);

protected:
    // Paints one cell by the parameter rules; with DefaultDrawing the toolkit paints instead.
    virtual void DrawCell(int ACol, int ARow, const TSCGRect& ARect, TGridDrawState AState);
    // Applies the current cell's settings after a bulk load.
    virtual void Loaded();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    // F2 (edit mode) and a double click open the editor with the caret after the text, as
    // spreadsheets do, so that typing adds to the text instead of replacing it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // A column without any text keeps the default width when fitted, instead of shrinking to
    // a sliver that is hard to hit.
    int sizeHintForColumn(int column) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TSCGCellPainter;
    friend class TSCGCellDelegate;
    friend class TSCGFixedHeader;

    void ViewSelectionChanged();
    void DataSelectionChanged();
    void ApplyOptionsInForce();
    // Ctrl and Shift with an arrow: to the data's edge, extending the selection, or both.
    bool MoveByKey(const QKeyEvent& event);
    // Asks SelectCell about a move to index from the view; failures refuse the move.
    bool AllowMove(const QModelIndex& index);
    // Runs call; a failure is told through Failure and gives false.
    template <typename Call>
    bool Guarded(Call call) {
        try {
            call();
            return true;
        } catch (const std::exception& e) {
            emit Failure(QString::fromUtf8(e.what()));
            return false;
        }
    }
    // Paints a cell from Qt's paint calls; a failing cell is left in the grid's colour.
    void PaintCellGuarded(QPainter& painter, int ACol, int ARow, const QRect& rect);
    // Paints a fixed cell and its fixed grid lines into a header section.
    void PaintFixedCell(QPainter& painter, int ACol, int ARow, const QRect& section);
    void RenderInto(QImage& image, int ACol, int ARow, const QRect& rect, TGridDrawState AState);
    void StandardDrawCell(int ACol, int ARow, const QRect& rect, TGridDrawState AState);
    QFont QtFont(const TSCGFont& font) const;
    QFont CellFont(const TSCGCellParam* param);
    void Repaint();

    TGridData& FGrid;
    TGridTableModel* FModel;
    TSCGCellDelegate* FDelegate;
    std::unique_ptr<TSCGCellParams> FCellParams;
    std::unique_ptr<TSCGCellFonts> FFonts;
    std::unique_ptr<TSCGCellPainter> FPainter;
    TSCGCanvas FCanvas;
    QImage FCellImage;
    QPointer<QWidget> FInplaceEditor;
    QWidget* FCorner = nullptr;
    TSCGFixedHeader* FHorizontalHeader;
    TSCGFixedHeader* FVerticalHeader;
    std::optional<TGridOptions> FAppliedOptions;

    TAlignment FAlignment = TAlignment::taLeftJustify;
    TAlignment FFixedAlignment = TAlignment::taLeftJustify;
    TTextLayout FLayout = TTextLayout::tlTop;
    TTextLayout FFixedLayout = TTextLayout::tlTop;
    bool FFocusDraw = true;
    TSCGColor FFocusCellColor = TSCGSystemColor::scHighlight;
    TSCGColor FFocusCellFontColor = TSCGSystemColor::scHighlightText;
    bool FFocusCellFontColorEnabled = false;
    TImeMode FImeMode = TImeMode::imDontCare;
    bool FCellDivide = true;
    bool FDefaultDrawing = false;
    TSCGColor FColor = TSCGSystemColor::scWindow;
    TSCGColor FFixedColor = TSCGSystemColor::scBtnFace;
    TSCGColor FFontColor = TSCGSystemColor::scWindowText;
    bool FCtl3D = true;
    bool FLoading = false;

    // The cell whose parameter hears the exit notifications of the next move.
    int FLastCol = 0;
    int FLastRow = 0;
    // The cell being drawn and its rectangle, for CellRect.
    int FDrawCol = -1;
    int FDrawRow = -1;
    TSCGRect FDrawRect;
    bool FSyncing = false;
    // The parts painted so far in the current pass of the window's painting.
    QList<const QWidget*> FPaintedParts;
    bool FPassEndQueued = false;
};
