#include "DeleteAttributeForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "FirstField.h"

TDeleteAttributeForm::TDeleteAttributeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel(QStringLiteral("削除する属性をチェックしてください。"))),
      clbAttributes(new QListWidget),
      btnOK(new QPushButton(QStringLiteral("OK"))),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"))) {
    setWindowTitle(QStringLiteral("属性の削除"));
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
    setFixedSize(QSize(300, 240).expandedTo(sizeHint()));

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeleteAttributeForm::SetNames(const std::vector<std::string>& names) {
    clbAttributes->clear();
    for (const std::string& name : names) {
        auto* entry = new QListWidgetItem(QString::fromStdString(name), clbAttributes);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    if (clbAttributes->count() > 0) {
        clbAttributes->setCurrentRow(0);
    }
}

std::vector<std::string> TDeleteAttributeForm::CheckedNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < clbAttributes->count(); ++i) {
        const QListWidgetItem* entry = clbAttributes->item(i);
        if (entry->checkState() == Qt::Checked) {
            names.push_back(entry->text().toStdString());
        }
    }
    return names;
}

void TDeleteAttributeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusFirstField(clbAttributes);
}
