#pragma once
// Class-wide state (static events, flags, cached instances) that must start clean for every
// loaded scene and every test. Each piece registers a reset once; the scene loader runs them all.

#include <functional>

namespace platform
{

/// Registers `reset` to run on every `ResetClassState()`. Call from a static initialiser or the
/// constructor of a static member; the registry outlives all of them.
void RegisterClassStateReset(std::function<void()> reset);

/// Runs every registered reset, in registration order. The scene loader calls it before a scene is
/// built; tests get it through the scene fixture.
void ResetClassState();

/// A class-wide value that returns to its initial value on `ResetClassState()`.
/// Declare as `static inline ClassValue<bool> Flag{false};` in the owning class.
template <class T> class ClassValue
{
public:
    explicit ClassValue(T initial) : _initial(initial), _value(initial)
    {
        RegisterClassStateReset([this] { _value = _initial; });
    }
    ClassValue(const ClassValue&) = delete;
    ClassValue& operator=(const ClassValue&) = delete;

    const T& Get() const { return _value; }
    T& Get() { return _value; }
    void Set(T value) { _value = std::move(value); }
    operator const T&() const { return _value; }
    ClassValue& operator=(T value)
    {
        _value = std::move(value);
        return *this;
    }

private:
    T _initial;
    T _value;
};

} // namespace platform
