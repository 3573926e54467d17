/*
 * Builds the output window around a TMarkupView above a strip of two buttons, and keeps its title
 * in step with whether the text is current. Callers use ShowText, ReplaceText and MarkOutOfDate.
 * ShowText and ReplaceText set back the plain title that MarkOutOfDate changes. ReplaceText also
 * keeps the scroll position across the new text.
 */
#include "OutputForm.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include "MarkupView.h"
#include "UiFonts.h"

TOutputForm::TOutputForm(QWidget* parent)
    : QWidget(parent, Qt::Window),
      mmSource(new TMarkupView(this)),
      btnCopyAll(new QPushButton(QStringLiteral("すべてコピー"), this)),
      btnClose(new QPushButton(QStringLiteral("閉じる"), this)) {
    setWindowTitle(QStringLiteral("結果"));
    // A starting size; the resize below only grows it to fit the font.
    resize(411, 318);

    mmSource->setAccessibleName(QStringLiteral("出力されたマークアップ"));
    mmSource->setFont(JapaneseFixedFont());
    mmSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmSource->setTabChangesFocus(true);
    // A tab indent of the toolkit's 80 pixels a level pushes a deep table out of view; four
    // characters a level keeps it readable.
    mmSource->setTabStopDistance(
        4 * QFontMetricsF(mmSource->font()).horizontalAdvance(QLatin1Char(' ')));
    // Opens wide enough for 80 columns of markup and some 24 lines, as a terminal shows text.
    const QFontMetrics metrics(mmSource->font());
    // The frame, the document margin on both sides, one always-on scroll bar and four pixels of
    // slack, added so that 80 columns and 24 lines fit inside the text area.
    const int chrome = 2 * mmSource->frameWidth() +
                       2 * static_cast<int>(mmSource->document()->documentMargin()) +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // The extra 41 pixels of height are the strip below the memo: a 25-pixel button with 8 pixels
    // of margin above and below.
    resize(std::max(width(), 80 * metrics.horizontalAdvance(QLatin1Char('0')) + chrome),
           std::max(height(), 24 * metrics.lineSpacing() + chrome + 41));
    // At least the usual button size, and wider or taller where the text and its margins need
    // it.
    for (QPushButton* button : {btnCopyAll, btnClose}) {
        button->setMinimumSize(75, 25);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 8, 8, 8);
    strip->addStretch();
    strip->addWidget(btnCopyAll);
    strip->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mmSource, 1);
    layout->addLayout(strip);

    connect(btnCopyAll, &QPushButton::clicked, this, &TOutputForm::Button2Click);
    connect(btnClose, &QPushButton::clicked, this, &TOutputForm::Button3Click);
}

void TOutputForm::ShowText(const QString& text) {
    setWindowTitle(QStringLiteral("結果"));
    mmSource->SetText(text);
    show();
    raise();
    activateWindow();
}

void TOutputForm::MarkOutOfDate(const QString& reason) {
    // Only the first line of reason goes into the title, and the text itself is left as it is.
    setWindowTitle(
        QStringLiteral("結果（変更前の表: %1）").arg(reason.section(QLatin1Char('\n'), 0, 0)));
}

void TOutputForm::ReplaceText(const QString& text) {
    setWindowTitle(QStringLiteral("結果"));
    // Text that is already shown is not set again, so the cursor, the selection and the scroll
    // position stay as they are.
    if (mmSource->Text() == text) {
        return;
    }
    // The scroll values are read before SetText, because replacing the document moves the view
    // back to the top.
    const int vertical = mmSource->verticalScrollBar()->value();
    const int horizontal = mmSource->horizontalScrollBar()->value();
    mmSource->SetText(text);
    mmSource->verticalScrollBar()->setValue(vertical);
    mmSource->horizontalScrollBar()->setValue(horizontal);
}

void TOutputForm::Button2Click() {
    mmSource->selectAll();
    // selectAll only shows the whole text as chosen; what is copied comes from Text(), not from
    // the selection.
    QString text = mmSource->Text();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QApplication::clipboard()->setText(text);
}

void TOutputForm::Button3Click() {
    hide();
}
