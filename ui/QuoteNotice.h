#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

// The bar above the grid that says a text just read would give another table read the
// standard way, with the one button that reads it again so. It stays until it is used or the
// next table comes in; it never takes the focus from the grid.
class TQuoteNotice : public QFrame {
    Q_OBJECT
public:
    explicit TQuoteNotice(QWidget* parent = nullptr);

    // Shows the bar; reread runs once, when the button is pressed.
    void Offer(const QString& text, std::function<void()> reread);
    // Hides the bar and forgets what it offered.
    void Clear();

    QLabel* lblText;
    QPushButton* btnReread;

private:
    std::function<void()> FReread;
};
