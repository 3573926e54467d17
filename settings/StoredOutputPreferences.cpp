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
    // The window's rules: a FIFO, a folder or a huge file in the settings' place gives the
    // first-run preferences and one message, never a hang or a read without end.
    if (const auto problem = SettingsFileReadProblem(RegistryKeyFile(kPreferencesRegDir))) {
        if (sink) {
            sink(*problem);
        }
        return {};
    }
    TRegManager store(std::make_shared<const TSettingsFileAccess>());
    store.SetMessageSink(std::move(sink));
    ConfigurePreferenceStore(store);
    return ReadOutputPreferences(store);
}
