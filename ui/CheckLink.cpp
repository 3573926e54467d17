#include "CheckLink.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "AccessibilityCheck.h"
#include "CheckForm.h"
#include "CheckRepair.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "GridData.h"
#include "OutputPreferences.h"
#include "TableDocument.h"

TCheckLink::TCheckLink(TParts parts, QObject* parent) : QObject(parent), FParts(std::move(parts)) {
    connect(&FParts.Form, &TCheckForm::GoToCell, this, [this](int col, int row) {
        FParts.RunCommand([&] { GoTo(col, row); });
    });
    connect(&FParts.Form, &TCheckForm::RepairChosen, this, [this](const TFinding& finding) {
        FParts.RunCommand([&] { Repair(finding.Repair); });
    });
}

void TCheckLink::Show() {
    FParts.Form.ShowFindings(CheckAccessibility(FParts.Document.Grid(), FParts.Document.Model(),
                                                FParts.Preferences));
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
            TErrorBox::Run(&FParts.Window, [&] {
                FParts.Form.ShowFindings(CheckAccessibility(
                    FParts.Document.Grid(), FParts.Document.Model(), FParts.Preferences));
            });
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

void TCheckLink::GoTo(int col, int row) {
    TGridData& view = FParts.Document.ViewState();
    if (row < 1 || row >= view.RowCount()) {
        return;
    }
    // A finding about a whole row selects the row.
    if (col < 1) {
        view.SelectRange(view.ColCount() - 1, row, 1, row);
    } else {
        view.SetCurrent(std::min(col, view.ColCount() - 1), row);
    }
    FParts.FocusGrid();
}
