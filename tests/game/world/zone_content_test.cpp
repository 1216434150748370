// The locator's zone objects are checked at load: a zone the scene uses has the objects its users
// need, and no zone borrows another's; both faults stop the load naming the locator's field. A zone
// has one visitor queue.

#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Builds small scenes out of JSON text and checks whether loading them succeeds or stops with the
// expected message. The constructor writes the data and prefab files that stay the same throughout
// a test; Load then writes the scene around the Locator fields and extra objects it is given, and
// loads it. Site, Queue and BeachFieldsWithout produce the text for those two arguments. The
// Forest's record is complete in each scene, so a case varies the Beach's fields and the objects
// that use either zone. A test that loads more than once calls ResetScene in between.
class ZoneContentTest : public tidewood::test::SceneFixture
{
protected:
    ZoneContentTest()
    {
        tidewood::test::RegisterAllTypes();
        // Each entry ends in a comma and a space, so the text can stand directly before
        // "HouseData" in the zone file but could not close a JSON object.
        std::string ladders;
        for (const char* name : {"WoodProductionInterval", "WoodProductionLimit", "BurgerProductionInterval",
                                 "BurgerProductionLimit", "CocktailProductionInterval",
                                 "CocktailProductionLimit", "HelperMovementSpeed", "HelperCarryLimit"})
            ladders += std::string("\"") + name + "\": [ { \"Value\": 1 } ], ";
        // Three houses and one table match the three house pools and the one table pool that Load
        // gives each zone.
        for (const char* zone : {"forest", "beach"})
            Content.Write(std::string("data/") + zone + ".zone.json",
                          R"({ "type": "ZoneData", )" + ladders +
                              R"("HouseData": [ { "Capacity": 1 }, { "Capacity": 1 }, { "Capacity": 1 } ],
                                 "TableData": [ { "Capacity": 1 } ] })");
        Content.Write(
            "prefabs/money.prefab.json",
            R"({ "name": "Money", "components": [ { "type": "Resource", "ResourceType": "Money" } ] })");
        for (const char* zone : {"Forest", "Beach"})
        {
            // The raw string stops inside the "Type" value; the zone name completes it and the
            // next piece closes the quote. "House" and "Forest" give "HouseForest", the spelling
            // Site is called with as a building type.
            Content.Write(
                std::string("prefabs/") + zone + "_house.prefab.json",
                std::string(R"({ "name": "House", "components": [ { "type": "Facility", "Type": "House)") +
                    zone +
                    R"(", "PathfindingTarget": "/", "MoneyStackReference": "/" }, { "type": "MoneyStack" }, { "type": "BoxCollider", "IsTrigger": true } ] })");
            Content.Write(
                std::string("prefabs/") + zone + "_table.prefab.json",
                std::string(R"({ "name": "Table", "components": [ { "type": "Facility", "Type": "Table)") +
                    zone +
                    R"(", "PathfindingTarget": "/", "VisitorAnchors": ["/"], "MoneyStackReference": "/" },
                                     { "type": "MoneyStack" }, { "type": "BoxCollider", "IsTrigger": true } ] })");
            Content.Write(std::string("prefabs/") + zone + "_visitor.prefab.json",
                          std::string(R"({ "name": "Visitor", "components": [ { "type": "NavMeshAgent" },
                                           { "type": "AIVisitor", "ZoneType": ")") +
                              zone + R"(" } ] })");
        }
    }

    /// Loads a scene whose locator has the Forest's whole record plus `beachFields`, with pools and
    /// exits for both zones and `objects` after them.
    platform::LoadStatus Load(const std::string& beachFields, const std::string& objects)
    {
        // Returns one scene object holding a pool of a single prefab: pool("ForestHouse0",
        // "Forest_house") names prefabs/Forest_house.prefab.json. The prefab part must match the
        // file names the constructor wrote.
        auto pool = [](const std::string& name, const std::string& prefab)
        {
            return R"({ "name": ")" + name +
                   R"(", "components": [ { "type": "GameObjectPool", "Prefabs": ["prefabs/)" + prefab +
                   R"(.prefab.json"] } ] })";
        };
        std::string pools;
        // The three house levels share one prefab file but get separate pool objects, since the
        // Locator lists a pool for each level. The comma after the Forest's group joins the two
        // zones; the Beach's group has none because the Money pool's own separator follows it.
        for (const std::string zone : {"Forest", "Beach"})
            pools += pool(zone + "House0", zone + "_house") + ", " + pool(zone + "House1", zone + "_house") +
                     ", " + pool(zone + "House2", zone + "_house") + ", " +
                     pool(zone + "Table", zone + "_table") + ", " +
                     pool(zone + "Visitors", zone + "_visitor") + (zone == "Forest" ? ", " : "");
        // The Beach's pools, exit and list are in the scene whatever beachFields says. A case that
        // omits a Beach field therefore tests the field alone, not a path that leads nowhere. Both
        // optional parts bring their comma only when they have text, so an empty argument still
        // leaves valid JSON.
        Content.Write("main.scene.json", R"({ "objects": [
            { "name": "Services", "components": [ { "type": "Locator",
                "ForestData": "data/forest.zone.json",
                "PoolHouseForest": ["/Pools/ForestHouse0", "/Pools/ForestHouse1", "/Pools/ForestHouse2"],
                "PoolMoney": "/Pools/Money",
                "PoolTableForest": "/Pools/ForestTable", "ForestVisitorPool": "/Pools/ForestVisitors",
                "ForestVisitorExitPoint": "/ForestExit", "ForestResourceExpectingFacilityList": "/ForestList")" +
                                             (beachFields.empty() ? "" : ", " + beachFields) + R"( } ] },
            { "name": "Pools", "children": [ )" +
                                             pools + ", " + pool("Money", "money") + R"( ] },
            { "name": "ForestExit" }, { "name": "BeachExit" },
            { "name": "ForestList", "components": [ { "type": "ResourceExpectingFacilityList" } ] },
            { "name": "BeachList", "components": [ { "type": "ResourceExpectingFacilityList" } ] })" +
                                             (objects.empty() ? "" : ", " + objects) + " ] }");
        return Content.LoadScene(GetScene());
    }

    static std::string Site(const std::string& name, const std::string& type)
    {
        // The paths start at the scene root, so the returned object has to be placed there and not
        // under a parent. The name also shows up in the expected messages: Site("BeachPlot", ...)
        // is reported as /BeachPlot.
        return R"({ "name": ")" + name + R"(", "components": [ { "type": "BuildingSite", "BuildingType": ")" +
               type + R"(", "Bar": "/)" + name + R"(/Bar", "ExitPointWhenBuilt": "/)" + name + R"(" },
                   { "type": "BoxCollider", "IsTrigger": true } ],
                   "children": [ { "name": "Bar", "components": [ { "type": "MeshRenderer", "Shape": "Plane" },
                       { "type": "ProgressBar", "RendererInstance": "/)" +
               name + R"(/Bar" } ] } ] })";
    }
    static std::string Queue(const std::string& zone)
    {
        // The object's name comes from the zone, so Queue("Beach") is found at /BeachQueue. Two
        // calls for the same zone would give two objects with one path, which is why the duplicate
        // test writes its second queue by hand.
        return R"({ "name": ")" + zone + R"(Queue", "components": [ { "type": "VisitorQueue", "Capacity": 0,
                   "ZoneType": ")" +
               zone + R"(" } ] })";
    }

    tidewood::test::TempContent Content;
};

// The Beach's whole record, less the fields a case leaves out.
std::string BeachFieldsWithout(const std::string& missing)
{
    // The names are compared as plain text. A misspelled argument leaves nothing out and yields
    // the whole record, and a case expecting an error then fails because the load succeeds.
    const std::vector<std::pair<std::string, std::string>> all = {
        {"BeachData", R"("data/beach.zone.json")"},
        {"PoolHouseBeach", R"(["/Pools/BeachHouse0", "/Pools/BeachHouse1", "/Pools/BeachHouse2"])"},
        {"PoolTableBeach", R"("/Pools/BeachTable")"},
        {"BeachVisitorPool", R"("/Pools/BeachVisitors")"},
        {"BeachVisitorExitPoint", R"("/BeachExit")"},
        {"BeachResourceExpectingFacilityList", R"("/BeachList")"},
    };
    std::string out;
    // The separator goes in front of each field but the first, so the result has no comma at
    // either end and Load can add its own. Leaving out "BeachData" makes the text begin with
    // "PoolHouseBeach".
    for (const auto& [field, value] : all)
        if (field != missing)
            out += (out.empty() ? "\"" : ", \"") + field + "\": " + value;
    return out;
}

TEST_F(ZoneContentTest, AZoneWithItsOwnObjectsLoadsAndAnUnusedZoneNeedsNone)
{
    const std::string users = Site("ForestPlot", "HouseForest") + ", " +
                              Site("ForestTablePlot", "TableForest") + ", " + Queue("Forest") + ", " +
                              Site("BeachPlot", "HouseBeach") + ", " + Site("BeachTablePlot", "TableBeach") +
                              ", " + Queue("Beach");
    // An empty name matches no field, so this is the Beach's full record.
    const platform::LoadStatus both = Load(BeachFieldsWithout(""), users);
    EXPECT_TRUE(both.Ok()) << both.Message();

    ResetScene();
    // The Locator has no Beach field at all here, and neither object names the Beach, so the gaps
    // must not count.
    const platform::LoadStatus forestOnly =
        Load("", Site("ForestPlot", "HouseForest") + ", " + Queue("Forest"));
    EXPECT_TRUE(forestOnly.Ok()) << forestOnly.Message();
}

TEST_F(ZoneContentTest, AUsedZoneMissingWhatItsUsersNeedStopsTheLoadAtTheLocatorsField)
{
    struct Case
    {
        const char* Name;
        std::string BeachFields;
        std::string Objects;
        // Part of the message the load must give; empty means that the load must succeed.
        std::string Error;
    };
    const std::string at = "main.scene.json: /Services: Locator.";
    // Each row pairs a gap with a user that needs the missing thing. A missing list is reported at
    // the field itself, while a null inside it is reported with its index: with BeachHouse0
    // present and null after it, the message names PoolHouseBeach[1]. The last row has the
    // opposite outcome: the Beach lacks its visitor pool but is used by a house site alone, which
    // doesn't need one.
    const Case cases[] = {
        {"house site, no house pools", BeachFieldsWithout("PoolHouseBeach"), Site("BeachPlot", "HouseBeach"),
         at +
             "PoolHouseBeach: the Beach zone is used by BuildingSite at /BeachPlot and needs a pool for each "
             "house level"},
        {"house site, a level without its pool",
         R"("BeachData": "data/beach.zone.json", "PoolHouseBeach": ["/Pools/BeachHouse0", null])",
         Site("BeachPlot", "HouseBeach"), at + "PoolHouseBeach[1]: the Beach zone is used by BuildingSite"},
        {"table site, no table pool", BeachFieldsWithout("PoolTableBeach"),
         Site("BeachTablePlot", "TableBeach"),
         at + "PoolTableBeach: the Beach zone is used by BuildingSite at /BeachTablePlot and needs its table "
              "pool"},
        {"site, no tuning", BeachFieldsWithout("BeachData"), Site("BeachPlot", "HouseBeach"),
         at + "BeachData: the Beach zone is used by BuildingSite at /BeachPlot and needs its tuning data"},
        {"facility placed, no tuning", BeachFieldsWithout("BeachData"),
         R"({ "name": "Bar", "components": [ { "type": "Facility", "Type": "TableBeach", "PathfindingTarget": "/Bar",
                                                "MoneyStackReference": "/Bar" }, { "type": "MoneyStack" }, { "type": "BoxCollider", "IsTrigger": true } ] })",
         at + "BeachData: the Beach zone is used by Facility at /Bar and needs its tuning data"},
        {"queue, no visitor pool", BeachFieldsWithout("BeachVisitorPool"), Queue("Beach"),
         at + "BeachVisitorPool: the Beach zone is used by VisitorQueue at /BeachQueue and needs its own "
              "visitor "
              "pool"},
        {"queue, no exit", BeachFieldsWithout("BeachVisitorExitPoint"), Queue("Beach"),
         at +
             "BeachVisitorExitPoint: the Beach zone is used by VisitorQueue at /BeachQueue and needs its own "
             "visitor exit"},
        {"the Forest's queue, Forest complete: the Beach's gaps do not matter, the Forest's do",
         BeachFieldsWithout("BeachVisitorPool"), Queue("Forest") + ", " + Site("BeachPlot", "HouseBeach"),
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Clears what the previous row loaded, so that its objects can't count as users of a zone
        // in this row.
        ResetScene();
        const platform::LoadStatus status = Load(c.BeachFields, c.Objects);
        if (c.Error.empty())
        {
            EXPECT_TRUE(status.Ok()) << status.Message();
            continue;
        }
        // A failed ASSERT leaves the whole test, so later rows don't run; a wrong message below is
        // reported and the loop goes on.
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(status.Message().find(c.Error), std::string::npos) << status.Message();
    }
}

TEST_F(ZoneContentTest, AZoneThatBorrowsTheOtherZonesObjectStopsTheLoadUsedOrNot)
{
    struct Case
    {
        const char* Name;
        std::string BeachFields;
        std::string Error;
    };
    const std::string at = "main.scene.json: /Services: Locator.";
    // No row places a site, facility or queue, so the error has to come from the reference itself.
    // The house row shows that the comparison crosses kinds: its second house pool is the Forest's
    // table pool, and the message gives index 1 and the Forest field that holds it. Its missing
    // third level is not the fault reported, as nothing uses the Beach.
    const Case cases[] = {
        {"visitor pool", R"("BeachVisitorPool": "/Pools/ForestVisitors")",
         at + "BeachVisitorPool: names /Pools/ForestVisitors, which is the Forest zone's "
              "(ForestVisitorPool); each "
              "zone needs its own"},
        {"exit", R"("BeachVisitorExitPoint": "/ForestExit")",
         at +
             "BeachVisitorExitPoint: names /ForestExit, which is the Forest zone's (ForestVisitorExitPoint)"},
        {"expecting list", R"("BeachResourceExpectingFacilityList": "/ForestList")",
         at + "BeachResourceExpectingFacilityList: names /ForestList, which is the Forest zone's"},
        {"a house level's pool that is the Forest's table pool",
         R"("PoolHouseBeach": ["/Pools/BeachHouse0", "/Pools/ForestTable"])",
         at + "PoolHouseBeach[1]: names /Pools/ForestTable, which is the Forest zone's (PoolTableForest)"},
        {"shared tuning is allowed: it is read-only", R"("BeachData": "data/forest.zone.json")", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetScene();
        const platform::LoadStatus status = Load(c.BeachFields, "");
        if (c.Error.empty())
        {
            EXPECT_TRUE(status.Ok()) << status.Message();
            continue;
        }
        ASSERT_FALSE(status.Ok());
        // A substring is enough, so a row may give just the part of the message that matters to
        // it.
        EXPECT_NE(status.Message().find(c.Error), std::string::npos) << status.Message();
    }
}

TEST_F(ZoneContentTest, ASecondVisitorQueueInOneZoneStopsTheLoadAtTheLaterOne)
{
    const std::string line = R"({ "name": "Line", "components": [ { "type": "VisitorQueue", "Capacity": 0,
                                 "ZoneType": "Forest" } ] })";
    // The Beach's record is complete so that its queue has what it needs and the duplicate is the
    // one fault left. That queue stands between the two Forest ones, which shows that queues are
    // counted by zone and not over the whole scene.
    const platform::LoadStatus status =
        Load(BeachFieldsWithout(""), Queue("Forest") + ", " + Queue("Beach") + ", " + line);
    ASSERT_FALSE(status.Ok());
    // The message must name both ends: /Line, which comes later in the scene, as the place of the
    // fault, and /ForestQueue as the one already there.
    EXPECT_NE(
        status.Message().find("main.scene.json: /Line: VisitorQueue.ZoneType: the Forest zone has a visitor "
                              "queue at /ForestQueue already; each zone has one"),
        std::string::npos)
        << status.Message();
}

} // namespace
