#pragma once

#include <QScrollArea>
#include <string>
#include <vector>

class QCheckBox;
class QVBoxLayout;

// A scrolling list of names, each with a check box of its own. An item view's checkable rows
// give their accessible Toggle to the selection, so a screen reader or switch user could not
// tick them; real check boxes tick alike by mouse, keyboard and accessibility interface.
// Up and Down move between the entries and stop at the list's ends.
class TCheckList : public QScrollArea {
    Q_OBJECT
public:
    explicit TCheckList(QWidget* parent = nullptr);

    // Replaces the entries with the names, all unchecked. A name is shown as it stands: an
    // ampersand is not taken as a keyboard accelerator.
    void SetNames(const std::vector<std::string>& names);
    int Count() const;
    QCheckBox* Entry(int index) const;
    // The names of the checked entries in list order.
    std::vector<std::string> CheckedNames() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        std::string Name;
        QCheckBox* Box;
    };

    int IndexOf(const QObject* box) const;

    QWidget* FBody;
    QVBoxLayout* FEntries;
    std::vector<TEntry> FList;
};
