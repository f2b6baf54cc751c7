#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <utility>

namespace KorvexNavigation {

// A double-ended wait list: Push and Pop work at the front, Enqueue at the back and
// Dequeue takes from the back. Enumeration runs front to back.
template <class T>
class StackQueue {
public:
    void Push(T item) { _items.push_front(std::move(item)); }
    void Enqueue(T item) { _items.push_back(std::move(item)); }

    std::optional<T> Pop() {
        if (_items.empty()) return std::nullopt;
        std::optional<T> front(std::move(_items.front()));
        _items.pop_front();
        return front;
    }
    std::optional<T> Dequeue() {
        if (_items.empty()) return std::nullopt;
        std::optional<T> back(std::move(_items.back()));
        _items.pop_back();
        return back;
    }
    const T* PeekStack() const { return _items.empty() ? nullptr : &_items.front(); }
    const T* PeekQueue() const { return _items.empty() ? nullptr : &_items.back(); }

    std::size_t Count() const { return _items.size(); }
    void Clear() { _items.clear(); }
    bool CheckIfExists(const T& item) const {
        for (const T& x : _items) {
            if (x == item) return true;
        }
        return false;
    }

    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::list<T> _items;
};

}  // namespace KorvexNavigation
