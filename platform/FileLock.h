#pragma once

#include <filesystem>
#include <stdexcept>

#include "FileDescriptor.h"

class EFileLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An exclusive advisory lock (flock) on a lock file, held until the object is destroyed or
// moved from. Other processes and other threads that lock the same file wait. The lock file
// stays in place: removing it would let a waiting process lock a file nobody else sees.
class TFileLock {
public:
    // Holds nothing.
    TFileLock() = default;
    // Creates the lock file if needed and waits for the lock. Throws EFileLockError, also when
    // the lock file is a link (dangling or not) or not a regular file.
    explicit TFileLock(const std::filesystem::path& lockFile);

    bool Locked() const { return FFile.Valid(); }

    // The lock file that guards whole-set updates of a store kept in storeFile.
    static std::filesystem::path UpdateLockFor(const std::filesystem::path& storeFile);

private:
    TFileDescriptor FFile;  // closing it drops the flock
};
