#pragma once

#include "OutputPreferences.h"
#include "RegManager.h"

// The registry key files read as QSettings wrote them, without Qt, and never written: the
// headless converter's view of the store.
class TSettingsFileAccess final : public TRegistryAccess {
public:
    std::unique_ptr<TBinaryProfileStore> OpenKey(const std::string& keyPath) const override;
    // Throws ERegistryException: a reader takes no update lock.
    TFileLock LockKey(const std::string& keyPath) const override;
};

// The output preferences the program has stored, first-run values for whatever is not stored;
// for the headless converter. Reads the store's file without Qt and never writes, so it creates
// no folder or file either. A stored value of the wrong type throws ERegistryException.
TOutputPreferences ReadStoredOutputPreferences(TRegMessageSink sink);
