#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CellTypes.h"

// What the grid's two collections share: their items in order, owned by the collection, and
// one notification per change, or one for a whole update. TDerived is the collection itself.
template <typename TDerived, typename TItem>
class TSCGCollection {
public:
    TSCGCollection(const TSCGCollection&) = delete;
    TSCGCollection& operator=(const TSCGCollection&) = delete;

    TSCGCellOwner& Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // An index outside 0 … Count−1 throws std::out_of_range.
    TItem& Items(int index) const {
        CheckIndex(index);
        return *FItems[static_cast<std::size_t>(index)];
    }
    void Delete(int index) {
        CheckIndex(index);
        // Out of the list first, so that what the item updates on release sees the list as it
        // will be.
        std::unique_ptr<TItem> removed = std::move(FItems[static_cast<std::size_t>(index)]);
        FItems.erase(FItems.begin() + index);
        removed.reset();
        Changed(nullptr);
    }
    void Clear() {
        if (FItems.empty()) {
            return;
        }
        std::vector<std::unique_ptr<TItem>> removed = std::move(FItems);
        FItems.clear();
        removed.clear();
        Changed(nullptr);
    }
    // Replaces the items with copies of source's.
    void Assign(const TDerived& source) {
        if (&source == this) {
            return;
        }
        WithUpdate(*this, [&] {
            Clear();
            for (const auto& item : source.FItems) {
                static_cast<TDerived&>(*this).Add().Assign(*item);
            }
        });
    }

    // Changes are told as one notification at EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() {
        if (FUpdateCount > 0 && --FUpdateCount == 0) {
            Changed(nullptr);
        }
    }
    // Told after an item changed (the item) or after items were added or removed (nullptr).
    std::function<void(TItem* item)> OnUpdate;

protected:
    explicit TSCGCollection(TSCGCellOwner& owner) : FOwner(owner) {}
    ~TSCGCollection() = default;

    // A new item at the end, named prefix and the count after insertion.
    TItem& AddNamed(const std::string& prefix) {
        FItems.push_back(std::make_unique<TItem>(static_cast<TDerived&>(*this)));
        TItem& item = *FItems.back();
        item.FName = prefix + std::to_string(Count());
        Changed(nullptr);
        return item;
    }
    void Changed(TItem* item) {
        if (FUpdateCount == 0 && OnUpdate) {
            OnUpdate(item);
        }
    }
    int IndexOfItem(const TItem& item) const {
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i].get() == &item) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<std::unique_ptr<TItem>> FItems;

private:
    friend TItem;

    void CheckIndex(int index) const {
        if (index < 0 || index >= Count()) {
            throw std::out_of_range("リストのインデックスが範囲を超えています (" +
                                    std::to_string(index) + ")");
        }
    }

    TSCGCellOwner& FOwner;
    int FUpdateCount = 0;
};
