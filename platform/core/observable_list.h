#pragma once
// An ordered collection that tells its observers about every change: the index an element was
// added at, the index one was removed from, or that it was cleared.

#include "platform/core/event.h"

#include <cstddef>
#include <vector>

namespace platform
{

struct CollectionChange
{
    enum class Kind
    {
        Add,
        Remove,
        Reset, ///< cleared
    };
    Kind Action;
    std::ptrdiff_t NewIndex = -1; ///< Add: where the element went
    std::ptrdiff_t OldIndex = -1; ///< Remove: where it was
};

template <class T> class ObservableList
{
public:
    /// Raised after every change; the collection already shows the change.
    Event<const CollectionChange&> CollectionChanged;

    void Add(T item)
    {
        _items.push_back(std::move(item));
        CollectionChanged.Raise(
            {CollectionChange::Kind::Add, static_cast<std::ptrdiff_t>(_items.size() - 1), -1});
    }
    void RemoveAt(std::size_t index)
    {
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        CollectionChanged.Raise({CollectionChange::Kind::Remove, -1, static_cast<std::ptrdiff_t>(index)});
    }
    /// Removes the first element equal to `item`; false when there is none.
    bool Remove(const T& item)
    {
        for (std::size_t i = 0; i < _items.size(); ++i)
        {
            if (_items[i] == item)
            {
                RemoveAt(i);
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        _items.clear();
        CollectionChanged.Raise({CollectionChange::Kind::Reset, -1, -1});
    }

    std::size_t Count() const { return _items.size(); }
    bool Empty() const { return _items.empty(); }
    const T& operator[](std::size_t i) const { return _items[i]; }
    const std::vector<T>& Items() const { return _items; }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<T> _items;
};

} // namespace platform
