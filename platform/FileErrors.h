#pragma once

#include <stdexcept>
#include <string>

// A file could not be opened for reading.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const std::string& path)
        : std::runtime_error("ファイル " + path + " は開けません") {}
};

// A file could not be created or written.
class EFCreateError : public std::runtime_error {
public:
    explicit EFCreateError(const std::string& path)
        : std::runtime_error("ファイル " + path + " を作成できません") {}
};
