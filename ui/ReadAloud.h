#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "CellAnnouncement.h"

class TSelectedCellsPage;
class TTableDocument;

// Keeps the 選択セル page's 読み上げ on the grid's current cell: it hears every change of the
// document and is told of every move, and says once per burst what a screen reader announces
// there. The caption comes first when the current cell entered another table.
class TReadAloud : public QObject, private TTableListener {
    Q_OBJECT
public:
    // preferences gives the output preferences at the time of each refresh.
    TReadAloud(TTableDocument& document, std::function<TOutputPreferences()> preferences,
               TSelectedCellsPage& page, QObject* parent = nullptr);
    ~TReadAloud() override;

    // The current cell moved, or the preferences changed: the page follows once the events
    // at hand are handled.
    void Refresh();
    // Shows it now, or, while a large table is being formed, takes the next slice of it.
    void RefreshNow();
    // Whether the page is yet to follow: a refresh waits for the events at hand, or a table is
    // still being formed.
    bool Pending() const { return FTimer.isActive(); }

private:
    void TableChanged(const TTableChange& change) override;

    TTableDocument& FDocument;
    std::function<TOutputPreferences()> FPreferences;
    QPointer<TSelectedCellsPage> FPage;
    TCellAnnouncer FAnnouncer;
    QTimer FTimer;
    int FLastTable = 0;  // the first grid row of the table last announced; 0 for none
};
