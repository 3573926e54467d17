#pragma once

#include <QString>

// The program's name as its main window and its boxes are titled.
inline QString ProgramTitle() {
    return QStringLiteral("table要素の出力");
}

// Tells Qt who the program is, once, before the first window: the name behind the window
// manager's class and the settings of Qt itself, the display name the accessibility bus
// announces, the desktop entry the desktop matches the windows with, the version and the icon.
void SetApplicationIdentity();
