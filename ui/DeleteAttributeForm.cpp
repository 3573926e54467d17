/*
 * Builds the 属性の削除 dialog: a label over a check list of attribute names, with OK and キャンセル closing
 * it as accepted or rejected. Callers fill the list through SetNames before opening it and read
 * CheckedNames afterwards; both pass straight to the check list. Each showing puts the focus on
 * the list's first entry, or on キャンセル when the list is empty.
 */
#include "DeleteAttributeForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CheckList.h"
#include "FirstField.h"

TDeleteAttributeForm::TDeleteAttributeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel(QStringLiteral("削除する属性をチェックしてください。"))),
      clbAttributes(new TCheckList),
      btnOK(new QPushButton(QStringLiteral("OK"))),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"))) {
    setWindowTitle(QStringLiteral("属性の削除"));
    // Ties the label to the list, so the label's text stands for the list.
    Label1->setBuddy(clbAttributes);
    clbAttributes->setAccessibleName(QStringLiteral("削除する属性"));
    btnOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(clbAttributes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The dialog is at least 300 by 240 pixels, larger only where the layout's size hint needs
    // more, and is then fixed at that size.
    setFixedSize(QSize(300, 240).expandedTo(sizeHint()));

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeleteAttributeForm::SetNames(const std::vector<std::string>& names) {
    clbAttributes->SetNames(names);
}

std::vector<std::string> TDeleteAttributeForm::CheckedNames() const {
    return clbAttributes->CheckedNames();
}

void TDeleteAttributeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Count() is checked first so Entry(0) is asked for only when a first entry exists; the cast
    // gives both branches one pointer type.
    FocusFirstField(clbAttributes->Count() > 0 ? static_cast<QWidget*>(clbAttributes->Entry(0))
                                               : btnCancel);
}
