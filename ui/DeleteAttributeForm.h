#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class TCheckList;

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
    TCheckList* clbAttributes;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // Every opening starts in the first entry, or on キャンセル when there is nothing to delete.
    void showEvent(QShowEvent* event) override;
};
