// Frames of the shipped game: the main scene idle and at its busiest moment of the first loop,
// a stress scene built from the same content (100 stations, 100 houses, 500 visitors walking and
// 2,000 items in flight), and one rendered frame of the main scene at 540 x 960.
//   build/release/bench/main_scene_bench
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/main_scene_bench   (adds the rendered frame)

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "game/agents/ai_visitor.h"
#include "game/facilities/facility.h"
#include "game/player/player.h"
#include "game/production/building_site.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/register.h"
#include "game/services/game_object_pool.h"
#include "game/services/locator.h"
#include "platform/app/app.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/prefab.h"
#include "platform/core/class_state.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/render/render_system.h"
#include "platform/services/persistent_data.h"

namespace
{
constexpr float Dt = 1.0f / 60.0f;

struct Game
{
    std::unique_ptr<platform::Scene> Scene;
    std::unique_ptr<platform::AssetDatabase> Db;

    Game()
    {
        static bool registered = false;
        if (!registered)
        {
            platform::RegisterPlatformComponents();
            game::RegisterGameComponents();
            platform::Log::SetConsole(false);
            platform::PersistentData::SetFolderOverride(std::filesystem::temp_directory_path() / "tidewood_bench");
            registered = true;
        }
        Scene = std::make_unique<platform::Scene>();
        Db = std::make_unique<platform::AssetDatabase>(TIDEWOOD_ASSETS_DIR);
        if (!Db->LoadScene(*Scene, "scenes/main.scene.json").Ok())
            std::abort();
    }
    ~Game()
    {
        Scene.reset();
        platform::ResetClassState();
    }
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += Dt)
            Scene->Tick(Dt);
    }
    game::Locator& Locator() { return *game::Locator::Instance(); }
};

void BM_MainSceneIdleFrame(benchmark::State& state)
{
    Game g;
    g.Run(10.0f); // stations fill their piles
    for (auto _ : state)
        g.Scene->Tick(Dt);
}
BENCHMARK(BM_MainSceneIdleFrame)->Unit(benchmark::kMicrosecond);

// Both plots built, the house stocked and its visitors walking in, the table seating its guests,
// piles refilling and the player carrying a stack from the woodcutter.
void BM_MainSceneBusiestFrame(benchmark::State& state)
{
    Game g;
    g.Run(1.0f);
    for (game::BuildingSite* site : g.Scene->FindObjectsOfType<game::BuildingSite>())
    {
        site->TotalAddedWood = site->RequiredWood;
        site->SetRemainingWood(0);
    }
    g.Run(2.0f); // bars fill, facilities appear
    for (game::Facility* f : g.Scene->FindObjectsOfType<game::Facility>())
        if (f->IsHouse())
            f->SetReceivedResourceCount(f->GetCurrentLevelData().RequiredResourceCount);
    auto* player = g.Locator().PlayerInstance;
    player->GetTransform().SetPosition(g.Scene->Find("/World/Stations/Woodcutter/Pile")->GetTransform().Position());
    g.Run(1.5f);
    for (auto _ : state)
        g.Scene->Tick(Dt);
}
BENCHMARK(BM_MainSceneBusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_StressFrame(benchmark::State& state)
{
    Game g;
    // Room in the crowd for every visitor; the mesh bakes on the first frame.
    g.Scene->FindObjectOfType<platform::NavMeshSurface>()->MaxAgents = 1024;
    g.Run(0.5f);
    const platform::Prefab* woodcutter = nullptr;
    if (!g.Db->Load("prefabs/stations/woodcutter.prefab.json", woodcutter).Ok())
        std::abort();
    platform::Transform* root = &g.Scene->CreateObject("Stress").GetTransform();
    platform::RandomSource rng(7);
    auto spot = [&] { return glm::vec3(rng.Range(-15.0f, 15.0f), 0.0f, rng.Range(-12.0f, 26.0f)); };

    for (int i = 0; i < 100; ++i)
    {
        platform::GameObject& station = platform::Instantiate(*woodcutter, root);
        station.GetTransform().SetPosition(spot());
        auto* producer = station.GetComponent<game::ResourceProducer>();
        producer->SetCapacityLevel(0); // the save record was handed out before these existed
    }
    game::GameObjectPool* houses = g.Locator().PoolHouseForest.at(0);
    for (int i = 0; i < 100; ++i)
        houses->EnableOrCreateObject()->GetTransform().SetPosition(spot());
    game::GameObjectPool* visitors = g.Locator().ForestVisitorPool;
    for (int i = 0; i < 500; ++i)
    {
        platform::GameObject* v = visitors->EnableOrCreateObject();
        v->GetTransform().SetPosition(spot());
        v->GetComponent<game::AIVisitor>()->GoTo(spot(), false, nullptr, false, 0);
    }
    game::GameObjectPool* wood = g.Locator().PoolWood;
    std::vector<platform::Transform*> targets;
    for (int i = 0; i < 50; ++i)
    {
        targets.push_back(&g.Scene->CreateObject("Target", root).GetTransform());
        targets.back()->SetPosition(spot());
    }
    for (int i = 0; i < 2000; ++i)
    {
        platform::GameObject* item = wood->EnableOrCreateObject();
        item->GetTransform().SetPosition(spot());
        // Long flights, so that all of them are still in the air while we measure.
        item->GetComponent<game::Resource>()->StartMoveToTarget(targets[static_cast<std::size_t>(i) % targets.size()],
                                                                false, glm::vec3(0.0f), 1.0e6f, {});
    }
    g.Run(0.5f);
    for (auto _ : state)
        g.Scene->Tick(Dt);
    state.counters["objects"] = static_cast<double>(g.Scene->ObjectCount());
}
BENCHMARK(BM_StressFrame)->Unit(benchmark::kMillisecond);

void BM_MainSceneRenderedFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    {
        Game g;
        auto& renderer = g.Scene->System<platform::RenderSystem>();
        renderer.SetDrawableSize({540, 960});
        g.Scene->SetRenderingEnabled(true);
        g.Run(5.0f);
        for (auto _ : state)
        {
            g.Scene->Tick(Dt);
            glFinish(); // count the GPU's work, not just the commands
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_MainSceneRenderedFrame)->Unit(benchmark::kMillisecond);

} // namespace
