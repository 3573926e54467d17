#pragma once

#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProfileStore.h"

// The parts of a registry path between backslashes; empty parts are dropped.
std::vector<std::string_view> SplitRegistryPath(std::string_view path);

// The file that stands in for the registry key keyPath: $XDG_CONFIG_HOME/Marlo/Quillet.conf
// (else ~/.config/…) for "Software\Marlo\Quillet". A leading "Software" is dropped and the
// rest names the folders and the file. Throws ERegistryException when the path names no key.
std::filesystem::path RegistryKeyFile(std::string_view keyPath);

// Settings files are small; anything larger is not one and would only cost time and memory.
inline constexpr std::uintmax_t kLargestSettingsFile = 1024 * 1024;

// Why a settings file is not read, as the message that says so (its settings are the defaults
// then): it is not a regular file (a FIFO would hang the reader, a folder cannot be read) or it
// is larger than kLargestSettingsFile. Nothing when it is fine or missing. Looked at without
// opening it, so that a FIFO is never waited on.
std::optional<std::string> SettingsFileReadProblem(const std::filesystem::path& file);

// Reads a registry key's file as QSettings writes it (INI format), without Qt, for programs
// that must not load it: "[group]" lines, keys and group names escaped with %XX, %UXXXX and
// "\" for "/", values unescaped with the C escapes, quotes and "\xHH", a value with an
// unquoted comma being a list, "@ByteArray(…)" a binary value, "@@" a text that starts with
// "@". Sections and names are found without regard to case as the registry stand-in finds
// them. Only reads: every write throws ERegistryException.
class TSettingsFileReader final : public TBinaryProfileStore {
public:
    // A missing or unreadable file, and one SettingsFileReadProblem refuses, reads as an empty
    // key.
    explicit TSettingsFileReader(const std::filesystem::path& file);

    // A value that is not text throws "'name' のデータ型が不正です".
    std::optional<std::string> ReadString(std::string_view section,
                                          std::string_view name) const override;
    // A value that is not binary throws "'name' のデータ型が不正です".
    std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view section,
                                                        std::string_view name) const override;
    void WriteString(std::string_view section, std::string_view name,
                     std::string_view value) override;
    void DeleteValue(std::string_view section, std::string_view name) override;
    void WriteBinary(std::string_view section, std::string_view name,
                     std::span<const std::uint8_t> bytes) override;

private:
    void Parse(std::string_view text);
    // The raw value of the key the registry stand-in would resolve, or nullptr.
    const std::string* Find(std::string_view section, std::string_view name) const;

    // Full keys ("Group/Sub/Name") to raw, still escaped values, in QSettings' key order.
    std::map<std::string, std::string> FValues;
};
