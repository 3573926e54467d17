#pragma once

#include "RegManager.h"

// The registry as this platform keeps it: one INI file per key under $XDG_CONFIG_HOME (TRegistry).
class TConfigRegistry final : public TRegistryAccess {
public:
    std::unique_ptr<TBinaryProfileStore> OpenKey(const std::string& keyPath) const override;
    TFileLock LockKey(const std::string& keyPath) const override;
};
