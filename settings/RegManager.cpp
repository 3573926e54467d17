/*
 * Owns the item list, the back-end settings and one lazily made filer. Filer retargets that filer
 * by name on every call, and LockForUpdate picks a registry-key or ini-file lock from the current
 * RegType.
 */
#include "RegManager.h"

#include <iostream>

#include "RegFiler.h"

TRegManager::TRegManager(std::shared_ptr<const TRegistryAccess> registry)
    : FRegistry(std::move(registry)) {}

TRegManager::~TRegManager() = default;

std::unique_ptr<TRegFiler> TRegManager::CreateFiler() {
    return std::make_unique<TRegFiler>(*this);
}

TRegFiler& TRegManager::Filer(std::string_view name) {
    if (!FFiler) {
        FFiler = CreateFiler();
    }
    const TRegItem* item = FRegItems.Find(name);
    // Set even when null, so a failed lookup clears the previous item instead of leaving it
    // selected.
    FFiler->SetItem(item);
    if (!item) {
        ShowMessage("[' " + std::string(name) + " '] is invalid.");
    }
    return *FFiler;
}

void TRegManager::SetMessageSink(TRegMessageSink sink) {
    FMessageSink = std::move(sink);
}

void TRegManager::ShowMessage(const std::string& message) const {
    if (FMessageSink) {
        FMessageSink(message);
    } else {
        std::cerr << message << '\n';
    }
}

TFileLock TRegManager::LockForUpdate() const {
    switch (FRegType) {
        case TRegType::rtReg:
            if (FRegDir.empty() || !FRegistry) {
                return TFileLock();
            }
            return FRegistry->LockKey(FRegDir);
        case TRegType::rtIni:
            if (FIniFileName.empty()) {
                return TFileLock();
            }
            // The ini lock is keyed by the file name, so managers naming the same file share it.
            return TFileLock(TFileLock::UpdateLockFor(FIniFileName));
    }
    return TFileLock();
}
