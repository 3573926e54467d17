/*
 * Opens and locks keys through TRegistry, reporting a key's read problem to the sink once per
 * path.
 */
#include "ConfigRegistry.h"

#include "Registry.h"

TConfigRegistry::TConfigRegistry(TRegMessageSink sink) : FSink(std::move(sink)) {}

std::unique_ptr<TBinaryProfileStore> TConfigRegistry::OpenKey(const std::string& keyPath) const {
    auto key = std::make_unique<TRegistry>(keyPath);
    if (FSink) {
        if (const auto problem = TRegistry::ReadProblem(key->FileName())) {
            // insert fails for a path already reported; the key is returned either way.
            if (FReported.insert(keyPath).second) {
                FSink(*problem);
            }
        }
    }
    return key;
}

TFileLock TConfigRegistry::LockKey(const std::string& keyPath) const {
    return TRegistry(keyPath).LockForUpdate();
}
