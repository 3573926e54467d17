#include "CheckList.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QVBoxLayout>

TCheckList::TCheckList(QWidget* parent)
    : QScrollArea(parent), FBody(new QWidget), FEntries(new QVBoxLayout(FBody)) {
    // The entries are the tab stops; the frame around them is not one more.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FBody->setBackgroundRole(QPalette::Base);
    FBody->setAutoFillBackground(true);
    FEntries->setContentsMargins(4, 2, 4, 2);
    FEntries->setSpacing(0);
    FEntries->addStretch();
    setWidget(FBody);
}

void TCheckList::SetNames(const std::vector<std::string>& names) {
    for (const TEntry& entry : FList) {
        delete entry.Box;
    }
    FList.clear();
    FList.reserve(names.size());
    for (const std::string& name : names) {
        QString caption = QString::fromStdString(name);
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        auto* box = new QCheckBox(caption, FBody);
        box->installEventFilter(this);
        // Before the stretch that keeps the entries at the top.
        FEntries->insertWidget(FEntries->count() - 1, box);
        FList.push_back({name, box});
    }
    // The tab order follows the list: each new box was appended at the end of the chain.
    for (std::size_t i = 1; i < FList.size(); ++i) {
        setTabOrder(FList[i - 1].Box, FList[i].Box);
    }
}

int TCheckList::Count() const {
    return static_cast<int>(FList.size());
}

QCheckBox* TCheckList::Entry(int index) const {
    return FList.at(static_cast<std::size_t>(index)).Box;
}

std::vector<std::string> TCheckList::CheckedNames() const {
    std::vector<std::string> names;
    for (const TEntry& entry : FList) {
        if (entry.Box->isChecked()) {
            names.push_back(entry.Name);
        }
    }
    return names;
}

int TCheckList::IndexOf(const QObject* box) const {
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (FList[i].Box == box) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TCheckList::eventFilter(QObject* watched, QEvent* event) {
    const int index = IndexOf(watched);
    if (index < 0) {
        return QScrollArea::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        ensureWidgetVisible(FList[static_cast<std::size_t>(index)].Box);
    } else if (event->type() == QEvent::KeyPress) {
        // A check box hands Up and Down to the next focus widget, which would leave the list
        // for the dialog's buttons; a list keeps them.
        const auto* key = static_cast<const QKeyEvent*>(event);
        int target = -1;
        switch (key->key()) {
            case Qt::Key_Up:
                target = index - 1;
                break;
            case Qt::Key_Down:
                target = index + 1;
                break;
            case Qt::Key_Home:
                target = 0;
                break;
            case Qt::Key_End:
                target = Count() - 1;
                break;
            default:
                return QScrollArea::eventFilter(watched, event);
        }
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) {
            return QScrollArea::eventFilter(watched, event);
        }
        if (target >= 0 && target < Count()) {
            Entry(target)->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
