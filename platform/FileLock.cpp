#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

TFileLock::TFileLock(const std::filesystem::path& lockFile) {
    // Never through a link: a dangling one would make this create the file it points to.
    // Non-blocking, so a FIFO planted there fails below instead of waiting for a writer.
    const int fd = ::open(lockFile.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw EFileLockError("'" + lockFile.string() + "' をロックできません (" +
                             (error == ELOOP ? std::string("シンボリックリンクです")
                                             : std::string(std::strerror(error))) +
                             ")");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EFileLockError("'" + lockFile.string() +
                             "' をロックできません (通常のファイルではありません)");
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        throw EFileLockError("'" + lockFile.string() + "' をロックできません (" +
                             std::strerror(error) + ")");
    }
    FFd = fd;
}

TFileLock::~TFileLock() {
    Release();
}

TFileLock::TFileLock(TFileLock&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}

TFileLock& TFileLock::operator=(TFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

void TFileLock::Release() noexcept {
    if (FFd >= 0) {
        // Closing the descriptor drops the flock.
        ::close(FFd);
        FFd = -1;
    }
}

std::filesystem::path TFileLock::UpdateLockFor(const std::filesystem::path& storeFile) {
    // Not "<file>.lock": QSettings keeps its own lock file under that name.
    std::filesystem::path lock = storeFile;
    lock += ".update-lock";
    return lock;
}
