#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <utility>

#include "FileErrors.h"

namespace {

// Closes the descriptor when the scope ends, whatever happens.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    int Get() const { return FFd; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string ReadFileBytes(const std::string& path) {
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        throw EFOpenError(path);
    }
    std::string bytes;
    if (S_ISREG(info.st_mode)) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EFOpenError(path);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

TAtomicFile::TAtomicFile(const std::string& path) : FPath(path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    if (target.filename().empty()) {
        throw EFCreateError(path);
    }
    // A replaced file keeps its permissions; a new one gets the usual ones for a document.
    FMode = 0666 & ~CurrentUmask();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            throw EFCreateError(path);
        }
        FMode = info.st_mode & 07777;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path temp = target;
        temp += ".quillet-" + std::to_string(random()) + ".tmp";
        FFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (FFd >= 0) {
            FTempPath = temp.string();
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw EFCreateError(path);
}

TAtomicFile::~TAtomicFile() {
    if (FFd >= 0) {
        ::close(FFd);
    }
    if (!FTempPath.empty()) {
        ::unlink(FTempPath.c_str());
    }
}

bool TAtomicFile::Write(std::string_view bytes) {
    FFailed = FFailed || !WriteAllBytes(FFd, bytes);
    return !FFailed;
}

void TAtomicFile::Commit() {
    TFileDescriptor file(std::exchange(FFd, -1));
    const bool written = !FFailed && ::fchmod(file.Get(), FMode) == 0 && ::fsync(file.Get()) == 0;
    if (!file.Close() || !written || ::rename(FTempPath.c_str(), FPath.c_str()) != 0) {
        throw EFCreateError(FPath);
    }
    FTempPath.clear();
}

void SaveFileAtomically(const std::string& path, std::string_view bytes) {
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

std::string ProgramBaseName() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.stem().empty()) {
        return "quillet";
    }
    return self.stem().string();
}
