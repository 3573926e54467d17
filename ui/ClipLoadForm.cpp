#include "ClipLoadForm.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "FirstField.h"
#include "UiFonts.h"

TClipLoadForm::TClipLoadForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      mmData(new QPlainTextEdit(this)),
      rbTab(new QRadioButton(QStringLiteral("タブ区切り"), this)),
      rbComma(new QRadioButton(QStringLiteral("カンマ区切り(CSV)"), this)),
      rbSpace(new QRadioButton(QStringLiteral("スペース区切り"), this)),
      btnReread(new QPushButton(QStringLiteral("読み直し"), this)),
      btnOk(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"), this)) {
    setWindowTitle(QStringLiteral("クリップボードからの読み込み"));
    setFixedSize(343, 224);

    mmData->setAccessibleName(QStringLiteral("クリップボードのテキスト"));
    mmData->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmData->setFont(JapaneseFixedFont());
    mmData->setFixedHeight(153);
    mmData->setTabChangesFocus(true);
    rbTab->setChecked(true);
    btnOk->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mmData, 0, 0, 1, 2);
    auto* radios = new QVBoxLayout;
    radios->setSpacing(0);
    radios->addWidget(rbTab);
    radios->addWidget(rbComma);
    radios->addWidget(rbSpace);
    layout->addLayout(radios, 1, 0, 2, 1);
    layout->addWidget(btnReread, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 2, 1);

    connect(btnReread, &QPushButton::clicked, this, &TClipLoadForm::Button3Click);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TClipLoadForm::Button3Click() {
    mmData->clear();
    mmData->setPlainText(QApplication::clipboard()->text());
}

std::optional<TDelimiterKind> TClipLoadForm::ChosenKind() const {
    if (rbComma->isChecked()) {
        return TDelimiterKind::dkComma;
    }
    if (rbTab->isChecked()) {
        return TDelimiterKind::dkTab;
    }
    if (rbSpace->isChecked()) {
        return TDelimiterKind::dkSpace;
    }
    return std::nullopt;
}

std::vector<std::string> TClipLoadForm::Lines() const {
    std::vector<std::string> lines;
    const QString text = mmData->toPlainText();
    if (text.isEmpty()) {
        return lines;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

void TClipLoadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusFirstField(mmData);
}
