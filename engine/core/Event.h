#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Object.h"
#include "engine/platform/Guarded.h"

namespace Engine {

// A multicast callback with C# event semantics:
// - a member listener is identified by (object, member function), so Remove(this, &T::OnX)
//   removes what Add(this, &T::OnX) added (the latest such subscription first);
// - a lambda listener is removed through the token that Add returned;
// - Connect subscribes like Add and returns a Connection that removes the listener; kept in
//   a ScopedConnection it is removed when that goes out of scope; a scene object's member
//   listener is not called once the object is destroyed, so a component's connections may
//   go with the component after its OnDestroy;
// - AddOnce subscribes a one-shot: the first raise it sees (for which its condition holds,
//   when it has one) removes it, then calls it; a raise nested in that one, or one that an
//   earlier listener of the same raise starts, does not call it again;
// - Raise calls the listeners present when it started, so a listener may add or remove
//   listeners (itself included) while it runs;
// - a listener that throws is logged on the exception channel and the raise goes on with
//   the next one.
template <class... Args>
class Event {
public:
    using Token = uint64_t;
    using Function = std::function<void(Args...)>;
    using Condition = std::function<bool(Args...)>;

    Event() = default;
    // A copy has the same listeners; connections made on the original stay with it, and a
    // one-shot fires once in each.
    Event(const Event& other) { CopyFrom(other); }
    Event& operator=(const Event& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    Token Add(Function f) { return Insert(std::move(f), nullptr, nullptr); }

    // Removed through its token, like a lambda listener, until it fires.
    Token AddOnce(Function f, Condition when = {}) {
        return Insert(std::move(f), nullptr, nullptr,
                      std::make_shared<Once>(Once{std::move(when)}));
    }

    template <class T>
    Token Add(T* object, void (T::*method)(Args...)) {
        return Insert([object, method](Args... args) { (object->*method)(args...); }, object,
                      std::make_shared<MethodKey<T>>(method));
    }

    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        auto& list = Writable();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->object == object && it->method && it->method->Matches(typeid(T), &method)) {
                list.erase(std::next(it).base());
                return;
            }
        }
    }

    void Remove(Token token) {
        auto& list = Writable();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->token == token) {
                list.erase(it);
                return;
            }
        }
    }

    [[nodiscard]] Connection Connect(Function f) { return ConnectionFor(Add(std::move(f))); }
    template <class T>
    [[nodiscard]] Connection Connect(T* object, void (T::*method)(Args...)) {
        if constexpr (std::is_base_of_v<Object, T>) {
            auto call = [target = Ref<T>(object), method](Args... args) {
                if (T* alive = target.get()) (alive->*method)(args...);
            };
            return ConnectionFor(
                Insert(std::move(call), object, std::make_shared<MethodKey<T>>(method)));
        } else {
            return ConnectionFor(Add(object, method));
        }
    }

    bool Contains(Token token) const {
        if (!_listeners) return false;
        for (const auto& l : *_listeners) {
            if (l.token == token) return true;
        }
        return false;
    }

    void Raise(Args... args) {
        if (!_listeners) return;
        // Holding a reference keeps this list alive and makes Add/Remove copy it.
        std::shared_ptr<const List> snapshot = _listeners;
        for (const auto& l : *snapshot) {
            Guarded(
                [&] {
                    if (l.once && !Spend(l, args...)) return;
                    l.function(args...);
                },
                "An event listener");
        }
    }

    bool HasListeners() const { return _listeners && !_listeners->empty(); }
    size_t ListenerCount() const { return _listeners ? _listeners->size() : 0; }
    void Clear() { _listeners.reset(); }

private:
    struct Key {
        virtual ~Key() = default;
        virtual bool Matches(const std::type_info& type, const void* method) const = 0;
    };
    template <class T>
    struct MethodKey final : Key {
        using Method = void (T::*)(Args...);
        explicit MethodKey(Method m) : method(m) {}
        bool Matches(const std::type_info& type, const void* other) const override {
            return type == typeid(T) && *static_cast<const Method*>(other) == method;
        }
        Method method;
    };
    // A one-shot's state, shared by the snapshots that hold it.
    struct Once {
        Condition when;
        bool spent = false;
    };
    struct Listener {
        Token token;
        Function function;
        const void* object;
        std::shared_ptr<const Key> method;
        std::shared_ptr<Once> once;  // set for a one-shot
    };
    using List = std::vector<Listener>;

    // True when the one-shot fires now: it is removed first, so it fires once.
    bool Spend(const Listener& l, const Args&... args) {
        if (l.once->spent || (l.once->when && !l.once->when(args...))) return false;
        l.once->spent = true;
        Remove(l.token);
        return true;
    }

    void CopyFrom(const Event& other) {
        _listeners = other._listeners;
        _nextToken = other._nextToken;
        if (!_listeners) return;
        for (auto& l : Writable()) {
            if (l.once) l.once = std::make_shared<Once>(*l.once);
        }
    }

    Token Insert(Function f, const void* object, std::shared_ptr<const Key> method,
                 std::shared_ptr<Once> once = nullptr) {
        Token token = ++_nextToken;
        Writable().push_back({token, std::move(f), object, std::move(method), std::move(once)});
        return token;
    }

    Connection ConnectionFor(Token token) {
        if (!_self) _self = std::make_shared<void*>(this);
        return Connection(
            _self, token,
            [](void* event, uint64_t t) { return static_cast<Event*>(event)->Contains(t); },
            [](void* event, uint64_t t) {
                static_cast<Event*>(event)->Remove(t);
                return true;
            });
    }

    // Copy on write: a raise in progress keeps iterating its own snapshot.
    List& Writable() {
        if (!_listeners) {
            _listeners = std::make_shared<List>();
        } else if (_listeners.use_count() > 1) {
            _listeners = std::make_shared<List>(*_listeners);
        }
        return *_listeners;
    }

    std::shared_ptr<List> _listeners;
    Token _nextToken = 0;
    // This event's address for its connections, made at the first Connect; it goes with the
    // event, so connections that outlive it do nothing.
    std::shared_ptr<void*> _self;
};

}  // namespace Engine
