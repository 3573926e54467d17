#include "ErrorBox.h"

#include <QMessageBox>

#include "MarkupNameError.h"

namespace {
TErrorBox::Presenter& CurrentPresenter() {
    static TErrorBox::Presenter presenter;
    return presenter;
}
}  // namespace

void TErrorBox::Show(QWidget* parent, const QString& message) {
    if (const Presenter& presenter = CurrentPresenter()) {
        presenter(parent, message);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("エラー"), message);
}

void TErrorBox::ShowNote(QWidget* parent, const QString& message) {
    if (const Presenter& presenter = CurrentPresenter()) {
        presenter(parent, message);
        return;
    }
    QMessageBox::information(parent, QStringLiteral("情報"), message);
}

void TErrorBox::SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

QString TErrorBox::MessageOf(const std::exception& error) {
    QString message = QString::fromUtf8(error.what());
    if (const auto* badName = dynamic_cast<const EBadMarkupName*>(&error)) {
        message += QLatin1Char('\n') + QString::fromStdString(badName->Detail());
    }
    return message;
}
