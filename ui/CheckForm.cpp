#include "CheckForm.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString PlaceText(const TFindingGroup& group) {
    const TFinding& first = group.First;
    if (group.Count == 1) {
        return first.Col == 0 ? QStringLiteral("%1 行").arg(first.Row)
                              : QStringLiteral("%1 行 %2 列").arg(first.Row).arg(first.Col);
    }
    const QString rows = first.Row == group.LastRow
                             ? QStringLiteral("%1 行").arg(first.Row)
                             : QStringLiteral("%1–%2 行").arg(first.Row).arg(group.LastRow);
    const QString cols = first.Col == 0 ? QString()
                         : first.Col == group.LastCol
                             ? QStringLiteral(" %1 列").arg(first.Col)
                             : QStringLiteral(" %1–%2 列").arg(first.Col).arg(group.LastCol);
    return rows + cols + QStringLiteral(" (%L1 件)").arg(group.Count);
}

// Gives each message as many lines as it needs at its column's width, so that it is read whole:
// the view by itself measures a row before the columns have their widths, and then cuts the
// message off.
class TMessageDelegate : public QStyledItemDelegate {
public:
    explicit TMessageDelegate(QTreeView& view) : QStyledItemDelegate(&view), FView(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!FView.wordWrap()) {
            return size;
        }
        const int margin = 2 * (FView.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        // Measured a little narrower than drawn: the painter breaks lines its own way, and a
        // line to spare is better than a cut message.
        const int width = FView.header()->sectionSize(index.column()) - margin -
                          2 * option.fontMetrics.horizontalAdvance(QChar(0x3042));
        if (width <= 0) {
            return size;
        }
        const QRect needed = option.fontMetrics.boundingRect(
            QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, index.data().toString());
        size.setHeight(std::max(size.height(), needed.height() + 4));
        return size;
    }

private:
    QTreeView& FView;
};

// Above this many entries the list stops wrapping messages and sizing each row: the rows are
// then all one line high, which keeps a list of many thousands quick to fill and scroll.
constexpr std::size_t kWrappedEntries = 2000;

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
    lvFindings->setItemDelegateForColumn(2, new TMessageDelegate(*lvFindings));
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
    // Rows are as high as their wrapped messages at the widths the columns have now: a wider or
    // narrower message column lays them out again, or the messages would be cut off.
    // The list, not the window, is the receiver: the header resizes while the window is being
    // destroyed, when only the list is still whole.
    connect(lvFindings->header(), &QHeaderView::sectionResized, lvFindings,
            [list = lvFindings](int section, int, int) {
                if (section == 2 && list->wordWrap()) {
                    // Once the header is done resizing: the rows are measured at its final
                    // widths.
                    QMetaObject::invokeMethod(list, &QTreeView::doItemsLayout,
                                              Qt::QueuedConnection);
                }
            });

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
    std::vector<TFindingGroup> groups;
    groups.reserve(findings.size());
    for (const TFinding& finding : findings) {
        groups.push_back({finding, finding.Col, finding.Row, 1});
    }
    ShowGroups(std::move(groups));
}

void TCheckForm::ShowChecking() {
    lSummary->setText(QStringLiteral("検査しています…"));
}

void TCheckForm::ShowGroups(std::vector<TFindingGroup> groups) {
    const int current = lvFindings->indexOfTopLevelItem(lvFindings->currentItem());
    std::optional<TFinding> kept;
    if (current >= 0 && current < static_cast<int>(FGroups.size())) {
        kept = FGroups[current].First;
    }
    FGroups = std::move(groups);
    lvFindings->clear();
    const bool wrapped = FGroups.size() <= kWrappedEntries;
    lvFindings->setWordWrap(wrapped);
    lvFindings->setUniformRowHeights(!wrapped);
    long long total = 0;
    long long errors = 0;
    QTreeWidgetItem* keep = nullptr;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(FGroups.size()));
    for (const TFindingGroup& group : FGroups) {
        const TFinding& f = group.First;
        auto* item = new QTreeWidgetItem(
            {QString::fromUtf8(SeverityName(f.Severity).data(),
                               static_cast<int>(SeverityName(f.Severity).size())),
             PlaceText(group), QString::fromStdString(f.Message), QString::fromStdString(f.Rule),
             QString::fromStdString(f.Repair.Caption)});
        item->setToolTip(2, item->text(2));
        item->setToolTip(4, item->text(4));
        items.append(item);
        total += group.Count;
        errors += f.Severity == TSeverity::svError ? group.Count : 0;
        if (kept && !keep && kept->Rule == f.Rule && kept->Col == f.Col && kept->Row == f.Row) {
            keep = item;
        }
    }
    lvFindings->addTopLevelItems(items);
    // A repaired finding is gone: the one that took its place is next, so that findings are
    // mended one after the other.
    if (!keep && lvFindings->topLevelItemCount() > 0) {
        keep = lvFindings->topLevelItem(std::clamp(current, 0, lvFindings->topLevelItemCount() - 1));
    }
    if (keep) {
        lvFindings->setCurrentItem(keep);
    }
    UpdateRepairButton();
    if (FGroups.empty()) {
        lSummary->setText(QStringLiteral("直すところは見つかりませんでした。"));
    } else if (total == static_cast<long long>(FGroups.size())) {
        lSummary->setText(QStringLiteral("%L1 件 (エラー %L2 件)").arg(total).arg(errors));
    } else {
        lSummary->setText(QStringLiteral("%L1 件 (エラー %L2 件)、同じ規則の続くセルは %L3 項目に"
                                         "まとめています")
                              .arg(total)
                              .arg(errors)
                              .arg(FGroups.size()));
    }
}

void TCheckForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimised with the main window, it keeps them.
    if (event->spontaneous()) {
        return;
    }
    lvFindings->clear();
    FGroups = {};
    UpdateRepairButton();
}

void TCheckForm::lvFindingsItemActivated(QTreeWidgetItem* item) {
    const int index = lvFindings->indexOfTopLevelItem(item);
    if (index < 0 || index >= static_cast<int>(FGroups.size())) {
        return;
    }
    const TFindingGroup& group = FGroups[index];
    if (group.Count == 1) {
        emit GoToCell(group.First.Col, group.First.Row);
    } else {
        emit GoToBlock(group.First.Col, group.First.Row, group.LastCol, group.LastRow);
    }
}

const TFinding* TCheckForm::CurrentFinding() const {
    const int index = lvFindings->indexOfTopLevelItem(lvFindings->currentItem());
    return index >= 0 && index < static_cast<int>(FGroups.size()) ? &FGroups[index].First
                                                                    : nullptr;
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
