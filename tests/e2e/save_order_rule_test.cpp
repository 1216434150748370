// The save record matches building sites and stations to its entries by their index among
// siblings, and where the parents differ (each zone's prefab keeps its own) by where the parents
// stand in the scene. In the shipped game that is the order the save file has always had: the
// Forest's plots and stations first, then the Beach's, each zone's in its own order.

#include "support/file_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using nlohmann::json;

TEST(SaveOrderRule, TheRecordTakesTheForestsPlotsAndStationsThenTheBeachsInTheirOwnOrder)
{
    tidewood::test::TempFolder folder;
    const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 2 --seed 1 --dump " +
                                (folder / "dump.json").string() + " --data-dir " +
                                (folder / "data").string() + " 2> " + (folder / "err.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::stringstream text;
    text << std::ifstream(folder / "dump.json").rdbuf();
    const json dump = json::parse(text.str());

    std::vector<std::string> sites;
    std::vector<std::string> stations;
    std::vector<int> requiredWood;
    const json* record = nullptr;
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
        {
            if (c["type"] == "BuildingSite")
            {
                sites.push_back(o["path"].get<std::string>());
                requiredWood.push_back(c["RequiredWood"].get<int>());
            }
            if (c["type"] == "ResourceProducer")
                stations.push_back(o["path"].get<std::string>());
            if (c["type"] == "SaveLoad")
                record = &c["state"]["Record"];
        }
    EXPECT_EQ(sites, (std::vector<std::string>{
                         "/World/Forest/Sites/HouseSite", "/World/Forest/Sites/TableSite",
                         "/World/Beach/Sites/BeachHouseSite1", "/World/Beach/Sites/BeachHouseSite2",
                         "/World/Beach/Sites/BeachTableSite"}));
    EXPECT_EQ(stations, (std::vector<std::string>{
                            "/World/Forest/Stations/Woodcutter", "/World/Forest/Stations/Chef",
                            "/World/Beach/Stations/BeachWoodcutter", "/World/Beach/Stations/Barista"}));
    ASSERT_NE(record, nullptr);
    // A new game's entry i misses all the wood of plot i, so the record's order shows in it.
    std::vector<int> remaining;
    for (const json& site : (*record)["BuildingSiteStates"])
        remaining.push_back(site["RemainingWood"].get<int>());
    EXPECT_EQ(remaining, requiredWood);
    EXPECT_EQ(remaining, (std::vector<int>{18, 8, 30, 40, 16})) << "the order the save file has always had";
    EXPECT_EQ((*record)["ResourceProducerUpgradeStates"].size(), stations.size());
}

} // namespace
