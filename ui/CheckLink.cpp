#include "CheckLink.h"

#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "AccessibilityCheck.h"
#include "CheckForm.h"
#include "CheckRepair.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "GridData.h"
#include "OutputPreferences.h"
#include "TableDocument.h"
#include "TableLayout.h"

namespace {

// Tables up to this many cells are checked on the window's thread: it takes a few milliseconds,
// and the list then follows each change without a moment of "checking".
constexpr long long kCheckedAtOnce = 50'000;

}  // namespace

TCheckLink::TCheckLink(TParts parts, QObject* parent) : QObject(parent), FParts(std::move(parts)) {
    connect(&FParts.Form, &TCheckForm::GoToCell, this, [this](int col, int row) {
        FParts.RunCommand([&] { GoTo(col, row, col, row); });
    });
    connect(&FParts.Form, &TCheckForm::GoToBlock, this,
            [this](int col, int row, int lastCol, int lastRow) {
                FParts.RunCommand([&] { GoTo(col, row, lastCol, lastRow); });
            });
    connect(&FParts.Form, &TCheckForm::RepairChosen, this, [this](const TFinding& finding) {
        FParts.RunCommand([&] { Repair(finding.Repair); });
    });
    connect(&FWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (FWatcher.isCanceled() || FShownGeneration != FGeneration) {
            return;
        }
        if (FParts.Form.isVisible()) {
            FParts.Form.ShowGroups(FWatcher.result());
        }
    });
}

TCheckLink::~TCheckLink() {
    // The thread works on its own copy of the table; the window need not wait for it, but the
    // result must not come to a link that is gone.
    FWatcher.disconnect(this);
}

void TCheckLink::Refresh() {
    const TGridData& grid = FParts.Document.Grid();
    const long long cells = static_cast<long long>(grid.ColCount()) * grid.RowCount();
    const TOutputPreferences preferences = FParts.Preferences;
    ++FGeneration;
    if (cells <= kCheckedAtOnce) {
        FParts.Form.ShowFindings(CheckAccessibility(grid, FParts.Document.Model(), preferences));
        return;
    }
    FParts.Form.ShowChecking();
    // The layout copies what the check reads, so the table may change while it runs.
    auto layout = std::make_shared<const TTableLayout>(
        LayoutTables(grid, FParts.Document.Model(), preferences));
    FShownGeneration = FGeneration;
    FWatcher.setFuture(QtConcurrent::run([layout, preferences] {
        return GroupFindings(CheckLayout(*layout, preferences));
    }));
}

void TCheckLink::Show() {
    Refresh();
    FParts.Form.show();
    FParts.Form.raise();
    FParts.Form.activateWindow();
}

void TCheckLink::ScheduleRefresh() {
    if (!FParts.Form.isVisible() || FPending) {
        return;
    }
    FPending = true;
    QTimer::singleShot(0, this, [this] {
        FPending = false;
        if (FParts.Form.isVisible()) {
            TErrorBox::Run(&FParts.Window, [&] { Refresh(); });
        }
    });
}

void TCheckLink::Repair(const TRepair& repair) {
    if (repair.Kind == TRepairKind::rpHeadersIds) {
        FParts.Preferences.HeadersIds = true;
        FParts.PreferencesChanged();
        FParts.Say(
            QStringLiteral("「複雑な表に headers/id "
                           "を付ける」をオンにしました。「設定」の「出力」で切り替えられます。"));
        return;
    }
    FParts.History.NameAction(QString::fromStdString(repair.Caption));
    ApplyRepair(FParts.Document, repair);
}

void TCheckLink::GoTo(int col, int row, int lastCol, int lastRow) {
    TGridData& view = FParts.Document.ViewState();
    if (row < 1 || row >= view.RowCount()) {
        return;
    }
    const int last = view.ColCount() - 1;
    lastRow = std::clamp(lastRow, row, view.RowCount() - 1);
    // A finding about whole rows selects the rows; a group selects its block.
    if (col < 1) {
        view.SelectRange(last, row, 1, lastRow);
    } else if (lastCol > col || lastRow > row) {
        view.SelectRange(std::min(lastCol, last), lastRow, std::min(col, last), row);
    } else {
        view.SetCurrent(std::min(col, last), row);
    }
    FParts.FocusGrid();
}
