#pragma once

#include <filesystem>

#include "IniText.h"
#include "ProfileStore.h"

// A profile file on disk with the rules of TIniText. Every call reads the file anew; every change
// rewrites it atomically, so a failed write leaves the file as it was (EFCreateError). A file
// that is missing or cannot be read reads as empty; a change refuses a file that exists but
// cannot be read (EFOpenError) rather than replace it. The folder is never created.
class TIniFile final : public TProfileStore {
public:
    explicit TIniFile(std::filesystem::path fileName);

    const std::filesystem::path& FileName() const { return FFileName; }

    std::optional<std::string> ReadString(std::string_view section,
                                          std::string_view name) const override;
    void WriteString(std::string_view section, std::string_view name,
                     std::string_view value) override;
    void DeleteValue(std::string_view section, std::string_view name) override;

    TIniText Read() const;

private:
    TIniText ReadForUpdate(std::string& original) const;
    void Save(const TIniText& text, const std::string& original);

    std::filesystem::path FFileName;
};
