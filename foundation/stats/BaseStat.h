#pragma once

#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/core/Event.h"

namespace Plugins::VelStats {

template <class T>
class ValueStat;

// The base of every stat: a dirty flag, a change event and a value type. A stat's value is read
// and written as exactly its value type; any other type is an invalid cast (std::bad_cast).
// Every stat is a ValueStat<T>.
class BaseStat {
public:
    virtual ~BaseStat() = default;
    BaseStat(const BaseStat&) = delete;
    BaseStat& operator=(const BaseStat&) = delete;

    // Raised whenever the stat becomes dirty.
    Engine::Event<> Changed;

    bool IsDirty() const { return _isDirty; }
    // Setting true raises Changed; setting false raises nothing.
    void SetIsDirty(bool value);

    template <class T>
    T Get() const {
        ValidateType(typeid(T));
        return static_cast<const ValueStat<T>&>(*this).GetValue();
    }
    // Stores the value, clamped where the stat has a range, when it differs from the current
    // one; the stat is then dirty. True when the value changed.
    template <class T>
    bool Set(std::type_identity_t<T> value) {
        ValidateType(typeid(T));
        return static_cast<ValueStat<T>&>(*this).SetValue(std::move(value));
    }

    virtual std::type_index GetStatType() const = 0;
    // Throws std::bad_cast unless type is exactly the stat's value type.
    void ValidateType(std::type_index type) const;

private:
    template <class T>
    friend class ValueStat;
    BaseStat() = default;

    bool _isDirty = false;
};

// A stat whose value type is T.
template <class T>
class ValueStat : public BaseStat {
public:
    std::type_index GetStatType() const final { return typeid(T); }
    virtual T GetValue() const = 0;
    virtual bool SetValue(T value) = 0;

protected:
    ValueStat() = default;

    // Stores value into current when they differ, marking the stat dirty.
    template <class U>
    bool Store(U& current, U value) {
        if (current == value) return false;
        current = std::move(value);
        SetIsDirty(true);
        return true;
    }
};

}  // namespace Plugins::VelStats
