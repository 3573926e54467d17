#pragma once

#include <deque>
#include <string>
#include <string_view>

// One declared setting: the name the program asks for, and where the value lives.
struct TRegItem {
    std::string Name;
    std::string Section;       // registry subkey of RegDir, or ini section
    std::string Ident;         // value name; compound values use it as a prefix
    std::string DefaultValue;  // text read when nothing is stored, converted like stored text

    bool operator==(const TRegItem&) const = default;
};

// The declared settings of a manager. Items keep their addresses while the collection grows.
class TRegItems {
public:
    TRegItem& Add(TRegItem item);
    int Count() const { return static_cast<int>(FItems.size()); }
    // Throws std::out_of_range outside 0 … Count−1.
    const TRegItem& Items(int index) const;
    TRegItem& Items(int index);
    // The first item whose Name matches without regard to case, or nullptr.
    const TRegItem* Find(std::string_view name) const;
    TRegItem* Find(std::string_view name);

private:
    std::deque<TRegItem> FItems;
};
