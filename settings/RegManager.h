#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "FileLock.h"
#include "ProfileStore.h"
#include "RegItems.h"

class TRegFiler;

enum class TRegType : std::uint8_t { rtReg, rtIni };

// Where the store's own messages go ("[' x '] is invalid." and the like). The program shows
// them in an error box; tests and the converter collect or print them.
using TRegMessageSink = std::function<void(const std::string& message)>;

// Opens keys of the current user's registry, or of whatever stands in for it.
class TRegistryAccess {
public:
    virtual ~TRegistryAccess() = default;
    // The key keyPath, opened for the operations at hand; it is created on the first write.
    virtual std::unique_ptr<TBinaryProfileStore> OpenKey(const std::string& keyPath) const = 0;
    // Holds back other holders of the key's update lock until released.
    virtual TFileLock LockKey(const std::string& keyPath) const = 0;
};

// Settings declared as data and reached by item name. Every read or write opens the store,
// does its one operation and releases the store; nothing is cached in between.
class TRegManager {
public:
    // Without registry access the registry back end refuses like an empty RegDir.
    explicit TRegManager(std::shared_ptr<const TRegistryAccess> registry = nullptr);
    virtual ~TRegManager();
    TRegManager(const TRegManager&) = delete;
    TRegManager& operator=(const TRegManager&) = delete;

    const std::string& IniFileName() const { return FIniFileName; }
    void SetIniFileName(std::string fileName) { FIniFileName = std::move(fileName); }
    const std::string& RegDir() const { return FRegDir; }
    void SetRegDir(std::string regDir) { FRegDir = std::move(regDir); }
    TRegItems& RegItems() { return FRegItems; }
    const TRegItems& RegItems() const { return FRegItems; }
    TRegType RegType() const { return FRegType; }
    void SetRegType(TRegType type) { FRegType = type; }

    // Selects the item whose Name matches without regard to case and returns the one filer of
    // the manager; use it at once, the next call changes the selection. An unknown name reports
    // "[' name '] is invalid." and leaves no item selected, so the filer then does nothing.
    TRegFiler& Filer(std::string_view name);

    // Replaces the sink; the default one prints to the standard error stream.
    void SetMessageSink(TRegMessageSink sink);
    void ShowMessage(const std::string& message) const;

    const TRegistryAccess* Registry() const { return FRegistry.get(); }

    // Holds back other processes' and threads' locked updates of the same store until released,
    // so that a group of writes made under it lands whole. Holds nothing when the back end is
    // not configured (the writes then report that themselves).
    [[nodiscard]] TFileLock LockForUpdate() const;

protected:
    // Makes the manager's filer, once, on first use.
    virtual std::unique_ptr<TRegFiler> CreateFiler();

private:
    std::shared_ptr<const TRegistryAccess> FRegistry;
    TRegMessageSink FMessageSink;
    std::unique_ptr<TRegFiler> FFiler;  // declared before the items: released after them
    std::string FIniFileName;
    std::string FRegDir;
    TRegItems FRegItems;
    TRegType FRegType = TRegType::rtReg;
};
