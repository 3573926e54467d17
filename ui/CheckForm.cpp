#include "CheckForm.h"

#include <QTimer>

#include <QScreen>

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString PlaceText(const TFinding& finding) {
    return finding.Col == 0 ? QStringLiteral("%1 行").arg(finding.Row)
                            : QStringLiteral("%1 行 %2 列").arg(finding.Row).arg(finding.Col);
}

}  // namespace

TCheckForm::TCheckForm(QWidget* parent)
    : QWidget(parent, Qt::Window),
      lvFindings(new QTreeWidget(this)),
      lSummary(new QLabel(this)),
      btnRepair(new QPushButton(QStringLiteral("修正(&R)"), this)),
      btnClose(new QPushButton(QStringLiteral("閉じる"), this)) {
    setWindowTitle(QStringLiteral("アクセシビリティ検査"));
    resize(820, 320);

    lvFindings->setColumnCount(5);
    lvFindings->setHeaderLabels({QStringLiteral("重さ"), QStringLiteral("場所"),
                                 QStringLiteral("内容"), QStringLiteral("規則"),
                                 QStringLiteral("修正")});
    lvFindings->setRootIsDecorated(false);
    // Messages wrap, so each is read whole without widening the window.
    lvFindings->setWordWrap(true);
    lvFindings->setAccessibleName(QStringLiteral("検査の結果"));
    lvFindings->header()->setStretchLastSection(false);
    for (const int column : {0, 1, 3}) {
        lvFindings->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    lvFindings->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    // What 修正 does, wide enough for the usual texts, and left room for the message.
    lvFindings->header()->setSectionResizeMode(4, QHeaderView::Interactive);
    lvFindings->setColumnWidth(4, 240);
    lSummary->setBuddy(lvFindings);
    btnClose->setFixedSize(75, 25);
    btnRepair->setMinimumHeight(25);
    btnRepair->setEnabled(false);
    lvFindings->installEventFilter(this);

    auto* strip = new QHBoxLayout;
    strip->addWidget(lSummary, 1);
    strip->addWidget(btnRepair);
    strip->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvFindings, 1);
    layout->addLayout(strip);

    connect(lvFindings, &QTreeWidget::itemActivated, this, &TCheckForm::lvFindingsItemActivated);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
    connect(btnRepair, &QPushButton::clicked, this, &TCheckForm::btnRepairClick);
    connect(lvFindings, &QTreeWidget::currentItemChanged, this, &TCheckForm::UpdateRepairButton);
}

int TCheckForm::MessageColumnWidth() const {
    return 30 * lvFindings->fontMetrics().horizontalAdvance(QChar(0x3042));
}

void TCheckForm::RestoreGeometry(const QByteArray& geometry) {
    FSized = restoreGeometry(geometry) || FSized;
}

void TCheckForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FSized) {
        return;
    }
    FSized = true;
    // The columns are measured once the list has laid them out.
    QTimer::singleShot(0, this, [this] {
        const int missing = MessageColumnWidth() - lvFindings->header()->sectionSize(2);
        if (missing <= 0) {
            return;
        }
        const QScreen* shown = screen();
        const int room = shown ? shown->availableGeometry().width() : width() + missing;
        resize(std::max(width(), std::min(width() + missing, room)), height());
    });
}

void TCheckForm::ShowFindings(const std::vector<TFinding>& findings) {
    const int current = lvFindings->indexOfTopLevelItem(lvFindings->currentItem());
    std::optional<TFinding> kept;
    if (current >= 0 && current < static_cast<int>(FFindings.size())) {
        kept = FFindings[current];
    }
    FFindings = findings;
    lvFindings->clear();
    int errors = 0;
    QTreeWidgetItem* keep = nullptr;
    for (const TFinding& f : FFindings) {
        auto* item = new QTreeWidgetItem(
            lvFindings,
            {QString::fromUtf8(SeverityName(f.Severity).data(),
                               static_cast<int>(SeverityName(f.Severity).size())),
             PlaceText(f), QString::fromStdString(f.Message), QString::fromStdString(f.Rule),
             QString::fromStdString(f.Repair.Caption)});
        item->setToolTip(2, item->text(2));
        item->setToolTip(4, item->text(4));
        errors += f.Severity == TSeverity::svError;
        if (kept && !keep && kept->Rule == f.Rule && kept->Col == f.Col && kept->Row == f.Row) {
            keep = item;
        }
    }
    // A repaired finding is gone: the one that took its place is next, so that findings are
    // mended one after the other.
    if (!keep && lvFindings->topLevelItemCount() > 0) {
        keep = lvFindings->topLevelItem(std::clamp(current, 0, lvFindings->topLevelItemCount() - 1));
    }
    if (keep) {
        lvFindings->setCurrentItem(keep);
    }
    UpdateRepairButton();
    lSummary->setText(
        FFindings.empty()
            ? QStringLiteral("直すところは見つかりませんでした。")
            : QStringLiteral("%1 件 (エラー %2 件)").arg(FFindings.size()).arg(errors));
}

void TCheckForm::lvFindingsItemActivated(QTreeWidgetItem* item) {
    const int index = lvFindings->indexOfTopLevelItem(item);
    if (index >= 0 && index < static_cast<int>(FFindings.size())) {
        emit GoToCell(FFindings[index].Col, FFindings[index].Row);
    }
}

const TFinding* TCheckForm::CurrentFinding() const {
    const int index = lvFindings->indexOfTopLevelItem(lvFindings->currentItem());
    return index >= 0 && index < static_cast<int>(FFindings.size()) ? &FFindings[index] : nullptr;
}

void TCheckForm::UpdateRepairButton() {
    const TFinding* finding = CurrentFinding();
    const bool repairable = finding && finding->Repair.Kind != TRepairKind::rpNone;
    btnRepair->setEnabled(repairable);
    btnRepair->setToolTip(repairable ? QString::fromStdString(finding->Repair.Caption) : QString());
    btnRepair->setAccessibleDescription(btnRepair->toolTip());
}

void TCheckForm::btnRepairClick() {
    // The finding is copied: the repair refreshes the list, which owns the original.
    if (const TFinding* finding = CurrentFinding();
        finding && finding->Repair.Kind != TRepairKind::rpNone) {
        emit RepairChosen(TFinding(*finding));
    }
}

bool TCheckForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvFindings && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            btnRepairClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
