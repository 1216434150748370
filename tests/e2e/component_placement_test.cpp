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
//
// The same minute judges every reference the shipped scene and prefabs set, left out one at a time
// (a field deleted, or one element of a list emptied): the load names it, or the game plays without it.

#include "platform/assets/registry.h"
#include "support/game_process.h"
#include "support/registration.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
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

/// Plays one autoplayed game minute in the worker folder `dir` with `file` (relative to its assets)
/// replaced by `doc`, from a fresh start or the half-way save, then puts the file back. Empty when
/// the game played (`played` counts it) or the loader refused with its located message; otherwise
/// what happened, with the end of the log.
std::string PlayAMinuteWith(const std::filesystem::path& dir, const std::string& file,
                            const nlohmann::json& doc, bool halfWay, std::atomic<int>& played)
{
    namespace fs = std::filesystem;
    const fs::path path = dir / "assets" / file;
    const std::string original = tidewood::test::ReadText(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << doc.dump(1);
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    if (halfWay)
        fs::copy_file(HalfWaySave, dir / "data" / "save.vorn");
    // A tenth of a second a frame: the bot still builds the first house and takes its money in the
    // minute, at a third of the default frames.
    const int status = tidewood::test::RunWorkerGame(
        dir, {"--headless", "--autoplay", "--minutes", "1", "--dt", "0.1"}, PlacementSecondsPerRun);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
    const std::string err = tidewood::test::ReadText(dir / "stderr.txt");
    const bool exited = WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == 0)
        ++played;
    // A refusal is the loader's, with its located message.
    if (exited && (WEXITSTATUS(status) == 0 ||
                   (WEXITSTATUS(status) == 2 && err.find("Cannot load the scene: ") != std::string::npos)))
        return {};
    return std::string(halfWay ? "half way" : "fresh start") + ": " +
           tidewood::test::DescribeWaitStatus(status, PlacementSecondsPerRun) + "\n" +
           (err.size() > 600 ? "..." + err.substr(err.size() - 600) : err);
}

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
            if (std::string failure = PlayAMinuteWith(dir, target.File, doc, p.HalfWay, played);
                !failure.empty())
            {
                std::lock_guard lock(failuresMutex);
                failures.push_back(p.Kind + " on " + target.File + " at '" + target.Pointer + "', " +
                                   failure);
            }
        });

    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    // Most kinds play on most objects; if none did, the runs tried nothing.
    EXPECT_GT(played.load(), static_cast<int>(placements.size() / 4));
    if (failures.empty())
        fs::remove_all(base);
}

/// One reference left out: the JSON pointer of a component's field, or of one element of its list.
struct LeftOut
{
    std::string File;
    std::string Pointer;
    bool Element; ///< an element emptied (null), not the field deleted
};

bool IsReference(const nlohmann::json& value)
{
    if (!value.is_string())
        return false;
    const std::string& text = value.get_ref<const std::string&>();
    return text.starts_with("/") || text.ends_with(".json");
}

/// Every reference the components of `node` and its descendants set, by pointer from `at`.
void CollectReferences(const nlohmann::json& node, const std::string& file, const std::string& at,
                       std::vector<LeftOut>& out)
{
    if (!node.is_object())
        return;
    if (const auto components = node.find("components"); components != node.end() && components->is_array())
        for (std::size_t c = 0; c < components->size(); ++c)
            for (const auto& [name, value] : (*components)[c].items())
            {
                const std::string field = at + "/components/" + std::to_string(c) + "/" + name;
                if (name != "type" && IsReference(value))
                    out.push_back({file, field, false});
                if (value.is_array())
                    for (std::size_t e = 0; e < value.size(); ++e)
                        if (IsReference(value[e]))
                            out.push_back({file, field + "/" + std::to_string(e), true});
            }
    for (const char* list : {"objects", "children"})
        if (const auto children = node.find(list); children != node.end() && children->is_array())
            for (std::size_t i = 0; i < children->size(); ++i)
                CollectReferences((*children)[i], file, at + "/" + list + "/" + std::to_string(i), out);
}

TEST(ComponentPlacement, EveryReferenceOfTheShippedContentLeftOutLoadsWithStatusTwoOrPlaysAMinute)
{
    namespace fs = std::filesystem;
    using nlohmann::json;
    const fs::path assets = TIDEWOOD_ASSETS_DIR;
    std::map<std::string, json> docs;
    for (const auto& entry : fs::recursive_directory_iterator(assets))
    {
        const std::string rel = fs::relative(entry.path(), assets).generic_string();
        if (entry.is_regular_file() && entry.path().extension() == ".json" &&
            (rel == "scenes/main.scene.json" || rel.starts_with("prefabs/")))
            docs[rel] = json::parse(tidewood::test::ReadText(entry.path()), nullptr, true, true);
    }
    std::vector<LeftOut> all;
    for (const auto& [file, doc] : docs)
        CollectReferences(doc, file, "", all);
    ASSERT_GT(all.size(), 200u) << "the shipped content is wired through references";
    std::vector<LeftOut> cases;
    for (std::size_t i = 0; i < all.size(); i += PlacementSampleEvery)
        cases.push_back(all[i]);

    const fs::path base = fs::temp_directory_path() / ("tidewood_references_" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::atomic<int> played{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    tidewood::test::ForEachOnGameWorkers(
        base, cases.size(),
        [&](const fs::path& dir, std::size_t i)
        {
            const LeftOut& c = cases[i];
            json doc = docs.at(c.File);
            const json::json_pointer pointer(c.Pointer);
            if (c.Element)
                doc[pointer] = nullptr;
            else
                doc[pointer.parent_pointer()].erase(pointer.back());
            // Alternate starts, so that the references a later game uses (the Beach, the helpers,
            // built houses) are left out of one too.
            if (std::string failure = PlayAMinuteWith(dir, c.File, doc, i % 2 == 1, played); !failure.empty())
            {
                std::lock_guard lock(failuresMutex);
                failures.push_back(c.File + " without " + c.Pointer + ", " + failure);
            }
        });

    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    // Many references are decoration or read only in a later game; some must play.
    EXPECT_GT(played.load(), static_cast<int>(cases.size() / 10));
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
