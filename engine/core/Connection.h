#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace Engine {

template <class... Args>
class Event;

// One listener's subscription to an Event, as Connect returned it. Disconnect removes the
// listener; it does nothing once the listener is gone or the event itself is (a
// connection may outlive the event it came from). Copies name the same subscription.
class Connection {
public:
    Connection() = default;

    // True while the listener is subscribed to an event that still exists.
    bool Connected() const {
        auto event = _event.lock();
        return event && _has(*event, _token);
    }
    void Disconnect() {
        if (auto event = _event.lock()) _remove(*event, _token);
        _event.reset();
    }

private:
    template <class... Args>
    friend class Event;
    using Call = bool (*)(void* event, uint64_t token);

    Connection(std::weak_ptr<void*> event, uint64_t token, Call has, Call remove)
        : _event(std::move(event)), _token(token), _has(has), _remove(remove) {}

    std::weak_ptr<void*> _event;  // the event's address, while the event lives
    uint64_t _token = 0;
    Call _has = nullptr;
    Call _remove = nullptr;
};

// Owns a connection and disconnects it when it goes out of scope or is given another one,
// so a component that listens for its whole life keeps one as a member and cannot forget
// to remove its listener. Move-only.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : _connection(std::move(connection)) {}
    ScopedConnection(ScopedConnection&& other) noexcept
        : _connection(std::exchange(other._connection, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            _connection.Disconnect();
            _connection = std::exchange(other._connection, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { _connection.Disconnect(); }

    bool Connected() const { return _connection.Connected(); }
    void Disconnect() { _connection.Disconnect(); }
    // Gives up ownership: the listener stays subscribed.
    Connection Release() { return std::exchange(_connection, {}); }

private:
    Connection _connection;
};

}  // namespace Engine
