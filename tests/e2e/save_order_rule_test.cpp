// The save record matches building sites and stations to its entries by their index among
// siblings. That is one order only while all sites share a parent and all stations share a parent,
// so a scene that splits them is bad content: the game stops at load, naming both parents.

#include "support/file_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace
{

struct SplitCase
{
    const char* Name;
    const char* Forest; ///< the Forest group's children
    const char* Beach;  ///< the Beach group's children
    const char* Expected;
};

class SaveOrderRule : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SaveOrderRule, ASceneWhoseSitesOrStationsHaveTwoParentsStopsWithStatusTwoNamingBoth)
{
    tidewood::test::TempFolder folder;
    // The shipped prefabs: a scene given by its full path still finds them in the content folder.
    std::ofstream(folder / "split.scene.json")
        << R"({ "objects": [ { "name": "Services", "components": [ { "type": "SaveLoad" } ] },
               { "name": "Forest", "children": [ )"
        << GetParam().Forest << R"( ] },
               { "name": "Beach", "children": [ )"
        << GetParam().Beach << " ] } ] }";
    const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 10 --scene " +
                                (folder / "split.scene.json").string() + " --data-dir " +
                                (folder / "data").string() + " 2> " + (folder / "err.txt").string();
    const int status = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << err.str();
    EXPECT_NE(err.str().find(GetParam().Expected), std::string::npos) << err.str();
}

constexpr const char* Woodcutter =
    R"({ "prefab": "prefabs/stations/woodcutter.prefab.json", "name": "Woodcutter" })";
constexpr const char* Chef = R"({ "prefab": "prefabs/stations/chef.prefab.json", "name": "Chef" })";
constexpr const char* HouseSite =
    R"({ "prefab": "prefabs/sites/building_site.prefab.json", "name": "HouseSite",
    "components": [ { "type": "BuildingSite", "BuildingType": "HouseForest", "RequiredWood": 5 } ] })";
constexpr const char* BeachSite =
    R"({ "prefab": "prefabs/sites/building_site.prefab.json", "name": "BeachSite",
    "components": [ { "type": "BuildingSite", "BuildingType": "HouseBeach", "RequiredWood": 5 } ] })";

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveOrderRule,
    ::testing::Values(
        SplitCase{
            "Stations", Woodcutter, Chef,
            "split.scene.json: /Services: SaveLoad.ResourceProducers: Stations are matched to the save "
            "record by their index among siblings, so they must share one parent: /Forest/Woodcutter is "
            "under /Forest, but /Beach/Chef is under /Beach"},
        SplitCase{
            "Sites", HouseSite, BeachSite,
            "split.scene.json: /Services: SaveLoad.BuildingSites: Building sites are matched to the save "
            "record by their index among siblings, so they must share one parent: /Forest/HouseSite is "
            "under /Forest, but /Beach/BeachSite is under /Beach"}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.Name); });

} // namespace
