#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

// Why a file operation failed, in words for the user: the cause behind the error number.
// Empty for 0. reading tells a missing read permission from a missing write permission.
std::string FileErrorCause(int error, bool reading = false);

// " (cause)" after a message, or nothing when there is no cause to give.
std::string CauseSuffix(const std::string& cause);

// A file could not be opened for reading. The message names the file and, where the system
// gave one, the cause: "ファイル X は開けません (読み取りの権限がありません)".
class EFOpenError : public std::runtime_error {
public:
    // error is the failed call's error number, errno unless told otherwise.
    explicit EFOpenError(const std::string& path, int error = errno)
        : std::runtime_error("ファイル " + path + " は開けません" +
                             CauseSuffix(FileErrorCause(error, true))) {}

protected:
    struct TMessage {
        std::string Text;
    };
    explicit EFOpenError(const TMessage& message) : std::runtime_error(message.Text) {}
};

// A path that names a FIFO, a device, a folder or anything else that is not a regular file,
// where only a file may be read.
class ENotRegularFile : public EFOpenError {
public:
    explicit ENotRegularFile(const std::string& path)
        : EFOpenError(TMessage{"ファイル " + path + " は通常のファイルではないため開けません"}) {}
};

// A file larger than what is read whole into memory: "ファイル X は 256 MiB を超えるため
// 読み込みません".
class EFileTooLarge : public EFOpenError {
public:
    EFileTooLarge(const std::string& path, const std::string& limit)
        : EFOpenError(TMessage{"ファイル " + path + " は " + limit + " を超えるため読み込みません"}) {}
};

// A file could not be created or written: "ファイル X を作成できません (ディスクに空きが
// ありません)". The first part is the same whatever the cause, so that it reads as one error.
class EFCreateError : public std::runtime_error {
public:
    // error is the failed call's error number, errno unless told otherwise.
    explicit EFCreateError(const std::string& path, int error = errno)
        : EFCreateError(path, FileErrorCause(error)) {}
    // A cause the system gives no number for (a link planted by another user, say).
    EFCreateError(const std::string& path, const std::string& cause)
        : std::runtime_error("ファイル " + path + " を作成できません" + CauseSuffix(cause)) {}
};
