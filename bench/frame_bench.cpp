// The cost of one Scene::Tick per component, one component per object as in the game:
//   Tick/NoComponents/0    an empty scene: the fixed cost of a frame
//   Tick/EmptyUpdate/N     components with an empty Update: the runtime's own cost per call
//   Tick/Timer/N           the game's timer, whole: accumulate the frame time, compare strictly
//                          with the interval, reset on firing (intervals staggered so that some
//                          fire in every frame), at 1k, 10k, 100k and 1M components
//   Tick/NoUpdate/10000    components without Update, which should cost nothing per frame
// One iteration is one frame of 1/64 s, timed by the wall clock (UseRealTime). Counters:
//   per_frame_us, per_object_ns   wall time of a frame, and that per component (bench/wall_clock.h)
//   fired                         timers that fired, per frame
// After the runs a growth table compares Tick/Timer's per-component time at each size with 1k's:
// frames that grow linearly show factors near 1.
//   build/release/bench/frame_bench

#include "bench/wall_clock.h"
#include "platform/core/scene.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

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

/// The timer every station, facility and helper of the game runs.
class Timer final : public Component
{
public:
    TIDEWOOD_COMPONENT(Timer)
    float Interval = 0.5f; ///< seconds between firings [> 0]
    void Update() override
    {
        _elapsed += Time::DeltaTime();
        if (_elapsed > Interval)
        {
            _elapsed = 0.0f;
            ++_fired;
        }
    }
    long long Fired() const { return _fired; }

private:
    float _elapsed = 0.0f; ///< seconds since the last firing
    long long _fired = 0;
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
    {
        T& c = scene.CreateObject("Object").AddComponent<T>();
        if constexpr (std::is_same_v<T, Timer>)
            c.Interval = 0.25f + 0.5f * static_cast<float>(i % 64) / 64.0f; // 16 to 48 frames
        components.push_back(&c);
    }
    scene.Tick(FrameTime); // the Starts, out of the measured frames

    long long firedBefore = 0;
    if constexpr (std::is_same_v<T, Timer>)
        for (const Timer* t : components)
            firedBefore += t->Fired();

    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        scene.Tick(FrameTime);
        benchmark::ClobberMemory();
    }
    clock.Report(state, count);

    if constexpr (std::is_same_v<T, Timer>)
    {
        long long fired = 0;
        for (const Timer* t : components)
            fired += t->Fired();
        if (count > 0 && state.iterations() > 64 && fired == firedBefore)
            state.SkipWithError("the timers never fired");
        state.counters["fired"] =
            benchmark::Counter(static_cast<double>(fired - firedBefore), benchmark::Counter::kAvgIterations);
    }
}

BENCHMARK(TickScene<NoUpdate>)->Name("Tick/NoComponents")->Arg(0)->UseRealTime();
BENCHMARK(TickScene<EmptyUpdate>)->Name("Tick/EmptyUpdate")->Arg(10000)->UseRealTime();
BENCHMARK(TickScene<Timer>)
    ->Name("Tick/Timer")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TickScene<NoUpdate>)->Name("Tick/NoUpdate")->Arg(10000)->UseRealTime();

/// Whatever reporter `--benchmark_format` asks for, plus each Tick/Timer size's per-component time
/// for the growth table. The table goes to standard output beside the console's report and to
/// standard error beside JSON or CSV, which must stay readable by their tools.
class GrowthReporter final : public benchmark::BenchmarkReporter
{
public:
    GrowthReporter() : _inner(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return _inner->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        _inner->ReportRuns(runs);
        for (const Run& run : runs)
        {
            const std::string name = run.benchmark_name();
            const auto counter = run.counters.find("per_object_ns");
            if (run.run_type != Run::RT_Iteration || run.error_occurred || counter == run.counters.end() ||
                name.rfind("Tick/Timer/", 0) != 0)
                continue;
            const long size = std::stol(name.substr(std::string("Tick/Timer/").size()));
            _perObjectNs[size] = counter->second.value; // the last repetition stands
        }
    }
    void Finalize() override { _inner->Finalize(); }

    void PrintGrowth() const
    {
        if (_perObjectNs.empty())
            return;
        std::FILE* out = dynamic_cast<benchmark::ConsoleReporter*>(_inner.get()) ? stdout : stderr;
        const double base = _perObjectNs.begin()->second;
        std::fprintf(out, "\nGrowth of Tick/Timer (wall time per component against %ld components):\n",
                     _perObjectNs.begin()->first);
        std::fprintf(out, "%12s %16s %8s\n", "components", "per component", "factor");
        for (const auto& [size, ns] : _perObjectNs)
            std::fprintf(out, "%12ld %13.2f ns %8.2f\n", size, ns, base > 0.0 ? ns / base : 0.0);
        std::fflush(out);
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> _inner;
    std::map<long, double> _perObjectNs;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGrowth();
    benchmark::Shutdown();
    return 0;
}
