/*
 * Builds the attribute dialog, a fixed-size box with a name field, a value field, and OK and
 * Cancel buttons. OK is disabled while the typed name is neither empty nor an XML name, and a
 * label under the name field says why.
 */
#include "AttributeForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "FirstField.h"
#include "XmlName.h"

TAttributeForm::TAttributeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel(QStringLiteral("選択セルの属性を一括設定します。"))),
      lblName(new QLabel(QStringLiteral("属性名(&K)"))),
      leName(new QLineEdit),
      lblValue(new QLabel(QStringLiteral("属性値(&V)"))),
      leValue(new QLineEdit),
      btnOK(new QPushButton(QStringLiteral("OK"))),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"))),
      lblNameProblem(new QLabel) {
    setWindowTitle(QStringLiteral("属性の設定"));
    // The buddies make the &K and &V mnemonics move focus into the fields.
    lblName->setBuddy(leName);
    lblValue->setBuddy(leValue);
    leName->setAccessibleName(QStringLiteral("属性名"));
    leValue->setAccessibleName(QStringLiteral("属性値"));
    btnOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblName);
    layout->addWidget(leName);
    layout->addWidget(lblNameProblem);
    lblNameProblem->setWordWrap(true);
    // The label stays hidden until a name is refused, so the box first opens without its space.
    lblNameProblem->hide();
    layout->addWidget(lblValue);
    layout->addWidget(leValue);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The box is fixed at its layout's size and is never narrower than 300 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    connect(leName, &QLineEdit::textChanged, this, [this](const QString& name) {
        // An empty name leaves OK enabled; only a non-empty name that IsXmlName rejects disables
        // it.
        const bool usable = name.isEmpty() || IsXmlName(name.toStdU16String());
        btnOK->setEnabled(usable);
        lblNameProblem->setText(
            usable ? QString()
                   : QStringLiteral("「%1」は属性名に使えません（空白や記号、先頭の数字は使えません）")
                         .arg(name));
        lblNameProblem->setVisible(!usable);
        // The box is as tall as what it says.
        setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAttributeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusFirstField(leName);
}
