#pragma once

#include <stdexcept>
#include <string>

// A file could not be opened for reading.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const std::string& path)
        : std::runtime_error("ファイル " + path + " は開けません") {}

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

// A file could not be created or written.
class EFCreateError : public std::runtime_error {
public:
    explicit EFCreateError(const std::string& path)
        : std::runtime_error("ファイル " + path + " を作成できません") {}
};
