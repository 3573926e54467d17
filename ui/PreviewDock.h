#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QHash>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "CellAnnouncement.h"
#include "MarkupOutput.h"
#include "PreviewMarkup.h"
#include "TableChange.h"

class QTextBrowser;
class QTextTable;
class TTableDocument;

// The table as a browser would lay it out, beside the grid: it hears every change of the
// document, renders once per burst of changes, shows the grid's current cell highlighted and
// tells which grid cell a click in the picture chose.
class TPreviewDock : public QDockWidget, private TTableListener {
    Q_OBJECT
public:
    // preferences gives the output preferences at the time of each refresh.
    TPreviewDock(TTableDocument& document, std::function<TOutputPreferences()> preferences,
                 QWidget* parent = nullptr);
    ~TPreviewDock() override;

    QTextBrowser* Browser() const { return FBrowser; }
    // Renders now what a pending refresh would render.
    void Refresh();
    // The output preferences changed: a shown preview renders anew.
    void PreferencesChanged();
    // Shows the grid's current cell; renders anew when it lies outside the rows shown.
    void FollowCurrent();
    // How long a refresh waits for a pause in the user's typing and scrolling.
    void SetInputPause(int milliseconds) { FInputPauseMs = milliseconds; }
    // Whether a refresh is waiting to render.
    bool RefreshPending() const { return FRefreshTimer.isActive(); }
    // The number of renders so far.
    int RenderCount() const { return FRenderCount; }
    // The message of the failed build on show, empty while the picture is shown.
    const QString& ErrorText() const { return FError; }
    // The preview's table cell of grid cell (col, row): its table and its row and column there.
    struct TCellPlace {
        QTextTable* Table = nullptr;
        int Row = -1;
        int Column = -1;
    };
    TCellPlace PlaceOf(int col, int row) const;
    // The grid cell (col, row) shown at viewport point at, or (0, 0) where there is none.
    QPoint GridCellAt(const QPoint& at) const;
    // What a screen reader says on reaching the cell shown at viewport point at: the tooltip
    // there. Empty where there is no cell.
    QString AnnouncementAt(const QPoint& at);

signals:
    void Rendered();
    void CellClicked(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TableChanged(const TTableChange& change) override;
    void ScheduleRefresh();
    void Render();
    void MapCells(const TPreviewMarkup& markup);
    void Highlight(int col, int row);

    TTableDocument& FDocument;
    std::function<TOutputPreferences()> FPreferences;
    TCellAnnouncer FAnnouncer;
    TMarkupWriter FWriter;
    QTextBrowser* FBrowser;
    QTimer FRefreshTimer;
    TGridRect FWindow;
    std::map<std::pair<int, int>, TCellPlace> FPlaces;
    QHash<QTextTable*, int> FTableIndex;
    std::map<std::tuple<int, int, int>, std::pair<int, int>> FCells;  // (table, row, column)
    std::pair<int, int> FHighlighted{0, 0};
    QElapsedTimer FLastInput;
    int FInputPauseMs;
    QString FError;
    int FRenderCount = 0;
};
