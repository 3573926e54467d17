#pragma once

#include <sys/types.h>

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <vector>

// Hands addresses to the desktop's opener (xdg-open) and tells when it could not open one.
// QDesktopServices only starts the opener, so a desktop without a browser fails in silence;
// this one watches the opener's exit status. The opener is started as a plain child, never
// killed: the viewer it starts outlives the window.
class TDesktopOpener : public QObject {
    Q_OBJECT
public:
    explicit TDesktopOpener(QObject* parent = nullptr);

    // False when nothing could be started. Without xdg-open, QDesktopServices decides alone.
    bool Open(const QUrl& url);
    // Whether an opener it started has not ended yet.
    bool Watching() const { return !FStarted.empty(); }

signals:
    // The opener ended with a failure for url.
    void Failed(const QUrl& url);

private:
    struct TStarted {
        pid_t Pid;
        QUrl Url;
    };

    void Reap();

    QTimer FWatch;
    std::vector<TStarted> FStarted;
};
