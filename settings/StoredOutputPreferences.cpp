#include "StoredOutputPreferences.h"

#include "Preferences.h"
#include "RegistryError.h"
#include "SettingsFile.h"

std::unique_ptr<TBinaryProfileStore> TSettingsFileAccess::OpenKey(
    const std::string& keyPath) const {
    return std::make_unique<TSettingsFileReader>(RegistryKeyFile(keyPath));
}

TFileLock TSettingsFileAccess::LockKey(const std::string& keyPath) const {
    throw ERegistryException("レジストリキー '" + keyPath + "' は読み取り専用です");
}

TOutputPreferences ReadStoredOutputPreferences(TRegMessageSink sink) {
    TRegManager store(std::make_shared<const TSettingsFileAccess>());
    store.SetMessageSink(std::move(sink));
    ConfigurePreferenceStore(store);
    return ReadOutputPreferences(store);
}
