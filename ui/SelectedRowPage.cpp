/*
 * Builds and drives the side panel's page for the selected rows' role: six radio buttons in one
 * exclusive group, an element name field for block rows, the new group box and the thead options.
 * ShowRow fills the controls with FFilling set, so the handlers connected in the constructor stay
 * silent then and report only the user's own changes as CaptionChosen, TheadChosen or
 * NewGroupChosen. The event filter on each radio button keeps the arrows to moving focus and
 * brings Tab in at the checked button. The main window reads the choice back with CheckedKind and
 * marks a bad element name with ShowNameProblem.
 */
#include "SelectedRowPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ImeMode.h"

TSelectedRowPage::TSelectedRowPage(QWidget* parent)
    : QWidget(parent),
      rbSummary(new QRadioButton(QStringLiteral("@summary"))),
      rbCaption(new QRadioButton(QStringLiteral("caption"))),
      rbThead(new QRadioButton(QStringLiteral("thead"))),
      rbTfoot(new QRadioButton(QStringLiteral("tfoot"))),
      rbTBody(new QRadioButton(QStringLiteral("tbody"))),
      rbSomeBlock(new QRadioButton(QStringLiteral("任意のブロック要素"))),
      edtElementName(new QLineEdit),
      cbThInTHead(new QCheckBox(QStringLiteral("新たに設定するtheadのセルを全てthとする"))),
      cbScopeColInTHead(new QCheckBox(QStringLiteral("scope=\"col\""))),
      cbNewGroup(new QCheckBox(QStringLiteral("ここから新しい行グループ(&G)"))),
      FKinds(new QButtonGroup(this)) {
    // The field has no label beside it, so its name for assistive technology is set here.
    edtElementName->setAccessibleName(QStringLiteral("ブロック要素の名前"));
    // Closed, not off: an element name may be Japanese.
    SetImeMode(*edtElementName, TImeMode::imClose);
    // Disabled at start; UpdateElementNameEnabled enables it only while rbSomeBlock is checked.
    edtElementName->setEnabled(false);
    // Both start checked before cbThInTHead is connected, so no handler runs; cbScopeColInTHead
    // starts enabled, which already matches the rule cbThInTHeadClick keeps.
    cbThInTHead->setChecked(true);
    cbScopeColInTHead->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    // The group's order, summary, caption, thead, tfoot, tbody, block, is the order the arrows
    // walk in eventFilter.
    for (QRadioButton* button : {rbSummary, rbCaption, rbThead, rbTfoot, rbTBody, rbSomeBlock}) {
        FKinds->addButton(button);
        layout->addWidget(button);
        button->installEventFilter(this);
    }
    // The name belongs to the block button; the thead options to the thead rule.
    auto* nameRow = new QHBoxLayout;
    // Indents the field by 20 pixels, under the block button it belongs to.
    nameRow->addSpacing(20);
    nameRow->addWidget(edtElementName);
    layout->addLayout(nameRow);
    layout->addSpacing(12);
    cbNewGroup->setToolTip(QStringLiteral(
        "tbody の行で、この行から新しい tbody を始めます (グループごとに見出しを付けられます)"));
    layout->addWidget(cbNewGroup);
    layout->addWidget(cbThInTHead);
    auto* scopeRow = new QHBoxLayout;
    scopeRow->addSpacing(20);
    scopeRow->addWidget(cbScopeColInTHead);
    layout->addLayout(scopeRow);
    layout->addStretch();

    // toggled fires on the button being unchecked as well as on the one being checked; testing
    // checked gives one report per switch.
    for (QRadioButton* button : {rbSummary, rbCaption, rbTfoot, rbTBody, rbSomeBlock}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked && !FFilling) {
                emit CaptionChosen();
            }
        });
    }
    // thead has a signal of its own, as the main window applies the thead options with its rule.
    connect(rbThead, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && !FFilling) {
            emit TheadChosen();
        }
    });
    // Every text change reports, guarded only by FFilling, so a name ShowRow writes is never
    // reported.
    connect(edtElementName, &QLineEdit::textChanged, this, [this] {
        if (!FFilling) {
            emit CaptionChosen();
        }
    });
    // Not guarded by FFilling: the slot reports nothing and only keeps the scope box's enabled
    // state.
    connect(cbThInTHead, &QCheckBox::toggled, this, &TSelectedRowPage::cbThInTHeadClick);
    connect(cbNewGroup, &QCheckBox::toggled, this, [this](bool checked) {
        if (!FFilling) {
            emit NewGroupChosen(checked);
        }
    });
}

QRadioButton* TSelectedRowPage::ButtonOf(TRowKind kind) const {
    switch (kind) {
        case TRowKind::rkSummary:
            return rbSummary;
        case TRowKind::rkCaption:
            return rbCaption;
        case TRowKind::rkThead:
            return rbThead;
        case TRowKind::rkTfoot:
            return rbTfoot;
        case TRowKind::rkTbody:
            return rbTBody;
        case TRowKind::rkBlock:
            return rbSomeBlock;
    }
    // Reached only for a value outside the listed kinds; ShowRow then leaves the buttons as they
    // are.
    return nullptr;
}

void TSelectedRowPage::ShowRow(const TTableRow& row) {
    FFilling = true;
    // With FFilling set, checking the button here emits no choice.
    if (QRadioButton* button = ButtonOf(row.Kind)) {
        button->setChecked(true);
    }
    const QString name = QString::fromStdString(row.ElementName);
    // The name is written only for a block row and only when it differs, since setText on the same
    // text would still move the cursor of a name being typed; other rows leave the field's text as
    // it was.
    if (row.Kind == TRowKind::rkBlock && edtElementName->text() != name) {
        edtElementName->setText(name);
    }
    // The box shows the row's flag on any row but can be changed on tbody rows only.
    cbNewGroup->setChecked(row.NewGroup);
    cbNewGroup->setEnabled(row.Kind == TRowKind::rkTbody);
    FFilling = false;
}

std::optional<TRowKind> TSelectedRowPage::CheckedKind() const {
    const std::pair<QRadioButton*, TRowKind> order[] = {
        {rbThead, TRowKind::rkThead},     {rbTBody, TRowKind::rkTbody},
        {rbTfoot, TRowKind::rkTfoot},     {rbCaption, TRowKind::rkCaption},
        {rbSummary, TRowKind::rkSummary}, {rbSomeBlock, TRowKind::rkBlock},
    };
    for (const auto& [button, kind] : order) {
        if (button->isChecked()) {
            return kind;
        }
    }
    // Reached while no button has been checked yet, as before the first ShowRow.
    return std::nullopt;
}

void TSelectedRowPage::UpdateElementNameEnabled() {
    edtElementName->setEnabled(rbSomeBlock->isChecked());
}

void TSelectedRowPage::ShowNameProblem(const QString& why) {
    // An unchanged reason returns early, so repeated calls do not reset the style sheet, tooltip
    // and description.
    if (why == FNameProblem) {
        return;
    }
    FNameProblem = why;
    edtElementName->setStyleSheet(
        why.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    edtElementName->setToolTip(why);
    edtElementName->setAccessibleDescription(why);
}

bool TSelectedRowPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The arrows only move among the roles and Space chooses: choosing on every arrow would
        // give the rows each role passed on the way (thead's rule leaves th and scope behind).
        const int step = [&] {
            switch (static_cast<const QKeyEvent*>(event)->key()) {
                case Qt::Key_Up:
                case Qt::Key_Left:
                    return -1;
                case Qt::Key_Down:
                case Qt::Key_Right:
                    return 1;
                default:
                    return 0;
            }
        }();
        if (step != 0) {
            const QList<QAbstractButton*> buttons = FKinds->buttons();
            // indexOf gives -1 for a watched object outside the group, and the at >= 0 test then
            // moves nothing.
            const qsizetype at = buttons.indexOf(static_cast<QAbstractButton*>(watched));
            const qsizetype next = at + step;
            if (at >= 0 && next >= 0 && next < buttons.size()) {
                buttons[next]->setFocus(Qt::OtherFocusReason);
            }
            // The key is consumed even at either end, where focus stays put, so the button's own
            // arrow handling never runs.
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        const auto* focus = static_cast<const QFocusEvent*>(event);
        QAbstractButton* checked = FKinds->checkedButton();
        // Tab comes into the group at the row's role, from where the arrows choose another;
        // landing on an unchecked button, the arrows would move without choosing.
        if ((focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason) &&
            checked && checked != watched) {
            // For example, Tab into the group while tbody is checked: focus arriving at rbSummary
            // goes on to rbTBody, and the event on rbSummary is eaten.
            checked->setFocus(focus->reason());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs on every toggle of cbThInTHead.
void TSelectedRowPage::cbThInTHeadClick() {
    cbScopeColInTHead->setEnabled(cbThInTHead->isChecked());
}
