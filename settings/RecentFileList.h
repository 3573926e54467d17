#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "RegManager.h"

// The files opened or saved last, newest first, each once and at most this many.
inline constexpr std::size_t kMaxRecentFiles = 10;

// Adds the string-list item RecentFiles (section "Recent") to the program's store.
void ConfigureRecentFilesItem(TRegManager& manager);

// Empty entries, repeats and entries past the tenth (a hand-edited store) are left out.
std::vector<std::string> ReadRecentFiles(TRegManager& store);
// Puts path first, drops an earlier entry of it and keeps the newest ten. The list is read
// afresh under the store's update lock, so files another window added meanwhile stay listed.
std::vector<std::string> AddRecentFile(TRegManager& store, const std::string& path);
// Takes path off the list; the rest keep their order.
std::vector<std::string> RemoveRecentFile(TRegManager& store, const std::string& path);
// Empties the list; nothing of it stays in the store.
void ClearRecentFiles(TRegManager& store);
