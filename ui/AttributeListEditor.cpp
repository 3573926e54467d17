/*
 * Shows attribute lines as a two-column name/value table and turns edits back into lines. FNames
 * holds the accepted name of every row, index for index, so every change to the rows also changes
 * FNames. ItemChanged checks each edited name against FNames and puts the old name back when the
 * new one is refused. FFilling is set while the code itself fills or restores cells, so the
 * itemChanged signals from those writes are ignored.
 */
#include "AttributeListEditor.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Splits at the first "="; a line without one shows whole as the name.
std::pair<QString, QString> SplitLine(const std::string& line) {
    // Only the first "=" splits the line: "a=b=c" gives name "a" and value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return {QString::fromStdString(line), QString()};
    }
    return {QString::fromStdString(line.substr(0, equals)),
            QString::fromStdString(line.substr(equals + 1))};
}

}  // namespace

TAttributeListEditor::TAttributeListEditor(QWidget* parent)
    : QTableWidget(0, 2, parent),
      actAddEntry(new QAction(QStringLiteral("行を追加"), this)),
      actDeleteEntry(new QAction(QStringLiteral("行を削除"), this)) {
    setHorizontalHeaderLabels({QStringLiteral("属性名"), QStringLiteral("属性値")});
    setAccessibleName(QStringLiteral("属性"));
    setAccessibleDescription(
        QStringLiteral("Insert キーで行を追加、Ctrl+Delete キーで行を削除します"));
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab leaves the list, so the page stays reachable from the keyboard.
    setTabKeyNavigation(false);

    actAddEntry->setShortcut(QKeySequence(Qt::Key_Insert));
    actDeleteEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* action : {actAddEntry, actDeleteEntry}) {
        // The shortcuts act only while the list or its cell editor has focus, and
        // ActionsContextMenu lists the same actions on a right click.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actAddEntry, &QAction::triggered, this, &TAttributeListEditor::AddEntry);
    connect(actDeleteEntry, &QAction::triggered, this, &TAttributeListEditor::DeleteEntry);
    connect(this, &QTableWidget::itemChanged, this, &TAttributeListEditor::ItemChanged);
}

void TAttributeListEditor::SetLines(const TAttributeLines& lines) {
    FFilling = true;
    // Emptying the table first drops the old items before the new rows are made.
    setRowCount(0);
    FNames.clear();
    setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const auto [name, value] = SplitLine(lines[row]);
        setItem(row, 0, new QTableWidgetItem(name));
        setItem(row, 1, new QTableWidgetItem(value));
        FNames.push_back(name);
    }
    FFilling = false;
}

TAttributeLines TAttributeListEditor::Lines() const {
    TAttributeLines lines;
    for (int row = 0; row < rowCount(); ++row) {
        const QString name = item(row, 0) ? item(row, 0)->text() : QString();
        const QString value = item(row, 1) ? item(row, 1)->text() : QString();
        // An entry with only a value still gives a line, "=v".
        if (!name.isEmpty() || !value.isEmpty()) {
            lines.push_back((name + QLatin1Char('=') + value).toStdString());
        }
    }
    return lines;
}

QString TAttributeListEditor::CurrentName() const {
    if (rowCount() == 0) {
        return {};
    }
    const int row = currentRow() >= 0 ? currentRow() : 0;
    return item(row, 0) ? item(row, 0)->text() : QString();
}

void TAttributeListEditor::AddEntry() {
    if (!isEnabled()) {
        return;
    }
    FFilling = true;
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem);
    setItem(row, 1, new QTableWidgetItem);
    // The new row gets an empty accepted name; no StringsChange is emitted, since Lines leaves
    // such an empty entry out.
    FNames.emplace_back();
    FFilling = false;
    setCurrentCell(row, 0);
    editItem(item(row, 0));
}

void TAttributeListEditor::DeleteEntry() {
    const int row = currentRow();
    if (!isEnabled() || row < 0) {
        return;
    }
    removeRow(row);
    // FNames loses the same slot, so it stays aligned with the rows.
    FNames.erase(FNames.begin() + row);
    emit StringsChange();
}

QString TAttributeListEditor::RefusalOf(const QString& name, int row) const {
    // '=' is checked before emptiness, and an empty name is never refused, so several rows may be
    // left without names.
    if (name.contains(QLatin1Char('='))) {
        return QStringLiteral("属性名に '=' は使えません");
    }
    if (name.isEmpty()) {
        return {};
    }
    const std::string typed = name.toStdString();
    for (int other = 0; other < rowCount(); ++other) {
        // Names are compared with the accepted names of the other rows, so a row's own name is no
        // clash and a refused text is never matched.
        if (other != row && SameAttributeName(FNames[other].toStdString(), typed)) {
            return QStringLiteral("属性名 '%1' はすでにあります").arg(name);
        }
    }
    return {};
}

void TAttributeListEditor::ItemChanged(QTableWidgetItem* changed) {
    if (FFilling) {
        return;
    }
    const int row = changed->row();
    if (changed->column() == 0) {
        const QString refusal = RefusalOf(changed->text(), row);
        if (!refusal.isEmpty()) {
            FFilling = true;
            // Restoring the text fires itemChanged again; FFilling makes that call return at once,
            // and the row emits NameRefused instead of StringsChange.
            changed->setText(FNames[row]);
            FFilling = false;
            emit NameRefused(refusal);
            return;
        }
        FNames[row] = changed->text();
    }
    emit StringsChange();
}

bool TAttributeListEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier &&
            currentItem() != nullptr) {
            // Accepting the override keeps F2 from firing a window shortcut and delivers it to the
            // table as a key press, where EditKeyPressed opens the current cell.
            event->accept();
            return true;
        }
    }
    return QTableWidget::event(event);
}
