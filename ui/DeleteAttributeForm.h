#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// "属性の削除": lets the user check which of the selected cells' attribute names to delete.
// Created once and refilled for every use.
class TDeleteAttributeForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeleteAttributeForm(QWidget* parent = nullptr);

    // Empties the check list and fills it with the names, all unchecked.
    void SetNames(const std::vector<std::string>& names);
    // The checked names in list order.
    std::vector<std::string> CheckedNames() const;

    QLabel* Label1;
    QListWidget* clbAttributes;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // Every opening starts in the first field with its text selected.
    void showEvent(QShowEvent* event) override;
};
