#pragma once

// Helpers of lists that own their items as a vector of unique pointers, in list order.

#include <algorithm>
#include <memory>
#include <vector>

// The position of Item, -1 when the list does not hold it.
template <class T> int IndexOfOwned(const std::vector<std::unique_ptr<T>>& Items, const T* Item)
{
    const auto it =
        std::find_if(Items.begin(), Items.end(), [Item](const auto& i) { return i.get() == Item; });
    return it == Items.end() ? -1 : int(it - Items.begin());
}

// The item at Index; nullptr outside the list.
template <class T> T* OwnedAt(const std::vector<std::unique_ptr<T>>& Items, int Index)
{
    return Index >= 0 && Index < int(Items.size()) ? Items[size_t(Index)].get() : nullptr;
}

// Inserts Item at Index; appends it when Index is negative or beyond the end.
template <class T>
void InsertOwned(std::vector<std::unique_ptr<T>>& Items, std::unique_ptr<T> Item, int Index)
{
    const auto at = Index < 0 || Index >= int(Items.size()) ? Items.end() : Items.begin() + Index;
    Items.insert(at, std::move(Item));
}

// Takes Item out of the list and hands it over; nullptr when the list does not hold it.
template <class T> std::unique_ptr<T> TakeOwned(std::vector<std::unique_ptr<T>>& Items, const T* Item)
{
    const int index = IndexOfOwned(Items, Item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<T> taken = std::move(Items[size_t(index)]);
    Items.erase(Items.begin() + index);
    return taken;
}
