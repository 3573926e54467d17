#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

TFileLock::TFileLock(const std::filesystem::path& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw EFileLockError("'" + lockFile.string() + "' をロックできません (" +
                             std::strerror(errno) + ")");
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
