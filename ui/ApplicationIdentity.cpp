#include "ApplicationIdentity.h"

#include <QApplication>
#include <QIcon>

#include "Version.h"

#ifndef QUILLET_APP_ID
#error "QUILLET_APP_ID must be defined by the build"
#endif

void SetApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral("quillet"));
    // Platforms that add the display name to window titles leave a title that already ends
    // with it alone, so the main window's title stays exactly as it is.
    QApplication::setApplicationDisplayName(ProgramTitle());
    QApplication::setDesktopFileName(QStringLiteral(QUILLET_APP_ID));
    QApplication::setApplicationVersion(QString::fromStdString(QuilletVersion()));
    // The installed theme icon wins; the built-in one serves a program run from its build.
    QIcon builtIn;
    for (const int size : {16, 32, 48, 64, 256}) {
        builtIn.addFile(QStringLiteral(":/icons/quillet-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(QUILLET_APP_ID), builtIn));
}
