/*
 * Holds the declared items in a deque, so references returned by Add stay valid as more are added;
 * lookup is a linear, case-insensitive scan by Name.
 */
#include "RegItems.h"

#include <stdexcept>
#include <utility>

#include "AsciiText.h"

TRegItem& TRegItems::Add(TRegItem item) {
    return FItems.emplace_back(std::move(item));
}

const TRegItem& TRegItems::Items(int index) const {
    return FItems.at(static_cast<std::size_t>(index));
}

TRegItem& TRegItems::Items(int index) {
    return FItems.at(static_cast<std::size_t>(index));
}

const TRegItem* TRegItems::Find(std::string_view name) const {
    // With duplicate names the earliest item wins.
    for (const TRegItem& item : FItems) {
        if (AsciiSameText(item.Name, name)) {
            return &item;
        }
    }
    return nullptr;
}

TRegItem* TRegItems::Find(std::string_view name) {
    return const_cast<TRegItem*>(std::as_const(*this).Find(name));
}
