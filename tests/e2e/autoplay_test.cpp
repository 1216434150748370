// Autoplay: the bot's finger on the real main scene, its stall message on content that cannot be
// won, its report checked against the game's own dump, its determinism (the same report bytes,
// and a recording that replays to the same state), and the whole shipped game played to the end.

#include "game/autoplay/autoplay.h"
#include "game/autoplay/economy_report.h"
#include "game/autoplay/steering.h"
#include "game/data/save_data.h"
#include "game/data/save_file.h"
#include "game/player/player.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "support/dumped_state.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"
#include "support/game_process.h"
#include "support/main_scene_record.h"

#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using game::autoplay::RunReport;
using nlohmann::json;
using tidewood::test::GameRun;
using tidewood::test::ReadText;
using tidewood::test::RunGame;
using tidewood::test::TempFolder;

// Steering gets this size, and the pointer positions it returns go to the fixture unscaled, so it
// has to be in the units that the fixture's Pointer takes.
constexpr glm::vec2 Screen{540.0f, 960.0f};

class AutoplaySteeringTest : public tidewood::test::GameFixture
{
};

// Runs the steering alone, without the rest of the bot: each frame it turns the player's position
// into a pointer sample, the fixture plays that sample as touch input, and the real scene moves
// the player. A goal counts only if the player physically gets there, so a bad path or a stall
// against a station shows up as a timeout.
TEST_F(AutoplaySteeringTest, DragsThePlayerAroundTheStationsToEachPointOnTheMesh)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, 1.0f / 30.0f);
    game::Player& player = *game::Locator::Instance()->PlayerInstance;
    const glm::vec3 woodcutterPile = GetScene()
                                         .Find("/World/Forest/Stations/Woodcutter")
                                         ->GetComponent<game::ResourceProducer>()
                                         ->StackParent->Position();
    // From the start to the woodcutter's pad, round its body to the plot behind the lane, then
    // across the whole meadow to the visitors' exit.
    const std::vector<glm::vec3> goals = {
        woodcutterPile, GetScene().Find("/World/Forest/Sites/HouseSite")->GetTransform().Position(),
        GetScene().Find("/World/Forest/VisitorExit")->GetTransform().Position()};
    // One steering serves all three goals, so the second and third legs also check that SetGoal
    // takes over cleanly from the leg before.
    game::autoplay::Steering steering(Screen);
    for (const glm::vec3& goal : goals)
    {
        // The 0.5 is the same distance that the check after the loop allows, so a change to one
        // needs the other changed too.
        steering.SetGoal(goal, 0.5f);
        bool arrived = false;
        float t = 0.0f;
        // At thirty frames a second the limit is about 600 frames a goal. The frame in which Steer
        // sets arrived is still stepped before the loop ends, so the final position includes the
        // effect of its last pointer sample.
        for (; t < 20.0f && !arrived; t += 1.0f / 30.0f)
        {
            const platform::PointerSample pointer =
                steering.Steer(GetScene(), player.GetTransform().Position(), 1.0f / 30.0f, arrived);
            Pointer(pointer.Down, pointer.Position.x, pointer.Position.y);
            Step(1, 1.0f / 30.0f);
        }
        const glm::vec3 p = player.GetTransform().Position();
        ASSERT_TRUE(arrived) << "stuck at (" << p.x << ", " << p.z << ") on the way to (" << goal.x << ", "
                             << goal.z << ")";
        // Only x and z are compared, because a goal such as the pile has a height of its own that
        // the player never takes on.
        EXPECT_LT(glm::length(glm::vec2(p.x - goal.x, p.z - goal.z)), 0.5f);
    }
}

/// Runs the executable's autoplay in a fresh data folder under `folder`.
GameRun Autoplay(const TempFolder& folder, const std::string& name, std::vector<std::string> extra)
{
    // Each name gets its own data folder, so two runs under one TempFolder share no save. The
    // folder is made before the process starts, which lets callers name report and dump files
    // inside it.
    std::vector<std::string> args = {"--headless", "--autoplay", "--data-dir", (folder / name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    fs::create_directories(folder / name);
    return RunGame(args, folder / name);
}

// A value-returning function cannot use the ASSERT macros, so a parse failure is recorded with its
// reason and the test goes on with whatever the report holds by then.
RunReport ReadReport(const fs::path& path)
{
    RunReport report;
    std::string error;
    EXPECT_TRUE(game::autoplay::ParseReportJson(ReadText(path), report, error)) << path << ": " << error;
    return report;
}

using tidewood::test::ComponentOf;
using tidewood::test::ObjectAt;

TEST(AutoplayStall, AHousePlotNoWoodcutterCanFillStopsTheRunNamingTheGoalAndWhereThePlayerStood)
{
    TempFolder folder;
    const fs::path content = folder / "content";
    // The test edits a private copy, so the shipped assets stay as they are for the other tests.
    fs::copy(TIDEWOOD_ASSETS_DIR, content, fs::copy_options::recursive);
    // Far more wood than the woodcutter makes before the stall time is up, and no money meanwhile.
    const fs::path zone = content / "prefabs" / "zones" / "forest.prefab.json";
    std::string text = ReadText(zone);
    // The match is on exact text, spacing included. If the prefab is reworded or the 18 is
    // retuned, the assertion below stops the test instead of letting replace throw on npos.
    const std::string from = R"("BuildingType": "HouseForest", "RequiredWood": 18)";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), R"("BuildingType": "HouseForest", "RequiredWood": 60000)");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game process opens it.
    std::ofstream(zone, std::ios::binary | std::ios::trunc) << text;

    const GameRun run = Autoplay(
        folder, "data",
        {"--content", content.string(), "--minutes", "30", "--report", (folder / "r.json").string()});
    // A stalled run ends with status 3, while runs that finish or use up their minutes are
    // expected to end with 0 in the tests below.
    EXPECT_EQ(run.Status, 3) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Autoplay stalled"), std::string::npos) << run.Stderr;
    EXPECT_NE(run.Stderr.find("HouseSite"), std::string::npos) << "names what it was after: " << run.Stderr;
    EXPECT_TRUE(std::regex_search(run.Stderr, std::regex(R"(the player stood at \(-?[0-9.]+, -?[0-9.]+\))")))
        << run.Stderr;
    const RunReport report = ReadReport(folder / "r.json");
    EXPECT_EQ(report.Outcome, "stalled");
    // An empty Time means the milestone was not reached. With the first wood reached and the house
    // not, the stall is pinned to the plot and not to a bot that never got going.
    EXPECT_FALSE(report.FindMilestone("first house")->Time);
    EXPECT_TRUE(report.FindMilestone("first wood")->Time);
    // It stopped at the stall, not at the end of its thirty minutes.
    EXPECT_LT(report.PlayedSeconds, game::autoplay::StallSeconds + 60.0f);
    EXPECT_GE(report.PlayedSeconds, game::autoplay::StallSeconds);
}

// Report and dump come from one process, so both describe the same last frame. The checks compare
// the two with each other and mostly avoid fixed expectations, so retuned content does not break
// them as long as the first house and first money still come within two and a half minutes.
TEST(AutoplayReport, MilestonesOfAShortRunAgreeWithTheDumpOfItsLastFrame)
{
    TempFolder folder;
    const GameRun run = Autoplay(folder, "data",
                                 {"--minutes", "2.5", "--report", (folder / "r.json").string(), "--dump",
                                  (folder / "dump.json").string()});
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    const RunReport report = ReadReport(folder / "r.json");
    std::ifstream in(folder / "dump.json");
    const json dump = json::parse(in);

    EXPECT_EQ(report.Outcome, "out of time");
    const json* player = ComponentOf(*ObjectAt(dump, "/World/Player"), "Player");
    ASSERT_NE(player, nullptr);
    // The final money has to agree in three places: the player's state in the dump, the report's
    // own total and the last row of its money table.
    EXPECT_EQ(player->at("state").at("Money").get<std::uint32_t>(), report.FinalMoney);
    EXPECT_EQ(report.Money.back().Money, report.FinalMoney);
    // The tutorial's object is gone from the scene once it is done, so its absence from the dump
    // must match a recorded time, in both directions.
    EXPECT_EQ(report.FindMilestone("tutorial done")->Time.has_value(),
              ObjectAt(dump, "/Tutorial") == nullptr);
    for (const char* site : {"HouseSite", "TableSite"})
    {
        const json* s =
            ComponentOf(*ObjectAt(dump, std::string("/World/Forest/Sites/") + site), "BuildingSite");
        ASSERT_NE(s, nullptr);
        // Comparing two booleans catches both errors: a milestone without a building and a
        // building without a milestone.
        EXPECT_EQ(report.FindMilestone(std::string("built: ") + site)->Time.has_value(),
                  s->at("IsBuilt").get<bool>())
            << site;
    }
    EXPECT_EQ(report.FindMilestone("first house")->Time.has_value(),
              ComponentOf(*ObjectAt(dump, "/World/Forest/Sites/HouseSite"), "BuildingSite")
                  ->at("IsBuilt")
                  .get<bool>());
    // Each purchase of the player's own ladders is a level in the dump.
    int speed = 0, carry = 0;
    // The run starts from a fresh data folder with both levels at zero, so the number of purchases
    // is the level. Two entries starting with "player speed" must leave MovementSpeedLevel at 2.
    for (const game::autoplay::PurchaseRecord& p : report.Purchases)
    {
        speed += p.What.starts_with("player speed") ? 1 : 0;
        carry += p.What.starts_with("player carry") ? 1 : 0;
        EXPECT_TRUE(report.FindMilestone("bought: " + p.What)->Time) << p.What;
    }
    EXPECT_EQ(player->at("MovementSpeedLevel").get<int>(), speed);
    EXPECT_EQ(player->at("CarryLimitLevel").get<int>(), carry);
    // Time only runs forward through the table, and the first money is no earlier than the first house.
    const float house = *report.FindMilestone("first house")->Time;
    ASSERT_TRUE(report.FindMilestone("first money")->Time);
    EXPECT_GE(*report.FindMilestone("first money")->Time, house);
    EXPECT_GE(house, *report.FindMilestone("first wood")->Time);
}

TEST(AutoplayDeterminism, TheSameSeedGivesTheSameReportBytesAndItsRecordingReplaysToTheSameState)
{
    TempFolder folder;
    std::vector<std::string> reports;
    for (const char* name : {"a", "b"})
    {
        // Both runs get the same seed but separate folders, so the second cannot pick up the first
        // one's save. The report option is given twice, once for each format.
        const GameRun run = Autoplay(
            folder, name,
            {"--minutes", "2", "--seed", "7", "--report", (folder / name / "r.json").string(), "--report",
             (folder / name / "r.html").string(), "--record", (folder / name / "input.jsonl").string(),
             "--dump", (folder / name / "dump.json").string()});
        ASSERT_EQ(run.Status, 0) << run.Stderr;
        reports.push_back(ReadText(folder / name / "r.json") + ReadText(folder / name / "r.html"));
    }
    // Two empty strings would compare equal, so this keeps the next check from passing on nothing.
    ASSERT_FALSE(reports[0].empty());
    EXPECT_EQ(reports[0], reports[1]);

    // Replayed without the bot, the recorded input plays the same game.
    const GameRun replay =
        RunGame({"--headless", "--seed", "7", "--replay", (folder / "a" / "input.jsonl").string(),
                 "--data-dir", (folder / "replay").string(), "--dump", (folder / "replay.json").string()},
                folder.Path());
    ASSERT_EQ(replay.Status, 0) << replay.Stderr;
    std::ifstream played(folder / "a" / "dump.json"), replayed(folder / "replay.json");
    const json a = json::parse(played), b = json::parse(replayed);
    // The parsed values are compared, not the text, so layout and key order in the files do not
    // matter.
    EXPECT_EQ(a, b);
}

TEST(AutoplayGate, WithTheForestsHelperHiredItPaysTheGateCrossesToTheBeachAndBuildsThere)
{
    TempFolder folder;
    // The save is written into the folder that Autoplay then passes as its data folder; creating
    // that folder a second time leaves the save in place.
    game::SaveData record = tidewood::test::MainSceneDefaultRecord();
    record.OnboardingCompleted = true;
    record.ForestHelperPurchased = true;
    record.BuildingSiteStates[0] = {true, 0, 0}; // the Forest's house and table stand
    record.BuildingSiteStates[1] = {true, 0, 0};
    record.PlayerMoney = 1600;
    fs::create_directories(folder / "data");
    tidewood::test::WriteBytes(folder / "data" / "save.vorn", game::SerializeSaveData(record));

    const GameRun run = Autoplay(
        folder, "data", {"--minutes", "6", "--dt", "0.0666667", "--report", (folder / "r.json").string()});
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    const RunReport report = ReadReport(folder / "r.json");
    ASSERT_FALSE(report.Purchases.empty());
    EXPECT_EQ(report.Purchases.front().What, "gate") << "the gate before anything cheaper";
    ASSERT_TRUE(report.FindMilestone("gate")->Time);
    const game::autoplay::MilestoneRecord* beachHouse = report.FindMilestone("first Beach house");
    ASSERT_TRUE(beachHouse->Time) << report.Message;
    // Strictly later, because the Beach can only be built on after the gate is paid and crossed.
    EXPECT_GT(*beachHouse->Time, *report.FindMilestone("gate")->Time);
}

TEST(AutoplayWholeGame, TheShippedGameIsPlayedToItsEndWithEveryMilestoneWithinItsBudget)
{
    TempFolder folder;
    // The bot's pacing in docs/game.md ("Intended pacing, played by the bot"): the whole shipped
    // game (both zones and the gate) takes about 112 game minutes at this frame time.
    const GameRun run = Autoplay(
        folder, "data", {"--minutes", "150", "--dt", "0.0666667", "--report", (folder / "r.json").string()});
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    const RunReport report = ReadReport(folder / "r.json");
    EXPECT_EQ(report.Outcome, "finished") << report.Message;
    // A milestone may go unreached only if the report itself notes that the content does not have
    // it.
    for (const game::autoplay::MilestoneRecord& m : report.Milestones)
        EXPECT_TRUE(m.Time || m.Note == "not in this content") << m.Name << " was not reached";
    struct Budget
    {
        const char* Name;
        float Minutes;
    };
    // Budgets are in minutes and recorded times in seconds, so the gate's 45 allows 2700 seconds.
    // The last budget equals the length of the whole run.
    for (const Budget& budget : {Budget{"first wood", 1}, Budget{"first house", 2}, Budget{"first money", 3},
                                 Budget{"tutorial done", 3}, Budget{"bought: hire Forest helper", 30},
                                 Budget{"gate", 45}, Budget{"first Beach house", 50},
                                 Budget{"every site built", 55}, Budget{"bought: hire Beach helper", 70},
                                 Budget{"bought: hoverboard", 90}, Budget{"every ladder at its top", 150}})
    {
        const game::autoplay::MilestoneRecord* m = report.FindMilestone(budget.Name);
        // A name that matches no milestone gives null, so a renamed milestone is told apart from
        // one that was not reached.
        ASSERT_NE(m, nullptr) << budget.Name;
        ASSERT_TRUE(m->Time) << budget.Name << " was not reached";
        EXPECT_LE(*m->Time, budget.Minutes * 60.0f) << budget.Name << " came later than its budget";
    }
}

} // namespace
