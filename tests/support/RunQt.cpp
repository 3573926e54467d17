#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "TestEnv.h"

// Widget tests need the application object; the offscreen platform is set by the test main.
// A modal window that a test left waiting for a user would hang the run: it fails the test
// that opened it and is closed.
int QuilletRunTests(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer watchdog;
    watchdog.setInterval(100);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        const auto* box = qobject_cast<QMessageBox*>(modal);
        ADD_FAILURE() << "a modal window waits for a user: "
                      << (box ? box->text() : modal->windowTitle()).toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    watchdog.start();
    return RUN_ALL_TESTS();
}
