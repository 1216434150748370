// A run can be checked from outside: after a replayed first loop of the real main scene (wood into
// both plots, the table built and stocked, its visitors served, their money picked up) the dump
// shows what play changed, each component's play state under its "state" key. And no content file
// can set that state.

#include "game/data/save_data.h"
#include "platform/app/input_record.h"
#include "support/file_fixtures.h"
#include "support/game_process.h"
#include "support/main_scene_record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using nlohmann::json;

/// One stretch of the session: a fresh press dragged toward a world direction, or hands off.
struct Leg
{
    int Frames;
    glm::vec2 Direction; ///< world x and z to run toward; (0, 0) lets go of the stick
};
constexpr Leg Walk(int frames, float x, float z)
{
    return {frames, {x, z}};
}
constexpr Leg Wait(int frames)
{
    return {frames, {0.0f, 0.0f}};
}

// At 30 frames a second, from the start in front of the stations. The walks are open-loop, timed for
// the shipped layout and run speed, and each ends near the middle of the area it names, so a frame
// or two either way does not matter. The stations' counters stand behind their piles: walks to and
// from a pile go by a point in front of it.
const Leg FirstLoop[] = {
    Walk(42, -4.6f, 4.4f),   // to the woodcutter's pile
    Wait(240),               // a full carry of wood
    Walk(18, 2.56f, -0.56f), // out in front of the woodcutter
    Walk(83, 6.8f, 10.7f),   // onto the table plot, which takes all of it
    Wait(120),
    Walk(83, -6.76f, -10.65f), // back in front of the woodcutter
    Walk(18, -2.6f, 0.6f),     // to its pile
    Wait(60),
    Walk(18, 2.55f, -0.59f),
    Walk(83, 6.8f, 10.7f), // the table plot again: it builds and puts the player at its exit
    Wait(120),
    Walk(66, -9.6f, 3.0f), // the left-over wood goes into the house plot
    Wait(90),
    Walk(83, 6.74f, -10.68f), // in front of the chef
    Walk(18, 2.61f, 0.59f),   // to the chef's pile
    Wait(150),
    Walk(18, -2.54f, -0.59f), // out in front of the chef
    Walk(60, 0.41f, 9.1f),    // onto the table's drop-off; the visitors sit, eat and pay
    Wait(300),
    Walk(32, 4.8f, 0.03f), // onto the table's money
    Wait(90),
};

std::string Replay(std::span<const Leg> legs)
{
    constexpr glm::vec2 Origin{150.0f, 620.0f}; ///< window pixels, clear of every button
    constexpr float Reach = 60.0f;              ///< a near-full stick at the default window
    std::ostringstream out;
    std::int64_t frame = 0;
    auto put = [&](bool down, glm::vec2 at)
    {
        platform::FrameInput f;
        f.Dt = 1.0f / 30.0f;
        f.Pointer.Down = down;
        f.Pointer.Position = at;
        f.ScreenSize = {540.0f, 960.0f};
        out << platform::FormatFrameRecord(++frame, f) << "\n";
    };
    for (const Leg& leg : legs)
    {
        const bool walking = leg.Direction != glm::vec2(0.0f);
        if (walking)
        {
            // Let go first: the stick measures from where the finger goes down.
            put(false, Origin);
            put(false, Origin);
        }
        for (int i = 0; i < leg.Frames; ++i)
        {
            if (!walking)
                put(false, Origin);
            else if (i == 0)
                put(true, Origin);
            else
            {
                const glm::vec2 d = glm::normalize(leg.Direction) * Reach;
                put(true, {Origin.x + d.x, Origin.y - d.y}); // screen y grows downwards
            }
        }
    }
    return out.str();
}

/// The dump entry of the only component of `type` whose scene field `key` is `value` (any, when
/// `key` is empty), or null. Found by what it is rather than by path, so the
/// scene's layout may change.
const json* TheOne(const json& dump, std::string_view type, std::string_view key = {}, const json& value = {})
{
    const json* found = nullptr;
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["type"] == type && (key.empty() || c[std::string(key)] == value))
            {
                if (found)
                {
                    ADD_FAILURE() << "more than one " << type << " " << key << " " << value;
                    return nullptr;
                }
                found = &c;
            }
    return found;
}

/// The dump entry of the first component of `type` on the object at `path`, or null.
const json* ComponentAt(const json& dump, const json& path, std::string_view type)
{
    for (const json& o : dump["objects"])
        if (o["path"] == path)
            for (const json& c : o["components"])
                if (c["type"] == type)
                    return &c;
    return nullptr;
}

class PlayStateDump : public ::testing::Test
{
protected:
    /// Runs the game headless with `switches`; the exit status, or -1 when it did not exit.
    int Run(const std::string& switches)
    {
        const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --data-dir " +
                                    (Dir / "data").string() + " " + switches + " 2> " +
                                    (Dir / "err.txt").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    tidewood::test::TempFolder Dir;
};

TEST_F(PlayStateDump, AReplayedFirstLoopShowsTheMoneyEarnedAndTheWoodBuiltInTheDump)
{
    // The replay plays the loop of a player past the tutorial, which would keep the table's plot back.
    game::SaveData pastTutorial = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    pastTutorial.OnboardingCompleted = true;
    std::filesystem::create_directories(Dir / "data");
    tidewood::test::WriteBytes(Dir / "data" / "save.vorn", game::SerializeSaveData(pastTutorial));
    std::ofstream(Dir / "loop.jsonl") << Replay(FirstLoop);
    ASSERT_EQ(Run("--replay " + (Dir / "loop.jsonl").string() + " --dump " + (Dir / "dump.json").string()), 0)
        << tidewood::test::ReadText(Dir / "err.txt");
    const json dump = json::parse(tidewood::test::ReadText(Dir / "dump.json"));
    const json tuning = json::parse(
        tidewood::test::ReadText(std::filesystem::path(TIDEWOOD_ASSETS_DIR) / "data/forest.zone.json"),
        nullptr, true,
        /*ignore_comments=*/true);
    const json& table = tuning["TableData"][0];

    // Play state sits apart: never a scene field's twin.
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c.contains("state"))
            {
                ASSERT_TRUE(c["state"].is_object()) << o["path"];
                for (const auto& [name, value] : c["state"].items())
                    EXPECT_FALSE(c.contains(name)) << o["path"] << " " << c["type"] << "." << name;
            }

    // The table's plot is built: no wood missing, its bar full.
    const json* tableSite = TheOne(dump, "BuildingSite", "BuildingType", "TableForest");
    ASSERT_NE(tableSite, nullptr);
    EXPECT_TRUE((*tableSite)["IsBuilt"].get<bool>());
    EXPECT_EQ((*tableSite)["state"]["RemainingWood"], 0);
    EXPECT_EQ((*tableSite)["state"]["Progress"], 1.0);

    // The wood left over went into the house plot, which counts down what it still needs.
    const json* houseSite = TheOne(dump, "BuildingSite", "BuildingType", "HouseForest");
    ASSERT_NE(houseSite, nullptr);
    const int required = (*houseSite)["RequiredWood"];
    const int added = (*houseSite)["TotalAddedWood"];
    EXPECT_GT(added, 0);
    EXPECT_EQ((*houseSite)["state"]["RemainingWood"], required - added);
    EXPECT_NEAR((*houseSite)["state"]["Progress"].get<double>(), double(added) / required, 1e-6);

    // The table took its food, was used and is waiting for the next round.
    const json* facility = TheOne(dump, "Facility", "Type", "TableForest");
    ASSERT_NE(facility, nullptr);
    EXPECT_TRUE((*facility)["state"]["AppearTimeHasPassed"].get<bool>());
    EXPECT_FALSE((*facility)["state"]["BeingUsed"].get<bool>());
    EXPECT_GT((*facility)["state"]["BeingUsedElapsed"].get<double>(),
              table["UsageDuration"].get<double>() - 1e-3);
    const json* money = ComponentAt(dump, (*facility)["MoneyStackReference"], "MoneyStack");
    ASSERT_NE(money, nullptr);
    EXPECT_EQ((*money)["state"]["MoneyCount"], 0) << "every banknote picked up";

    // The wallet holds the round's income: half as many banknotes, two money each.
    const json* player = TheOne(dump, "Player");
    ASSERT_NE(player, nullptr);
    const int income = table["IncomePerUsage"];
    EXPECT_EQ((*player)["state"]["Money"], income / 2 * 2);
    // A full carry of burgers less what the table took.
    const json& carried = (*player)["state"]["Carried"];
    EXPECT_GT(carried.size(), 0u);
    for (const json& item : carried)
        EXPECT_EQ(item, "Burger");
    EXPECT_EQ((*player)["state"]["AtStation"], nullptr);
    // Carrying shows in the pose: the carry layer is fully blended in.
    const json* animator = ComponentAt(dump, (*player)["AnimatorInstance"], "Animator");
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ((*animator)["state"]["LayerWeights"].size(), 2u);
    EXPECT_EQ((*animator)["state"]["LayerWeights"][1], 1.0);
    // The save record, which the next save would write, agrees.
    const json* saveLoad = TheOne(dump, "SaveLoad");
    ASSERT_NE(saveLoad, nullptr);
    const json& record = (*saveLoad)["state"]["Record"];
    EXPECT_EQ(record["PlayerMoney"], (*player)["state"]["Money"]);
    ASSERT_EQ(record["BuildingSiteStates"].size(), tidewood::test::ShippedSceneShape().RequiredWood.size());
    EXPECT_EQ(record["BuildingSiteStates"][0]["RemainingWood"], (*houseSite)["state"]["RemainingWood"]);
    EXPECT_TRUE(record["BuildingSiteStates"][1]["IsBuilt"].get<bool>());

    // The stations kept producing while the player was away: the Forest's woodcutter, which the
    // replay walked away from (the Beach has one too).
    const json* woodcutter = nullptr;
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["type"] == "ResourceProducer" && c["ResourceType"] == "Wood" &&
                c["ZoneDataReference"] == "data/forest.zone.json")
            {
                EXPECT_EQ(woodcutter, nullptr) << "one woodcutter in the Forest";
                woodcutter = &c;
            }
    ASSERT_NE(woodcutter, nullptr);
    EXPECT_EQ((*woodcutter)["state"]["StackCount"], (*woodcutter)["state"]["ResourceLimit"]);
}

TEST_F(PlayStateDump, AContentFileThatSetsPlayStateStopsTheGameWithStatusTwo)
{
    // A designer trying to start the player rich.
    std::ofstream(Dir / "rich.scene.json")
        << R"({ "objects": [ { "name": "World", "children": [ { "name": "Player", "components": [
               { "type": "Player", "Money": 100000 } ] } ] } ] })";
    EXPECT_EQ(Run("--frames 1 --scene " + (Dir / "rich.scene.json").string()), 2);
    const std::string err = tidewood::test::ReadText(Dir / "err.txt");
    EXPECT_NE(err.find("rich.scene.json: /World/Player: Player.Money: is play state, which the game keeps; "
                       "content cannot set it"),
              std::string::npos)
        << err;
}

} // namespace

namespace
{
TEST(DumpPaths, BothBeachHutsAndEveryPooledCopyHaveTheirOwnPathRunAfterRun)
{
    tidewood::test::TempFolder folder;
    game::SaveData record = tidewood::test::MainSceneDefaultRecord();
    record.OnboardingCompleted = true;
    record.TeleporterUnlocked = true;
    record.TeleporterReceivedMoney = 800;
    for (std::size_t hut : {2u, 3u}) // the Beach's two huts, after the Forest's house and table
        record.BuildingSiteStates.at(hut) = {true, 0, 0};
    std::vector<std::vector<std::string>> runs;
    for (const char* name : {"first", "second"})
    {
        const std::filesystem::path data = folder / (std::string(name) + "_data");
        std::filesystem::create_directories(data);
        tidewood::test::WriteBytes(data / "save.vorn", game::SerializeSaveData(record));
        const std::filesystem::path dump = folder / (std::string(name) + ".json");
        const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 5 --seed 1 --dump " +
                                    dump.string() + " --data-dir " + data.string() + " 2> " +
                                    (folder / "err.txt").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << tidewood::test::ReadText(folder / "err.txt");
        std::vector<std::string> paths;
        const json doc = json::parse(tidewood::test::ReadText(dump));
        for (const json& o : doc["objects"])
            paths.push_back(o["path"].get<std::string>());
        runs.push_back(paths);
    }
    ASSERT_GT(runs[0].size(), 100u);
    std::vector<std::string> sorted = runs[0];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a path named twice";
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), "/HouseBeach0_objects/HouseBeach0[0]"), 1);
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), "/HouseBeach0_objects/HouseBeach0[1]"), 1);
    EXPECT_EQ(runs[0], runs[1]) << "the same content and seed give the same paths";
}
} // namespace
