#include "Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "FileDescriptor.h"
#include "FileErrors.h"

namespace {

std::string ReadAll(int fd, const std::string& path, const struct stat& info,
                    std::size_t limit = std::string::npos) {
    std::string bytes;
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > limit) {
        throw EFileTooLarge(path, kMaxWholeInputText);
    }
    if (S_ISREG(info.st_mode)) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EFOpenError(path);
        }
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            throw EFileTooLarge(path, kMaxWholeInputText);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A name nobody can guess or plant in advance, short enough to fit beside a target whose own
// name takes nearly all of the 255 bytes a name may have.
std::string RandomTempName() {
    std::random_device random;
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    char name[32];
    std::snprintf(name, sizeof name, ".quillet-%016llx.tmp",
                  static_cast<unsigned long long>(value));
    return name;
}

// The file a save replaces: the path itself, or the file at the end of its links.
struct TSaveTarget {
    std::string Folder;
    std::string Name;
    bool Exists = false;
    struct stat Info {};

    std::string Path() const { return Folder + "/" + Name; }
};

// Whether the kernel would follow the link entry in folder (a path without links) for this
// process: in a sticky folder that everyone may write to (/tmp), only a link of the process's
// own user or of the folder's owner, so that a link another user planted there cannot send the
// file elsewhere. Resolving links here, the kernel's own check does not run: it is done again.
bool MayFollow(const std::string& folder, const struct stat& entry) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return false;
    }
    const bool stickyAndOpen = (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH);
    return !stickyAndOpen || entry.st_uid == ::geteuid() || entry.st_uid == info.st_uid;
}

// Puts the names of path on the stack, the first on top.
void PushNames(std::string_view path, std::vector<std::string>& names) {
    std::vector<std::string> forward;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) {
            forward.emplace_back(path.substr(at, slash - at));
        }
        at = slash + 1;
    }
    names.insert(names.end(), forward.rbegin(), forward.rend());
}

// path as an absolute path without links, every link on the way checked by MayFollow: a folder
// planted as a link (dirlink/out.html in /tmp) misleads as much as a planted last name. Names
// past one that does not exist are taken as they stand. Throws EFCreateError naming path.
std::string WithoutLinks(const std::string& path) {
    constexpr int kMaxLinks = 40;  // as the kernel allows on one path
    std::vector<std::string> names;
    PushNames(path, names);
    std::string resolved;
    if (!path.starts_with('/')) {
        std::error_code error;
        resolved = std::filesystem::current_path(error).string();
        if (error) {
            throw EFCreateError(path, error.value());
        }
        if (resolved == "/") {
            resolved.clear();
        }
    }
    int links = 0;
    bool beyond = false;  // a name before was missing
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string next = resolved + "/" + name;
        struct stat entry {};
        if (!beyond && ::lstat(next.c_str(), &entry) != 0) {
            beyond = errno == ENOENT;
        }
        if (beyond || !S_ISLNK(entry.st_mode)) {
            resolved = next;
            continue;
        }
        if (!MayFollow(resolved.empty() ? "/" : resolved, entry)) {
            throw EFCreateError(path, std::string("ほかのユーザーが置いたシンボリックリンクです"));
        }
        if (++links > kMaxLinks) {
            throw EFCreateError(path, ELOOP);
        }
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(next, error).string();
        if (error) {
            throw EFCreateError(path, error.value());
        }
        if (target.starts_with('/')) {
            resolved.clear();
        }
        PushNames(target, names);
    }
    return resolved.empty() ? "/" : resolved;
}

TSaveTarget ResolveTarget(const std::string& path) {
    // A name that ends in a slash is a folder's, whether or not one exists.
    if (path.empty() || path.ends_with('/')) {
        throw EFCreateError(path, EISDIR);
    }
    struct stat entry {};
    const bool link = ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    const std::string file = WithoutLinks(path);
    if (link && ::stat(file.c_str(), &entry) != 0) {
        // A dangling link has no file to replace; creating one wherever it points would write
        // where the user never chose to.
        throw errno == ENOENT ? EFCreateError(path, std::string("リンク先がありません"))
                              : EFCreateError(path);
    }
    const std::filesystem::path target(file);
    TSaveTarget result;
    result.Folder = target.has_parent_path() ? target.parent_path().string() : ".";
    result.Name = target.filename().string();
    if (result.Name.empty()) {
        throw EFCreateError(path, EISDIR);
    }
    if (::stat(file.c_str(), &result.Info) == 0) {
        result.Exists = true;
        if (S_ISDIR(result.Info.st_mode)) {
            throw EFCreateError(path, EISDIR);
        }
        if (!S_ISREG(result.Info.st_mode)) {
            throw EFCreateError(path, std::string("通常のファイルではありません"));
        }
        // Renaming over a file needs only the folder's permission: the file's own decides.
        if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
            throw EFCreateError(path);
        }
    } else if (errno != ENOENT) {
        throw EFCreateError(path);
    }
    return result;
}

// The named temporary files of saves in progress, for the signal handler to remove: a few
// fixed slots, written before they are marked used, so that the handler reads only whole paths.
constexpr int kTempSlots = 4;
constexpr std::size_t kTempPathMax = 4096;
char gTempPaths[kTempSlots][kTempPathMax];
volatile std::sig_atomic_t gTempUsed[kTempSlots];

int RegisterTempPath(const std::string& path) {
    if (path.size() >= kTempPathMax) {
        return -1;
    }
    for (int slot = 0; slot < kTempSlots; ++slot) {
        if (!gTempUsed[slot]) {
            std::memcpy(gTempPaths[slot], path.c_str(), path.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            gTempUsed[slot] = 1;
            return slot;
        }
    }
    return -1;
}

void UnregisterTempPath(int slot) {
    if (slot >= 0) {
        gTempUsed[slot] = 0;
    }
}

void RemoveTempsAndDie(int signal) {
    for (int slot = 0; slot < kTempSlots; ++slot) {
        if (gTempUsed[slot]) {
            ::unlink(gTempPaths[slot]);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

enum class TReplaceResult { rrReplaced, rrCannotLink, rrFailed };

// The temporary file of a save, in the target's folder and readable by its owner only. An
// unnamed one (O_TMPFILE) leaves nothing behind when the process dies before the rename; a
// named one is removed unless it has replaced the target.
class TSaveTemp {
public:
    // folderPath names the folder for the signal handler; path is the user's, for messages.
    TSaveTemp(int folder, TTempKind kind, const std::string& path,
              const std::string& folderPath = {})
        : FFolder(folder) {
        if (kind == TTempKind::tkUnnamedFirst) {
            // Read and write: a file that cannot be given a name can still be copied.
            FFile.Reset(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (FFile.Get() >= 0) {
                FUnnamed = true;
                return;
            }
        }
        const std::optional<std::string> name =
            TakeFreeName([](int) { return RandomTempName(); }, [&](const std::string& candidate) {
                FFile.Reset(::openat(folder, candidate.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                return FFile.Valid();
            });
        if (!name) {
            throw EFCreateError(path);
        }
        FName = *name;
        if (!folderPath.empty()) {
            FSlot = RegisterTempPath(folderPath + "/" + FName);
        }
    }
    TSaveTemp(const TSaveTemp&) = delete;
    TSaveTemp& operator=(const TSaveTemp&) = delete;
    ~TSaveTemp() {
        if (!FName.empty()) {
            ::unlinkat(FFolder, FName.c_str(), 0);
        }
        UnregisterTempPath(FSlot);
    }

    int Fd() const { return FFile.Get(); }
    bool Unnamed() const { return FUnnamed; }
    // Closes the file, saying whether the close succeeded.
    bool Close() { return FFile.Close(); }

    // Renames the file over name in the folder. An unnamed file gets a name of its own first;
    // rrCannotLink when that is impossible here (no /proc, no right to link a descriptor).
    TReplaceResult ReplaceTarget(const std::string& name) {
        if (FUnnamed && !LinkUnnamed()) {
            return TReplaceResult::rrCannotLink;
        }
        if (::renameat(FFolder, FName.c_str(), FFolder, name.c_str()) != 0) {
            return TReplaceResult::rrFailed;
        }
        FName.clear();
        UnregisterTempPath(std::exchange(FSlot, -1));
        return TReplaceResult::rrReplaced;
    }

private:
    bool LinkUnnamed() {
        const std::string self = "/proc/self/fd/" + std::to_string(FFile.Get());
        const std::optional<std::string> name =
            TakeFreeName([](int) { return RandomTempName(); }, [&](const std::string& candidate) {
                return ::linkat(AT_FDCWD, self.c_str(), FFolder, candidate.c_str(),
                                AT_SYMLINK_FOLLOW) == 0 ||
                       ::linkat(FFile.Get(), "", FFolder, candidate.c_str(), AT_EMPTY_PATH) == 0;
            });
        if (!name) {
            return false;
        }
        FName = *name;
        return true;
    }

    int FFolder;
    TFileDescriptor FFile;
    std::string FName;
    bool FUnnamed = false;
    int FSlot = -1;
};

// Copies the whole content of from (read from its start) to to.
bool CopyContent(int from, int to) {
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (!WriteAllBytes(to, std::string_view(buffer, static_cast<std::size_t>(n)))) {
            return false;
        }
        at += n;
    }
}

// Gives the new file the target's owner and group, as far as this process may.
bool KeepOwner(int fd, const struct stat& target) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == target.st_uid && info.st_gid == target.st_gid) {
        return true;
    }
    return ::fchown(fd, target.st_uid, target.st_gid) == 0;
}

// Overwrites the target's bytes without replacing the file, so its owner stays and every hard
// link sees the new content. Room for a longer content is taken first, so a full disk refuses
// before a byte of the target has changed.
void OverwriteInPlace(const std::string& path, const TSaveTarget& target, std::string_view bytes) {
    const TFileDescriptor file(
        ::open(target.Path().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
        throw EFCreateError(path);
    }
    if (info.st_dev != target.Info.st_dev || info.st_ino != target.Info.st_ino) {
        throw EFCreateError(path, std::string("保存中にほかのファイルに置き換えられました"));
    }
    const auto size = static_cast<off_t>(bytes.size());
    // posix_fallocate returns its error instead of setting errno.
    if (const int error = size > info.st_size ? ::posix_fallocate(file.Get(), 0, size) : 0) {
        (void)::ftruncate(file.Get(), info.st_size);
        throw EFCreateError(path, error);
    }
    if (!WriteAllBytes(file.Get(), bytes) || ::ftruncate(file.Get(), size) != 0 ||
        ::fsync(file.Get()) != 0) {
        throw EFCreateError(path);
    }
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
    const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
        throw EFOpenError(path);
    }
    if (S_ISDIR(info.st_mode)) {
        throw EFOpenError(path, EISDIR);
    }
    return ReadAll(file.Get(), path, info);
}

namespace {

std::string ReadRegularFile(const std::string& path, std::size_t limit) {
    // Looked at before opening: opening a device can have effects of its own, and opening a
    // FIFO for reading waits for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw EFOpenError(path);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ENotRegularFile(path);
    }
    // Non-blocking, in case the file was swapped for a FIFO since.
    const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
        throw EFOpenError(path);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ENotRegularFile(path);
    }
    return ReadAll(file.Get(), path, info, limit);
}

}  // namespace

std::string ReadRegularFileBytes(const std::string& path) {
    return ReadRegularFile(path, std::string::npos);
}

std::string ReadBoundedFileBytes(const std::string& path) {
    return ReadRegularFile(path, kMaxWholeInput);
}

void SaveFileAtomically(const std::string& path, std::string_view bytes, TTempKind kind) {
    const TSaveTarget target = ResolveTarget(path);
    const TFileDescriptor folder(::open(target.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        throw EFCreateError(path);
    }
    bool inPlace = target.Exists && target.Info.st_nlink > 1;
    {
        TSaveTemp temp(folder.Get(), kind, path, target.Folder);
        if (!WriteAllBytes(temp.Fd(), bytes)) {
            throw EFCreateError(path);
        }
        if (target.Exists && !inPlace) {
            inPlace = !KeepOwner(temp.Fd(), target.Info);
        }
        // A new file gets the usual permissions of a document; a replaced one keeps its own.
        const mode_t mode = target.Exists ? target.Info.st_mode & 07777 : 0666 & ~ProcessUmask();
        if ((!inPlace && ::fchmod(temp.Fd(), mode) != 0) || ::fsync(temp.Fd()) != 0) {
            throw EFCreateError(path);
        }
        if (!inPlace) {
            switch (temp.ReplaceTarget(target.Name)) {
                case TReplaceResult::rrReplaced:
                    return;
                case TReplaceResult::rrFailed:
                    throw EFCreateError(path);
                case TReplaceResult::rrCannotLink:
                    break;
            }
        }
    }
    // The whole copy has been written, so the bytes and the room for them are there; the copy
    // itself is gone again, which leaves that room to the target.
    if (inPlace) {
        OverwriteInPlace(path, target, bytes);
        return;
    }
    SaveFileAtomically(path, bytes, TTempKind::tkNamedOnly);
}

mode_t ProcessUmask() {
    // umask() can only be read by setting it, and a moment with another mask would give files
    // that other threads create at that moment the wrong permissions.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            char* end = nullptr;
            const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
            if (end != line.c_str() + 6 && mask <= 0777) {
                return static_cast<mode_t>(mask);
            }
        }
    }
    return 077;
}

struct TAtomicFile::TState {
    TSaveTarget Target;
    TFileDescriptor Folder;
    std::unique_ptr<TSaveTemp> Temp;
};

TAtomicFile::TAtomicFile(const std::string& path, TTempKind kind)
    : FPath(path), FState(std::make_unique<TState>()) {
    // The same target rules as every save: links followed, a target that may not be written
    // refused before a byte is written.
    FState->Target = ResolveTarget(path);
    const TSaveTarget& target = FState->Target;
    FMode = target.Exists ? target.Info.st_mode & 07777 : 0666 & ~ProcessUmask();
    FState->Folder.Reset(::open(target.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (FState->Folder.Get() < 0) {
        throw EFCreateError(path);
    }
    // Unnamed where the file system allows it: a run interrupted at any moment leaves nothing
    // behind. A named one is removed by the signal handler of a program that installs it.
    FState->Temp = std::make_unique<TSaveTemp>(FState->Folder.Get(), kind, path, target.Folder);
}

TAtomicFile::~TAtomicFile() = default;

bool TAtomicFile::Write(std::string_view bytes) {
    if (!FFailed && (!FState->Temp || !WriteAllBytes(FState->Temp->Fd(), bytes))) {
        FFailed = true;
        FError = FState->Temp ? errno : EBADF;
    }
    return !FFailed;
}

namespace {

// Puts the written temporary file in place of name in the folder, with mode and, where the
// process may, owner's owner and group. A file that cannot be given a name here (an unnamed one
// without /proc) is copied to a named one first. Throws EFCreateError naming path.
void PutInPlace(std::unique_ptr<TSaveTemp> temp, int folder, const std::string& folderPath,
                const std::string& name, const std::string& path, mode_t mode,
                const struct stat* owner) {
    const auto prepare = [&](int fd) {
        if (owner) {
            // Kept where the process may; otherwise the new file is the process's own.
            (void)::fchown(fd, owner->st_uid, owner->st_gid);
        }
        return ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    };
    if (!prepare(temp->Fd())) {
        throw EFCreateError(path);
    }
    switch (temp->ReplaceTarget(name)) {
        case TReplaceResult::rrReplaced:
            return;
        case TReplaceResult::rrFailed:
            throw EFCreateError(path);
        case TReplaceResult::rrCannotLink:
            break;
    }
    TSaveTemp named(folder, TTempKind::tkNamedOnly, path, folderPath);
    if (!CopyContent(temp->Fd(), named.Fd()) || !prepare(named.Fd()) ||
        named.ReplaceTarget(name) != TReplaceResult::rrReplaced) {
        throw EFCreateError(path);
    }
}

}  // namespace

void TAtomicFile::Commit() {
    if (!FState->Temp || FFailed) {
        throw EFCreateError(FPath, FError);
    }
    const TSaveTarget& target = FState->Target;
    PutInPlace(std::move(FState->Temp), FState->Folder.Get(), target.Folder, target.Name, FPath,
               FMode, target.Exists ? &target.Info : nullptr);
}

TPrivateFolder::TPrivateFolder(const std::string& path) : FPath(path) {
    const auto refuse = [&](const std::string& reason) {
        return EUnsafeFolder("フォルダー " + path + " は使えません (" + reason + ")");
    };
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        throw refuse("シンボリックリンクです");
    }
    if (::lstat(path.c_str(), &entry) != 0 && errno == ENOENT) {
        std::error_code error;
        const std::filesystem::path folder(path);
        std::filesystem::create_directories(folder.parent_path(), error);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            throw refuse(FileErrorCause(errno));
        }
    }
    // Never through a link: a planted link would send the files, and the mode below, elsewhere.
    FFolder.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (FFolder.Get() < 0) {
        throw refuse(errno == ELOOP     ? "シンボリックリンクです"
                     : errno == ENOTDIR ? "フォルダーではありません"
                                        : FileErrorCause(errno));
    }
    struct stat info {};
    if (::fstat(FFolder.Get(), &info) != 0) {
        throw refuse(FileErrorCause(errno));
    }
    if (info.st_uid != ::geteuid()) {
        throw refuse("ほかのユーザーのフォルダーです");
    }
    // The user's own folder, so the program may close it to others.
    if ((info.st_mode & 077) != 0 && ::fchmod(FFolder.Get(), 0700) != 0) {
        throw refuse(FileErrorCause(errno));
    }
}

void TPrivateFolder::Replace(const std::string& name, std::string_view bytes) const {
    const std::string path = FPath + "/" + name;
    auto temp = std::make_unique<TSaveTemp>(FFolder.Get(), TTempKind::tkUnnamedFirst, path, FPath);
    if (!WriteAllBytes(temp->Fd(), bytes)) {
        throw EFCreateError(path);
    }
    PutInPlace(std::move(temp), FFolder.Get(), FPath, name, path, 0600, nullptr);
}

void RemoveTemporaryFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = RemoveTempsAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

TTempPathGuard::TTempPathGuard(const std::string& path) : FSlot(RegisterTempPath(path)) {}

TTempPathGuard::~TTempPathGuard() {
    Release();
}

void TTempPathGuard::Release() {
    UnregisterTempPath(std::exchange(FSlot, -1));
}

std::string ProgramBaseName() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.stem().empty()) {
        return "quillet";
    }
    return self.stem().string();
}
