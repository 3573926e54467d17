#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

// Saves a picture of widget into the folder of QUILLET_SCREENSHOT_DIR for a person to look at,
// and fails when there is nothing to look at: an empty grab, a picture of one colour all over
// (a window that never painted), or a file that could not be written.
inline void SaveScreenshot(QWidget& widget, const QString& folder, const QString& name) {
    const QImage image = widget.grab().toImage();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_EQ(image.size(), widget.size() * widget.devicePixelRatio()) << name.toStdString();
    const QRgb first = image.pixel(0, 0);
    bool painted = false;
    for (int y = 0; y < image.height() && !painted; ++y) {
        for (int x = 0; x < image.width() && !painted; ++x) {
            painted = image.pixel(x, y) != first;
        }
    }
    EXPECT_TRUE(painted) << name.toStdString() << " is one colour all over";
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name)) << name.toStdString();
}
