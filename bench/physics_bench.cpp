// The collision layer's per-frame cost: one trigger phase with movers walking among trigger boxes,
// and one CharacterMover::Move among solids. Time per iteration is time per frame.
//
//   build/release/bench/physics_bench

#include "bench/wall_clock.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics_world.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <glm/vec3.hpp>
#include <vector>

namespace
{

using platform::GameObject;

/// `count` 2 x 2 boxes on a grid 4 m apart, every third one turned; triggers unless `solid`.
void MakeBoxes(platform::Scene& scene, int count, bool solid)
{
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i)
    {
        GameObject& go = scene.CreateObject("Box");
        go.GetTransform().SetPosition(
            {4.0f * static_cast<float>(i % columns), 1.0f, 4.0f * static_cast<float>(i / columns)});
        if (i % 3 == 0)
            go.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f});
        auto& box = go.AddComponent<platform::BoxCollider>();
        box.Size = glm::vec3{2.0f};
        box.IsTrigger = !solid;
    }
}

/// Where mover `i` stands in `frame`: each walks its own line across the grid, 0.125 m a frame,
/// entering and leaving boxes as it goes.
glm::vec3 PathPoint(int i, int frame)
{
    const float t = 0.125f * static_cast<float>(frame % 640);
    return {0.5f + 0.37f * static_cast<float>(i), 0.0f, t};
}

void TriggerPhase(benchmark::State& state)
{
    const int moverCount = static_cast<int>(state.range(0));
    const int boxCount = static_cast<int>(state.range(1));
    platform::Scene scene;
    MakeBoxes(scene, boxCount, false);
    std::vector<platform::Transform*> movers;
    for (int i = 0; i < moverCount; ++i)
    {
        GameObject& go = scene.CreateObject("Mover");
        go.AddComponent<platform::CharacterMover>().Radius = 0.35f;
        movers.push_back(&go.GetTransform());
    }
    auto& world = scene.System<platform::PhysicsWorld>();

    int frame = 0;
    std::size_t contacts = 0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        for (int i = 0; i < moverCount; ++i)
            movers[static_cast<std::size_t>(i)]->SetPosition(PathPoint(i, frame));
        world.Step(1.0f / 64.0f);
        contacts += world.ContactCount();
        ++frame;
    }
    clock.Report(state, moverCount);
    state.counters["contacts_per_frame"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TriggerPhase)
    ->ArgNames({"movers", "boxes"})
    ->Args({10, 500})
    ->Args({100, 500})
    ->Unit(benchmark::kNanosecond)
    ->UseRealTime();

void MoverMove(benchmark::State& state)
{
    // The player's case: one mover sliding along a row of solids, with many triggers about.
    platform::Scene scene;
    MakeBoxes(scene, 500, false);
    MakeBoxes(scene, static_cast<int>(state.range(0)), true);
    GameObject& go = scene.CreateObject("Player");
    auto& mover = go.AddComponent<platform::CharacterMover>();
    mover.Radius = 0.35f;

    int frame = 0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        // Slanting into the grid from its edge, sliding along and between the boxes; back to the
        // edge every 64 frames so that it never walks out of the grid.
        if (frame % 64 == 0)
            go.GetTransform().SetPosition({-1.5f, 0.0f, -1.0f});
        mover.Move({0.125f, 0.0f, 0.25f});
        ++frame;
    }
    clock.Report(state, 1);
    benchmark::DoNotOptimize(go.GetTransform().Position());
}
BENCHMARK(MoverMove)->ArgName("solids")->Arg(20)->Arg(100)->Unit(benchmark::kNanosecond)->UseRealTime();

} // namespace
