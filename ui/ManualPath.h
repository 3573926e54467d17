#pragma once

#include <QString>

// The manual's index page for a program in programDir: beside the program (a build folder),
// else in the documentation folder of the prefix the program is installed in (from bin/, or
// from a program folder one level deeper such as lib/quillet/). When neither exists, the
// path beside the program, so the desktop reports the missing file.
QString ManualPath(const QString& programDir);
