/*
 * A Qt table view that shows a TGridData through TGridTableModel and owns the cell parameters, the
 * named fonts and the cell painter that give cells their own look and behaviour. Data cells,
 * header sections and the corner button are all drawn by rendering one cell at a time into an
 * image through DrawCell. DrawCell uses either Qt's standard painting or the cell painter, and
 * CellRect answers the image's rectangle while a cell is being rendered. The current cell and
 * selection are kept in step both ways between the selection model and the grid data. FSyncing
 * marks an update made by one side so that the other side's handler ignores it. Moves are checked
 * by SelectCell, from the view through AllowMove and from the data side through the model's
 * MoveGuard; SelectCell applies the target parameter's options, font and input mode and fires the
 * exit and enter handlers.
 */
#include "StrColGrid.h"

#include "TextLines.h"

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <new>

#include "CellDelegate.h"
#include "CellPainter.h"
#include "CellRange.h"
#include "FixedHeader.h"
#include "GridTableModel.h"
#include "ImeMode.h"

TStrColGrid::TStrColGrid(TGridData& grid, QWidget* parent)
    : QTableView(parent),
      FGrid(grid),
      FModel(new TGridTableModel(grid, this)),
      FDelegate(new TSCGCellDelegate(*this, this)),
      FCellParams(std::make_unique<TSCGCellParams>(*this)),
      FFonts(std::make_unique<TSCGCellFonts>(*this)),
      FPainter(std::make_unique<TSCGCellPainter>(*this)),
      FHorizontalHeader(new TSCGFixedHeader(*this, Qt::Horizontal, this)),
      FVerticalHeader(new TSCGFixedHeader(*this, Qt::Vertical, this)) {
    // The custom headers are installed before setModel, so they are the ones bound to the model.
    setHorizontalHeader(FHorizontalHeader);
    setVerticalHeader(FVerticalHeader);
    setModel(FModel);
    setItemDelegate(FDelegate);
    setAccessibleName(QStringLiteral("表"));
    setWordWrap(false);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setHighlightSections(false);
    // The fixed row and column are as high and as wide as the other rows and columns.
    horizontalHeader()->setFixedHeight(DefaultRowHeight);
    verticalHeader()->setMinimumWidth(DefaultColWidth);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
    verticalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setInputMethodHints(Qt::ImhPreferLatin);
    // The corner is the fixed cell (0, 0).
    FCorner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (FCorner) {
        FCorner->installEventFilter(this);
    }

    // Both a selection change and a current-index change lead to the same sync toward the grid
    // data.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TStrColGrid::ViewSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TStrColGrid::ViewSelectionChanged);
    connect(FModel, &TGridTableModel::GridSelectionChanged, this,
            &TStrColGrid::DataSelectionChanged);
    // After the grid has been destroyed, the model reports an empty table and there is nothing to
    // sync.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        if (!FModel->HasGrid()) {
            return;
        }
        // A reset drops the selection model's connections' targets: re-show the data's.
        DataSelectionChanged();
        // The current cell may have been moved into range without being asked: take it as
        // the last current cell and put its settings in force.
        FLastCol = FGrid.Col();
        FLastRow = FGrid.Row();
        Guarded([this] { SelectCell(FGrid.Col(), FGrid.Row()); });
    });
    FModel->MoveGuard = [this](int col, int row) {
        // Moves the view has already asked about arrive here while syncing.
        return FSyncing || SelectCell(col, row);
    };
    // The grid's own options go through SetOptions, so the view settings and the editor state
    // follow them from the start.
    SetOptions(grid.Options());
    DataSelectionChanged();
}

// The model and selection model are child objects that outlive this body. Clearing the callbacks
// and connections first keeps them from reaching a grid whose members are being destroyed.
TStrColGrid::~TStrColGrid() {
    FModel->MoveGuard = nullptr;
    FModel->TextEdited = nullptr;
    FModel->EditGuard = nullptr;
    disconnect(selectionModel(), nullptr, this, nullptr);
    disconnect(FModel, nullptr, this, nullptr);
    // A font's release clears the FontName of the parameters naming it, so the parameters
    // must still be there.
    FFonts.reset();
    FCellParams.reset();
}

// An empty handler removes the routing, so typed text goes straight into the grid data again.
void TStrColGrid::SetTextEditedHandler(std::function<void(int, int, std::string)> handler) {
    if (!handler) {
        FModel->TextEdited = nullptr;
        return;
    }
    FModel->TextEdited = [this, handler = std::move(handler)](int col, int row, std::string text) {
        // Called from the editor's commit inside Qt: a failure is told, never thrown through.
        Guarded([&] { handler(col, row, std::move(text)); });
    };
}

void TStrColGrid::SetEditGuard(std::function<bool(int, int)> guard) {
    FModel->EditGuard = std::move(guard);
}

// Only an editor that is open in the view's editing state is committed; otherwise this does
// nothing.
void TStrColGrid::CommitEditor() {
    if (FInplaceEditor && state() == QAbstractItemView::EditingState) {
        commitData(FInplaceEditor);
    }
}

// The grid data stores the base options. What the view applies is the set in force, which a
// parameter of the current cell may replace.
void TStrColGrid::SetOptions(TGridOptions options) {
    FGrid.SetOptions(options);
    ApplyOptionsInForce();
    // With the editor always shown it opens as soon as editing is allowed, not only after the
    // next move.
    const TGridOptions inForce = FGrid.OptionsInForce();
    if (FGrid.Editing() && inForce.Contains(TGridOption::goAlwaysShowEditor) &&
        state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
        edit(currentIndex());
    }
}

// Returning early when nothing changed avoids resetting selection mode, triggers and resize modes
// on every cell move.
void TStrColGrid::ApplyOptionsInForce() {
    const TGridOptions options = FGrid.OptionsInForce();
    if (FAppliedOptions == options) {
        return;
    }
    FAppliedOptions = options;
    // Qt has a single grid switch, so either line option turns it on.
    setShowGrid(options.Contains(TGridOption::goVertLine) ||
                options.Contains(TGridOption::goHorzLine));
    setSelectionMode(options.Contains(TGridOption::goRangeSelect)
                         ? QAbstractItemView::ContiguousSelection
                         : QAbstractItemView::SingleSelection);
    setSelectionBehavior(options.Contains(TGridOption::goRowSelect)
                             ? QAbstractItemView::SelectRows
                             : QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionResizeMode(
        options.Contains(TGridOption::goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(
        options.Contains(TGridOption::goRowSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    setTabKeyNavigation(options.Contains(TGridOption::goTabs));
    if (FGrid.Editing()) {
        // With the editor always shown, the editor follows the current cell.
        setEditTriggers(options.Contains(TGridOption::goAlwaysShowEditor)
                            ? QAbstractItemView::AllEditTriggers
                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    } else {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        if (state() == QAbstractItemView::EditingState) {
            // Moving the current index away and back commits the open editor and closes it.
            const QModelIndex current = currentIndex();
            // FSyncing is saved and restored rather than cleared, so a call made during an outer
            // sync leaves it set. While set, ViewSelectionChanged ignores the two index changes.
            // NoUpdate leaves the selection itself untouched.
            const bool syncing = FSyncing;
            FSyncing = true;
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            FSyncing = syncing;
        }
    }
    Repaint();
}

TSCGFont TStrColGrid::Font() const {
    // QFont carries no colour, so the colour comes from FFontColor.
    const QFont f = font();
    TSCGFont result;
    result.Name = f.family().toStdString();
    // pointSize() is not positive for a pixel-sized font. The point size is then measured and
    // rounded, for example 12.4 becomes 12.
    result.Size = f.pointSize() > 0 ? f.pointSize()
                                    : static_cast<int>(std::lround(QFontInfo(f).pointSizeF()));
    result.Color = FFontColor;
    result.Bold = f.bold();
    result.Italic = f.italic();
    result.Underline = f.underline();
    result.StrikeOut = f.strikeOut();
    return result;
}

void TStrColGrid::SetFont(const TSCGFont& value) {
    FFontColor = value.Color;
    setFont(QtFont(value));
    Repaint();
}

// Starts from the widget font, so an empty name or a size of 0 keeps the grid's face or size. The
// four style flags always overwrite.
QFont TStrColGrid::QtFont(const TSCGFont& value) const {
    QFont f = font();
    if (!value.Name.empty()) {
        f.setFamily(QString::fromStdString(value.Name));
    }
    if (value.Size > 0) {
        f.setPointSize(value.Size);
    }
    f.setBold(value.Bold);
    f.setItalic(value.Italic);
    f.setUnderline(value.Underline);
    f.setStrikeOut(value.StrikeOut);
    return f;
}

QFont TStrColGrid::CellFont(const TSCGCellParam* param) {
    if (param && !param->FontName().empty()) {
        // IndexOf throws for a name the font collection does not know, the same lookup SetFontName
        // relies on.
        return QtFont(FFonts->Items(FFonts->IndexOf(param->FontName())).Font());
    }
    return font();
}

// Loading is switched off before Loaded, so the range and font checks apply again from here.
void TStrColGrid::EndLoad() {
    FLoading = false;
    Loaded();
}

void TStrColGrid::Loaded() {
    // Setting the last cell to the current one means the SelectCell below sees no move. It applies
    // the cell's options, font and input mode without firing exit or enter handlers.
    FLastCol = FGrid.Col();
    FLastRow = FGrid.Row();
    SelectCell(FGrid.Col(), FGrid.Row());
    Repaint();
}

// The cells, both headers and the corner are separate widgets, so each one is invalidated.
void TStrColGrid::Repaint() {
    viewport()->update();
    FHorizontalHeader->viewport()->update();
    FVerticalHeader->viewport()->update();
    if (FCorner) {
        FCorner->update();
    }
}

void TStrColGrid::SetFocusDraw(bool value) {
    FFocusDraw = value;
    Repaint();
}

void TStrColGrid::SetFocusCellColor(TSCGColor value) {
    FFocusCellColor = value;
    Repaint();
}

void TStrColGrid::SetFocusCellFontColor(TSCGColor value) {
    FFocusCellFontColor = value;
    Repaint();
}

void TStrColGrid::SetFocusCellFontColorEnabled(bool value) {
    FFocusCellFontColorEnabled = value;
    Repaint();
}

void TStrColGrid::SetCellDivide(bool value) {
    FCellDivide = value;
    Repaint();
}

void TStrColGrid::SetDefaultDrawing(bool value) {
    FDefaultDrawing = value;
    Repaint();
}

void TStrColGrid::SetColor(TSCGColor value) {
    FColor = value;
    Repaint();
}

void TStrColGrid::SetFixedColor(TSCGColor value) {
    FFixedColor = value;
    Repaint();
}

void TStrColGrid::SetCtl3D(bool value) {
    FCtl3D = value;
    Repaint();
}

// An editor opened later gets its mode in CreateEditor, where a parameter's own mode takes
// precedence.
void TStrColGrid::SetImeMode(TImeMode value) {
    FImeMode = value;
    ::SetImeMode(*this, value);
    if (FInplaceEditor) {
        ::SetImeMode(*FInplaceEditor, value);
    }
}

TSCGCellParam* TStrColGrid::FindCellParam(int ACol, int ARow, bool ACreate) {
    // An existing parameter, including one whose range covers the cell, is returned unchanged.
    if (TSCGCellParam* found = FCellParams->Find(ACol, ARow)) {
        return found;
    }
    if (!ACreate) {
        return nullptr;
    }
    // The new single-cell parameter gets the grid's colours, explicitly enabled, so the cell looks
    // unchanged until it is edited. For example, (3,0) is a fixed cell and gets FFixedColor. Each
    // setter notifies the collection separately.
    TSCGCellParam& param = FCellParams->Add();
    param.SetCaption({});
    param.SetFontColor(FFontColor);
    param.SetCellColor(TGridData::IsFixedCell(ACol, ARow) ? FFixedColor : FColor);
    param.SetCellColorEnabled(true);
    param.SetFontColorEnabled(true);
    param.SetCol(ACol);
    param.SetRow(ARow);
    return &param;
}

void TStrColGrid::DrawCellBackground(int ACol, int ARow, bool AFocusPaint, TSCGCellParam* AParam,
                                     TGridDrawState AState) {
    FPainter->DrawCellBackground(ACol, ARow, AFocusPaint, AParam, AState);
}

void TStrColGrid::DrawCell(int ACol, int ARow, const TSCGRect& ARect, TGridDrawState AState) {
    // The exclusive Right/Bottom are converted to a QRect width and height, for example Left 10
    // and Right 74 give width 64.
    if (FDefaultDrawing) {
        StandardDrawCell(ACol, ARow, QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()),
                         AState);
        return;
    }
    FPainter->DrawCell(ACol, ARow, ARect, AState);
}

void TStrColGrid::StandardDrawCell(int ACol, int ARow, const QRect& rect, TGridDrawState AState) {
    // The painter belongs to the canvas that RenderInto opens, so this is valid only during a
    // render.
    QPainter& painter = FCanvas.Painter();
    // Data cells get a Base fill and then the delegate's own painting. Fixed row and column cells
    // use the header's standard section painting, and the corner gets a plain header control.
    if (ACol >= TGridData::FixedCols && ARow >= TGridData::FixedRows) {
        painter.fillRect(rect, palette().color(QPalette::Active, QPalette::Base));
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = rect;
        if (AState.Contains(TGridDrawFlag::gdSelected)) {
            option.state |= QStyle::State_Selected;
        }
        if (AState.Contains(TGridDrawFlag::gdFocused)) {
            option.state |= QStyle::State_HasFocus;
        }
        FDelegate->PaintStandard(
            &painter, option,
            FModel->index(ARow - TGridData::FixedRows, ACol - TGridData::FixedCols));
    } else if (ARow == 0 && ACol > 0) {
        FHorizontalHeader->PaintStandard(&painter, rect, ACol - TGridData::FixedCols);
    } else if (ACol == 0 && ARow > 0) {
        FVerticalHeader->PaintStandard(&painter, rect, ARow - TGridData::FixedRows);
    } else {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = rect;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

TSCGRect TStrColGrid::CellRect(int ACol, int ARow) const {
    // While a cell is being rendered, its rectangle is the image rectangle, not its place in the
    // view.
    if (ACol == FDrawCol && ARow == FDrawRow) {
        return FDrawRect;
    }
    QRect rect;
    if (!TGridData::IsFixedCell(ACol, ARow)) {
        rect = visualRect(FModel->index(ARow - TGridData::FixedRows, ACol - TGridData::FixedCols));
    } else {
        // Fixed cells are measured from the header sections, one pixel short for the grid line. A
        // section at x 100, 64 wide, gives Left 100 and Right 163.
        const int line = 1;
        const int x = ACol == 0 ? 0 : FHorizontalHeader->sectionViewportPosition(ACol - 1);
        const int y = ARow == 0 ? 0 : FVerticalHeader->sectionViewportPosition(ARow - 1);
        const int w =
            ACol == 0 ? FVerticalHeader->width() : FHorizontalHeader->sectionSize(ACol - 1);
        const int h =
            ARow == 0 ? FHorizontalHeader->height() : FVerticalHeader->sectionSize(ARow - 1);
        rect = QRect(x, y, w - line, h - line);
    }
    // QRect's right and bottom are inclusive; the result is exclusive, hence the +1.
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

TGridDrawState TStrColGrid::DrawState(int ACol, int ARow) const {
    // Fixed cells are never marked selected or focused.
    if (TGridData::IsFixedCell(ACol, ARow)) {
        return {TGridDrawFlag::gdFixed};
    }
    TGridDrawState state;
    if (FGrid.Selection().Contains(ACol, ARow)) {
        state = state.With(TGridDrawFlag::gdSelected);
    }
    // As on the platform, the current cell counts as focused only while the grid has the
    // keyboard focus; otherwise it is drawn like the other selected cells.
    if (ACol == FGrid.Col() && ARow == FGrid.Row() && HasKeyboardFocus()) {
        state = state.With(TGridDrawFlag::gdFocused);
    }
    return state;
}

bool TStrColGrid::HasKeyboardFocus() const {
    // Focus held by a descendant, such as the in-place editor, counts as the grid's focus.
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void TStrColGrid::RenderInto(QImage& image, int ACol, int ARow, const QRect& rect,
                             TGridDrawState AState) {
    // The guard closes the canvas and clears the drawn cell even when DrawCell throws, so CellRect
    // falls back to view geometry afterwards.
    struct TDrawing {
        TStrColGrid& grid;
        ~TDrawing() {
            grid.FCanvas.End();
            grid.FDrawCol = -1;
            grid.FDrawRow = -1;
        }
    } drawing{*this};
    FCanvas.Begin(image, rect.topLeft(), palette());
    FDrawCol = ACol;
    FDrawRow = ARow;
    FDrawRect = {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    DrawCell(ACol, ARow, FDrawRect, AState);
}

QImage TStrColGrid::RenderCell(int ACol, int ARow, const QRect& rect, TGridDrawState AState) {
    // Each call gets a fresh image of the rectangle's size, filled black before drawing.
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    RenderInto(image, ACol, ARow, rect, AState);
    return image;
}

void TStrColGrid::PaintCell(QPainter& painter, int ACol, int ARow, const QRect& rect,
                            TGridDrawState AState) {
    if (rect.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // The image is sized in device pixels, for example 64×20 at ratio 1.5 becomes 96×30. It is
    // reused while size and ratio stay the same, and drawn back at the rectangle's logical size.
    const QSize size(static_cast<int>(std::ceil(rect.width() * ratio)),
                     static_cast<int>(std::ceil(rect.height() * ratio)));
    if (FCellImage.size() != size || FCellImage.devicePixelRatio() != ratio) {
        FCellImage = QImage(size, QImage::Format_RGB32);
        FCellImage.setDevicePixelRatio(ratio);
    }
    RenderInto(FCellImage, ACol, ARow, rect, AState);
    painter.drawImage(rect.topLeft(), FCellImage);
}

void TStrColGrid::PaintCellGuarded(QPainter& painter, int ACol, int ARow, const QRect& rect) {
    // Once the grid data is gone, cells show only the button colour and nothing reads the grid.
    if (!FModel->HasGrid()) {
        painter.fillRect(rect, palette().color(QPalette::Active, QPalette::Button));
        return;
    }
    // If rendering fails, the cell still gets its plain background, fixed or normal colour
    // resolved against the palette.
    if (!Guarded([&] { PaintCell(painter, ACol, ARow, rect, DrawState(ACol, ARow)); })) {
        painter.fillRect(
            rect, TSCGCanvas::Resolve(TGridData::IsFixedCell(ACol, ARow) ? FFixedColor : FColor,
                                      palette()));
    }
}

void TStrColGrid::PaintFixedCell(QPainter& painter, int ACol, int ARow, const QRect& section) {
    QRect cell = section;
    // The lines are drawn only for custom drawing. Qt's standard header painting draws its own
    // frame.
    if (!FDefaultDrawing && FModel->HasGrid()) {
        // The fixed grid lines take the last column and row of pixels, as the data cells'
        // lines do.
        const TGridOptions options = OptionsInForce();
        const QColor line(Qt::black);
        if (options.Contains(TGridOption::goFixedVertLine)) {
            // For a section spanning x 0..63, the line takes x 63 and the cell keeps 0..62.
            painter.fillRect(QRect(section.right(), section.top(), 1, section.height()), line);
            cell.setRight(cell.right() - 1);
        }
        if (options.Contains(TGridOption::goFixedHorzLine)) {
            painter.fillRect(QRect(section.left(), section.bottom(), section.width(), 1), line);
            cell.setBottom(cell.bottom() - 1);
        }
    }
    PaintCellGuarded(painter, ACol, ARow, cell);
}

QString TStrColGrid::CutOffText(int ACol, int ARow) {
    // Only data cells inside the grid can be cut off; anything else yields an empty string.
    if (TGridData::IsFixedCell(ACol, ARow) || ACol >= FGrid.ColCount() ||
        ARow >= FGrid.RowCount()) {
        return {};
    }
    const TSCGCellParam* param = FindCellParam(ACol, ARow, false);
    const std::string text = FPainter->CellText(ACol, ARow, param);
    if (text.empty()) {
        return {};
    }
    const TSCGRect cell = CellRect(ACol, ARow);
    const QFontMetrics metrics(CellFont(param));
    const QString whole = QString::fromStdString(text);
    // The text keeps 2 pixels from either side; emboldening draws it again one pixel further
    // right for each extra stroke.
    const int room = cell.Width() - 4 - std::max(0, param ? param->FontWidth() - 1 : 0);
    // The result is the whole text when it does not fit and empty when it does. Example room:
    // width 80 with FontWidth 3 gives 80 − 4 − 2 = 74 pixels.
    if (!FCellDivide) {
        // Wrapped at the room with an unbounded height, so the measured height shows how many
        // wrapped lines the text needs.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room, 0x3FFFFF), Qt::TextWordWrap, whole);
        return needed.width() > room || needed.height() > cell.Height() - 4 ? whole : QString();
    }
    std::vector<std::string> lines;
    TSCGCellPainter::SplitLines(text, lines);
    // A single line is only checked for width; the height check needs two or more lines.
    if (lines.size() > 1 && static_cast<int>(lines.size()) * metrics.height() > cell.Height()) {
        return whole;
    }
    for (const std::string& line : lines) {
        if (metrics.horizontalAdvance(QString::fromStdString(line)) > room) {
            return whole;
        }
    }
    return {};
}

void TStrColGrid::SetNumbered(bool numbered) {
    FModel->SetNumbered(numbered);
    Repaint();
}

void TStrColGrid::FitColumnsToContents() {
    resizeColumnsToContents();
}

void TStrColGrid::FitOpenedRows(int maxLines) {
    // Only the first 10,000 data rows are measured, which bounds the time spent on large grids.
    constexpr int kMeasuredRows = 10'000;
    const int rows = std::min(FGrid.RowCount(), TGridData::FixedRows + kMeasuredRows);
    for (int row = TGridData::FixedRows; row < rows; ++row) {
        int lines = 1;
        // The inner scan stops once a cell reaches maxLines. Lines of 1 and 3 with maxLines 2 give
        // a height of 2 × DefaultRowHeight.
        for (int col = TGridData::FixedCols; col < FGrid.ColCount() && lines < maxLines; ++col) {
            int count = 0;
            VisitLines(FGrid.Cells(col, row), [&](std::string_view) { ++count; });
            lines = std::max(lines, std::min(count, maxLines));
        }
        const int height = lines * DefaultRowHeight;
        // A row is resized only when its height differs, which avoids needless layout work.
        if (verticalHeader()->sectionSize(row - TGridData::FixedRows) != height) {
            setRowHeight(row - TGridData::FixedRows, height);
        }
    }
}

void TStrColGrid::FitOpenedColumns(int maxWidth) {
    constexpr int kMeasuredColumns = 64;
    const int columns = std::min(FModel->columnCount(), kMeasuredColumns);
    for (int column = 0; column < columns; ++column) {
        // The upper bound is raised to at least DefaultColWidth, so a small maxWidth still gives a
        // valid clamp range and the default width.
        setColumnWidth(column, std::clamp(sizeHintForColumn(column), DefaultColWidth,
                                          std::max(maxWidth, DefaultColWidth)));
    }
}

void TStrColGrid::CallBeforeDraw(const QWidget& part) {
    // Qt paints the cells, each header and the corner as widgets of their own, each at most
    // once in a pass of the window's painting: BeforeDraw belongs to the pass, before its first
    // part. A pass is over once control is back in the event loop, or when a part it has
    // already painted paints again (a grab or repaint straight after it).
    if (!FPaintedParts.contains(&part)) {
        // A part not yet in the list joins the current pass. Only the first part of a pass, when
        // the list was empty, goes on to the rest of the method.
        FPaintedParts.push_back(&part);
        if (FPaintedParts.size() > 1) {
            return;
        }
    } else {
        // A part that paints again starts a new pass with itself as the first part.
        FPaintedParts = {&part};
    }
    // One zero-delay timer per pass; it runs once control is back in the event loop and ends the
    // pass.
    if (!FPassEndQueued) {
        FPassEndQueued = true;
        QTimer::singleShot(0, this, [this] {
            FPassEndQueued = false;
            FPaintedParts.clear();
        });
    }
    if (BeforeDraw) {
        Guarded([this] { BeforeDraw(*this); });
    }
}

QWidget* TStrColGrid::CreateEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // View indices are turned into grid coordinates to find the cell's parameter.
    const TSCGCellParam* param = FindCellParam(index.column() + TGridData::FixedCols,
                                               index.row() + TGridData::FixedRows, false);
    // The font lookup may fail: before the editor exists, so that nothing is left behind.
    const QFont editorFont = CellFont(param);
    QWidget* editor = FDelegate->StandardEditor(parent, option, index);
    if (!editor) {
        return nullptr;
    }
    // Kept so that later moves and input-mode changes can restyle the open editor.
    FInplaceEditor = editor;
    editor->setFont(editorFont);
    ::SetImeMode(*editor, param && param->ImeModeEnabled() ? param->ImeMode() : FImeMode);
    return editor;
}

bool TStrColGrid::SelectCell(int ACol, int ARow) {
    // OnSelectCell's answer is what is returned at the end.
    bool allowed = true;
    if (OnSelectCell) {
        OnSelectCell(*this, ACol, ARow, allowed);
    }
    TSCGCellParam* next = FindCellParam(ACol, ARow, false);
    TSCGCellParam* previous = FindCellParam(FLastCol, FLastRow, false);
    // The open editor takes the new cell's font and input mode.
    if (FInplaceEditor) {
        FInplaceEditor->setFont(CellFont(next));
        ::SetImeMode(*FInplaceEditor, next && next->ImeModeEnabled() ? next->ImeMode() : FImeMode);
    }
    // The target parameter's options replace the base set only when OptionsEnabled is set.
    FGrid.SetOptionsInForce(next && next->OptionsEnabled() ? next->Options() : FGrid.Options());
    ApplyOptionsInForce();

    const int oldCol = FLastCol;
    const int oldRow = FLastRow;
    // Moving from (2,3) to (2,5) calls OnExitCell, OnExitRow, OnEnterCell, OnEnterRow,
    // OnCellChanged and OnRowChanged, but none of the column handlers.
    if (ACol != oldCol || ARow != oldRow) {
        const bool colMoves = ACol != oldCol;
        const bool rowMoves = ARow != oldRow;
        try {
            if (previous && previous->OnExitCell) {
                previous->OnExitCell(*previous, *this, oldCol, oldRow, ACol, ARow);
            }
            if (previous && colMoves && previous->OnExitCol) {
                previous->OnExitCol(*previous, *this, oldCol, ACol);
            }
            if (previous && rowMoves && previous->OnExitRow) {
                previous->OnExitRow(*previous, *this, oldRow, ARow);
            }
            if (next && next->OnEnterCell) {
                next->OnEnterCell(*next, *this, oldCol, oldRow, ACol, ARow);
            }
            if (next && colMoves && next->OnEnterCol) {
                next->OnEnterCol(*next, *this, oldCol, ACol);
            }
            if (next && rowMoves && next->OnEnterRow) {
                next->OnEnterRow(*next, *this, oldRow, ARow);
            }
            if (OnCellChanged) {
                OnCellChanged(*this, oldCol, oldRow, ACol, ARow);
            }
            if (colMoves && OnColChanged) {
                OnColChanged(*this, oldCol, ACol);
            }
            if (rowMoves && OnRowChanged) {
                OnRowChanged(*this, oldRow, ARow);
            }
        } catch (const std::bad_alloc&) {
            // Memory running out is no refusal of the move: the program's handler reports it.
            throw;
        } catch (const std::exception&) {
            // A handler refuses the move by raising; the refusal is all it says, nothing is
            // shown.
            return false;
        }
    }
    // Reached only when no handler refused. After a refusal the last cell stays as it was, so the
    // next attempt is again compared with the old cell.
    FLastCol = ACol;
    FLastRow = ARow;
    return allowed;
}

bool TStrColGrid::AllowMove(const QModelIndex& index) {
    const int col = index.column() + TGridData::FixedCols;
    const int row = index.row() + TGridData::FixedRows;
    // Staying on the current cell needs no handlers.
    if (col == FGrid.Col() && row == FGrid.Row()) {
        return true;
    }
    bool allowed = false;
    // Any failure caught by Guarded leaves allowed false, so the move is refused.
    Guarded([&] { allowed = SelectCell(col, row); });
    return allowed;
}

void TStrColGrid::ViewSelectionChanged() {
    // Changes made while syncing come from the data side or were already asked about.
    if (FSyncing) {
        return;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    const int col = current.column() + TGridData::FixedCols;
    const int row = current.row() + TGridData::FixedRows;
    const bool moved = col != FGrid.Col() || row != FGrid.Row();
    // A move to the last accepted cell was already asked about, for example by mousePressEvent,
    // and is not asked again.
    if (moved && (col != FLastCol || row != FLastRow) && !AllowMove(current)) {
        // A move the view made without asking first (a header click, say): show the data
        // side's cell again once the view has finished.
        QTimer::singleShot(0, this, &TStrColGrid::DataSelectionChanged);
        return;
    }
    int anchorCol = col;
    int anchorRow = row;
    const QItemSelection selection = selectionModel()->selection();
    if (!selection.isEmpty()) {
        // View ranges are 0-based, hence the +1. A dragged range over view columns 1..3 is grid
        // columns 2..4; with the current cell at column 2, the anchor column is 4.
        const QItemSelectionRange range = selection.first();
        // The anchor is the corner of the dragged rectangle opposite the current cell.
        anchorCol = (col == range.left() + 1) ? range.right() + 1 : range.left() + 1;
        anchorRow = (row == range.top() + 1) ? range.bottom() + 1 : range.top() + 1;
    }
    const int oldCol = FGrid.Col();
    const int oldRow = FGrid.Row();
    const TGridRect oldSelection = FGrid.Selection();
    // FSyncing keeps the model's MoveGuard and DataSelectionChanged from reacting to a change the
    // view made itself.
    FSyncing = true;
    FGrid.SelectRange(anchorCol, anchorRow, col, row);
    FSyncing = false;
    // SelectionMoved is emitted only when the current cell or the selection actually changed.
    if (oldCol != FGrid.Col() || oldRow != FGrid.Row() || !(oldSelection == FGrid.Selection())) {
        emit SelectionMoved();
    }
}

void TStrColGrid::DataSelectionChanged() {
    // With no rows, no valid index exists to select.
    if (FSyncing || FModel->rowCount() == 0) {
        return;
    }
    FSyncing = true;
    const TGridRect& rect = FGrid.Selection();
    // Grid coordinates are 1-based and view indices 0-based, hence the −1 on each corner.
    const QItemSelection selection(FModel->index(rect.Top - 1, rect.Left - 1),
                                   FModel->index(rect.Bottom - 1, rect.Right - 1));
    selectionModel()->setCurrentIndex(FModel->index(FGrid.Row() - 1, FGrid.Col() - 1),
                                      QItemSelectionModel::NoUpdate);
    // FSyncing is still set here, so the selection model's signals do not flow back into
    // ViewSelectionChanged.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FSyncing = false;
    emit SelectionMoved();
}

void TStrColGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The move is asked about before Qt changes the current cell, and a refused click is
    // swallowed.
    if (index.isValid() && !AllowMove(index)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TStrColGrid::mouseMoveEvent(QMouseEvent* event) {
    if (state() == QAbstractItemView::DragSelectingState) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // During a drag selection, each new cell under the pointer is asked about as well.
        if (index.isValid() && index != currentIndex() && !AllowMove(index)) {
            event->accept();
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void TStrColGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // Click follows the base handling, so the new current cell is already in place.
    if (event->button() == Qt::LeftButton) {
        emit Click();
    }
}

void TStrColGrid::keyPressEvent(QKeyEvent* event) {
    if (!FModel->HasGrid()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // A snapshot of the current cell and selection, to detect any change the key made.
    const int col = FGrid.Col();
    const int row = FGrid.Row();
    const TGridRect selection = FGrid.Selection();
    if (MoveByKey(*event)) {
        event->accept();
    } else {
        // On the last row the base handling has nowhere to move, so PastLastRow lets the owner add
        // a row.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
            FGrid.Editing() && row == FGrid.RowCount() - 1) {
            emit PastLastRow();
        }
        QTableView::keyPressEvent(event);
    }
    if (col != FGrid.Col() || row != FGrid.Row() || !(selection == FGrid.Selection())) {
        emit Click();
    }
}

bool TStrColGrid::MoveByKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Keys without modifiers, and keys with any modifier other than Ctrl or Shift, are left to Qt;
    // the keypad flag is ignored.
    if (modifiers == Qt::NoModifier ||
        (modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier)) != Qt::NoModifier) {
        return false;
    }
    int dCol = 0;
    int dRow = 0;
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    std::optional<std::pair<int, int>> edge;
    switch (event.key()) {
        // Home and End as spreadsheets have them: the row's first or last cell, with Ctrl the
        // table's; with Shift the selection reaches there.
        case Qt::Key_Home:
            // Column 1 and row 1 are the first data cells; ColCount − 1 and RowCount − 1 are the
            // last.
            edge = std::pair(1, control ? 1 : FGrid.Row());
            break;
        case Qt::Key_End:
            edge = std::pair(FGrid.ColCount() - 1, control ? FGrid.RowCount() - 1 : FGrid.Row());
            break;
        case Qt::Key_Left:
            dCol = -1;
            break;
        case Qt::Key_Right:
            dCol = 1;
            break;
        case Qt::Key_Up:
            dRow = -1;
            break;
        case Qt::Key_Down:
            dRow = 1;
            break;
        default:
            return false;
    }
    const int col = FGrid.Col();
    const int row = FGrid.Row();
    // Plain keys never reach here, so the clamped branch serves Shift alone. Shift+Right on the
    // last column stays on that column.
    const auto [toCol, toRow] =
        edge      ? *edge
        : control ? DataEdge(FGrid, col, row, dCol, dRow)
                  : std::pair(std::clamp(col + dCol, 1, FGrid.ColCount() - 1),
                              std::clamp(row + dRow, 1, FGrid.RowCount() - 1));
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        // The selection's corner opposite the current cell stays; the current cell is the end
        // that moves, as with a drag.
        const TGridRect selection = FGrid.Selection();
        // The anchor is the corner opposite the current cell, as in ViewSelectionChanged.
        const int anchorCol = col == selection.Left ? selection.Right : selection.Left;
        const int anchorRow = row == selection.Top ? selection.Bottom : selection.Top;
        FGrid.SelectRange(anchorCol, anchorRow, toCol, toRow);
    } else {
        FGrid.SetCurrent(toCol, toRow);
    }
    // The view scrolls to wherever the grid data placed the current cell.
    scrollTo(FModel->index(FGrid.Row() - TGridData::FixedRows, FGrid.Col() - TGridData::FixedCols));
    return true;
}

bool TStrColGrid::MoveCurrentTo(int col, int row) {
    const QModelIndex target =
        FModel->index(row - TGridData::FixedRows, col - TGridData::FixedCols);
    // An index outside the data cells, such as column 0, is invalid, so there is no move.
    if (!target.isValid() || (col == FGrid.Col() && row == FGrid.Row())) {
        return false;
    }
    // The view's change goes through ViewSelectionChanged and its checks. Success is read back
    // from the grid data, because the move may be refused.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    const bool moved = col == FGrid.Col() && row == FGrid.Row();
    if (moved) {
        emit Click();
    }
    return moved;
}

bool TStrColGrid::EditorKey(const QLineEdit& editor, const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int col = FGrid.Col();
    const int row = FGrid.Row();
    const bool plain = modifiers == Qt::NoModifier;
    switch (event.key()) {
        case Qt::Key_Left:
            // Left leaves the cell only when the cursor is at the start with nothing selected.
            if (plain && !editor.hasSelectedText() && editor.cursorPosition() == 0) {
                MoveCurrentTo(col - 1, row);
                return true;
            }
            return false;
        case Qt::Key_Right:
            if (plain && !editor.hasSelectedText() &&
                editor.cursorPosition() == editor.text().size()) {
                MoveCurrentTo(col + 1, row);
                return true;
            }
            return false;
        case Qt::Key_Tab:
            if (plain) {
                MoveCurrentTo(col + 1, row);
                return true;
            }
            return false;
        case Qt::Key_Backtab:
            // No modifier check: Shift+Tab arrives as Backtab with Shift held.
            MoveCurrentTo(col - 1, row);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!plain) {
                return false;
            }
            // The key is consumed even when MoveCurrentTo is refused or the target is off the
            // grid.
            if (row == FGrid.RowCount() - 1) {
                // Nothing to move to: the text is put in, and the owner tells how a row is added.
                commitData(FInplaceEditor);
                emit PastLastRow();
            } else {
                MoveCurrentTo(col, row + 1);
            }
            return true;
        case Qt::Key_Down:
            if (plain && row == FGrid.RowCount() - 1) {
                emit PastLastRow();
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool TStrColGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The editor is created during the base call, which is when FInplaceEditor is set.
    const bool opened = QTableView::edit(index, trigger, event);
    // Opened by F2, a double click or edit mode turned on; a typed key still replaces the text.
    const bool asked =
        trigger == EditKeyPressed || trigger == DoubleClicked || trigger == AllEditTriggers;
    if (opened && asked && FInplaceEditor) {
        // Clearing the selection and putting the cursor at the end keeps the existing text for
        // appending.
        if (auto* line = qobject_cast<QLineEdit*>(FInplaceEditor.data())) {
            line->deselect();
            line->end(false);
        }
    }
    return opened;
}

void TStrColGrid::keyboardSearch(const QString&) {
    // Typed letters never move the current cell: the string grid has no search by typing.
}

QModelIndex TStrColGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // A refused move returns the current index, so the cursor stays where it is.
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    if (target.isValid() && target != currentIndex() && !AllowMove(target)) {
        return currentIndex();
    }
    return target;
}

int TStrColGrid::sizeHintForColumn(int column) const {
    const int col = column + TGridData::FixedCols;
    // An empty column keeps DefaultColWidth instead of Qt's hint. The scan stops at the first
    // non-empty cell.
    for (int row = TGridData::FixedRows; row < FGrid.RowCount(); ++row) {
        if (!FGrid.Cells(col, row).empty()) {
            return QTableView::sizeHintForColumn(column);
        }
    }
    return DefaultColWidth;
}

void TStrColGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!FModel->HasGrid()) {
        return;
    }
    // Regaining focus re-applies the current cell's parameter settings. Handlers fire only if the
    // current cell differs from the last accepted one.
    Guarded([this] { SelectCell(FGrid.Col(), FGrid.Row()); });
    viewport()->update();
}

void TStrColGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Highlight and focus frame depend on the focus.
    viewport()->update();
}

void TStrColGrid::paintEvent(QPaintEvent* event) {
    // The viewport is registered as the cell part of the paint pass.
    CallBeforeDraw(*viewport());
    QTableView::paintEvent(event);
}

bool TStrColGrid::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the button's own painting, so the corner shows fixed cell (0, 0)
    // instead.
    if (watched == FCorner && event->type() == QEvent::Paint) {
        QPainter painter(FCorner);
        CallBeforeDraw(*FCorner);
        PaintFixedCell(painter, 0, 0, FCorner->rect());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
