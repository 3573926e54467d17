#include "Registry.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AsciiText.h"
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

ERegistryException WriteError(std::string_view name, const std::filesystem::path& file) {
    return ERegistryException("'" + std::string(name) + "' のデータを設定できません (" +
                              file.string() + ")");
}

// QSettings refuses to write into a file it could not parse and says so only in its status;
// without this the store would stay unwritable for good. The values it could read are
// carried into a fresh file that replaces the damaged one.
void RewriteReadableValues(const std::filesystem::path& file, std::string_view name) {
    const QSettings damaged(QString::fromStdString(file.string()), QSettings::IniFormat);
    if (damaged.status() != QSettings::FormatError) {
        return;
    }
    std::filesystem::path fresh = file;
    fresh += ".repair-" + std::to_string(::getpid());
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    {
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

TRegistry::TRegistry(std::string_view keyPath) : FFileName(KeyFile(keyPath)) {}

std::filesystem::path TRegistry::KeyFile(std::string_view keyPath) {
    return RegistryKeyFile(keyPath);
}

std::optional<std::string> TRegistry::ReadString(std::string_view section,
                                                 std::string_view name) const {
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
