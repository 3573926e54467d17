#include "RecoveryKeeper.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

#include "ErrorBox.h"
#include "Files.h"
#include "RecoveryMarkup.h"

namespace {

const QString kPrefix = QStringLiteral("recovery-");
const QString kSuffix = QStringLiteral(".xhtml");

// The process whose recovery file this is, or 0 when the name is not one of ours.
qint64 KeeperOf(const QString& fileName) {
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix)) {
        return 0;
    }
    bool ok = false;
    const qint64 pid =
        fileName.mid(kPrefix.size(), fileName.size() - kPrefix.size() - kSuffix.size())
            .toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool Running(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

TRecoveryKeeper::TRecoveryKeeper(const TTableDocument& document, std::function<bool()> modified,
                                 std::function<void(const QString&)> failed, QObject* parent)
    : QObject(parent),
      FDocument(document),
      FModified(std::move(modified)),
      FFailed(std::move(failed)) {
    FSoon.setSingleShot(true);
    FSoon.setInterval(2'000);
    FPeriodic.setInterval(30'000);
    connect(&FSoon, &QTimer::timeout, this, &TRecoveryKeeper::WriteNow);
    connect(&FPeriodic, &QTimer::timeout, this, [this] {
        if (FPending) {
            WriteNow();
        }
    });
    FPeriodic.start();
}

TRecoveryKeeper::~TRecoveryKeeper() = default;

QString TRecoveryKeeper::Folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative paths are to be ignored, as for every XDG base folder.
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/Quillet");
}

QString TRecoveryKeeper::FilePath() const {
    return Folder() + QLatin1Char('/') + kPrefix +
           QString::number(QCoreApplication::applicationPid()) + kSuffix;
}

QStringList TRecoveryKeeper::Orphans() {
    QStringList orphans;
    const QDir folder(Folder());
    const QFileInfoList files =
        folder.entryInfoList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        const qint64 pid = KeeperOf(file.fileName());
        if (pid != 0 && pid != QCoreApplication::applicationPid() && !Running(pid)) {
            orphans << file.absoluteFilePath();
        }
    }
    return orphans;
}

void TRecoveryKeeper::TableChanged() {
    FPending = true;
    if (!FSoon.isActive()) {
        FSoon.start();
    }
}

void TRecoveryKeeper::WriteNow() {
    FSoon.stop();
    if (!FModified()) {
        Remove();
        return;
    }
    try {
        // The folder is the user's alone: the tables in it are their unsaved work.
        if (!QDir().mkpath(Folder())) {
            throw std::runtime_error(QDir::toNativeSeparators(Folder()).toStdString());
        }
        QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string path = FilePath().toStdString();
        TAtomicFile file(path);
        if (!file.Write(RecoveryMarkup(FDocument, FOrigin))) {
            throw std::runtime_error(QDir::toNativeSeparators(FilePath()).toStdString());
        }
        file.Commit();
        // The folder is closed to others already; the file is the owner's alone as well.
        QFile::setPermissions(FilePath(), QFile::ReadOwner | QFile::WriteOwner);
        FPending = false;
    } catch (const std::exception& e) {
        // Tried again with the next change or the next half minute.
        FPending = true;
        FFailed(QStringLiteral("復元用の控えを書けませんでした: %1").arg(TErrorBox::MessageOf(e)));
    }
}

void TRecoveryKeeper::Remove() {
    FSoon.stop();
    FPending = false;
    QFile::remove(FilePath());
}
