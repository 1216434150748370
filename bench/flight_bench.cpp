// Items in flight: the work of a frame when stations, helpers and money piles are all busy.
//
// Flights/2000: exactly 2,000 logs (the shipped wood template, with its three curves) fly to stack
// pivots carried by 20 walkers that circle the ground, so every end point moves. On arrival each
// log's finish callback starts its next flight, to the next walker, as carriers hand items on. The
// first flights are of staggered length, so about the same number of logs lands in every frame.
// Flights/Parented/2000 does the same with every flight ending as a child of the pivot, as the
// stack moves do.
//
// One iteration is one frame of 1/60 s (Scene::Tick), timed by the wall clock (UseRealTime). Counters:
//   per_frame_us, per_object_ns   wall time of a frame, and that per flight (bench/wall_clock.h)
//   arrivals     flights that ended, per frame
//   allocations  calls of operator new per frame (counted by the hook below), 0 on a steady path
//   build/release/bench/flight_bench

#include "bench/wall_clock.h"
#include "game/production/resource.h"
#include "game/register.h"
#include "platform/app/app.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/prefab.h"
#include "platform/core/class_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> g_countAllocations{false};
std::atomic<long long> g_allocations{0};
} // namespace

// Every allocation of the program passes here; only those inside the measured frames are counted.
// The replacements pair malloc with free, which GCC cannot see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
constexpr float Dt = 1.0f / 60.0f;
constexpr int Walkers = 20;

/// Walks a circle; its child "Pivot" is where the carried stack sits.
class Walker final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Walker)
    float Radius = 5.0f;
    float Speed = 1.0f; ///< radians per second
    float Phase = 0.0f;
    void Update() override
    {
        Phase += Speed * platform::Time::DeltaTime();
        platform::Transform& t = GetTransform();
        t.SetPosition({Radius * std::cos(Phase), 0.0f, Radius * std::sin(Phase)});
        t.SetLocalEulerAngles({0.0f, -Phase * 57.29578f, 0.0f});
    }
};

struct FlightRig
{
    std::unique_ptr<platform::Scene> Scene;
    std::unique_ptr<platform::AssetDatabase> Db;
    std::vector<platform::Transform*> Pivots;
    std::vector<game::Resource*> Items;
    bool DoParent = false;
    long long Arrivals = 0;

    /// What every log does on landing: take off for the next walker's pivot.
    struct Hop
    {
        FlightRig* Rig;
        game::Resource* Item;
        void operator()() const { Rig->Fly(*Item, Rig->NextPivot(), 0.5f); }
    };

    FlightRig(int count, bool doParent) : DoParent(doParent)
    {
        static bool registered = false;
        if (!registered)
        {
            platform::RegisterPlatformComponents();
            game::RegisterGameComponents();
            platform::Log::SetConsole(false);
            registered = true;
        }
        Scene = std::make_unique<platform::Scene>();
        Db = std::make_unique<platform::AssetDatabase>(TIDEWOOD_ASSETS_DIR);
        const platform::Prefab* wood = nullptr;
        if (!Db->Load("prefabs/items/wood.prefab.json", wood).Ok())
            std::abort();

        for (int i = 0; i < Walkers; ++i)
        {
            platform::GameObject& walker = Scene->CreateObject("Walker");
            auto& w = walker.AddComponent<Walker>();
            w.Radius = 4.0f + static_cast<float>(i % 5) * 2.0f;
            w.Speed = 0.5f + static_cast<float>(i % 3) * 0.4f;
            w.Phase = static_cast<float>(i) * 0.7f;
            platform::GameObject& pivot = Scene->CreateObject("Pivot", &walker.GetTransform());
            pivot.GetTransform().SetLocalPosition({0.0f, 1.2f, -0.4f});
            Pivots.push_back(&pivot.GetTransform());
        }
        platform::RandomSource rng(11);
        for (int i = 0; i < count; ++i)
        {
            platform::GameObject& go = platform::Instantiate(*wood);
            go.GetTransform().SetPosition({rng.Range(-15.0f, 15.0f), 0.0f, rng.Range(-15.0f, 15.0f)});
            Items.push_back(go.GetComponent<game::Resource>());
        }
        Scene->Tick(Dt); // the Starts
        for (int i = 0; i < count; ++i)
            Fly(*Items[static_cast<std::size_t>(i)], Pivots[static_cast<std::size_t>(i % Walkers)],
                0.5f * static_cast<float>(i + 1) / static_cast<float>(count));
        for (int i = 0; i < 60; ++i) // every log lands at least once before we measure
            Scene->Tick(Dt);
    }
    ~FlightRig()
    {
        Scene.reset();
        platform::ResetClassState();
    }

    platform::Transform* NextPivot()
    {
        ++Arrivals;
        return Pivots[static_cast<std::size_t>(Arrivals % Walkers)];
    }
    void Fly(game::Resource& item, platform::Transform* pivot, float duration)
    {
        const glm::vec3 slot = DoParent ? glm::vec3(0.0f, 0.26f, 0.0f) : glm::vec3(0.0f);
        item.StartMoveToTarget(pivot, DoParent, slot, duration, {Hop{this, &item}});
    }
};

void BM_Flights(benchmark::State& state, bool doParent)
{
    const int count = static_cast<int>(state.range(0));
    FlightRig rig(count, doParent);
    const long long arrivalsBefore = rig.Arrivals;
    g_allocations = 0;
    g_countAllocations = true;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        rig.Scene->Tick(Dt);
        benchmark::ClobberMemory();
    }
    g_countAllocations = false;
    clock.Report(state, count); // after the count: the counters' map allocates

    for (const game::Resource* item : rig.Items)
        if (!item->Moving())
            state.SkipWithError("a log stopped flying");
    using benchmark::Counter;
    state.counters["arrivals"] =
        Counter(static_cast<double>(rig.Arrivals - arrivalsBefore), Counter::kAvgIterations);
    state.counters["allocations"] =
        Counter(static_cast<double>(g_allocations.load()), Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_Flights, Flights, false)
    ->Name("Flights")
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Flights, Parented, true)
    ->Name("Flights/Parented")
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
