#include "ErrorBox.h"

#include <QMessageBox>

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

void TErrorBox::SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}
