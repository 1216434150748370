// The cost of one Scene::Tick per component: components with an empty Update, with a timer that
// accumulates the frame time, and without Update (which should cost nothing per frame).
//
// Each component sits on its own object, as in the game. The counter "per_component" is the frame
// time divided by the number of components.

#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/scene.h"

namespace
{
using namespace platform;

constexpr float FrameTime = 1.0f / 64.0f;

class EmptyUpdate final : public Component
{
public:
    TIDEWOOD_COMPONENT(EmptyUpdate)
    void Update() override {}
};

class FrameTimer final : public Component
{
public:
    TIDEWOOD_COMPONENT(FrameTimer)
    void Update() override { _elapsed += Time::DeltaTime(); }
    float Elapsed() const { return _elapsed; }

private:
    float _elapsed = 0.0f; ///< seconds
};

class NoUpdate final : public Component
{
public:
    TIDEWOOD_COMPONENT(NoUpdate)
    void Awake() override {}
};

template <class T> void TickScene(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Scene scene;
    std::vector<T*> components;
    components.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        components.push_back(&scene.CreateObject("Object").AddComponent<T>());
    scene.Tick(FrameTime); // the Starts, out of the measured frames

    for (auto _ : state)
    {
        scene.Tick(FrameTime);
        benchmark::ClobberMemory();
    }

    if constexpr (std::is_same_v<T, FrameTimer>)
        if (count > 0 && components.front()->Elapsed() <= 0.0f)
            state.SkipWithError("the timers did not run");
    if (count > 0)
    {
        using benchmark::Counter;
        state.counters["per_component"] =
            Counter(static_cast<double>(count), Counter::kIsIterationInvariantRate | Counter::kInvert);
    }
}

// An empty scene: the fixed cost of a frame, to compare the components without Update with.
BENCHMARK(TickScene<NoUpdate>)->Name("Tick/NoComponents")->Arg(0);
BENCHMARK(TickScene<EmptyUpdate>)->Name("Tick/EmptyUpdate")->Arg(10000);
BENCHMARK(TickScene<FrameTimer>)->Name("Tick/FrameTimer")->Arg(10000);
BENCHMARK(TickScene<NoUpdate>)->Name("Tick/NoUpdate")->Arg(10000);

} // namespace
