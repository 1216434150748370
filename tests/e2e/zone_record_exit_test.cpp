// The shipped scene with one designer's mistake about a zone: a Beach plot before the Beach has its
// pools, or the Beach borrowing the Forest's visitors. The executable stops with status 2 and names
// the locator's field to fix.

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
using nlohmann::json;

// The object carrying the Locator, and its path, wherever the scene keeps it.
json* FindLocator(json& objects, const std::string& parentPath, std::string& path)
{
    for (json& object : objects)
    {
        const std::string here = parentPath + "/" + object.value("name", std::string());
        if (object.contains("components"))
            for (json& component : object["components"])
                if (component.value("type", std::string()) == "Locator")
                {
                    path = here;
                    return &component;
                }
        if (object.contains("children"))
            if (json* found = FindLocator(object["children"], here, path))
                return found;
    }
    return nullptr;
}

class ZoneRecordExit : public ::testing::Test
{
protected:
    ZoneRecordExit()
        : _dir(std::filesystem::temp_directory_path() / ("tidewood_zonerecord_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        std::ifstream in(std::string(TIDEWOOD_ASSETS_DIR) + "/scenes/main.scene.json");
        Scene = json::parse(in, nullptr, true, /*ignore_comments=*/true);
        Locator = FindLocator(Scene["objects"], "", LocatorPath);
    }
    ~ZoneRecordExit() override { std::filesystem::remove_all(_dir); }

    /// Plays the edited scene briefly; the exit status, and what it wrote to stderr in `err`.
    int Play(std::string& err)
    {
        std::ofstream(_dir / "zone.scene.json") << Scene.dump(1);
        const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 30 --scene " +
                                    (_dir / "zone.scene.json").string() + " --data-dir " +
                                    (_dir / "data").string() + " 2> " + (_dir / "err.txt").string();
        const int status = std::system(command.c_str());
        std::stringstream text;
        text << std::ifstream(_dir / "err.txt").rdbuf();
        err = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    json Scene;
    json* Locator = nullptr;
    std::string LocatorPath;

private:
    std::filesystem::path _dir;
};

TEST_F(ZoneRecordExit, ABeachPlotWithoutTheBeachsHousePoolsStopsTheGameNamingTheLocatorsField)
{
    ASSERT_NE(Locator, nullptr);
    ASSERT_EQ(Locator->erase("PoolHouseBeach"), 1u) << "the shipped scene wires the Beach's house pools";
    std::string err;
    EXPECT_EQ(Play(err), 2) << err;
    EXPECT_NE(err.find("zone.scene.json: " + LocatorPath +
                       ": Locator.PoolHouseBeach: the Beach zone is used by BuildingSite at "
                       "/World/Beach/Sites/BeachHouseSite1"),
              std::string::npos)
        << err;
}

TEST_F(ZoneRecordExit, TheBeachBorrowingTheForestsVisitorPoolStopsTheGameNamingBothFields)
{
    ASSERT_NE(Locator, nullptr);
    const std::string forestPool = Locator->at("ForestVisitorPool").get<std::string>();
    (*Locator)["BeachVisitorPool"] = forestPool;
    std::string err;
    EXPECT_EQ(Play(err), 2) << err;
    EXPECT_NE(err.find("zone.scene.json: " + LocatorPath + ": Locator.BeachVisitorPool: names " + forestPool +
                       ", which is the Forest zone's (ForestVisitorPool)"),
              std::string::npos)
        << err;
}

} // namespace
