/*
 * A framed bar with a wrapping, selectable label and one button: Offer fills the label and keeps a
 * callback, and pressing the button hides the bar and runs that callback once.
 */
#include "QuoteNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TQuoteNotice::TQuoteNotice(QWidget* parent)
    : QFrame(parent),
      lblText(new QLabel(this)),
      btnReread(new QPushButton(QStringLiteral("標準の読み方で読み直す(&R)"), this)) {
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QStringLiteral("引用符の読み方のお知らせ"));
    lblText->setWordWrap(true);
    lblText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    btnReread->setAccessibleName(QStringLiteral("標準の読み方 (RFC 4180) で読み直す"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(lblText, 1);
    layout->addWidget(btnReread);
    connect(btnReread, &QPushButton::clicked, this, [this] {
        // Taken out before Clear, which empties FReread, so the callback still runs exactly once;
        // clearing first also lets reread make a new Offer that stays shown.
        std::function<void()> reread = std::move(FReread);
        Clear();
        if (reread) {
            reread();
        }
    });
    hide();
}

void TQuoteNotice::Offer(const QString& text, std::function<void()> reread) {
    lblText->setText(text);
    setAccessibleDescription(text);
    FReread = std::move(reread);
    show();
}

void TQuoteNotice::Clear() {
    FReread = nullptr;
    hide();
}
