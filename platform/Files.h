#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FileDescriptor.h"

// Writes every byte to the descriptor, going on after short writes and interruptions.
bool WriteAllBytes(int fd, std::string_view bytes);

// Reads a whole file; throws EFOpenError when it cannot be opened or read. Pipes and devices
// are read like files (the converter reads process substitutions such as /dev/fd/63).
std::string ReadFileBytes(const std::string& path);

// Reads a whole regular file, following links. Anything else (a FIFO, a device, a folder) is
// refused with ENotRegularFile before a byte is read, and opening never waits for a writer.
std::string ReadRegularFileBytes(const std::string& path);

// The most that is read whole into memory from one file or stream (markup, standard input):
// a parser's tree takes many times its text, and a larger source is refused before it is read.
inline constexpr std::size_t kMaxWholeInput = 256 * 1024 * 1024;
inline constexpr char kMaxWholeInputText[] = "256 MiB";

// ReadRegularFileBytes of a file of at most kMaxWholeInput bytes; a larger one, or one that
// grows past it while it is read, is refused with EFileTooLarge before it is read (whole).
std::string ReadBoundedFileBytes(const std::string& path);

// How SaveFileAtomically makes its temporary file.
enum class TTempKind {
    tkUnnamedFirst,  // O_TMPFILE where the file system has it, else a named file
    tkNamedOnly,     // always a named file, as on file systems without O_TMPFILE
};

// Replaces path with bytes so that readers see either the old file or the whole new one, and
// the target is untouched when EFCreateError is thrown:
// - a link is followed and the file it leads to is replaced (the link stays); a dangling
//   link, a target that is not a regular file and one the process may not write are refused;
// - the bytes go to a temporary file in the target's folder that nobody else may read, which
//   then replaces the target by rename; it keeps the target's mode, owner and group;
// - a target whose owner or group this process cannot give to a new file, or that has other
//   hard links, is overwritten in place once the whole temporary copy has been written, so
//   that it keeps its owner and every other name sees the new bytes.
void SaveFileAtomically(const std::string& path, std::string_view bytes,
                        TTempKind kind = TTempKind::tkUnnamedFirst);

// The process's file mode creation mask, read without changing it (077 when it cannot be read).
mode_t ProcessUmask();

// A file that replaces path as a whole or not at all, written piece by piece: the bytes go to a
// new owner-only file in the target's folder (unnamed until Commit where the file system has
// O_TMPFILE), which Commit renames over the target. The target
// rules of SaveFileAtomically hold (links followed, unwritable targets refused at once), except
// that other hard links of the target keep the old content. Without a Commit the new file is
// removed and the target stays untouched.
class TAtomicFile {
public:
    // Throws EFCreateError when the target is refused or no file can be created beside it.
    explicit TAtomicFile(const std::string& path, TTempKind kind = TTempKind::tkUnnamedFirst);
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    ~TAtomicFile();

    // False once any write has failed.
    bool Write(std::string_view bytes);
    // The error number of the write that failed; 0 while none has.
    int Error() const { return FError; }
    // Throws EFCreateError when a write failed or the file cannot be put in place.
    void Commit();

private:
    struct TState;
    std::string FPath;
    std::unique_ptr<TState> FState;
    mode_t FMode = 0;
    bool FFailed = false;
    int FError = 0;
};

// A folder that is a user's own, refused with its reason when it is not.
class EUnsafeFolder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A folder for files nobody else may read or plant: the user's own, closed to others, never
// reached through a link. Its files are replaced whole and never written through a link.
class TPrivateFolder {
public:
    // Opens path, creating it (0700, and its parents) when it is missing. Throws EUnsafeFolder
    // when it is a link, not a folder, or another user's; a folder of the user's that others
    // may enter is closed to them. Nothing that is not the user's is ever changed.
    explicit TPrivateFolder(const std::string& path);

    // Replaces the file name in the folder with bytes, readable by the owner only: written to a
    // new file there and renamed over name, which replaces a link of that name rather than
    // what it points to. Throws EFCreateError.
    void Replace(const std::string& name, std::string_view bytes) const;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    TFileDescriptor FFolder;
};

// For a program that writes large files: SIGINT, SIGTERM and SIGHUP first remove the named
// temporary files of the saves in progress (an unnamed one, where the file system has them,
// vanishes by itself), then end the process by the same signal.
void RemoveTemporaryFilesOnSignals();

// Names one more temporary file for those signals to remove while the object lives (the
// output's temporary file of 表示 and クリップボードへ). A path too long for the handler's
// slots, or one more than they hold, is left to the owner's destructor.
class TTempPathGuard {
public:
    explicit TTempPathGuard(const std::string& path);
    TTempPathGuard(const TTempPathGuard&) = delete;
    TTempPathGuard& operator=(const TTempPathGuard&) = delete;
    ~TTempPathGuard();
    // The file is no longer to be removed by the signals (it is kept for the user).
    void Release();

private:
    int FSlot;
};

// The program's own file name without folder and extension ("quillet").
std::string ProgramBaseName();
