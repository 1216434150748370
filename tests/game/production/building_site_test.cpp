/*
 * Drives a plot that turns landed wood into a facility, in small scenes written as JSON. AddWood
 * changes the count, the label and the save record at once, while the bar eases towards Progress
 * over the following frames. One frame after the bar is full, the site takes a facility from its
 * pool, hides itself and announces the building; the fixture records the event, the haptics and
 * the analytics. Other tests enter the same path from a save: built, half finished, full but
 * unbuilt, or without a record. A save has to be written before LoadSites, and Unlock called after
 * it, since it edits the live data.
 */
#include "game/data/save_file.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/production/progress_bar.h"
#include "game/world/save_load.h"
#include "platform/animation/clip_animation.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/ui/world_text.h"
#include "production_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using game::BuildingSite;
using game::Facility;
using game::SaveLoad;
using platform::AnalyticsCapture;
using platform::HapticKind;

// Compared with the logged text, so rewording the message in the site brings the counts below to
// 0.
constexpr const char* NotInSave = "This building site is not added to the save data, could not be found";

class BuildingSiteTest : public tidewood::test::ProductionFixture
{
protected:
    // The arguments of one BuildingBuilt event. InstanceId is that of the site, not of the new
    // facility; Where is not owned and must not be used after the scene is reset.
    struct Built
    {
        std::int32_t InstanceId;
        Facility* Where;
    };

    /// Loads `sites` and listens to BuildingBuilt from then on (a load resets class-wide events).
    void LoadSites(const std::string& sites)
    {
        LoadScene(sites);
        // Subscribed before the first frame is stepped, so an event raised by the restore would be
        // recorded, which gives the checks for no events their meaning. The connection is the last
        // member and is destroyed first, ahead of the list its handler writes to.
        _connection = BuildingSite::BuildingBuilt.Subscribe(
            [this](std::int32_t id, Facility* facility) {
                BuiltEvents.push_back({id, facility});
            });
    }
    BuildingSite& Site(const std::string& name = "Site") { return Get<BuildingSite>("/" + name); }
    // The fill as shown, which lags behind the site's Progress() while the bar is easing.
    float BarValue(const std::string& name = "Site")
    {
        return Get<game::ProgressBar>("/" + name + "/Bar").Value();
    }
    std::string Label(const std::string& name = "Site")
    {
        return Get<platform::WorldText>("/" + name + "/Label").Value;
    }
    /// Lets saves through and turns haptics on or off.
    static void Unlock(bool haptics)
    {
        SaveLoad::Data().OnboardingCompleted = true;
        SaveLoad::Data().HapticEnabled = haptics;
    }
    // Records carry no site name: the first belongs to the first site in the scene, the second to
    // the next. The fields are built, level and wood still missing, so {false, 0, 7} is an unbuilt
    // site lacking 7. Haptics are on, so a silent restore is not silent merely because of the
    // setting.
    static game::SaveData SavedSites(std::vector<game::BuildingSiteState> sites)
    {
        game::SaveData data;
        data.OnboardingCompleted = true;
        data.HapticEnabled = true;
        data.BuildingSiteStates = std::move(sites);
        return data;
    }

    std::vector<Built> BuiltEvents;
    platform::HapticCapture Haptics;
    AnalyticsCapture Analytics;

private:
    platform::Connection _connection;
};

TEST_F(BuildingSiteTest, LandedWoodCountsDownIsSavedAndTheBarEasesToTheNewFill)
{
    LoadSites(SiteJson("Site", "HouseForest", 10, 4.0f, 6.0f));
    Step(1, 0.125f);
    EXPECT_EQ(Label(), "10");
    Unlock(false);

    BuildingSite& site = Site();
    for (int i = 0; i < 3; ++i)
        site.AddWood();
    EXPECT_EQ(site.RemainingWood(), 7);
    EXPECT_EQ(Label(), "7");
    EXPECT_FLOAT_EQ(site.Progress(), 0.3f);
    EXPECT_EQ(SaveLoad::Data().BuildingSiteStates.at(0).RemainingWood, 7);
    // The live data changes at once but the file is written later; without the flush the read
    // below could find no file or an older one.
    Get<SaveLoad>("/Services").FlushWrites();
    const auto bytes = tidewood::test::ReadBytes(DataFolder / std::string(game::SaveFile::FileName));
    // The wood needed by the scene's single site, handed to the parser along with the bytes.
    const std::uint16_t required[] = {10};
    EXPECT_EQ(game::ParseSaveData(bytes, 0, required, "save").Data.BuildingSiteStates.at(0).RemainingWood, 7);

    // Four times the gap per second: at 1/8 s frames each frame closes half of it, until the gap is
    // below 0.025 and the pace holds at 0.1 per second.
    for (const float expected : {0.15f, 0.225f, 0.2625f, 0.28125f, 0.29375f})
    {
        // The gap is 0.3, then 0.15, 0.075 and 0.0375, halved each time. At 0.01875 half would be
        // 0.009375, but the minimum pace gives 0.1 * 0.125 = 0.0125, hence 0.28125 to 0.29375.
        Step(1, 0.125f);
        EXPECT_NEAR(BarValue(), expected, 1e-6f);
    }
    // Only 0.00625 is left, less than the 0.0125 a frame may move, so the bar stops exactly on the
    // target instead of passing it. Exact equality matters, as a full bar is what starts the
    // building.
    Step(1, 0.125f);
    EXPECT_EQ(BarValue(), site.Progress());
    Step(4, 0.125f);
    EXPECT_EQ(BarValue(), site.Progress());
    EXPECT_TRUE(site.GetGameObject().ActiveSelf());
    // The fill is drawn by sliding the texture by half the value: 0.15 at a progress of 0.3, and
    // 0.5 when full.
    EXPECT_EQ(Get<platform::MeshRenderer>("/Site/Bar").GetMaterial().MainTextureOffset(),
              glm::vec2(0.5f * site.Progress(), 0.0f));
}

TEST_F(BuildingSiteTest, TheBarNeverEasesSlowerThanOneTenthPerSecond)
{
    LoadSites(SiteJson("Site", "HouseForest", 100, 0.0f, 0.0f));
    Step(1, 0.25f);
    // Four times 0.01 is 0.04 per second, under the minimum of 0.1, so the minimum applies from
    // the first frame. Each frame adds 0.0015625: six reach 0.009375, and the seventh would
    // overshoot and is held at 0.01.
    Site().AddWood(); // a gap of 0.01
    for (int frame = 1; frame <= 6; ++frame)
    {
        Step(1, 1.0f / 64.0f);
        EXPECT_NEAR(BarValue(), 0.1f * static_cast<float>(frame) / 64.0f, 1e-6f);
    }
    Step(1, 1.0f / 64.0f);
    EXPECT_EQ(BarValue(), Site().Progress());
}

TEST_F(BuildingSiteTest, AFullBarBuildsTheLevelZeroFacilityOnTheNextFrameAndAnnouncesIt)
{
    struct Case
    {
        std::string Type;
        std::string Pool;
        bool Haptics;
        std::string EventId;
    };
    const Case cases[] = {
        {"HouseForest", "House0", true, "built:houseforest"},
        {"TableForest", "Table", false, "built:tableforest"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Type);
        // The round before ended with a site saved as built. Unless scene, save and recordings are
        // all cleared, the second case could restore that site instead of building its own.
        ResetScene();
        DeleteSave();
        BuiltEvents.clear();
        Haptics.Clear();
        Analytics.Clear();
        LoadSites(SiteJson("Site", c.Type, 2, 4.0f, 6.0f));
        Step(1, 0.25f);
        Unlock(c.Haptics);
        BuildingSite& site = Site();
        site.AddWood();
        site.AddWood();

        // At 0.25 s a frame, four times the gap per second closes the whole gap in one frame, so
        // the bar goes from 0 to 1 at once. Building waits for the next frame, as the empty event
        // list shows.
        Step(1, 0.25f); // the bar reaches 1
        EXPECT_EQ(BarValue(), 1.0f);
        EXPECT_TRUE(BuiltEvents.empty());
        Step(1, 0.25f);

        ASSERT_EQ(BuiltEvents.size(), 1u);
        EXPECT_EQ(BuiltEvents[0].InstanceId, site.GetGameObject().InstanceId());
        Facility* facility = BuiltEvents[0].Where;
        ASSERT_NE(facility, nullptr);
        game::GameObjectPool& pool = Pool(c.Pool);
        EXPECT_EQ(pool.EnabledList, (std::vector<platform::GameObject*>{&facility->GetGameObject()}));
        EXPECT_EQ(facility->Pool, &pool);
        EXPECT_EQ(facility->BuiltFrom, &site);
        EXPECT_EQ(facility->Level, 0);
        EXPECT_EQ(facility->GetTransform().Position(), glm::vec3(4.0f, 0.0f, 6.0f));
        EXPECT_TRUE(site.IsBuilt);
        EXPECT_EQ(site.Level, 0);
        EXPECT_FALSE(site.GetGameObject().ActiveSelf());
        // Built, level 0, no wood missing: the record is updated in the same frame as the
        // building.
        EXPECT_EQ(SaveLoad::Data().BuildingSiteStates.at(0), (game::BuildingSiteState{true, 0, 0}));
        EXPECT_EQ(Haptics.Played(),
                  c.Haptics ? std::vector<HapticKind>{HapticKind::Failure} : std::vector<HapticKind>{});
        EXPECT_EQ(Analytics.Events(), (std::vector<AnalyticsCapture::Event>{{c.EventId, 1.0f}}));

        // Another second of frames: the site is inactive by now and must not take a second
        // facility or raise the event again.
        Step(4, 0.25f);
        EXPECT_EQ(BuiltEvents.size(), 1u);
        EXPECT_EQ(pool.EnabledList.size(), 1u);
    }
}

TEST_F(BuildingSiteTest, ASiteSavedAsBuiltPutsBackTheFacilityOfItsLevelWithoutAnyFanfare)
{
    // Level 2 has to select the House2 pool directly, without passing through House0, which is
    // checked to be empty below.
    WriteSave(SavedSites({{true, 2, 0}}));
    LoadSites(SiteJson("Site", "HouseForest", 10, 4.0f, 6.0f));
    Step(1, 0.25f);

    BuildingSite& site = Site();
    EXPECT_FALSE(site.GetGameObject().ActiveSelf());
    EXPECT_TRUE(site.IsBuilt);
    EXPECT_EQ(site.Level, 2);
    game::GameObjectPool& pool = Pool("House2");
    ASSERT_EQ(pool.EnabledList.size(), 1u);
    Facility* facility = pool.EnabledList[0]->GetComponent<Facility>();
    EXPECT_EQ(facility->Level, 2);
    EXPECT_EQ(facility->Pool, &pool);
    EXPECT_EQ(facility->BuiltFrom, &site);
    EXPECT_EQ(facility->GetTransform().Position(), glm::vec3(4.0f, 0.0f, 6.0f));

    Step(4, 0.25f);
    EXPECT_TRUE(Pool("House0").EnabledList.empty());
    EXPECT_TRUE(BuiltEvents.empty());
    EXPECT_TRUE(Haptics.Played().empty());
    EXPECT_TRUE(Analytics.Events().empty());
}

TEST_F(BuildingSiteTest, ASavedLevelThisBuildDoesNotHaveIsHeldToItsTopLevelInsteadOfCrashing)
{
    // A save from a build with more house levels: level 7 of a game that has levels 0 to 2.
    WriteSave(SavedSites({{true, 7, 0}}));
    LoadSites(SiteJson("Site", "HouseForest", 10, 4.0f, 6.0f));
    Step(1, 0.25f);
    // Level 7 is held to 2 in the site and in the facility alike, so the pool chosen and both
    // stored levels agree.
    EXPECT_EQ(Site().Level, 2);
    ASSERT_EQ(Pool("House2").EnabledList.size(), 1u);
    EXPECT_EQ(Pool("House2").EnabledList[0]->GetComponent<Facility>()->Level, 2);
}

TEST_F(BuildingSiteTest, AnUnfinishedSiteRestoresTheLandedWoodAndNothingInFlight)
{
    // The second record was made when the plot needed more wood than it does now.
    WriteSave(SavedSites({{false, 0, 7}, {false, 0, 15}}));
    LoadSites(SiteJson("A", "HouseForest", 10, 0.0f, 0.0f) + "," +
              SiteJson("B", "HouseForest", 10, 8.0f, 0.0f));
    Step(1, 0.25f);

    // Site A needs 10 and lacks 7, so 3 have landed and the sent total restarts at 3 as well. For
    // B, 10 - 15 would give -5 landed, so its record is not used for the count and it starts with
    // all 10 missing.
    EXPECT_EQ(Site("A").RemainingWood(), 7);
    EXPECT_EQ(Site("A").TotalAddedWood, 3);
    EXPECT_EQ(Label("A"), "7");
    EXPECT_FLOAT_EQ(Site("A").Progress(), 0.3f);
    EXPECT_EQ(Site("B").RemainingWood(), 10);
    EXPECT_EQ(Site("B").TotalAddedWood, 0);
    EXPECT_EQ(Label("B"), "10");
    EXPECT_EQ(BarValue("B"), 0.0f);
    EXPECT_TRUE(Site("B").GetGameObject().ActiveSelf());
}

TEST_F(BuildingSiteTest, ASiteSavedWithNoWoodMissingButNotBuiltBuildsAfterTheLoadWithItsFanfare)
{
    WriteSave(SavedSites({{false, 0, 0}}));
    LoadSites(SiteJson("Site", "HouseForest", 10, 4.0f, 6.0f));
    Step(1, 0.25f);
    // The built flag decides, not the missing wood: 10 - 0 = 10 items count as landed, yet the
    // site stays a site and goes through the ordinary building step, with event, haptics and
    // analytics.
    EXPECT_EQ(Site().TotalAddedWood, 10);
    EXPECT_EQ(BarValue(), 1.0f); // filled from its scene value of 0 in the loading frame
    EXPECT_TRUE(BuiltEvents.empty());

    Step(1, 0.25f);
    ASSERT_EQ(BuiltEvents.size(), 1u);
    EXPECT_EQ(BuiltEvents[0].Where->Pool, &Pool("House0"));
    EXPECT_EQ(Haptics.Played(), std::vector<HapticKind>{HapticKind::Failure});
    EXPECT_EQ(Analytics.Events(), (std::vector<AnalyticsCapture::Event>{{"built:houseforest", 1.0f}}));
    EXPECT_EQ(SaveLoad::Data().BuildingSiteStates.at(0), (game::BuildingSiteState{true, 0, 0}));
}

TEST_F(BuildingSiteTest, ASiteTheRecordDoesNotKnowStartsFreshStillBuildsAndReportsEachMissedSave)
{
    LoadSites(SiteJson("Site", "HouseForest", 2, 0.0f, 0.0f));
    Step(1, 0.25f);
    BuildingSite& site = Site();
    site.AddWood();
    // Every field is moved off its starting value first, so the reset by Load() below can be seen.
    site.TotalAddedWood = 2;
    site.IsBuilt = true;
    site.Level = 1;

    auto& saveLoad = Get<SaveLoad>("/Services");
    // With the list emptied, the site has no place among the records: Load() sets it back to its
    // start, and later saves from it have nowhere to go.
    saveLoad.BuildingSites.clear();
    saveLoad.Load();
    EXPECT_FALSE(site.IsBuilt);
    EXPECT_EQ(site.Level, 0);
    EXPECT_EQ(site.RemainingWood(), 2);
    EXPECT_EQ(site.TotalAddedWood, 0);
    EXPECT_EQ(Label(), "2");

    site.AddWood();
    EXPECT_EQ(Logs.Count(platform::LogType::Error, NotInSave), 1);
    EXPECT_EQ(site.RemainingWood(), 1);
    site.AddWood();
    Step(3, 0.25f);
    EXPECT_EQ(BuiltEvents.size(), 1u);
    // One error for each of the two pieces of wood and one for the building itself. A failed save
    // does not stop the count or the building.
    EXPECT_EQ(Logs.Count(platform::LogType::Error, NotInSave), 3);
}

TEST_F(BuildingSiteTest, EnteringAndLeavingPlayTheScaleClipsByName)
{
    LoadSites(SiteJson("Site", "HouseForest", 10, 0.0f, 0.0f));
    Step(1, 0.25f);
    auto& animation = Get<platform::ClipAnimation>("/Site");
    // The two clips exclude each other: starting the way down has to end the way up, or both would
    // drive the scale.
    Site().PlayScaleUp();
    EXPECT_TRUE(animation.IsPlaying("site_up"));
    Site().PlayScaleDown();
    EXPECT_TRUE(animation.IsPlaying("site_down"));
    EXPECT_FALSE(animation.IsPlaying("site_up"));
}

} // namespace
