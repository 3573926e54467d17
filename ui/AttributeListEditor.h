#pragma once

#include <QTableWidget>
#include <vector>

#include "AttributeList.h"

class QAction;

// The name/value list editor of the cell page: one entry per attribute line, the name left of
// the first "=" and the value right of it. The user edits entries in place, adds one at the
// end (Insert) and deletes the current one (Ctrl+Delete), also from the context menu. A name
// that another entry already has (without regard to case) or that holds "=" is refused and
// the entry keeps its old name.
class TAttributeListEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit TAttributeListEditor(QWidget* parent = nullptr);

    // Shows the lines; never signals a change.
    void SetLines(const TAttributeLines& lines);
    // The entries as name=value lines; an entry with neither name nor value is left out.
    TAttributeLines Lines() const;
    int EntryCount() const { return rowCount(); }
    // The name of the current entry, or of the first when none is current; empty without entries.
    QString CurrentName() const;

    void AddEntry();
    void DeleteEntry();

    QAction* actAddEntry;
    QAction* actDeleteEntry;

protected:
    // F2 edits the current entry here, as in any list, rather than the window's edit mode.
    bool event(QEvent* event) override;

signals:
    // The user changed the lines.
    void StringsChange();
    // A typed name was refused, for the reason given.
    void NameRefused(const QString& message);

private:
    void ItemChanged(QTableWidgetItem* item);
    QString RefusalOf(const QString& name, int row) const;

    std::vector<QString> FNames;  // each entry's accepted name, to bring back a refused one
    bool FFilling = false;
};
