// The shipped scene with one designer's slip in it: the executable stops before the first frame with
// status 2 and a message naming the file, the object and the field, where it once aborted, crashed
// or played on until the slip was reached in play.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

json ReadContent(const fs::path& relative)
{
    std::stringstream text;
    text << std::ifstream(fs::path(TIDEWOOD_ASSETS_DIR) / relative).rdbuf();
    return json::parse(text.str(), nullptr, true, true);
}

/// `value` with every object path in it (a text that starts with '/') read from `instance` down, as
/// a prefab's own references are.
json FromInstance(json value, const std::string& instance)
{
    if (value.is_string() && value.get<std::string>().starts_with('/'))
        return instance + (value.get<std::string>() == "/" ? "" : value.get<std::string>());
    // Only into arrays and objects: iterating a number or a flag visits the value itself.
    if (value.is_array() || value.is_object())
        for (auto& element : value)
            element = FromInstance(element, instance);
    return value;
}

/// The object named `name` among `objects` (a prefab's tree, whose instance stands at `instance`),
/// depth first; `relative` is its path below the instance.
const json* InPrefab(const json& objects, const std::string& name, std::string& relative)
{
    for (const json& o : objects)
    {
        const std::string here =
            relative.empty() ? o.value("name", "") : relative + "/" + o.value("name", "");
        if (o.value("name", "") == name)
        {
            relative = here;
            return &o;
        }
        if (o.contains("children"))
        {
            std::string below = here;
            if (const json* found = InPrefab(o["children"], name, below))
            {
                relative = below;
                return found;
            }
        }
    }
    return nullptr;
}

/// The first object named `name` anywhere in the scene, depth first; objects are found by name so
/// that the cases outlive a move of the object to another parent. An object that a prefab instance
/// brings (a zone's plot, a HUD widget) is changed through an override on that instance, which
/// starts as a copy of the object's own components, so the slip still goes into the scene file.
json* Named(json& objects, const std::string& name, const std::string& parentPath = "")
{
    for (json& o : objects)
    {
        const std::string path = parentPath + "/" + o.value("name", "");
        if (o.value("name", "") == name)
            return &o;
        if (o.contains("children"))
            if (json* found = Named(o["children"], name, path))
                return found;
        if (!o.contains("prefab"))
            continue;
        const json prefab = ReadContent(o["prefab"].get<std::string>());
        std::string relative;
        // Held here: the pointer InPrefab returns points into it.
        const json children = prefab.value("children", json::array());
        const json* inner = InPrefab(children, name, relative);
        if (!inner)
            continue;
        json patch = {{"path", relative}};
        if (inner->contains("components"))
            patch["components"] = FromInstance((*inner)["components"], path);
        o["overrides"].push_back(patch);
        return &o["overrides"].back();
    }
    return nullptr;
}

/// The entry of `type` in the object's components (a prefab instance's patch included), made when missing.
json& ComponentOf(json& object, const std::string& type)
{
    for (json& c : object["components"])
        if (c.value("type", "") == type)
            return c;
    object["components"].push_back({{"type", type}});
    return object["components"].back();
}

struct Slip
{
    const char* Name;
    std::function<void(json& objects)> Make;
    std::string Expected; ///< a part of the message after the scene's file name (object path, field, what)
};

class LoadRulesExitTest : public ::testing::TestWithParam<Slip>
{
};

TEST_P(LoadRulesExitTest, StopsWithStatusTwoNamingTheObjectAndField)
{
    const fs::path dir = fs::temp_directory_path() /
                         ("tidewood_loadrules_" + std::to_string(::getpid()) + "_" + GetParam().Name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    json scene = ReadContent("scenes/main.scene.json");
    GetParam().Make(scene["objects"]);
    std::string written = scene.dump(1);
    if (const auto at = written.find("\"@@1e999@@\""); at != std::string::npos)
        written.replace(at, 11, "1e999"); // a number no JSON value can hold goes in as text
    std::ofstream(dir / "slip.scene.json") << written;

    const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 30 --scene " +
                                (dir / "slip.scene.json").string() + " --data-dir " +
                                (dir / "data").string() + " > /dev/null 2> " + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << err.str();
    EXPECT_EQ(WEXITSTATUS(status), 2) << err.str();
    const std::size_t file = err.str().find("slip.scene.json: ");
    ASSERT_NE(file, std::string::npos) << err.str();
    EXPECT_NE(err.str().find(GetParam().Expected, file), std::string::npos) << err.str();
    fs::remove_all(dir);
}

json& Locator(json& objects)
{
    return ComponentOf(*Named(objects, "Services"), "Locator");
}

INSTANTIATE_TEST_SUITE_P(
    ShippedScene, LoadRulesExitTest,
    ::testing::Values(
        Slip{"MissingPoolForAHouseLevel", [](json& o) { Locator(o)["PoolHouseForest"].erase(2); },
             "HouseSite: BuildingSite.BuildingType: the Locator's PoolHouseForest needs one pool per house "
             "level (3 in "
             "data/forest.zone.json); it has 2"},
        Slip{"LevelBeyondItsLadder",
             [](json& o) { ComponentOf(*Named(o, "HouseSite"), "BuildingSite")["Level"] = 3; },
             "HouseSite: BuildingSite.Level: 3 is past the top of its ladder (2)"},
        Slip{"SiteWhoseZoneHasNoPools",
             [](json& o)
             {
                 ComponentOf(*Named(o, "HouseSite"), "BuildingSite")["BuildingType"] = "HouseBeach";
                 ComponentOf(*Named(o, "Services"), "Locator").erase("PoolHouseBeach");
             },
             "/Services: Locator.PoolHouseBeach: the Beach zone is used by BuildingSite at /World/"},
        Slip{"NoLocator",
             [](json& o)
             {
                 json& list = (*Named(o, "Services"))["components"];
                 for (std::size_t i = 0; i < list.size(); ++i)
                     if (list[i]["type"] == "Locator")
                         list.erase(i);
             },
             ": needs a Locator in the scene"},
        Slip{"VisitorPoolHoldingThePlayer",
             [](json& o)
             {
                 ComponentOf(*Named(o, "ForestVisitors"),
                             "GameObjectPool")["Prefabs"] = {"prefabs/characters/player.prefab.json"};
             },
             // The Beach may share the Forest's pool: whichever of the two fields is checked first.
             "VisitorPool: /Pools/ForestVisitors holds prefabs/characters/player.prefab.json, whose root has "
             "no "
             "AIVisitor component"},
        Slip{"HousePoolHoldingABurger",
             [](json& o)
             {
                 ComponentOf(*Named(o, "HouseForest1"),
                             "GameObjectPool")["Prefabs"] = {"prefabs/items/burger.prefab.json"};
             },
             "/Services: Locator.PoolHouseForest[1]: /Pools/HouseForest1 holds "
             "prefabs/items/burger.prefab.json, whose root "
             "has no Facility component"},
        Slip{"HousePoolHoldingATable",
             [](json& o)
             {
                 ComponentOf(*Named(o, "HouseForest1"),
                             "GameObjectPool")["Prefabs"] = {"prefabs/facilities/table_forest.prefab.json"};
             },
             "HouseSite: BuildingSite.BuildingType: /Pools/HouseForest1 holds "
             "prefabs/facilities/table_forest.prefab.json, "
             "a TableForest, where a HouseForest is built"},
        Slip{"PoolWithNoPrefabs",
             [](json& o) { ComponentOf(*Named(o, "Wood"), "GameObjectPool")["Prefabs"] = json::array(); },
             "/Services: Locator.PoolWood: /Pools/Wood holds no prefabs"},
        Slip{"NoMoneyPool", [](json& o) { Locator(o).erase("PoolMoney"); },
             "HouseSite: BuildingSite.BuildingType: the Locator has no PoolMoney"},
        Slip{"MisspeltButtonMethod",
             [](json& o)
             { ComponentOf(*Named(o, "HapticToggle"), "Button")["OnClick"]["Calls"][0]["Method"] = "Togle"; },
             "/UI/HapticToggle: Button.OnClick.Calls[0].Method: \"Togle\" is not SetActive nor an operation"},
        Slip{"UnknownTriggerTag", [](json& o) { (*Named(o, "Trashcan"))["tag"] = "resource_wastr"; },
             "Trashcan: tag: \"resource_wastr\" is not a known tag"},
        Slip{"JoystickWithoutRange",
             [](json& o) { ComponentOf(*Named(o, "Joystick"), "Joystick")["Range"] = 0; },
             "/UI/Joystick: Joystick.Range: 0 is outside its limit > 0"},
        Slip{"NumberPastADouble",
             [](json& o) { ComponentOf(*Named(o, "Joystick"), "Joystick")["Range"] = "@@1e999@@"; },
             "malformed JSON at line"}),
    [](const ::testing::TestParamInfo<Slip>& p) { return std::string(p.param.Name); });

} // namespace
