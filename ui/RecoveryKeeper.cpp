#include "RecoveryKeeper.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <future>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "ErrorBox.h"
#include "Files.h"
#include "RecoveryMarkup.h"

namespace {

const QString kPrefix = QStringLiteral("recovery-");
const QString kSuffix = QStringLiteral(".xhtml");

// A recovery file that a window was restoring: it ended before it had read it.
const QString kRestoringPrefix = QStringLiteral("restoring-");

// The process whose file (of the kind prefix names) this is, or 0 when the name is not one of
// ours.
qint64 KeeperOf(const QString& fileName, const QString& prefix) {
    if (!fileName.startsWith(prefix) || !fileName.endsWith(kSuffix)) {
        return 0;
    }
    bool ok = false;
    const qint64 pid =
        fileName.mid(prefix.size(), fileName.size() - prefix.size() - kSuffix.size())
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
    connect(&FSoon, &QTimer::timeout, this, &TRecoveryKeeper::WriteSoon);
    connect(&FPeriodic, &QTimer::timeout, this, [this] {
        if (FPending && !FWriting) {
            WriteSoon();
        }
    });
    FSlice.setSingleShot(true);
    FSlice.setInterval(0);
    connect(&FSlice, &QTimer::timeout, this, &TRecoveryKeeper::GoOnWriting);
    FKeptPoll.setInterval(10);
    connect(&FKeptPoll, &QTimer::timeout, this, [this] {
        if (FKeeping.valid() &&
            FKeeping.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            FinishKeeping();
        }
    });
    FPeriodic.start();
}

TRecoveryKeeper::~TRecoveryKeeper() {
    // The window is going: the copy reaches the disk, but nobody is told how it went.
    if (FKeeping.valid()) {
        FKeeping.wait();
    }
}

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

bool TRecoveryKeeper::FolderIsSafe() {
    // Only the user's own real folder is read: a planted one could offer anyone's table.
    try {
        const TPrivateFolder folder(Folder().toStdString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QStringList TRecoveryKeeper::FilesOfDeadWindows(const QString& prefix) {
    QStringList files;
    if (!QFileInfo(Folder()).isDir() || !FolderIsSafe()) {
        return files;
    }
    const QDir folder(Folder());
    const QFileInfoList entries = folder.entryInfoList({prefix + QLatin1Char('*') + kSuffix},
                                                       QDir::Files | QDir::NoSymLinks, QDir::Time);
    for (const QFileInfo& file : entries) {
        const qint64 pid = KeeperOf(file.fileName(), prefix);
        if (pid != 0 && pid != QCoreApplication::applicationPid() && !Running(pid)) {
            files << file.absoluteFilePath();
        }
    }
    return files;
}

QStringList TRecoveryKeeper::Orphans() {
    return FilesOfDeadWindows(kPrefix);
}

QStringList TRecoveryKeeper::Interrupted() {
    return FilesOfDeadWindows(kRestoringPrefix);
}

QString TRecoveryKeeper::MarkRestoring(const QString& path) {
    const QString marked = QFileInfo(path).absolutePath() + QLatin1Char('/') + kRestoringPrefix +
                           QString::number(QCoreApplication::applicationPid()) + kSuffix;
    // A file of that name is a table restored a moment ago that could not take the window's
    // own name: it is never replaced.
    if (QFileInfo::exists(marked)) {
        return path;
    }
    return QFile::rename(path, marked) ? marked : path;
}

QString TRecoveryKeeper::KeepAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = QFileInfo(path).absolutePath() + QStringLiteral("/壊れた復元ファイル-") + stamp;
    QString aside = base + kSuffix;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = base + QStringLiteral("-%1").arg(n) + kSuffix;
    }
    QFile file(path);
    if (!file.rename(aside)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    return aside;
}

void TRecoveryKeeper::TableChanged() {
    FPending = true;
    ++FChanges;
    // A copy half written is of a table that is no more.
    FWriting.reset();
    FSlice.stop();
    if (!FSoon.isActive()) {
        FSoon.start();
    }
}

void TRecoveryKeeper::WriteNow() {
    FSoon.stop();
    FSlice.stop();
    FWriting.reset();
    FinishKeeping();
    if (!FModified()) {
        Remove();
        return;
    }
    if (FOff) {
        return;
    }
    try {
        Keep(RecoveryMarkup(FDocument, FOrigin));
    } catch (const std::exception& e) {
        FPending = true;
        FFailed(QStringLiteral("復元用の控えを書けませんでした: %1").arg(TErrorBox::MessageOf(e)));
    }
}

void TRecoveryKeeper::WriteSoon() {
    FSoon.stop();
    if (!FModified()) {
        Remove();
        return;
    }
    if (FOff) {
        return;
    }
    FWriting = std::make_unique<TRecoveryMarkupWriter>(FDocument, FOrigin);
    GoOnWriting();
}

void TRecoveryKeeper::GoOnWriting() {
    if (!FWriting) {
        return;
    }
    constexpr auto kSlice = std::chrono::milliseconds(15);
    constexpr std::size_t kRowsBetweenClocks = 64;
    const auto deadline = std::chrono::steady_clock::now() + kSlice;
    try {
        while (!FWriting->WriteRows(kRowsBetweenClocks)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                FSlice.start();
                return;
            }
        }
        FinishKeeping();
        FChangesKept = FChanges;
        FKeeping = std::async(std::launch::async,
                              [folder = Folder().toStdString(),
                               name = QFileInfo(FilePath()).fileName().toStdString(),
                               bytes = FWriting->TakeBytes()] {
                                  return Replace(folder, name, bytes);
                              });
        FWriting.reset();
        FKeptPoll.start();
    } catch (const std::exception& e) {
        FWriting.reset();
        FPending = true;
        FFailed(QStringLiteral("復元用の控えを書けませんでした: %1").arg(TErrorBox::MessageOf(e)));
    }
}

void TRecoveryKeeper::Keep(const std::string& bytes) {
    Heed(Replace(Folder().toStdString(), QFileInfo(FilePath()).fileName().toStdString(), bytes),
         true);
}

TRecoveryKeeper::TKept TRecoveryKeeper::Replace(const std::string& folder,
                                                const std::string& name,
                                                const std::string& bytes) {
    try {
        // The folder is the user's alone and never reached through a link: the tables in it are
        // their unsaved work, and a planted link must not send it, or a mode, anywhere else.
        TPrivateFolder(folder).Replace(name, bytes);
        return {};
    } catch (const EUnsafeFolder& e) {
        return {TErrorBox::MessageOf(e), true};
    } catch (const std::exception& e) {
        return {TErrorBox::MessageOf(e), false};
    }
}

void TRecoveryKeeper::Heed(const TKept& kept, bool current) {
    if (kept.Failure.isEmpty()) {
        // A change heard while the copy went to the disk is still to be kept.
        FPending = FPending && !current;
    } else if (kept.Unsafe) {
        FOff = true;
        FPending = false;
        FFailed(QStringLiteral("この実行では復元用の控えを書きません: %1").arg(kept.Failure));
    } else {
        // Tried again with the next change or the next half minute.
        FPending = true;
        FFailed(QStringLiteral("復元用の控えを書けませんでした: %1").arg(kept.Failure));
    }
}

void TRecoveryKeeper::FinishKeeping() {
    FKeptPoll.stop();
    if (FKeeping.valid()) {
        Heed(FKeeping.get(), FChangesKept == FChanges);
    }
}

void TRecoveryKeeper::Remove() {
    FSoon.stop();
    FSlice.stop();
    FWriting.reset();
    // A copy on its way to the disk must not put the file back once it is gone.
    if (FKeeping.valid()) {
        FKeeping.wait();
        FKeeping = {};
    }
    FKeptPoll.stop();
    FPending = false;
    QFile::remove(FilePath());
    if (!FAdopted.isEmpty()) {
        QFile::remove(std::exchange(FAdopted, {}));
    }
}

void TRecoveryKeeper::Adopt(const QString& path) {
    FinishKeeping();
    // Renamed over whatever has the window's name: a copy of this window is of no other table.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(FilePath()).constData()) !=
        0) {
        FAdopted = path;
    }
}
