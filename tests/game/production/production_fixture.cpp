/*
 * Writes the content files of a small production scene into a temporary folder and has the asset
 * database load them. The constructor lays down prefabs, clips and a default zone; LoadScene wraps
 * a test's own objects in the shared services and pools and loads the result, with StationJson and
 * SiteJson supplying text for those objects. The files refer to each other by path, so a pool or
 * child renamed in one string must be renamed in the strings that point to it. Tuning or a save
 * takes effect at the next load, so it has to be written before that load.
 */
#include "production_fixture.h"

#include "game/data/save_file.h"
#include "platform/services/persistent_data.h"
#include "support/registration.h"

#include <fmt/format.h>

namespace tidewood::test
{
namespace
{
// Builds the JSON array of levels for one upgrade ladder, pricing each level at ten times its
// index: {1.0, 0.5} becomes Value 1 at Price 0, then Value 0.5 at Price 10. An empty list gives
// "[]".
template <class T> std::string Ladder(const std::vector<T>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += fmt::format("{}{{ \"Value\": {}, \"Price\": {} }}", i ? ", " : "", values[i], 10 * i);
    return out + "]";
}

// The references are all "/", so one object serves as path target, money stack and all four
// visitor anchors. Name and type are pasted in unescaped and must not contain quotes or
// backslashes.
std::string FacilityPrefab(const std::string& name, const std::string& type)
{
    // The template's own Level stays 0 in every pool, so a restored level can only come from the site.
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "Facility", "Type": ")" + type +
           R"(", "Level": 0, "PathfindingTarget": "/", "MoneyStackReference": "/",
           "VisitorAnchors": ["/", "/", "/", "/"] }, { "type": "MoneyStack" },
           { "type": "BoxCollider", "IsTrigger": true } ] })";
}
} // namespace

ProductionFixture::ProductionFixture()
{
    // Content names its components by type string, so the types are registered before anything is
    // loaded.
    RegisterAllTypes();
    // From here on the save data lives in this test's own folder, so tests don't see each other's
    // saves.
    platform::PersistentData::SetFolderOverride(DataFolder.Path());
    // Doubled braces are literal braces to fmt; the two single pairs take the box's width and
    // height, 0.5 and 0.25. The pile tests compute their slots from the same constants, so both
    // follow a change.
    Content.Write("items/wood.prefab.json", fmt::format(R"({{ "name": "Wood", "components": [
        {{ "type": "Resource", "ResourceType": "Wood", "MovementCurve": [[0, 0, 1, 1], [1, 1, 1, 1]],
           "RendererInstance": "/" }},
        {{ "type": "MeshRenderer", "Shape": "Box", "Size": [{}, {}, 0.5] }} ] }})",
                                                        ItemWidth, ItemHeight));
    Content.Write("facilities/house0.prefab.json", FacilityPrefab("House0", "HouseForest"));
    Content.Write("facilities/house1.prefab.json", FacilityPrefab("House1", "HouseForest"));
    Content.Write("facilities/house2.prefab.json", FacilityPrefab("House2", "HouseForest"));
    Content.Write("facilities/table.prefab.json", FacilityPrefab("Table", "TableForest"));
    // The two clips mirror each other: this one goes from 1 to 1.25 in a quarter second and the
    // next goes back, so playing both in turn ends at the starting scale.
    Content.Write("clips/up.clip.json", R"({ "type": "Clip", "Name": "site_up", "Length": 0.25,
        "Curves": [ { "Property": "localScale.x", "Curve": [[0, 1], [0.25, 1.25]] } ] })");
    Content.Write("clips/down.clip.json", R"({ "type": "Clip", "Name": "site_down", "Length": 0.25,
        "Curves": [ { "Property": "localScale.x", "Curve": [[0, 1.25], [0.25, 1]] } ] })");
    // A default tuning of one level, one second per item and a limit of ten. A test that needs
    // another calls WriteZone again before its load, which replaces this file.
    WriteZone({1.0f}, {10});
}

ProductionFixture::~ProductionFixture()
{
    // The override is set through a static call and would outlast the fixture. Clearing it in the
    // destructor's body means DataFolder still exists at this point, as members are destroyed
    // after the body.
    platform::PersistentData::SetFolderOverride({});
}

// Just the wood ladders vary; the rest is fixed filler. HouseData has three levels, capacities 1
// to 3, to match the three house pools in LoadScene, and TableData has one level for the one table
// pool.
void ProductionFixture::WriteZone(const std::vector<float>& woodIntervals, const std::vector<int>& woodLimits)
{
    Content.Write("data/forest.zone.json", R"({ "type": "ZoneData",
        "WoodProductionInterval": )" + Ladder(woodIntervals) +
                                               R"(,
        "WoodProductionLimit": )" + Ladder(woodLimits) +
                                               R"(,
        "BurgerProductionInterval": [ { "Value": 1 } ], "BurgerProductionLimit": [ { "Value": 4 } ],
        "CocktailProductionInterval": [ { "Value": 1 } ], "CocktailProductionLimit": [ { "Value": 4 } ],
        "HelperMovementSpeed": [ { "Value": 3 } ], "HelperCarryLimit": [ { "Value": 3 } ],
        "HouseData": [ { "Capacity": 1 }, { "Capacity": 2 }, { "Capacity": 3 } ],
        "TableData": [ { "Capacity": 2 } ] })");
}

// The text before `objects` ends in a comma, so at least one object must be passed for the JSON to
// be well formed.
void ProductionFixture::LoadScene(const std::string& objects)
{
    // Nothing here is paid: the money pool borrows the wood pool, which a site only asks to exist.
    Content.Write("main.scene.json", R"({ "objects": [
        { "name": "Services", "components": [
            { "type": "Locator", "SaveLoadInstance": "/Services", "ForestData": "data/forest.zone.json",
              "PoolWood": "/Pools/Wood", "PoolMoney": "/Pools/Wood",
              "PoolHouseForest": ["/Pools/House0", "/Pools/House1", "/Pools/House2"],
              "PoolTableForest": "/Pools/Table" },
            { "type": "SaveLoad" } ] },
        { "name": "Pools", "children": [
            { "name": "Wood", "components": [ { "type": "GameObjectPool", "Prefabs": ["items/wood.prefab.json"] } ] },
            { "name": "House0", "components": [ { "type": "GameObjectPool", "Prefabs": ["facilities/house0.prefab.json"] } ] },
            { "name": "House1", "components": [ { "type": "GameObjectPool", "Prefabs": ["facilities/house1.prefab.json"] } ] },
            { "name": "House2", "components": [ { "type": "GameObjectPool", "Prefabs": ["facilities/house2.prefab.json"] } ] },
            { "name": "Table", "components": [ { "type": "GameObjectPool", "Prefabs": ["facilities/table.prefab.json"] } ] } ] },
        )" + objects + R"( ] })");
    const platform::LoadStatus status = Content.LoadScene(GetScene());
    // A fatal assertion leaves this function but not its caller. A test that must stop here as
    // well has to wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(status.Ok()) << status.Message();
}

void ProductionFixture::WriteSave(const game::SaveData& data)
{
    // The bytes come from the game's own serializer, so the file follows the current save format
    // without a second description of it here.
    WriteBytes(DataFolder / std::string(game::SaveFile::FileName), game::SerializeSaveData(data));
}

void ProductionFixture::DeleteSave()
{
    // Removing a file that does not exist is not an error, so this may be called when no save was
    // written.
    std::filesystem::remove(DataFolder / std::string(game::SaveFile::FileName));
}

// References are built as "/" + name, so the station has to be a top-level object: "Station" gives
// "/Station/Pile". The label starts as "scene text", so a count read from it later must have been
// written by the station.
std::string ProductionFixture::StationJson(const std::string& name, float x)
{
    const std::string at = "/" + name;
    return fmt::format(
        R"({{ "name": "{0}", "tag": "resource_producer", "transform": {{ "position": [{1}, 0, 0], "rotation": [0, 90, 0] }},
        "components": [ {{ "type": "ResourceProducer", "ZoneDataReference": "data/forest.zone.json",
            "ResourceType": "Wood", "SpawnPoint": "{2}/Spawn", "StackParent": "{2}/Pile",
            "StackCountText": "{2}/Label" }}, {{ "type": "BoxCollider", "IsTrigger": true }} ],
        "children": [ {{ "name": "Spawn", "transform": {{ "position": [0, 2, 1] }} }},
                      {{ "name": "Pile", "transform": {{ "position": [0, 0.125, -1] }} }},
                      {{ "name": "Label", "components": [ {{ "type": "WorldText", "Value": "scene text" }} ] }} ] }})",
        name, x, at);
}

// The format arguments are numbered and don't follow the parameter order: {3} is the type, {4} the
// wood and {5} the site's path. ScaleAnimation points back at the site itself, whose ClipAnimation
// lists the same two clips that the site is given.
std::string ProductionFixture::SiteJson(const std::string& name, const std::string& type, int requiredWood,
                                        float x, float z)
{
    const std::string at = "/" + name;
    return fmt::format(
        R"({{ "name": "{0}", "tag": "building_site", "transform": {{ "position": [{1}, 0, {2}] }},
        "components": [ {{ "type": "BuildingSite", "BuildingType": "{3}", "RequiredWood": {4},
            "Bar": "{5}/Bar", "RemainingWoodText": "{5}/Label", "ExitPointWhenBuilt": "{5}/Exit",
            "ScaleAnimation": "{5}", "ScaleUpClip": "clips/up.clip.json", "ScaleDownClip": "clips/down.clip.json" }},
            {{ "type": "ClipAnimation", "Clips": ["clips/up.clip.json", "clips/down.clip.json"],
               "PlayAutomatically": false }}, {{ "type": "BoxCollider", "IsTrigger": true }} ],
        "children": [
            {{ "name": "Bar", "components": [ {{ "type": "ProgressBar", "RendererInstance": "{5}/Bar" }},
                                              {{ "type": "MeshRenderer", "Shape": "Plane" }} ] }},
            {{ "name": "Label", "components": [ {{ "type": "WorldText", "Value": "scene text" }} ] }},
            {{ "name": "Exit", "transform": {{ "position": [0, 0, -3] }} }} ] }})",
        name, x, z, type, requiredWood, at);
}

} // namespace tidewood::test
