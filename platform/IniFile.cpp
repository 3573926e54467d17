/*
 * Reads and edits one profile file on disk through TIniText. Reads go through Read, which turns a
 * missing or unreadable file into empty text. Each change follows one order: ReadForUpdate keeps
 * the bytes as read, TIniText is edited, and Save writes only when the new text differs from those
 * bytes. A file that is a symbolic link is written at the path the link resolves to, so the link
 * itself stays in place.
 */
#include "IniFile.h"

#include <utility>

#include "FileErrors.h"
#include "Files.h"

namespace {

// A linked settings file stays linked: the file the link points to is replaced.
std::filesystem::path FinalTarget(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
        // weakly_canonical follows every link in the path. If it fails, the path is used as given.
        std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
        if (!error) {
            return resolved;
        }
    }
    return file;
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path fileName) : FFileName(std::move(fileName)) {}

TIniText TIniFile::Read() const {
    std::error_code error;
    // A missing path, a directory, or a failed check all read as empty text, without an exception.
    if (!std::filesystem::is_regular_file(FFileName, error)) {
        return TIniText();
    }
    try {
        return TIniText(ReadFileBytes(FFileName.string()));
    } catch (const EFOpenError&) {
        // As with the platform's profile functions, a file that cannot be read gives defaults.
        return TIniText();
    }
}

TIniText TIniFile::ReadForUpdate(std::string& original) const {
    std::error_code error;
    const bool exists = std::filesystem::exists(FFileName, error);
    // When existence could not be checked, the file is still read with no catch here. Its read
    // error then stops the change instead of letting an empty text replace the file.
    original = exists || error ? ReadFileBytes(FFileName.string()) : std::string();
    return TIniText(original);
}

void TIniFile::Save(const TIniText& text, const std::string& original) {
    const std::string bytes = text.Text();
    // Equal bytes skip the write, so setting the value a key already holds leaves the file
    // untouched.
    if (bytes != original) {
        SaveFileAtomically(FinalTarget(FFileName).string(), bytes);
    }
}

std::optional<std::string> TIniFile::ReadString(std::string_view section,
                                                std::string_view name) const {
    return Read().Value(section, name);
}

void TIniFile::WriteString(std::string_view section, std::string_view name,
                           std::string_view value) {
    std::string original;
    TIniText text = ReadForUpdate(original);
    text.SetValue(section, name, value);
    Save(text, original);
}

void TIniFile::DeleteValue(std::string_view section, std::string_view name) {
    std::string original;
    TIniText text = ReadForUpdate(original);
    // A key that is not there writes nothing.
    if (text.DeleteValue(section, name)) {
        Save(text, original);
    }
}
