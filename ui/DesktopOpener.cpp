/*
 * Starts xdg-open as a child process for each address and polls the children every 250 ms until
 * all have ended. Any child that ended abnormally or with a non-zero status is reported through
 * Failed. Open adds to the list of started children and starts the timer; Reap drops children that
 * have ended and stops the timer once the list is empty.
 */
#include "DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QDesktopServices>
#include <QStandardPaths>
#include <string>

extern char** environ;

TDesktopOpener::TDesktopOpener(QObject* parent) : QObject(parent) {
    // A failing opener ends within moments; one that shows a browser may run for hours.
    FWatch.setInterval(250);
    connect(&FWatch, &QTimer::timeout, this, &TDesktopOpener::Reap);
}

bool TDesktopOpener::Open(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QDesktopServices::openUrl(url);
    }
    const std::string program = opener.toStdString();
    // Local files go to the opener as paths, other addresses in their fully percent-encoded form.
    const std::string address =
        (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)).toStdString();
    std::string arg0 = program;
    std::string arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    FStarted.push_back({pid, url});
    FWatch.start();
    return true;
}

void TDesktopOpener::Reap() {
    for (auto started = FStarted.begin(); started != FStarted.end();) {
        int status = 0;
        const pid_t ended = ::waitpid(started->Pid, &status, WNOHANG);
        if (ended == 0) {
            ++started;
            continue;
        }
        const QUrl url = started->Url;
        started = FStarted.erase(started);
        // A waitpid error, a child ended by a signal and a non-zero exit all count as failure.
        if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            emit Failed(url);
        }
    }
    if (FStarted.empty()) {
        FWatch.stop();
    }
}
