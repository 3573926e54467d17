/*
 * Shows messages in Qt message boxes, or hands them to a presenter set in their place, and turns
 * exceptions into the Japanese text shown. Once set, a presenter receives both errors and notes
 * until an empty one is set again. MessageOf starts from what(), replaces the wording of the XML
 * tree's known error codes, and adds lines for bad markup names and for tables that would pass the
 * cell ceiling.
 */
#include "ErrorBox.h"

#include <QLocale>
#include <QMessageBox>

#include "Errors.h"
#include "MarkupNameError.h"
#include "TableModel.h"

namespace {
// A function-local static, so the presenter exists on first use whatever the order of static
// initialisation; it starts empty.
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
    // The XML tree's failures keep their English wording inside the tree; the user reads them
    // in the program's language.
    if (const auto* dom = dynamic_cast<const EdomException*>(&error)) {
        // Codes not listed here keep the exception's own text.
        switch (dom->Code()) {
            case TdomExceptionCode::ecInvalidCharacter:
                message = QStringLiteral("名前に使えない文字があります（空の名前も使えません）。");
                break;
            case TdomExceptionCode::ecHierarchyRequest:
                message = QStringLiteral("その位置には要素を置けません。");
                break;
            case TdomExceptionCode::ecWrongDocument:
                message = QStringLiteral("別の文書の要素は使えません。");
                break;
            case TdomExceptionCode::ecNotFound:
                message = QStringLiteral("要素が見つかりません。");
                break;
            case TdomExceptionCode::ecNotSupported:
                message = QStringLiteral("この操作には対応していません。");
                break;
        }
    }
    if (const auto* badName = dynamic_cast<const EBadMarkupName*>(&error)) {
        message += QLatin1Char('\n') + QString::fromStdString(badName->Detail());
    }
    // The message users know stays first; the count says why the command was refused.
    if (const auto* range = dynamic_cast<const ERangeError*>(&error)) {
        const QLocale japanese(QLocale::Japanese);
        // Both counts use Japanese number grouping, so a refused count of 1200000 shows as
        // 1,200,000.
        message += QStringLiteral("\nこの操作のあとの表はセルが %1 個になり、上限の %2 個を超えます。")
                       .arg(japanese.toString(range->Refused()),
                            japanese.toString(TTableModel::kCellCeiling));
    }
    return message;
}
