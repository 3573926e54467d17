#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "FileDescriptor.h"
#include "FileErrors.h"

TFileLock::TFileLock(const std::filesystem::path& lockFile) {
    // Never through a link: a dangling one would make this create the file it points to.
    // Non-blocking, so a FIFO planted there fails below instead of waiting for a writer.
    TFileDescriptor file(::open(lockFile.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                0600));
    if (!file.Valid()) {
        const int error = errno;
        throw EFileLockError("'" + lockFile.string() + "' をロックできません (" +
                             (error == ELOOP ? std::string("シンボリックリンクです")
                                             : FileErrorCause(error)) +
                             ")");
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw EFileLockError("'" + lockFile.string() +
                             "' をロックできません (通常のファイルではありません)");
    }
    int result;
    do {
        result = ::flock(file.Get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        throw EFileLockError("'" + lockFile.string() + "' をロックできません (" +
                             FileErrorCause(error) + ")");
    }
    FFile = std::move(file);
}

std::filesystem::path TFileLock::UpdateLockFor(const std::filesystem::path& storeFile) {
    // Not "<file>.lock": QSettings keeps its own lock file under that name.
    std::filesystem::path lock = storeFile;
    lock += ".update-lock";
    return lock;
}
