// Every kind of component, placed with its defaults on every kind of object the shipped prefabs
// make (a pooled visitor and its body, a house and its door, a hired helper and its stack pivot,
// the player and its graphics, a log, a banknote, an upgrade panel and its close button, a table),
// either stops the load with status 2 and the loader's message, or plays a game minute with status
// 0: never a signal, an abort or a hang. A component that needs companions declares them with its
// kind (platform/assets/component_needs.h), so the load refuses what would crash in play.
//
// Autoplay plays the minute, so the player carries, builds and buys, and visitors, helpers and
// tables meet whatever was placed: from a fresh start for half the placements, and for the other
// half from fixtures/half_way.save.vorn (a game 45 minutes in: both zones open, every site built,
// helpers hired), taken in turn so that each kind meets both.

#include "platform/assets/registry.h"
#include "support/game_process.h"
#include "support/registration.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct PlacementTarget
{
    const char* File;    ///< relative to the content root
    const char* Pointer; ///< JSON pointer of the object in the file ("" for its root)
};

constexpr PlacementTarget PlacementTargets[] = {
    {"prefabs/characters/visitor.prefab.json", ""},                     // a pooled visitor
    {"prefabs/characters/visitor.prefab.json", "/children/0"},          // its body
    {"prefabs/facilities/house_forest.prefab.json", ""},                // a house, pooled per level
    {"prefabs/facilities/house_forest.prefab.json", "/children/1"},     // its door
    {"prefabs/facilities/table_beach.prefab.json", ""},                 // a table
    {"prefabs/characters/helper.prefab.json", ""},                      // a hired helper
    {"prefabs/characters/helper.prefab.json", "/children/1"},           // its stack pivot
    {"prefabs/characters/player.prefab.json", ""},                      // the player
    {"prefabs/characters/player.prefab.json", "/children/0"},           // its graphics
    {"prefabs/items/wood.prefab.json", ""},                             // a carried item
    {"prefabs/items/money.prefab.json", ""},                            // a banknote on a pile
    {"prefabs/ui/upgrade_panel.prefab.json", ""},                       // an upgrade panel of the UI
    {"prefabs/ui/upgrade_panel.prefab.json", "/children/0/children/2"}, // its close button
};

#if defined(__SANITIZE_ADDRESS__)
// Each run pays the sanitizers' start-up and slower play: every third placement (three shares no
// factor with the thirteen objects, so the sample takes every object and both starting states),
// the full set in the plain builds.
constexpr std::size_t PlacementSampleEvery = 3;
#else
constexpr std::size_t PlacementSampleEvery = 1;
#endif
constexpr unsigned PlacementSecondsPerRun = 120; // a run still going after this counts as hung

const std::filesystem::path HalfWaySave =
    std::filesystem::path(__FILE__).parent_path() / "fixtures" / "half_way.save.vorn";

struct Placement
{
    std::string Kind;
    std::size_t Target;
    bool HalfWay; ///< starts from the half-way save instead of a fresh start
};

TEST(ComponentPlacement, EveryKindOnEveryKindOfObjectLoadsWithStatusTwoOrPlaysAMinute)
{
    namespace fs = std::filesystem;
    using nlohmann::json;
    tidewood::test::RegisterAllTypes();
    const std::vector<std::string> kinds = platform::ComponentRegistry::Global().Names();
    ASSERT_GT(kinds.size(), 40u);
    ASSERT_TRUE(fs::is_regular_file(HalfWaySave));

    std::vector<Placement> placements;
    for (std::size_t k = 0; k < kinds.size(); ++k)
        for (std::size_t t = 0; t < std::size(PlacementTargets); ++t)
            if ((k * std::size(PlacementTargets) + t) % PlacementSampleEvery == 0)
                placements.push_back({kinds[k], t, (k + t) % 2 == 1});

    const fs::path assets = TIDEWOOD_ASSETS_DIR;
    std::vector<json> originals;
    for (const PlacementTarget& target : PlacementTargets)
    {
        originals.push_back(json::parse(tidewood::test::ReadText(assets / target.File), nullptr, true, true));
        ASSERT_TRUE(originals.back().contains(json::json_pointer(target.Pointer)))
            << target.File << target.Pointer;
    }

    const fs::path base = fs::temp_directory_path() / ("tidewood_placement_" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::atomic<int> played{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    tidewood::test::ForEachOnGameWorkers(
        base, placements.size(),
        [&](const fs::path& dir, std::size_t i)
        {
            const Placement& p = placements[i];
            const PlacementTarget& target = PlacementTargets[p.Target];
            json doc = originals[p.Target];
            doc[json::json_pointer(target.Pointer)]["components"].push_back({{"type", p.Kind}});
            const fs::path file = dir / "assets" / target.File;
            const std::string original = tidewood::test::ReadText(file);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump(1);
            fs::remove_all(dir / "data");
            fs::create_directories(dir / "data");
            if (p.HalfWay)
                fs::copy_file(HalfWaySave, dir / "data" / "save.vorn");
            // A tenth of a second a frame: the bot still builds the first house and takes its
            // money in the minute, at a third of the default frames.
            const int status = tidewood::test::RunWorkerGame(
                dir, {"--headless", "--autoplay", "--minutes", "1", "--dt", "0.1"}, PlacementSecondsPerRun);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
            const std::string err = tidewood::test::ReadText(dir / "stderr.txt");
            const bool exited = WIFEXITED(status);
            if (exited && WEXITSTATUS(status) == 0)
                ++played;
            // A refusal is the loader's, with its located message.
            if (exited &&
                (WEXITSTATUS(status) == 0 ||
                 (WEXITSTATUS(status) == 2 && err.find("Cannot load the scene: ") != std::string::npos)))
                return;
            std::lock_guard lock(failuresMutex);
            failures.push_back(p.Kind + " on " + target.File + " at '" + target.Pointer + "' (" +
                               (p.HalfWay ? "half way" : "fresh start") +
                               "): " + tidewood::test::DescribeWaitStatus(status, PlacementSecondsPerRun) +
                               "\n" + (err.size() > 600 ? "..." + err.substr(err.size() - 600) : err));
        });

    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    // Most kinds play on most objects; if none did, the runs tried nothing.
    EXPECT_GT(played.load(), static_cast<int>(placements.size() / 4));
    if (failures.empty())
        fs::remove_all(base);
}

TEST(ComponentPlacement, ATableWithFewerSeatsThanItsZoneSeatsAtATableStopsTheLoadAtItsSite)
{
    // A visitor of the group would be sent to a seat that is not there once the table is built.
    namespace fs = std::filesystem;
    using nlohmann::json;
    const fs::path dir = fs::temp_directory_path() / ("tidewood_seats_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    tidewood::test::MakeGameWorker(dir);
    const fs::path table = dir / "assets/prefabs/facilities/table_forest.prefab.json";
    json doc = json::parse(tidewood::test::ReadText(table), nullptr, true, true);
    json& anchors = doc["components"][0]["VisitorAnchors"];
    ASSERT_GT(anchors.size(), 1u);
    anchors.erase(anchors.begin());
    std::ofstream(table, std::ios::binary | std::ios::trunc) << doc.dump(1);

    const int status =
        tidewood::test::RunWorkerGame(dir, {"--headless", "--frames", "5"}, PlacementSecondsPerRun);
    const std::string err = tidewood::test::ReadText(dir / "stderr.txt");
    EXPECT_EQ(tidewood::test::DescribeWaitStatus(status, PlacementSecondsPerRun), "exit status 2") << err;
    // Named at the table site's field, wherever the scene keeps the site and the pool.
    EXPECT_NE(err.find("TableSite: BuildingSite.BuildingType: "), std::string::npos) << err;
    EXPECT_NE(err.find("holds prefabs/facilities/table_forest.prefab.json, a table with " +
                       std::to_string(anchors.size()) +
                       " seats (VisitorAnchors), where data/forest.zone.json seats"),
              std::string::npos)
        << err;
    fs::remove_all(dir);
}

} // namespace
