/*
 * Checks that TMarkupView, which shows each line in pieces no longer than kShownLineLength, gives
 * back exactly the text it got, through Text() and through copying all or part of a selection. It
 * also checks that a line break typed into a shown piece lands at the matching place in the
 * returned text, and that the output form's copy-all button puts the text on the clipboard with
 * each LF written as CR LF. Each case pairs an input with the number of blocks the view's document
 * should hold, and every block is checked against the length limit.
 */
#include "MarkupView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "OutputForm.h"

namespace {

// Joins times copies of text; when times is zero or less the loop never runs and the result is
// empty.
QString Repeat(const QString& text, int times) {
    QString repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// One input for the view, named for SCOPED_TRACE, with the block count its document should have
// after SetText.
struct TViewCase {
    const char* name;
    QString text;
    int blocks;  // as shown
};

const qsizetype kLong = TMarkupView::kShownLineLength;

// Block counts come from the line breaks plus the pieces a long line is cut into. For example,
// "a\n" then 2 * kLong + 5 letters then "\nb\n" gives "a", three pieces (kLong, kLong and 5), "b"
// and the empty line after the last break: 6. "a\r\nb\rc\n\r" has four breaks, one of them CR LF,
// and so five blocks.
std::vector<TViewCase> ViewCases() {
    return {
        {"ordinary lines", QStringLiteral("<table>\n  <tr><td>東京</td></tr>\n</table>"), 3},
        {"no-break spaces and separators",
         QStringLiteral("<td>a\u00A0b</td>\n<td>c\u2029d\u2028e</td>"), 3},
        {"carriage returns", QStringLiteral("a\r\nb\rc\n\r"), 5},
        {"a separator before a cut line",
         QStringLiteral("\u2029") + QString(kLong + 1, QLatin1Char('s')) + QStringLiteral("\r"), 4},
        {"a line as long as shown whole", QString(kLong, QLatin1Char('x')), 1},
        {"a line cut twice, lines around it",
         QStringLiteral("a\n") + QString(2 * kLong + 5, QLatin1Char('y')) + QStringLiteral("\nb\n"),
         6},
        {"a surrogate pair on the cut",
         QString(kLong - 1, QLatin1Char('z')) + QStringLiteral("\U0001F600") +
             QString(10, QLatin1Char('z')),
         2},
        {"empty lines after a cut line",
         QString(kLong + 1, QLatin1Char('w')) + QStringLiteral("\n\n"), 4},
    };
}

}  // namespace

// Whatever the view shows, the text it gives back, copied whole or in part, is the text it got.
TEST(MarkupView, GivesBackTheTextItGotWhateverItShows) {
    for (const TViewCase& c : ViewCases()) {
        SCOPED_TRACE(c.name);
        TMarkupView view;
        view.SetText(c.text);
        EXPECT_EQ(view.document()->blockCount(), c.blocks);
        EXPECT_EQ(view.Text(), c.text);
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            // length() counts the block's trailing separator, so one is taken off to get the
            // characters shown.
            EXPECT_LE(block.length() - 1, TMarkupView::kShownLineLength);
        }
        view.selectAll();
        // createMimeDataFromSelection hands over a new object, which the unique_ptr deletes.
        const std::unique_ptr<QMimeData> all(view.createMimeDataFromSelection());
        EXPECT_EQ(all->text(), c.text);
        // A part from the second character to the end of the second block shown.
        const QTextBlock second = view.document()->begin().next();
        if (!second.isValid()) {
            continue;
        }
        // The view position just past the last character of the second block, before its
        // separator.
        const int end = second.position() + second.length() - 1;
        // The shown break stands for nothing when it is a cut, for two characters when it is a
        // CR LF.
        const bool crLf = c.text.mid(second.position() - 1, 2) == QStringLiteral("\r\n");
        // A shown break that is a cut has no character in the text, so the text offset is one
        // less; a CR LF is shown as one break but is two characters, so the offset is one more.
        // With "a\r\nb\rc\n\r", the second block "b" starts at 2, end is 3, cuts is -1, and the
        // part expected is mid(1, 3) = "\r\nb".
        const int cuts = second.userState() == 1 ? 1 : crLf ? -1 : 0;
        QTextCursor cursor(view.document());
        cursor.setPosition(1);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        const std::unique_ptr<QMimeData> part(view.createMimeDataFromSelection());
        EXPECT_EQ(part->text(), c.text.mid(1, end - cuts - 1));
    }
}

TEST(MarkupView, EditsAreKeptAndCutsStayOutOfThem) {
    // kLong + 10 characters are shown as a piece of kLong and a piece of 10.
    const QString line = QString(kLong + 10, QLatin1Char('v'));
    TMarkupView view;
    view.SetText(line + QStringLiteral("\nend"));
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("!\nmore"));
    // Enter typed inside the shown second piece is a line break of the user's.
    cursor.setPosition(kLong + 1 + 5);
    cursor.insertText(QStringLiteral("\n"));
    EXPECT_EQ(view.Text(), line.left(kLong + 5) + QStringLiteral("\n") + line.mid(kLong + 5) +
                               QStringLiteral("\nend!\nmore"));
}

TEST(MarkupView, CopyAllPutsTheMarkupWithCrLfOnTheClipboard) {
    TOutputForm form;
    // Three times kLong characters make a cut line, which must reach the clipboard whole, with
    // only the real LF turned into CR LF.
    const QString text = QStringLiteral("<td>\u00A0</td>\n") + QString(kLong * 3, QLatin1Char('u'));
    form.ShowText(text);
    form.Button2Click();
    QString expected = text;
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}
