#pragma once
// The wall-clock counters every benchmark here reports, whatever its time column shows:
//   per_frame_us   wall time of one iteration (one frame, or one build), microseconds
//   per_object_ns  that divided by the objects the frame worked on, nanoseconds
// Measured with the steady clock around the benchmark loop itself, so they hold the GPU's and the
// swap's waits too, and never depend on the library's choice of CPU or real time for rates.

#include <benchmark/benchmark.h>
#include <chrono>

namespace tidewood::bench
{

class WallClock
{
public:
    /// Start it right before the benchmark loop.
    WallClock() : _start(std::chrono::steady_clock::now()) {}

    /// Leave out what a benchmark does between its measured frames (restoring a state), next to
    /// state.PauseTiming() and state.ResumeTiming().
    void Pause()
    {
        _banked += std::chrono::steady_clock::now() - _start;
        _paused = true;
    }
    void Resume()
    {
        _start = std::chrono::steady_clock::now();
        _paused = false;
    }

    /// Call right after the loop. `objects` is how many objects one iteration works on [>= 0];
    /// 0 leaves out the per-object figure.
    void Report(benchmark::State& state, double objects) const
    {
        const auto running =
            _paused ? std::chrono::steady_clock::duration::zero() : std::chrono::steady_clock::now() - _start;
        const double seconds = std::chrono::duration<double>(_banked + running).count();
        const double iterations = static_cast<double>(state.iterations());
        if (iterations <= 0.0)
            return;
        state.counters["per_frame_us"] = seconds * 1e6 / iterations;
        if (objects > 0.0)
            state.counters["per_object_ns"] = seconds * 1e9 / (iterations * objects);
    }

private:
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::duration _banked{0}; ///< measured before the last pause
    bool _paused = false;
};

} // namespace tidewood::bench
