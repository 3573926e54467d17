#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMimeData;

// The output window's memo. It shows the markup and gives it back unchanged: Text() and every
// copy keep each character as it came (the toolkit's plain text would turn a no-break space
// into a blank). A line longer than kShownLineLength characters is shown cut into pieces of
// that length, each a block of its own, because the toolkit lays out a whole block at once and
// a 20 MB line would take seconds; the cuts exist only on the screen, never in what is copied.
class TMarkupView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kShownLineLength = 4096;

    explicit TMarkupView(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The text as given, or as the user has edited it since.
    QString Text() const;
    // The selection as copied and dragged: the characters selected, cuts left out.
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The document's characters from one position to another, cuts left out.
    QString TextBetween(int from, int to) const;

    QString FText;
};
