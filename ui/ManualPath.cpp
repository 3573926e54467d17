/*
 * Finds the manual's index page beside the program, then under an install prefix one or two
 * folders up, and falls back to the path beside the program.
 */
#include "ManualPath.h"

#include <QDir>
#include <QFileInfo>

#ifndef QUILLET_INSTALLED_MANUAL
#error "QUILLET_INSTALLED_MANUAL must be defined by the build"
#endif

QString ManualPath(const QString& programDir) {
    const QDir dir(programDir);
    const QString beside = dir.filePath(QStringLiteral("manual/index.html"));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    for (const QString& prefix : {QStringLiteral(".."), QStringLiteral("../..")}) {
        // cleanPath folds the .. steps, so the path returned names the prefix's own folder.
        const QString installed = QDir::cleanPath(
            dir.filePath(prefix + QStringLiteral("/" QUILLET_INSTALLED_MANUAL "/index.html")));
        if (QFileInfo::exists(installed)) {
            return installed;
        }
    }
    return beside;
}
