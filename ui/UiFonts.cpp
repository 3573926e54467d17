/*
 * Picks the window's fonts: each function takes the first family in its list that the font
 * database reports as installed, keeps the base font's own family when none of them is, and then
 * sets a fixed pixel size that holds whichever face won.
 */
#include "UiFonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

QFont FirstFamily(std::initializer_list<const char*> families, QFont fallback) {
    const QStringList installed = QFontDatabase::families();
    for (const char* family : families) {
        if (installed.contains(QString::fromUtf8(family))) {
            fallback.setFamily(QString::fromUtf8(family));
            break;
        }
    }
    return fallback;
}

}  // namespace

QFont JapaneseUiFont() {
    QFont font = FirstFamily(
        {"Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "VL PGothic", "TakaoPGothic"},
        QApplication::font());
    font.setPixelSize(12);
    return font;
}

QFont JapaneseFixedFont() {
    QFont font = FirstFamily({"Noto Sans Mono CJK JP", "IPAGothic", "VL Gothic", "TakaoGothic"},
                             QFontDatabase::systemFont(QFontDatabase::FixedFont));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(16);
    return font;
}
