#include "AttributeForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "FirstField.h"

TAttributeForm::TAttributeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel(QStringLiteral("選択セルの属性を一括設定します。"))),
      lblName(new QLabel(QStringLiteral("属性名(&K)"))),
      leName(new QLineEdit),
      lblValue(new QLabel(QStringLiteral("属性値(&V)"))),
      leValue(new QLineEdit),
      btnOK(new QPushButton(QStringLiteral("OK"))),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"))) {
    setWindowTitle(QStringLiteral("属性の設定"));
    lblName->setBuddy(leName);
    lblValue->setBuddy(leValue);
    leName->setAccessibleName(QStringLiteral("属性名"));
    leValue->setAccessibleName(QStringLiteral("属性値"));
    btnOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblName);
    layout->addWidget(leName);
    layout->addWidget(lblValue);
    layout->addWidget(leValue);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAttributeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusFirstField(leName);
}
