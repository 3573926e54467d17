#pragma once

#include <set>
#include <string>

#include "RegManager.h"

// The registry as this platform keeps it: one INI file per key under $XDG_CONFIG_HOME (TRegistry).
class TConfigRegistry final : public TRegistryAccess {
public:
    // A key whose file is not read (not a regular file, too large) is reported to sink once,
    // when it is first opened; its values then read as missing, so the defaults apply.
    explicit TConfigRegistry(TRegMessageSink sink = nullptr);

    std::unique_ptr<TBinaryProfileStore> OpenKey(const std::string& keyPath) const override;
    TFileLock LockKey(const std::string& keyPath) const override;

private:
    TRegMessageSink FSink;
    mutable std::set<std::string> FReported;  // the user-interface thread alone opens keys
};
