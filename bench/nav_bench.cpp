// Navigation costs on a ground twice the main scene's two zones: 120 x 60 m with 40 obstacles.
//  - BM_BakeNavMesh: one whole bake of that ground (the scene-load cost), its tiles on a few threads.
//  - BM_RebuildAroundABuilding: what a new building costs the frame it goes up in: a 6 x 6 m house
//    appears (or, every other iteration, goes again) and only the tiles near it are built again.
//  - BM_CrowdStep500Agents: one navigation step at 60 frames per second with 500 agents walking
//    across it, each sent back the other way when it arrives.

#include "bench/wall_clock.h"
#include "platform/core/class_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/box_collider.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <memory>
#include <vector>

namespace
{
using namespace platform;

constexpr float GroundWidth = 120.0f;
constexpr float GroundDepth = 60.0f;
constexpr int ObstacleColumns = 8;
constexpr int ObstacleRows = 5;

// Obstacles on a loose grid over the middle of the ground: 3 x 3 m boxes, every third one turned.
struct ObstaclePlacement
{
    glm::vec3 Center;
    float Yaw;
};

std::vector<ObstaclePlacement> ObstacleLayout()
{
    std::vector<ObstaclePlacement> out;
    for (int c = 0; c < ObstacleColumns; ++c)
        for (int r = 0; r < ObstacleRows; ++r)
        {
            const float x = -42.0f + 12.0f * static_cast<float>(c) + (r % 2 ? 3.0f : 0.0f);
            const float z = -20.0f + 10.0f * static_cast<float>(r);
            out.push_back({{x, 1.0f, z}, (c + r) % 3 == 0 ? 30.0f : 0.0f});
        }
    return out;
}

NavMeshBuildInput GroundWithObstacles()
{
    NavMeshBuildInput input;
    const float hx = GroundWidth * 0.5f;
    const float hz = GroundDepth * 0.5f;
    input.Grounds = {{glm::vec3{-hx, 0.0f, -hz}, glm::vec3{hx, 0.0f, -hz}, glm::vec3{hx, 0.0f, hz},
                      glm::vec3{-hx, 0.0f, hz}}};
    for (const ObstaclePlacement& p : ObstacleLayout())
    {
        const float yaw = glm::radians(p.Yaw);
        input.Obstacles.push_back(Footprint::MakeBox(
            {p.Center.x, p.Center.z}, {std::cos(yaw), -std::sin(yaw)}, {1.5f, 1.5f}, 0.0f, 2.0f));
    }
    return input;
}

void BM_BakeNavMesh(benchmark::State& state)
{
    const NavMeshBuildInput input = GroundWithObstacles();
    int polygons = 0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        std::unique_ptr<BakedNavMesh> mesh;
        if (!BuildNavMesh(input, mesh).Ok())
        {
            state.SkipWithError("bake failed");
            return;
        }
        polygons = mesh->PolygonCount();
        benchmark::DoNotOptimize(mesh.get());
    }
    clock.Report(state, 0);
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BakeNavMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebuildAroundABuilding(benchmark::State& state)
{
    const NavMeshBuildInput without = GroundWithObstacles();
    NavMeshBuildInput with = without;
    // Between four obstacles of the grid, where a new house would go.
    with.Obstacles.push_back(Footprint::MakeBox({-36.0f, -15.0f}, {1.0f, 0.0f}, {3.0f, 3.0f}, 0.0f, 4.0f));
    std::unique_ptr<BakedNavMesh> mesh;
    if (!BuildNavMesh(without, mesh).Ok())
    {
        state.SkipWithError("bake failed");
        return;
    }
    bool built = false;
    long long tiles = 0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        built = !built;
        int rebuilt = 0;
        if (!RebuildChangedTiles(*mesh, built ? with : without, rebuilt).Ok() || rebuilt == 0)
        {
            state.SkipWithError("the rebuild failed or rebuilt nothing");
            return;
        }
        tiles += rebuilt;
    }
    clock.Report(state, 0);
    state.counters["tiles"] =
        benchmark::Counter(static_cast<double>(tiles), benchmark::Counter::kAvgIterations);
    state.counters["polygons"] = mesh->PolygonCount();
}
BENCHMARK(BM_RebuildAroundABuilding)->Unit(benchmark::kMillisecond)->UseRealTime();

// A deterministic spread of start points: no scene randomness is involved.
float Spread(int i, int salt, float range)
{
    const unsigned h = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    return (static_cast<float>(h % 10007u) / 10006.0f - 0.5f) * range;
}

void BM_CrowdStep500Agents(benchmark::State& state)
{
    Log::SetConsole(false);
    ResetClassState();
    auto scene = std::make_unique<Scene>();
    auto& surface = scene->CreateObject("Ground").AddComponent<NavMeshSurface>();
    surface.Size = {GroundWidth, GroundDepth};
    surface.MaxAgents = 512;
    for (const ObstaclePlacement& p : ObstacleLayout())
    {
        auto& go = scene->CreateObject("Obstacle");
        go.GetTransform().SetPosition(p.Center);
        go.GetTransform().SetEulerAngles({0.0f, p.Yaw, 0.0f});
        go.AddComponent<BoxCollider>().Size = {3.0f, 2.0f, 3.0f};
    }
    constexpr int AgentCount = 500;
    std::vector<NavMeshAgent*> agents;
    std::vector<bool> eastbound;
    for (int i = 0; i < AgentCount; ++i)
    {
        auto& go = scene->CreateObject("Agent");
        const bool east = i % 2 == 0;
        go.GetTransform().SetPosition(
            {(east ? -52.0f : 52.0f) + Spread(i, 1, 8.0f), 0.0f, Spread(i, 2, 50.0f)});
        agents.push_back(&go.AddComponent<NavMeshAgent>());
        eastbound.push_back(east);
    }
    for (int i = 0; i < AgentCount; ++i)
        (void)agents[static_cast<std::size_t>(i)]->SetDestination(
            {eastbound[static_cast<std::size_t>(i)] ? 52.0f : -52.0f, 0.0f, Spread(i, 3, 50.0f)});
    constexpr float Dt = 1.0f / 64.0f;
    for (int i = 0; i < 120; ++i) // paths found, everybody under way
        scene->Tick(Dt);

    int frame = 0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        scene->Tick(Dt);
        if (++frame % 64 == 0)
            for (std::size_t i = 0; i < agents.size(); ++i)
                if (agents[i]->Arrived())
                {
                    eastbound[i] = !eastbound[i];
                    (void)agents[i]->SetDestination(
                        {eastbound[i] ? 52.0f : -52.0f, 0.0f, Spread(static_cast<int>(i), frame, 50.0f)});
                }
    }
    clock.Report(state, AgentCount);
    int moving = 0;
    for (NavMeshAgent* a : agents)
        moving += glm::length(a->Velocity()) > 0.5f ? 1 : 0;
    state.counters["moving"] = moving;
    state.counters["agents"] = scene->System<NavigationSystem>().ActiveAgentCount();
    scene.reset();
    ResetClassState();
}
BENCHMARK(BM_CrowdStep500Agents)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
