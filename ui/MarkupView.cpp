#include "MarkupView.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

// What stands in the text for the break before a block, kept as the block's state: the
// toolkit makes a block break of each of them. A block the user makes has the default state.
enum TBreak : int { brLineFeed = -1, brCut = 1, brParagraph, brReturn, brReturnLineFeed };

QStringView BreakText(int state) {
    static const QChar kParagraph = QChar::ParagraphSeparator;
    switch (state) {
        case brCut:
            return {};
        case brParagraph:
            return QStringView(&kParagraph, 1);
        case brReturn:
            return u"\r";
        case brReturnLineFeed:
            return u"\r\n";
        default:
            return u"\n";
    }
}

// The break at text[i], and its length; brCut when there is none.
std::pair<TBreak, qsizetype> BreakAt(const QString& text, qsizetype i) {
    switch (text[i].unicode()) {
        case u'\n':
            return {brLineFeed, 1};
        case QChar::ParagraphSeparator:
            return {brParagraph, 1};
        case u'\r':
            return i + 1 < text.size() && text[i + 1] == u'\n'
                       ? std::pair{brReturnLineFeed, qsizetype(2)}
                       : std::pair{brReturn, qsizetype(1)};
        default:
            return {brCut, 0};
    }
}

}  // namespace

TMarkupView::TMarkupView(QWidget* parent) : QPlainTextEdit(parent) {}

void TMarkupView::SetText(const QString& text) {
    FText = text;
    // The shown lines, counted from 0, whose break before them is no line feed.
    std::vector<std::pair<int, TBreak>> breaks;
    bool cut = false;
    QString shown;
    qsizetype copied = 0;  // the text before this is in shown
    int shownLine = 0;
    qsizetype lineStart = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size;) {
        const auto [kind, length] = i < size ? BreakAt(text, i) : std::pair{brCut, qsizetype(0)};
        if (i < size && length == 0) {
            ++i;
            continue;
        }
        // A line ends at i: its pieces are shown as blocks of their own.
        for (qsizetype piece = lineStart; i - piece > kShownLineLength;) {
            qsizetype end = piece + kShownLineLength;
            // A surrogate pair stays whole.
            if (text[end - 1].isHighSurrogate()) {
                --end;
            }
            if (!cut) {
                shown.reserve(size + size / kShownLineLength + 1);
                cut = true;
            }
            shown += QStringView(text).mid(copied, end - copied);
            shown += QLatin1Char('\n');
            copied = end;
            breaks.emplace_back(++shownLine, brCut);
            piece = end;
        }
        if (i == size) {
            break;
        }
        ++shownLine;
        if (kind != brLineFeed) {
            breaks.emplace_back(shownLine, kind);
        }
        i += length;
        lineStart = i;
    }
    if (cut) {
        shown += QStringView(text).mid(copied);
    }
    setPlainText(cut ? shown : text);
    auto next = breaks.begin();
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && next != breaks.end();
         block = block.next(), ++line) {
        if (line == next->first) {
            block.setUserState(next->second);
            ++next;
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
        if (block.position() > from) {
            text += BreakText(block.userState());
        }
        const int begin = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > begin) {
            text += block.text().mid(begin, end - begin);
        }
    }
    return text;
}

QMimeData* TMarkupView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
