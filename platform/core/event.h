#pragma once
// Typed multicast events with move-only connections.
//
// What may happen while an event is being raised:
//   - a handler may subscribe: the new handler is first called by the next raise;
//   - a handler may drop any connection, its own included: a dropped handler is not called again,
//     even later in the same raise; its slot is reclaimed after the outermost raise returns;
//   - a handler may raise another event; raising the same event from its own handler is a
//     programming error (asserted in debug builds).
// A `Connection` that outlives its event, or an event that is cleared, is harmless.

#include "platform/core/class_state.h"

#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform
{

namespace detail
{
struct EventCore
{
    virtual ~EventCore() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
};
} // namespace detail

/// Keeps one handler subscribed; dropping it (destruction, `Disconnect`, move-assign) unsubscribes.
class [[nodiscard]] Connection
{
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCore> core, std::uint64_t id) : _core(std::move(core)), _id(id) {}
    Connection(Connection&& other) noexcept : _core(std::move(other._core)), _id(std::exchange(other._id, 0))
    {
    }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other)
        {
            Disconnect();
            _core = std::move(other._core);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect()
    {
        if (_id == 0)
            return;
        if (auto core = _core.lock())
            core->Disconnect(_id);
        _id = 0;
        _core.reset();
    }
    bool Connected() const { return _id != 0 && !_core.expired(); }

private:
    std::weak_ptr<detail::EventCore> _core;
    std::uint64_t _id = 0;
};

/// A bag of connections dropped together. Components hand theirs to `KeepWhileEnabled` instead.
class Connections
{
public:
    void Add(Connection c) { _items.push_back(std::move(c)); }
    Connections& operator+=(Connection c)
    {
        Add(std::move(c));
        return *this;
    }
    void Clear() { _items.clear(); }
    bool Empty() const { return _items.empty(); }

private:
    std::vector<Connection> _items;
};

template <class... Args> class Event
{
public:
    using Handler = std::function<void(Args...)>;

    Event() : _core(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Subscribes `handler`; it stays subscribed while the returned connection lives.
    Connection Subscribe(Handler handler)
    {
        const std::uint64_t id = ++_core->NextId;
        _core->Slots.push_back({id, std::move(handler)});
        return Connection(_core, id);
    }

    /// Calls every live handler in subscription order.
    void Raise(Args... args)
    {
        assert(!_core->Raising && "an event handler raised the event it is handling");
        auto core = _core; // a handler may clear or replace the event's core
        core->Raising = true;
        const std::size_t count = core->Slots.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            if (core->Slots[i].Id != 0)
                core->Slots[i].Fn(args...);
        }
        core->Raising = false;
        core->Compact();
    }

    /// Drops every handler; their connections become inert.
    void Clear() { _core = std::make_shared<Core>(); }

    std::size_t HandlerCount() const
    {
        std::size_t n = 0;
        for (auto& s : _core->Slots)
            n += s.Id != 0;
        return n;
    }

private:
    struct Slot
    {
        std::uint64_t Id;
        Handler Fn;
    };
    struct Core final : detail::EventCore
    {
        std::deque<Slot> Slots; ///< a deque: subscribing mid-raise must not move the running handler
        std::uint64_t NextId = 0;
        bool Raising = false;
        bool Dirty = false;

        void Disconnect(std::uint64_t id) override
        {
            for (auto& s : Slots)
            {
                if (s.Id == id)
                {
                    s.Id = 0;
                    Dirty = true;
                    break;
                }
            }
            if (!Raising)
                Compact();
        }
        void Compact()
        {
            if (!Dirty)
                return;
            std::erase_if(Slots, [](const Slot& s) { return s.Id == 0; });
            Dirty = false;
        }
    };
    std::shared_ptr<Core> _core;
};

/// A class-wide event: cleared on every `ResetClassState()`, so each scene starts with no handlers.
/// Declare as `static inline ClassEvent<SaveData&, bool> SaveLoaded;`.
template <class... Args> class ClassEvent : public Event<Args...>
{
public:
    ClassEvent()
    {
        RegisterClassStateReset([this] { this->Clear(); });
    }
};

} // namespace platform
