#pragma once

#include <filesystem>

#include "FileLock.h"
#include "ProfileStore.h"
#include "RegistryError.h"

// Stand-in for one key of the current user's registry. The key path "Software\Marlo\Quillet"
// lives in the INI file $XDG_CONFIG_HOME/Marlo/Quillet.conf (else ~/.config/…): a leading
// "Software" is dropped and the rest names the folders and the file. Sections are subkeys
// (groups of the file, "\" nesting them), text values strings, binary values byte arrays.
// Section and value names are found without regard to case (ASCII letters) and keep the
// spelling they were first written with. Opening creates nothing: the folder and the file
// appear with the first write, which is atomic. Failures throw ERegistryException.
// The file is read through a link but never written through one: a write to a linked file is
// refused. A file that is not a regular one (a FIFO, a device) or is larger than 1 MiB is
// neither read (every value is missing) nor written. A file that cannot be parsed is copied
// aside as <file>.bak-<local time> before the first write repairs it.
class TRegistry final : public TBinaryProfileStore {
public:
    // Throws ERegistryException when the path names no key below "Software".
    explicit TRegistry(std::string_view keyPath);

    static std::filesystem::path KeyFile(std::string_view keyPath);
    const std::filesystem::path& FileName() const { return FFileName; }
    // Why the key's file is not read (not a regular file, too large), for the user; nothing
    // when it is read or does not exist.
    static std::optional<std::string> ReadProblem(const std::filesystem::path& file);

    // A value that is not text throws "'name' のデータ型が不正です".
    std::optional<std::string> ReadString(std::string_view section,
                                          std::string_view name) const override;
    void WriteString(std::string_view section, std::string_view name,
                     std::string_view value) override;
    void DeleteValue(std::string_view section, std::string_view name) override;
    // A value that is not binary throws "'name' のデータ型が不正です".
    std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view section,
                                                        std::string_view name) const override;
    void WriteBinary(std::string_view section, std::string_view name,
                     std::span<const std::uint8_t> bytes) override;

    // Creates the key's folder and holds back other holders of this lock, in this or another
    // process, until released: a group of writes made under it is not mixed with another's.
    TFileLock LockForUpdate() const;

private:
    std::filesystem::path FFileName;
};
