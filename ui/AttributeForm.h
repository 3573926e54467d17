#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "属性の設定": asks for the name and value that "属性を設定" sets on every selected cell.
// Created once; the name stays from one use to the next.
class TAttributeForm : public QDialog {
    Q_OBJECT
public:
    explicit TAttributeForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* lblName;
    QLineEdit* leName;
    QLabel* lblValue;
    QLineEdit* leValue;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    // Says, while the name is typed, why it cannot be an attribute's name; OK waits for one that
    // can, so the name never fails later when the markup is written.
    QLabel* lblNameProblem;

protected:
    // Every opening starts in the first field with its text selected.
    void showEvent(QShowEvent* event) override;
};
