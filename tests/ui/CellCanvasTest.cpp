#include "CellCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <string>

#include "RepeatText.h"

namespace {

// The cell of 200 × 20 pixels at (10, 10) with text drawn from x.
QImage CellWithText(int x, const std::string& text) {
    QImage image(220, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    TSCGCanvas canvas;
    canvas.Begin(image, QPoint(0, 0), QApplication::palette());
    canvas.TextRect({10, 10, 210, 30}, x, 12, text);
    canvas.End();
    return image;
}

}  // namespace

// A text far longer than its cell shows exactly as its start does (only that start is laid out
// for the picture, so that megabytes in one cell paint at once).
TEST(CellCanvas, LongTextShowsAsItsStart) {
    struct Case {
        const char* name;
        std::string text;
        std::string start;  // reaches past the cell's right edge in any font
        int x;
    };
    const Case cases[] = {
        {"latin", Repeat("Wx", 20000), Repeat("Wx", 150), 12},
        {"wide characters", Repeat("表の", 20000), Repeat("表の", 150), 12},
        {"combining marks", Repeat("e\xCC\x81", 20000), Repeat("e\xCC\x81", 300), 12},
        {"scrolled to the left of the cell", Repeat("Wx", 20000), Repeat("Wx", 300), -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CellWithText(c.x, c.text), CellWithText(c.x, c.start));
    }
}

// Right-to-left text shows its end first, at the left of the cell: a long one is drawn whole.
TEST(CellCanvas, LongRightToLeftTextShowsItsEnd) {
    const std::string shin = "\xD7\xA9";
    const std::string lamed = "\xD7\x9C";
    const std::string text = Repeat(shin, 3000) + Repeat(lamed, 100);
    EXPECT_NE(CellWithText(12, text), CellWithText(12, Repeat(shin, 3000)));
}
