/*
 * Keeps the recent-file list as one string-list item. Each change reads the stored list under the
 * store's update lock, applies an edit, tidies it to at most ten distinct non-empty paths and
 * writes the whole list back, so locked updates from other windows are not overwritten with a
 * stale list.
 */
#include "RecentFileList.h"

#include <algorithm>
#include <cstdint>

#include "RegFiler.h"

namespace {

constexpr const char* kItem = "RecentFiles";
// Enough to find ten distinct paths among repeats and blanks; a hand-edited count of millions
// never makes opening the menu read for ever.
constexpr std::int32_t kMaxStoredLines = 100;

// Newest first, each path once, at most ten.
std::vector<std::string> Tidied(const std::vector<std::string>& stored) {
    std::vector<std::string> list;
    for (const std::string& path : stored) {
        // Stops at ten kept paths, so the later entries, the oldest, are dropped.
        if (list.size() == kMaxRecentFiles) {
            break;
        }
        // A repeat keeps its first, newest place: ["a", "", "b", "a"] tidies to ["a", "b"].
        if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end()) {
            list.push_back(path);
        }
    }
    return list;
}

template <typename Change>
std::vector<std::string> Update(TRegManager& store, Change change) {
    const TFileLock lock = store.LockForUpdate();
    std::vector<std::string> list = ReadRecentFiles(store);
    change(list);
    // Tidying after the edit is what drops the eleventh path when an add pushes the list past ten.
    list = Tidied(list);
    store.Filer(kItem).WriteStrings(list);
    return list;
}

}  // namespace

void ConfigureRecentFilesItem(TRegManager& manager) {
    manager.RegItems().Add({kItem, "Recent", kItem, ""});
}

std::vector<std::string> ReadRecentFiles(TRegManager& store) {
    std::vector<std::string> stored;
    store.Filer(kItem).ReadStrings(stored, kMaxStoredLines);
    return Tidied(stored);
}

std::vector<std::string> AddRecentFile(TRegManager& store, const std::string& path) {
    return Update(store, [&](std::vector<std::string>& list) {
        std::erase(list, path);
        list.insert(list.begin(), path);
    });
}

std::vector<std::string> RemoveRecentFile(TRegManager& store, const std::string& path) {
    return Update(store, [&](std::vector<std::string>& list) { std::erase(list, path); });
}

void ClearRecentFiles(TRegManager& store) {
    Update(store, [](std::vector<std::string>& list) { list.clear(); });
}
