#pragma once
// The one kind of routine the game needs: code that waits a frame and goes on.
//
//   Coroutine HideNextFrame() { co_await NextFrame{}; Hide(); }
//   GetScene().StartCoroutine(*this, HideNextFrame());
//
// The routine runs at once up to its first `co_await NextFrame{}`, then resumes in the coroutine
// phase of each following frame (after Update). It is dropped, unfinished, when its owning
// component's object is inactive at a resume or is destroyed.

#include <coroutine>
#include <exception>
#include <utility>

namespace platform
{

class Coroutine
{
public:
    struct promise_type
    {
        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : _handle(h) {}
    Coroutine(Coroutine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { Reset(); }

    bool Done() const { return !_handle || _handle.done(); }
    void Resume()
    {
        if (!Done())
            _handle.resume();
    }
    void Reset()
    {
        if (_handle)
            _handle.destroy();
        _handle = {};
    }

private:
    Handle _handle;
};

/// Suspends the routine until the next frame's coroutine phase.
struct NextFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

} // namespace platform
