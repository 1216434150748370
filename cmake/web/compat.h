#pragma once
// What emscripten 3.1.6's libc++ 13 lacks of C++20 and the engine uses, in one place and no more
// (docs/web.md). Included before every file of the web build (cmake/web/web.cmake); <coroutine>
// is beside it in include/.
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 14000
#error "cmake/web/compat.h is for libc++ 13 (emscripten 3.1.6); check what this libc++ has"
#endif

namespace std
{
// Floating-point from_chars: the C library's strtof on a bounded copy. The engine reads numbers
// only from its own switches and content, in the "C" locale the web build never leaves.
inline from_chars_result from_chars(const char* first, const char* last, float& value)
{
    const std::string text(first, last);
    if (text.empty() || text[0] == ' ' || text[0] == '+' || text[0] == '\t')
        return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE)
        return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}
} // namespace std

#include <thread>
#include <type_traits>
#include <utility>

namespace std
{
// A joining thread, as far as the engine uses one. The web build starts no threads (docs/web.md);
// this only lets the code that would on the desktop compile unchanged.
class jthread
{
public:
    jthread() noexcept = default;
    template <class F, class... Args>
        requires(!is_same_v<remove_cvref_t<F>, jthread>)
    explicit jthread(F&& f, Args&&... args) : _thread(std::forward<F>(f), std::forward<Args>(args)...)
    {
    }
    jthread(jthread&&) noexcept = default;
    jthread& operator=(jthread&& other) noexcept
    {
        if (_thread.joinable())
            _thread.join();
        _thread = std::move(other._thread);
        return *this;
    }
    ~jthread()
    {
        if (_thread.joinable())
            _thread.join();
    }
    bool joinable() const noexcept { return _thread.joinable(); }
    void join() { _thread.join(); }

private:
    thread _thread;
};
} // namespace std
