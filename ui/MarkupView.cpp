#include "MarkupView.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

// The block state that marks a piece of a cut line: the line break before it is not the text's.
constexpr int kContinued = 1;

}  // namespace

TMarkupView::TMarkupView(QWidget* parent) : QPlainTextEdit(parent) {}

void TMarkupView::SetText(const QString& text) {
    FText = text;
    // The shown lines, counted from 0, that continue the line before them.
    std::vector<int> continued;
    QString shown;
    qsizetype copied = 0;  // the text before this is in shown
    int shownLine = 0;
    for (qsizetype start = 0;;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        for (qsizetype piece = start; end - piece > kShownLineLength;) {
            qsizetype cut = piece + kShownLineLength;
            // A surrogate pair stays whole.
            if (text[cut - 1].isHighSurrogate()) {
                --cut;
            }
            if (continued.empty()) {
                shown.reserve(text.size() + text.size() / kShownLineLength + 1);
            }
            shown += QStringView(text).mid(copied, cut - copied);
            shown += QLatin1Char('\n');
            copied = cut;
            continued.push_back(++shownLine);
            piece = cut;
        }
        if (end == text.size()) {
            break;
        }
        ++shownLine;
        start = end + 1;
    }
    if (continued.empty()) {
        setPlainText(text);
    } else {
        shown += QStringView(text).mid(copied);
        setPlainText(shown);
        auto next = continued.begin();
        int line = 0;
        for (QTextBlock block = document()->begin(); block.isValid() && next != continued.end();
             block = block.next(), ++line) {
            if (line == *next) {
                block.setUserState(kContinued);
                ++next;
            }
        }
    }
    document()->setModified(false);
}

QString TMarkupView::Text() const {
    if (!document()->isModified()) {
        return FText;
    }
    return TextBetween(0, document()->characterCount() - 1);
}

QString TMarkupView::TextBetween(int from, int to) const {
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && block.userState() != kContinued) {
            text += QLatin1Char('\n');
        }
        const int begin = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end <= begin) {
            continue;
        }
        text += block.text().mid(begin, end - begin);
    }
    return text;
}

QMimeData* TMarkupView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
