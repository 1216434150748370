// Frames of the shipped game, played as a player just past the tutorial, each iteration one frame
// of 1/60 s timed by the wall clock
// (UseRealTime), with the wall time per frame and per scene object (bench/wall_clock.h):
//   MainScene/Idle           the main scene once its stations have filled their piles
//   MainScene/BusyWindow     the busiest moment of the first loop: both plots built, the house
//                            stocked and its visitors walking in, the table seating its guests, piles
//                            refilling, the player carrying from the woodcutter. A fixed window of
//                            frames from that state, which is restored before every window, so
//                            that only busy frames are timed (frames_per_window, windows)
//   MainScene/BuildWindow    the frames around both plots being built: each window starts from the
//                            plots paid for and ends after both buildings stand (the navigation
//                            mesh is rebuilt around each); worst_frame_ms is the slowest frame of
//                            all windows, worst_nav_ms the most navigation upkeep in one frame and
//                            median_nav_ms the middle one of the frames that had some
//   MainScene/Stress         the same content grown: 100 stations, 100 houses, 500 visitors walking
//                            and 2,000 items flying half-second flights to 50 carriers that walk in
//                            circles, each item taking off for the next carrier as it lands
//   MainScene/RenderedFrame  one whole frame of the window at 540 x 960, run by the game's own
//                            FrameRunner: the scene's phases, the cameras and the HUD, the swap
//   build/release/bench/main_scene_bench
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/main_scene_bench   (adds the rendered frame)

#include "bench/wall_clock.h"
#include "game/core/game_object_pool.h"
#include "game/data/save_data.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/register.h"
#include "game/world/locator.h"
#include "platform/app/app.h"
#include "platform/app/app_window.h"
#include "platform/app/frame_runner.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/prefab.h"
#include "platform/core/class_state.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/render/render_system.h"
#include "platform/services/persistent_data.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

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
            platform::PersistentData::SetFolderOverride(std::filesystem::temp_directory_path() /
                                                        "tidewood_bench");
            registered = true;
        }
        WriteFreshSave();
        Scene = std::make_unique<platform::Scene>();
        Db = std::make_unique<platform::AssetDatabase>(TIDEWOOD_ASSETS_DIR);
        if (!Db->LoadScene(*Scene, "scenes/main.scene.json").Ok())
            std::abort();
    }
    /// Every run starts as a player just past the tutorial (which keeps stations back) and before
    /// any building: the game's own saves of the last run are replaced.
    static void WriteFreshSave()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tidewood_bench";
        std::filesystem::create_directories(folder);
        const std::uint16_t requiredWood[] = {18, 8}; // the house plot's and the table plot's
        game::SaveData record = game::MakeDefaultSaveData(2, requiredWood);
        record.OnboardingCompleted = true;
        const std::vector<std::uint8_t> bytes = game::SerializeSaveData(record);
        std::ofstream(folder / "save.vorn", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

    /// Both plots paid for: their bars fill and the buildings go up within the next two seconds.
    void PayForThePlots()
    {
        for (game::BuildingSite* site : Scene->FindObjectsOfType<game::BuildingSite>())
        {
            site->TotalAddedWood = site->RequiredWood;
            site->SetRemainingWood(0);
        }
    }
    /// The busiest moment of the first loop (see the file's opening comment).
    void MakeBusy()
    {
        Run(1.0f);
        PayForThePlots();
        Run(2.0f); // bars fill, facilities appear
        for (game::Facility* f : Scene->FindObjectsOfType<game::Facility>())
            if (f->IsHouse())
                f->SetReceivedResourceCount(f->GetCurrentLevelData().RequiredResourceCount);
        auto* player = Locator().PlayerInstance;
        player->GetTransform().SetPosition(
            Scene->Find("/World/Forest/Stations/Woodcutter/Pile")->GetTransform().Position());
        Run(1.5f);
    }
};

void BM_MainSceneIdle(benchmark::State& state)
{
    Game g;
    g.Run(10.0f); // stations fill their piles
    const auto objects = static_cast<double>(g.Scene->ObjectCount());
    tidewood::bench::WallClock clock;
    for (auto _ : state)
        g.Scene->Tick(Dt);
    clock.Report(state, objects);
}
BENCHMARK(BM_MainSceneIdle)->Name("MainScene/Idle")->Unit(benchmark::kMicrosecond)->UseRealTime();

// Frames per window and windows per run of the window cases: two seconds of play, ten times over.
constexpr int WindowFrames = 120;
constexpr int Windows = 10;

void BM_MainSceneBusyWindow(benchmark::State& state)
{
    std::unique_ptr<Game> g;
    double objects = 0.0;
    int frame = 0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        if (frame++ % WindowFrames == 0)
        {
            // Back to the busy state, untimed: the last window's frames have played it out.
            clock.Pause();
            state.PauseTiming();
            g.reset();
            g = std::make_unique<Game>();
            g->MakeBusy();
            objects = static_cast<double>(g->Scene->ObjectCount());
            state.ResumeTiming();
            clock.Resume();
        }
        g->Scene->Tick(Dt);
    }
    clock.Report(state, objects);
    state.counters["frames_per_window"] = WindowFrames;
    state.counters["windows"] = static_cast<double>(state.iterations()) / WindowFrames;
}
BENCHMARK(BM_MainSceneBusyWindow)
    ->Name("MainScene/BusyWindow")
    ->Iterations(WindowFrames* Windows)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_MainSceneBuildWindow(benchmark::State& state)
{
    std::unique_ptr<Game> g;
    double objects = 0.0;
    double navBefore = 0.0;
    double worstFrameMs = 0.0;
    double worstNavMs = 0.0;
    int frame = 0;
    std::vector<double> navFrames; ///< navigation upkeep of each frame that had some, ms
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        if (frame++ % WindowFrames == 0)
        {
            clock.Pause();
            state.PauseTiming();
            g.reset();
            g = std::make_unique<Game>();
            g->Run(1.0f);
            g->PayForThePlots();
            objects = static_cast<double>(g->Scene->ObjectCount());
            state.ResumeTiming();
            clock.Resume();
        }
        platform::NavigationSystem& nav = g->Scene->System<platform::NavigationSystem>();
        navBefore = nav.TotalBakeMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        g->Scene->Tick(Dt);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worstFrameMs = std::max(worstFrameMs, ms);
        const double navMs = nav.TotalBakeMilliseconds() - navBefore;
        worstNavMs = std::max(worstNavMs, navMs);
        if (navMs > 0.0)
            navFrames.push_back(navMs);
    }
    clock.Report(state, objects);
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["worst_nav_ms"] = worstNavMs;
    state.counters["frames_with_rebuilds"] = static_cast<double>(navFrames.size());
    state.counters["frames_per_window"] = WindowFrames;
    if (navFrames.empty())
    {
        state.SkipWithError("no building went up in the windows");
        return;
    }
    // The middle one too: on a shared machine one frame of many may lose the processor mid-rebuild.
    std::nth_element(navFrames.begin(), navFrames.begin() + navFrames.size() / 2, navFrames.end());
    state.counters["median_nav_ms"] = navFrames[navFrames.size() / 2];
}
BENCHMARK(BM_MainSceneBuildWindow)
    ->Name("MainScene/BuildWindow")
    ->Iterations(WindowFrames* Windows)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// Walks a circle, as a carrier with a stack does.
class Carrier final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Carrier)
    float Radius = 3.0f; ///< metres
    float Speed = 0.5f;  ///< radians per second
    float Phase = 0.0f;  ///< radians
    glm::vec3 Center{0.0f};
    void Update() override
    {
        Phase += Speed * platform::Time::DeltaTime();
        GetTransform().SetPosition(Center +
                                   glm::vec3(Radius * std::cos(Phase), 1.0f, Radius * std::sin(Phase)));
    }
};

/// The stress scene's items: each takes off for the next carrier as it lands.
struct Relay
{
    std::vector<platform::Transform*> Carriers;
    long long Landings = 0;

    struct Hop
    {
        Relay* Owner;
        game::Resource* Item;
        void operator()() const { Owner->Fly(*Item); }
    };
    void Fly(game::Resource& item)
    {
        platform::Transform* next =
            Carriers[static_cast<std::size_t>(Landings++ % static_cast<long long>(Carriers.size()))];
        item.StartMoveToTarget(next, false, glm::vec3(0.0f), 0.5f, {Hop{this, &item}});
    }
};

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
    Relay relay;
    for (int i = 0; i < 50; ++i)
    {
        auto& carrier = g.Scene->CreateObject("Carrier", root).AddComponent<Carrier>();
        carrier.Center = spot();
        carrier.Radius = 2.0f + static_cast<float>(i % 4);
        carrier.Phase = static_cast<float>(i);
        relay.Carriers.push_back(&carrier.GetTransform());
    }
    game::GameObjectPool* wood = g.Locator().PoolWood;
    std::vector<game::Resource*> items;
    for (int i = 0; i < 2000; ++i)
    {
        platform::GameObject* item = wood->EnableOrCreateObject();
        item->GetTransform().SetPosition(spot());
        items.push_back(item->GetComponent<game::Resource>());
    }
    g.Run(0.1f); // the items' Starts
    // First flights of staggered length, so that about the same number lands in every frame.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->StartMoveToTarget(relay.Carriers[i % relay.Carriers.size()], false, glm::vec3(0.0f),
                                    0.5f * static_cast<float>(i + 1) / static_cast<float>(items.size()),
                                    {Relay::Hop{&relay, items[i]}});
    g.Run(0.5f);

    const auto objects = static_cast<double>(g.Scene->ObjectCount());
    const long long landingsBefore = relay.Landings;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
        g.Scene->Tick(Dt);
    clock.Report(state, objects);
    for (const game::Resource* item : items)
        if (!item->Moving())
            state.SkipWithError("an item stopped flying");
    state.counters["objects"] = objects;
    state.counters["landings"] = benchmark::Counter(static_cast<double>(relay.Landings - landingsBefore),
                                                    benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StressFrame)->Name("MainScene/Stress")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainSceneRenderedFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // The window first, so that it closes last (see platform/app/app.cpp).
    platform::AppWindow window;
    Game g;
    if (!window.Open(platform::AppConfig{}, 540, 960))
    {
        state.SkipWithError("no window with GL 3.3 core");
        return;
    }
    window.Show();
    {
        // The game's own frame: the scene's phases, its render phase (cameras, then the HUD), the swap.
        platform::FrameRunner runner(*g.Scene, &window, nullptr);
        if (!runner.Ready())
        {
            state.SkipWithError("the renderer could not be set up");
            return;
        }
        platform::FrameInput input;
        input.Dt = Dt;
        for (float t = 0.0f; t < 2.0f; t += Dt) // the first loop under way, the GL driver warmed up
            (void)runner.RunFrame(input);
        const auto objects = static_cast<double>(g.Scene->ObjectCount());
        tidewood::bench::WallClock clock;
        for (auto _ : state)
        {
            SDL_Event event;
            while (SDL_PollEvent(&event))
            {
            }
            if (!runner.RunFrame(input))
                state.SkipWithError("a frame failed");
        }
        clock.Report(state, objects);
        state.counters["draw_calls"] = g.Scene->System<platform::RenderSystem>().LastFrameStats().DrawCalls;
    }
    g.Scene.reset(); // its render system's GL objects go while the context is there
}
BENCHMARK(BM_MainSceneRenderedFrame)
    ->Name("MainScene/RenderedFrame")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
