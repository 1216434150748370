#include "game/data/save_data.h"
#include "game/facilities/building_site.h"
#include "game/production/progress_bar.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/app/app_lifecycle.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/persistent_data.h"
#include "support/file_fixtures.h"
#include "support/scene_fixture.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using game::BuildingSite;
using game::BuildingSiteState;
using game::SaveData;
using game::SaveLoad;
using platform::LogType;
using tidewood::test::FolderEntries;
using tidewood::test::ReadBytes;
using tidewood::test::ReadOnlyFolder;
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;

constexpr const char* Refused = "Will not save the game because onboarding is not completed";
static_assert(SaveLoad::RefusedMessage == Refused);

/// Subscribes to SaveLoaded when enabled and notes, in its own Start, whether the record had already
/// been handed out: the controller's Start must come after this one.
class LoadWatcher final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(LoadWatcher)

    int Raised = 0;
    bool FileFound = false;
    bool StartedBeforeLoad = false;

    void OnEnable() override
    {
        KeepWhileEnabled(SaveLoad::SaveLoaded.Subscribe(
            [this](SaveData&, bool found)
            {
                ++Raised;
                FileFound = found;
            }));
    }
    void Start() override { StartedBeforeLoad = Raised == 0; }
};

class SaveLoadTest : public tidewood::test::SceneFixture
{
protected:
    SaveLoadTest() { platform::PersistentData::SetFolderOverride(Folder.Path()); }
    ~SaveLoadTest() override { platform::PersistentData::SetFolderOverride({}); }

    /// The locator, the controller and a watcher, wired as a scene file would wire them.
    void MakeServices()
    {
        _locator = &Make("Locator").AddComponent<game::Locator>();
        _controller = &Make("SaveLoad").AddComponent<SaveLoad>();
        _locator->SaveLoadInstance = _controller;
        Watcher = &Make("Watcher").AddComponent<LoadWatcher>();
    }

    /// A table site under `parent` that needs `requiredWood`; its fields are set before it wakes,
    /// as the loader does. `active` false leaves its object inactive.
    BuildingSite& MakeSite(const std::string& name, platform::GameObject& parent, std::uint16_t requiredWood,
                           bool active = true)
    {
        platform::GameObject& go = Make(name, &parent);
        go.SetActive(false);
        platform::GameObject& barObject = Make("Bar", &go);
        auto& bar = barObject.AddComponent<game::ProgressBar>();
        bar.RendererInstance = &barObject.AddComponent<platform::MeshRenderer>();
        auto& site = go.AddComponent<BuildingSite>();
        site.BuildingType = game::FacilityTypes::TableForest;
        site.RequiredWood = requiredWood;
        site.Bar = &bar;
        go.SetActive(active);
        return site;
    }

    /// Services and three sites needing 10, 20 and 30 under one parent, in that child order.
    std::vector<BuildingSite*> MakeWorld()
    {
        MakeServices();
        platform::GameObject& sites = Make("Sites");
        return {&MakeSite("A", sites, 10), &MakeSite("B", sites, 20), &MakeSite("C", sites, 30)};
    }

    BuildingSiteState* EntryOf(const BuildingSite& site) const
    {
        BuildingSiteState* state = nullptr;
        return _controller->TryFindBuildingSiteStateFromSaveData(site, state) ? state : nullptr;
    }

    void CompleteOnboarding()
    {
        SaveLoad::Data().OnboardingCompleted = true;
        SaveLoad::Save();
    }

    std::filesystem::path SavePath() const { return Folder.Path() / "save.vorn"; }

    TempFolder Folder;
    LoadWatcher* Watcher = nullptr;
    SaveLoad* _controller = nullptr;

private:
    game::Locator* _locator = nullptr;
};

TEST_F(SaveLoadTest, AFirstRunStartsFromDefaultsAndWritesNothingUntilTheTutorialIsDone)
{
    std::vector<BuildingSite*> sites = MakeWorld();
    Step(1, 0.25f);

    EXPECT_EQ(Watcher->Raised, 1);
    EXPECT_FALSE(Watcher->FileFound);
    EXPECT_EQ(Logs.Count(LogType::Log, "No save file found"), 1);
    EXPECT_EQ(SaveLoad::Data(), game::MakeDefaultSaveData(0, std::vector<std::uint16_t>{10, 20, 30}));
    EXPECT_EQ(sites[1]->RemainingWood(), 20);

    // Wood lands during the tutorial: the record changes, the save is refused, no file appears.
    sites[1]->AddWood();
    Step(4, 0.25f);
    _controller->FlushWrites();
    EXPECT_EQ(EntryOf(*sites[1])->RemainingWood, 19);
    EXPECT_EQ(Logs.Count(LogType::Warning, Refused), 1);
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), 0);
    EXPECT_TRUE(FolderEntries(Folder.Path()).empty());

    // The first save after the tutorial writes what was kept in memory.
    CompleteOnboarding();
    _controller->FlushWrites();
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), 1);
    const std::vector<std::uint8_t> bytes = ReadBytes(SavePath());
    ASSERT_EQ(bytes.size(), 22u + 4u * 3u);
    EXPECT_EQ(bytes[18], 1);              // OnboardingCompleted
    EXPECT_EQ(bytes[22 + 4 * 1 + 2], 19); // site B's RemainingWood, low byte
}

TEST_F(SaveLoadTest, SitesTakeTheEntryOfTheirChildIndexWhateverTheOrderTheyWereMadeIn)
{
    MakeServices();
    platform::GameObject& parent = Make("Sites");
    // Made third, first, second; placed first, second, third.
    BuildingSite& third = MakeSite("Third", parent, 30);
    BuildingSite& first = MakeSite("First", parent, 10);
    BuildingSite& second = MakeSite("Second", parent, 20);
    first.GetTransform().SetSiblingIndex(0);
    second.GetTransform().SetSiblingIndex(1);
    third.GetTransform().SetSiblingIndex(2);

    Step(1, 0.25f);

    EXPECT_EQ(_controller->BuildingSites, (std::vector<BuildingSite*>{&first, &second, &third}));
    const std::vector<BuildingSiteState>& entries = SaveLoad::Data().BuildingSiteStates;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(EntryOf(first), &entries[0]);
    EXPECT_EQ(EntryOf(second), &entries[1]);
    EXPECT_EQ(EntryOf(third), &entries[2]);
    EXPECT_EQ(entries[0].RemainingWood, 10);
    EXPECT_EQ(entries[2].RemainingWood, 30);
}

TEST_F(SaveLoadTest, SitesUnderDifferentParentsFollowTheirParentsOrderInTheScene)
{
    MakeServices();
    platform::GameObject& forest = Make("Forest");
    platform::GameObject& beach = Make("Beach");
    Make("Fence", &forest);
    BuildingSite& forestSite = MakeSite("ForestSite", forest, 10); // child 1 of the first zone
    BuildingSite& beachSite = MakeSite("BeachSite", beach, 20);    // child 0 of the second
    platform::GameObject& beachPlots = Make("Plots", &beach);
    BuildingSite& deeper = MakeSite("Deeper", beachPlots, 30); // below the Beach's site, one level down
    beachPlots.GetTransform().SetSiblingIndex(0);

    Step(1, 0.25f);

    EXPECT_EQ(_controller->BuildingSites, (std::vector<BuildingSite*>{&forestSite, &deeper, &beachSite}));
    EXPECT_EQ(EntryOf(forestSite)->RemainingWood, 10);
    EXPECT_EQ(EntryOf(beachSite)->RemainingWood, 20);
}

TEST_F(SaveLoadTest, ASiteOnAnInactiveObjectStillHasItsEntry)
{
    MakeServices();
    platform::GameObject& parent = Make("Sites");
    BuildingSite& shown = MakeSite("Shown", parent, 10);
    BuildingSite& hidden = MakeSite("Hidden", parent, 25, false);
    BuildingSite& third = MakeSite("Third", parent, 30);

    Step(1, 0.25f);

    EXPECT_EQ(_controller->BuildingSites, (std::vector<BuildingSite*>{&shown, &hidden, &third}));
    ASSERT_NE(EntryOf(hidden), nullptr);
    EXPECT_EQ(EntryOf(hidden), &SaveLoad::Data().BuildingSiteStates[1]);
    EXPECT_EQ(EntryOf(hidden)->RemainingWood, 25);
}

TEST_F(SaveLoadTest, ASiteTheControllerNeverGatheredHasNoEntry)
{
    MakeServices();
    platform::GameObject& parent = Make("Sites");
    MakeSite("Known", parent, 10);
    Step(1, 0.25f);

    BuildingSite& late = MakeSite("Late", parent, 10);
    EXPECT_EQ(EntryOf(late), nullptr);
}

TEST_F(SaveLoadTest, TheControllersStartComesAfterEveryOtherStartOfTheFrame)
{
    MakeServices();
    // Made after the controller: creation order alone would start it later.
    auto& late = Make("LateWatcher").AddComponent<LoadWatcher>();

    Step(1, 0.25f);

    EXPECT_TRUE(Watcher->StartedBeforeLoad);
    EXPECT_TRUE(late.StartedBeforeLoad);
    EXPECT_EQ(late.Raised, 1);
}

TEST_F(SaveLoadTest, ADamagedFileIsKeptAsideAndTheGameStartsFromDefaults)
{
    const std::vector<std::uint8_t> damaged{0x2C, 0x01, 0x00};
    WriteBytes(SavePath(), damaged);
    std::vector<BuildingSite*> sites = MakeWorld();

    Step(1, 0.25f);

    EXPECT_FALSE(Watcher->FileFound);
    EXPECT_EQ(SaveLoad::Data(), game::MakeDefaultSaveData(0, std::vector<std::uint16_t>{10, 20, 30}));
    EXPECT_TRUE(Logs.Contains("kept as"));
    std::vector<std::string> entries = FolderEntries(Folder.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind("save.vorn.damaged-", 0), 0u) << entries[0];
    const std::filesystem::path keptAside = Folder.Path() / entries[0];

    // The next save makes a new file and leaves the damaged one as it was.
    CompleteOnboarding();
    _controller->FlushWrites();
    EXPECT_EQ(ReadBytes(SavePath()).size(), 22u + 4u * 3u);
    EXPECT_EQ(ReadBytes(keptAside), damaged);
}

TEST_F(SaveLoadTest, ARestartRestoresWhatWasSaved)
{
    {
        std::vector<BuildingSite*> sites = MakeWorld();
        Step(1, 0.25f);
        CompleteOnboarding();
        sites[1]->AddWood();
        sites[1]->AddWood();
        SaveLoad::Data().PlayerMoney = 300;
        SaveLoad::Save();
        _controller->FlushWrites();
    }

    ResetScene();
    std::vector<BuildingSite*> sites = MakeWorld();
    EXPECT_EQ(SaveLoad::Data().PlayerMoney, 0u); // the next scene starts from nothing until it loads
    Step(1, 0.25f);

    EXPECT_TRUE(Watcher->FileFound);
    EXPECT_EQ(Logs.Count(LogType::Log, "Game loaded"), 1);
    EXPECT_EQ(SaveLoad::Data().PlayerMoney, 300u);
    EXPECT_TRUE(SaveLoad::Data().OnboardingCompleted);
    EXPECT_EQ(EntryOf(*sites[1])->RemainingWood, 18);
    EXPECT_EQ(sites[1]->RemainingWood(), 18); // the site restored itself from its entry
    EXPECT_EQ(sites[0]->RemainingWood(), 10);
}

TEST_F(SaveLoadTest, EveryFailedWriteIsAnErrorAndOnlyWritesThatReachedTheDiskSayGameSaved)
{
    // Read-only before the controller's writer thread starts, so that a root test cannot write either.
    auto readOnly = std::make_unique<ReadOnlyFolder>(Folder.Path());
    if (!readOnly->Works())
        GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
    std::vector<BuildingSite*> sites = MakeWorld();
    Step(1, 0.25f);

    CompleteOnboarding();
    _controller->FlushWrites();
    sites[0]->AddWood();
    _controller->FlushWrites();
    auto errors = [&]
    {
        int count = 0;
        for (const auto& e : Logs.Entries())
            count += e.Type == LogType::Error && e.Message.find("could not save") != std::string::npos;
        return count;
    };
    EXPECT_EQ(errors(), 2);
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));

    // The pending record goes out with the next write once the folder takes it, and the log says so.
    readOnly->MakeWritable();
    sites[0]->AddWood();
    _controller->FlushWrites();
    EXPECT_EQ(Logs.Count(LogType::Log, "The pending save reached the disk after 2 failed writes"), 1);
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), 1);
    const std::vector<std::uint8_t> saved = ReadBytes(SavePath());
    ASSERT_EQ(saved.size(), 22u + 4u * 3u);
    EXPECT_EQ(saved[22 + 2], 8); // site A's RemainingWood after two pieces of wood

    // The last write, made as the controller goes, fails too: that is said as well.
    ReadOnlyFolder again(Folder.Path());
    ASSERT_TRUE(again.Works());
    sites[0]->AddWood();
    Logs.Clear();
    ResetScene();
    EXPECT_GE(errors(), 1);
    EXPECT_TRUE(Logs.Contains("Quitting with the last progress not saved"));
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), 0);
    EXPECT_EQ(ReadBytes(SavePath()), saved) << "the file on disk is the last one that was written";
}

TEST_F(SaveLoadTest, TheRefusalIsSaidOnceInARunHoweverManySavesTheTutorialAsksFor)
{
    std::vector<BuildingSite*> sites = MakeWorld();
    Step(1, 0.25f);

    for (int i = 0; i < 5; ++i)
        sites[0]->AddWood();
    SaveLoad::Save();
    Step(2, 0.25f);
    EXPECT_EQ(Logs.Count(LogType::Warning, Refused), 1);
    EXPECT_EQ(EntryOf(*sites[0])->RemainingWood, 5) << "the record still takes every change";
    EXPECT_TRUE(FolderEntries(Folder.Path()).empty());

    // The next run (a new scene load) says it again, once.
    ResetScene();
    Logs.Clear();
    sites = MakeWorld();
    Step(1, 0.25f);
    sites[0]->AddWood();
    sites[0]->AddWood();
    Step(1, 0.25f); // the frame hands the changed record over, and is refused
    EXPECT_EQ(Logs.Count(LogType::Warning, Refused), 1);
}

/// One SDL event that tells the app it may be ended, and what it is called in the test's name.
struct EndingEvent
{
    const char* Name;
    Uint32 Type;
    Uint8 WindowEvent = 0; ///< for SDL_WINDOWEVENT

    friend void PrintTo(const EndingEvent& e, std::ostream* os) { *os << e.Name; }
};

class SaveOnAppEndingTest : public SaveLoadTest, public ::testing::WithParamInterface<EndingEvent>
{
protected:
    SaveOnAppEndingTest() { _sdl = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }
    ~SaveOnAppEndingTest() override
    {
        _watch.reset();
        if (_sdl)
        {
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
        }
    }

    bool SdlReady() const { return _sdl; }
    /// The app's handler, as the window installs it once SDL is up.
    void Watch() { _watch = std::make_unique<platform::AppLifecycleWatch>(); }

private:
    bool _sdl = false;
    std::unique_ptr<platform::AppLifecycleWatch> _watch;
};

TEST_P(SaveOnAppEndingTest, ASaveWaitingInTheWriterIsOnDiskWhenTheEventHasBeenHandled)
{
    ASSERT_TRUE(SdlReady()) << SDL_GetError();
    Watch();
    MakeWorld();
    Step(1, 0.25f);
    CompleteOnboarding();
    _controller->FlushWrites();
    const std::vector<std::uint8_t> first = ReadBytes(SavePath());
    ASSERT_FALSE(first.empty());

    // A purchase right after: the writer holds it back, since the last write was under a second ago.
    SaveLoad::Data().PlayerMoney = 1234;
    SaveLoad::Save();
    ASSERT_EQ(ReadBytes(SavePath()), first) << "the second save went out at once; nothing is left to flush";

    SDL_Event event{};
    event.type = GetParam().Type;
    event.window.event = GetParam().WindowEvent;
    ASSERT_GE(SDL_PushEvent(&event), 0) << SDL_GetError();

    // No frame has run and nobody flushed: the event's handler alone put the record on disk.
    const std::vector<std::uint8_t> now = ReadBytes(SavePath());
    ASSERT_EQ(now.size(), first.size());
    EXPECT_NE(now, first);
    EXPECT_EQ(now[0] | now[1] << 8 | now[2] << 16 | now[3] << 24, 1234); // PlayerMoney, little-endian
    EXPECT_TRUE(Logs.Contains("what was waiting to be written is on disk"));
    Step(1, 0.25f);
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), 2);
}

TEST_P(SaveOnAppEndingTest, WithNothingWaitingTheEventWritesNothing)
{
    ASSERT_TRUE(SdlReady()) << SDL_GetError();
    Watch();
    MakeWorld();
    Step(1, 0.25f);
    CompleteOnboarding();
    _controller->FlushWrites();
    const int writes = Logs.Count(LogType::Log, "Game saved");

    SDL_Event event{};
    event.type = GetParam().Type;
    event.window.event = GetParam().WindowEvent;
    ASSERT_GE(SDL_PushEvent(&event), 0) << SDL_GetError();
    Step(1, 0.25f);
    EXPECT_EQ(Logs.Count(LogType::Log, "Game saved"), writes);
    EXPECT_FALSE(Logs.Contains("what was waiting to be written is on disk"));
}

INSTANTIATE_TEST_SUITE_P(Events, SaveOnAppEndingTest,
                         ::testing::Values(EndingEvent{"WillEnterBackground", SDL_APP_WILLENTERBACKGROUND},
                                           EndingEvent{"DidEnterBackground", SDL_APP_DIDENTERBACKGROUND},
                                           EndingEvent{"Terminating", SDL_APP_TERMINATING},
                                           EndingEvent{"WindowFocusLost", SDL_WINDOWEVENT,
                                                       SDL_WINDOWEVENT_FOCUS_LOST},
                                           EndingEvent{"WindowClose", SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE},
                                           EndingEvent{"Quit", SDL_QUIT}),
                         [](const ::testing::TestParamInfo<EndingEvent>& p)
                         { return std::string(p.param.Name); });

} // namespace
