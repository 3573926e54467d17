#include "ConfigRegistry.h"

#include "Registry.h"

std::unique_ptr<TBinaryProfileStore> TConfigRegistry::OpenKey(const std::string& keyPath) const {
    return std::make_unique<TRegistry>(keyPath);
}

TFileLock TConfigRegistry::LockKey(const std::string& keyPath) const {
    return TRegistry(keyPath).LockForUpdate();
}
