#include "PreviewDock.h"

#include "ErrorBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <exception>

#include "TableDocument.h"

namespace {

// Qt's rich text reads these; what it cannot draw it leaves out.
constexpr const char* kPreviewStyle =
    "table { border-collapse: collapse; margin-top: 6px; margin-bottom: 6px; }"
    "td, th { border: 1px solid #8a8a8a; padding: 3px; }"
    "th { font-weight: bold; }"
    "thead td, thead th { background-color: #dce6f4; }"
    "tfoot td, tfoot th { background-color: #f4ead6; }"
    "tbody td, tbody th { background-color: #ffffff; }"
    "caption { font-weight: bold; }"
    "p.left-out { color: #707070; font-style: italic; }";

const QColor kCurrentCellColor(255, 224, 120);

// While keys are being pressed or the wheel turned, a refresh waits until they pause this long,
// so that typing, moving and scrolling through the grid never wait for a render.
constexpr int kInputPauseMs = 400;

bool IsUserInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::Wheel;
}

QString LeftOutLine(const TPreviewMarkup& markup) {
    QStringList parts;
    if (markup.RowsLeftOut > 0) {
        parts << QStringLiteral("%1 行").arg(markup.RowsLeftOut);
    }
    if (markup.ColsLeftOut > 0) {
        parts << QStringLiteral("%1 列").arg(markup.ColsLeftOut);
    }
    if (parts.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "<p class=\"left-out\">（行 %1–%2、列 %3–%4 を表示。ほかの %5 は省略）</p>")
        .arg(markup.Window.Top)
        .arg(markup.Window.Bottom)
        .arg(markup.Window.Left)
        .arg(markup.Window.Right)
        .arg(parts.join(QStringLiteral("、")));
}

}  // namespace

TPreviewDock::TPreviewDock(TTableDocument& document,
                           std::function<TOutputPreferences()> preferences, QWidget* parent)
    : QDockWidget(QStringLiteral("プレビュー"), parent),
      FDocument(document),
      FPreferences(std::move(preferences)),
      FAnnouncer(document),
      FBrowser(new QTextBrowser(this)),
      FInputPauseMs(kInputPauseMs) {
    setObjectName(QStringLiteral("PreviewDock"));
    FBrowser->setOpenLinks(false);
    // A scroll bar that comes and goes with the picture's height changes the width the picture
    // is laid out for, and the layout is done twice.
    FBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every event passes here once: the key and button presses anywhere in the program, and
    // the clicks in the picture.
    QCoreApplication::instance()->installEventFilter(this);
    setWidget(FBrowser);
    // A burst of changes (a load, a command of several steps, fast typing) renders once.
    FRefreshTimer.setSingleShot(true);
    FRefreshTimer.setInterval(0);
    connect(&FRefreshTimer, &QTimer::timeout, this, &TPreviewDock::Render);
    FDocument.AddListener(*this);
}

void TPreviewDock::ScheduleRefresh() {
    const bool typing = FLastInput.isValid() && FLastInput.elapsed() < FInputPauseMs;
    FRefreshTimer.start(typing ? FInputPauseMs : 0);
}

TPreviewDock::~TPreviewDock() {
    FDocument.RemoveListener(*this);
}

void TPreviewDock::TableChanged(const TTableChange&) {
    // A hidden preview costs nothing; it renders when it is shown again.
    if (isVisible()) {
        ScheduleRefresh();
    }
}

void TPreviewDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    FRefreshTimer.start(0);
}

void TPreviewDock::PreferencesChanged() {
    if (isVisible()) {
        ScheduleRefresh();
    }
}

void TPreviewDock::Refresh() {
    FRefreshTimer.stop();
    Render();
}

void TPreviewDock::Render() {
    ++FRenderCount;
    const TGridData& grid = FDocument.Grid();
    FWindow = PreviewWindowAround(grid.ColCount() - 1, grid.RowCount() - 1, grid.Col(), grid.Row());
    FPlaces.clear();
    FCells.clear();
    FTableIndex.clear();
    FHighlighted = {0, 0};
    const int scroll = FBrowser->verticalScrollBar()->value();
    try {
        const TPreviewMarkup markup =
            BuildPreviewMarkup(FDocument, FPreferences(), FWriter, FWindow);
        QString html = QString::fromUtf8(markup.Bytes);
        const QString leftOut = LeftOutLine(markup);
        html.insert(html.lastIndexOf(QStringLiteral("</body>")), leftOut);
        FError.clear();
        FBrowser->setHtml(QStringLiteral("<html><head><style>%1</style></head>%2</html>")
                              .arg(QLatin1String(kPreviewStyle), html));
        MapCells(markup);
    } catch (const std::exception& e) {
        FError = TErrorBox::MessageOf(e);
        FBrowser->setHtml(
            QStringLiteral("<html><body><p style=\"color: #b00000;\">%1</p></body></html>")
                .arg(FError.toHtmlEscaped()));
    }
    FBrowser->verticalScrollBar()->setValue(scroll);
    Highlight(grid.Col(), grid.Row());
    emit Rendered();
}

void TPreviewDock::MapCells(const TPreviewMarkup& markup) {
    // The tables of the picture hold the markup's tr in markup order, each row's own cells
    // (not the ones Qt adds to even out short rows) in order.
    std::size_t next = 0;
    int tableIndex = 0;
    for (QTextFrame* frame : FBrowser->document()->rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            continue;
        }
        FTableIndex.insert(table, tableIndex);
        for (int r = 0; r < table->rows() && next < markup.Rows.size(); ++r, ++next) {
            const auto& cells = markup.Rows[next];
            std::size_t k = 0;
            for (int c = 0; c < table->columns() && k < cells.size(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c) {
                    continue;
                }
                FPlaces[cells[k]] = {table, r, c};
                FCells[{tableIndex, r, c}] = cells[k];
                ++k;
            }
        }
        ++tableIndex;
    }
}

TPreviewDock::TCellPlace TPreviewDock::PlaceOf(int col, int row) const {
    const auto found = FPlaces.find({col, row});
    return found == FPlaces.end() ? TCellPlace{} : found->second;
}

QPoint TPreviewDock::GridCellAt(const QPoint& at) const {
    const QTextCursor cursor = FBrowser->cursorForPosition(at);
    QTextTable* table = cursor.currentTable();
    if (!table || !FTableIndex.contains(table)) {
        return {};
    }
    const QTextTableCell cell = table->cellAt(cursor);
    const auto found = FCells.find({FTableIndex.value(table), cell.row(), cell.column()});
    return found == FCells.end() ? QPoint() : QPoint(found->second.first, found->second.second);
}

QString TPreviewDock::AnnouncementAt(const QPoint& at) {
    const QPoint cell = GridCellAt(at);
    if (cell.x() <= 0) {
        return {};
    }
    // The hover tells what a reader says arriving from elsewhere: the caption comes first.
    const std::optional<TAnnouncement> announcement =
        FAnnouncer.Announce(cell.x(), cell.y(), FPreferences());
    return announcement ? QString::fromStdString(announcement->Spoken(true)) : QString();
}

void TPreviewDock::FollowCurrent() {
    const TGridData& grid = FDocument.Grid();
    if (!isVisible()) {
        return;
    }
    if (!FWindow.Contains(grid.Col(), grid.Row()) && FError.isEmpty()) {
        ScheduleRefresh();
        return;
    }
    Highlight(grid.Col(), grid.Row());
}

void TPreviewDock::Highlight(int col, int row) {
    if (FHighlighted == std::pair(col, row)) {
        return;
    }
    // Painted over the picture: a format of the cell itself would lay the table out again.
    QList<QTextEdit::ExtraSelection> selections;
    FHighlighted = {0, 0};
    if (const TCellPlace place = PlaceOf(col, row); place.Table) {
        const QTextTableCell cell = place.Table->cellAt(place.Row, place.Column);
        QTextEdit::ExtraSelection selection;
        selection.cursor = cell.firstCursorPosition();
        selection.cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        selection.format.setBackground(kCurrentCellColor);
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
        FHighlighted = {col, row};
        FBrowser->setTextCursor(cell.firstCursorPosition());
        FBrowser->ensureCursorVisible();
    }
    FBrowser->setExtraSelections(selections);
}

bool TPreviewDock::eventFilter(QObject* watched, QEvent* event) {
    if (IsUserInput(event->type())) {
        FLastInput.start();
        if (FRefreshTimer.isActive()) {
            FRefreshTimer.start(FInputPauseMs);
        }
    }
    if (watched == FBrowser->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        try {
            text = AnnouncementAt(help->pos());
        } catch (const std::exception& e) {
            text = TErrorBox::MessageOf(e);
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, FBrowser->viewport());
        }
        return true;
    }
    if (watched == FBrowser->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (const QPoint cell = GridCellAt(mouse->position().toPoint()); cell.x() > 0) {
                emit CellClicked(cell.x(), cell.y());
            }
        }
    }
    return QDockWidget::eventFilter(watched, event);
}
