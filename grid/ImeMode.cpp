#include "ImeMode.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

void SetImeMode(QWidget& widget, TImeMode mode) {
    // The desktop's input methods know no kana or full-width modes: those open the input
    // method and leave the choice to it; the alphanumeric modes ask for Latin input.
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (mode) {
        case TImeMode::imDontCare:
            return;
        case TImeMode::imDisable:
            widget.setAttribute(Qt::WA_InputMethodEnabled, false);
            return;
        case TImeMode::imClose:
        case TImeMode::imSAlpha:
        case TImeMode::imAlpha:
            hints = Qt::ImhPreferLatin;
            break;
        default:
            break;
    }
    widget.setAttribute(Qt::WA_InputMethodEnabled, true);
    widget.setInputMethodHints(hints);
    if (widget.hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
    }
}
