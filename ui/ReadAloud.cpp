#include "ReadAloud.h"

#include <chrono>
#include <exception>

#include "SelectedCellsPage.h"
#include "TableDocument.h"

TReadAloud::TReadAloud(TTableDocument& document, std::function<TOutputPreferences()> preferences,
                       TSelectedCellsPage& page, QObject* parent)
    : QObject(parent),
      FDocument(document),
      FPreferences(std::move(preferences)),
      FPage(&page),
      FAnnouncer(document) {
    // A command of many steps, or a move and the change it made, is announced once.
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TReadAloud::RefreshNow);
    FDocument.AddListener(*this);
    Refresh();
}

TReadAloud::~TReadAloud() {
    FDocument.RemoveListener(*this);
}

void TReadAloud::TableChanged(const TTableChange& change) {
    // A new table is entered as a screen reader enters a page's table: its caption first.
    if (change.Command == TTableCommand::tcLoad) {
        FLastTable = 0;
    }
    Refresh();
}

void TReadAloud::Refresh() {
    FTimer.start();
}

void TReadAloud::RefreshNow() {
    FTimer.stop();
    if (!FPage) {
        return;
    }
    const TGridData& grid = FDocument.Grid();
    // A large table is formed a slice at a time, the window's events handled in between: keys
    // and commands never wait for the label. It changes once the table is formed. The slice is
    // short, since the first one follows every command at once.
    constexpr std::chrono::milliseconds kSlice{5};
    try {
        if (!FAnnouncer.Prepare(grid.Row(), FPreferences(),
                                TCellAnnouncer::TClock::now() + kSlice)) {
            FTimer.start();
            return;
        }
        const std::optional<TAnnouncement> announcement =
            FAnnouncer.Announce(grid.Col(), grid.Row(), FPreferences());
        const int table = announcement && announcement->InTable ? announcement->TableFirstRow : 0;
        FPage->ShowAnnouncement(announcement ? &*announcement : nullptr,
                                table != 0 && table != FLastTable);
        FLastTable = table;
    } catch (const std::exception& e) {
        FPage->ShowAnnouncementError(QString::fromUtf8(e.what()));
        FLastTable = 0;
    }
}
