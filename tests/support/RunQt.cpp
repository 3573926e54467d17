#include <gtest/gtest.h>

#include <QApplication>

#include "TestEnv.h"

// Widget tests need the application object; the offscreen platform is set by the test main.
int QuilletRunTests(int argc, char** argv) {
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
