#pragma once

#include <QWidget>

#include "MarkupView.h"

class QPushButton;

// The modeless window that shows the markup text. Created once and reused; closing hides it.
class TOutputForm : public QWidget {
    Q_OBJECT
public:
    explicit TOutputForm(QWidget* parent = nullptr);

    // Replaces the text and shows the window without blocking the main window.
    void ShowText(const QString& text);
    // Replaces the text in place, keeping the window where it is; for a table that changed.
    void ReplaceText(const QString& text);
    // Keeps the text and says in the title that it shows the table before the last change.
    void MarkOutOfDate(const QString& reason);
    // "すべてコピー": selects the whole text and copies it to the clipboard with CR LF line
    // ends, as "クリップボードへ" does.
    void Button2Click();
    // "閉じる".
    void Button3Click();

    TMarkupView* mmSource;
    QPushButton* btnCopyAll;
    QPushButton* btnClose;
};
