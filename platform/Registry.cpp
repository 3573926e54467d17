#include "Registry.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "FileDescriptor.h"
#include "FileErrors.h"
#include "Files.h"
#include "SettingsFile.h"

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The spelling already in the file when one matches without regard to case, else the name.
QString Existing(const QStringList& present, std::string_view name) {
    for (const QString& candidate : present) {
        if (AsciiSameText(ToUtf8(candidate), name)) {
            return candidate;
        }
    }
    return ToQString(name);
}

// The QSettings key of a value: subkeys become groups, found like the registry finds them.
QString ResolveKey(QSettings& settings, std::string_view section, std::string_view name) {
    QString key;
    int depth = 0;
    for (std::string_view part : SplitRegistryPath(section)) {
        const QString group = Existing(settings.childGroups(), part);
        settings.beginGroup(group);
        key += group + u'/';
        ++depth;
    }
    key += Existing(settings.childKeys(), name);
    for (; depth > 0; --depth) {
        settings.endGroup();
    }
    return key;
}

ERegistryException WriteError(std::string_view name, const std::filesystem::path& file,
                              const std::string& reason = {}) {
    return ERegistryException("'" + std::string(name) + "' のデータを設定できません (" +
                              file.string() + reason + ")");
}


// Why a write must not touch the file, or nothing. A link is never written through: QSettings
// would replace the file the link leads to, whatever it is (it would wipe /etc/passwd for root).
// A FIFO or device would hang or be read without end; a huge file is no settings file.
std::string UnwritableReason(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        return ": シンボリックリンクを通しては書き込みません";
    }
    if (!S_ISREG(info.st_mode)) {
        return ": 通常のファイルではありません";
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestSettingsFile) {
        return ": 1 MiB を超えています";
    }
    return {};
}

// Creates path exclusively (never through a link or over a file), readable by its owner only.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    TFileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid()) {
        return false;
    }
    const bool written = WriteAllBytes(file.Get(), bytes) && ::fsync(file.Get()) == 0;
    if (file.Close() && written) {
        return true;
    }
    const int error = errno;
    ::unlink(path.c_str());
    errno = error;
    return false;
}

// A file of this process's own, removed when the scope ends, however it ends.
struct TRemovedAtEnd {
    std::filesystem::path Path;
    ~TRemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
};

// A copy of the bytes beside file as <file>.bak-<local time>, never replacing anything.
void CopyAside(const std::filesystem::path& file, std::string_view bytes, std::string_view name) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const auto copyName = [&](int attempt) {
        std::string copy = file.string() + ".bak-" + stamp;
        return attempt > 0 ? copy + "-" + std::to_string(attempt) : copy;
    };
    if (!TakeFreeName(copyName,
                      [&](const std::string& copy) { return WriteNewFile(copy, bytes); })) {
        throw WriteError(name, file);
    }
}

// QSettings refuses to write into a file it could not parse and says so only in its status;
// without this the store would stay unwritable for good. It reports the error only when it
// parses the file itself, and it keeps parsed files in a cache for the whole process: a copy
// under a name never used before is always parsed. The values it could read are carried into
// a fresh file that replaces the damaged one, and the damaged one is first copied aside, so
// that a repair never silently loses what the file held.
void RewriteReadableValues(const std::filesystem::path& file, std::string_view name) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(file.string());
    } catch (const EFOpenError&) {
        return;  // nothing there yet, or nothing this process may read: QSettings says so
    }
    static std::atomic<unsigned> serial{0};
    std::filesystem::path probeName = file;
    probeName += ".check-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const TRemovedAtEnd probe{probeName};
    if (!WriteNewFile(probe.Path, bytes)) {
        throw WriteError(name, file);
    }
    std::error_code ignored;
    std::filesystem::path fresh = file;
    fresh += ".repair-" + std::to_string(::getpid());
    {
        const QSettings damaged(QString::fromStdString(probe.Path.string()), QSettings::IniFormat);
        if (damaged.status() != QSettings::FormatError) {
            return;
        }
        CopyAside(file, bytes, name);
        std::filesystem::remove(fresh, ignored);
        QSettings copy(QString::fromStdString(fresh.string()), QSettings::IniFormat);
        for (const QString& key : damaged.allKeys()) {
            const QVariant value = damaged.value(key);
            if (value.isValid() && !key.endsWith(u'/')) {
                copy.setValue(key, value);
            }
        }
        copy.sync();
        if (copy.status() != QSettings::NoError) {
            std::filesystem::remove(fresh, ignored);
            throw WriteError(name, file);
        }
    }
    if (std::rename(fresh.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(fresh, ignored);
        throw WriteError(name, file);
    }
}

// One write: the value is set (or removed, without a value) and the file written back before the
// settings object closes. A failed write is taken back at once: QSettings keeps unsaved changes
// in a cache shared by the whole process, where later reads would see a value that was never
// stored and the next successful write would store it after all.
void WriteValue(const std::filesystem::path& file, std::string_view section, std::string_view name,
                const std::optional<QVariant>& value) {
    if (const std::string reason = UnwritableReason(file); !reason.empty()) {
        throw WriteError(name, file, reason);
    }
    RewriteReadableValues(file, name);
    QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    const QString key = ResolveKey(settings, section, name);
    const QVariant old = settings.value(key);
    if (value) {
        settings.setValue(key, *value);
    } else {
        settings.remove(key);
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (old.isValid()) {
            settings.setValue(key, old);
        } else {
            settings.remove(key);
        }
        throw WriteError(name, file);
    }
}

}  // namespace

std::optional<std::string> TRegistry::ReadProblem(const std::filesystem::path& file) {
    return SettingsFileReadProblem(file);
}

TRegistry::TRegistry(std::string_view keyPath) : FFileName(KeyFile(keyPath)) {}

std::filesystem::path TRegistry::KeyFile(std::string_view keyPath) {
    return RegistryKeyFile(keyPath);
}

std::optional<std::string> TRegistry::ReadString(std::string_view section,
                                                 std::string_view name) const {
    if (ReadProblem(FFileName)) {
        return std::nullopt;
    }
    QSettings settings(QString::fromStdString(FFileName.string()), QSettings::IniFormat);
    const QVariant value = settings.value(ResolveKey(settings, section, name));
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.typeId() != QMetaType::QString) {
        throw ERegistryException::InvalidType(name);
    }
    return ToUtf8(value.toString());
}

void TRegistry::WriteString(std::string_view section, std::string_view name,
                            std::string_view value) {
    WriteValue(FFileName, section, name, QVariant(ToQString(value)));
}

void TRegistry::DeleteValue(std::string_view section, std::string_view name) {
    if (ReadProblem(FFileName)) {
        return;
    }
    {
        QSettings settings(QString::fromStdString(FFileName.string()), QSettings::IniFormat);
        if (!settings.contains(ResolveKey(settings, section, name))) {
            return;
        }
    }
    WriteValue(FFileName, section, name, std::nullopt);
}

std::optional<std::vector<std::uint8_t>> TRegistry::ReadBinary(std::string_view section,
                                                               std::string_view name) const {
    if (ReadProblem(FFileName)) {
        return std::nullopt;
    }
    QSettings settings(QString::fromStdString(FFileName.string()), QSettings::IniFormat);
    const QVariant value = settings.value(ResolveKey(settings, section, name));
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.typeId() != QMetaType::QByteArray) {
        throw ERegistryException::InvalidType(name);
    }
    const QByteArray bytes = value.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void TRegistry::WriteBinary(std::string_view section, std::string_view name,
                            std::span<const std::uint8_t> bytes) {
    WriteValue(FFileName, section, name,
               QVariant(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size()))));
}

TFileLock TRegistry::LockForUpdate() const {
    std::error_code error;
    std::filesystem::create_directories(FFileName.parent_path(), error);
    return TFileLock(TFileLock::UpdateLockFor(FFileName));
}
