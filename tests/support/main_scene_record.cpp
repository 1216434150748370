/*
 * Derives the shape of the save record from the scene's JSON. ReadShape goes down from the root to
 * World and its two groups, counts the stations and finds a wood count for each plot. Content
 * without the expected parts throws. The shape is kept after the first read, and
 * MainSceneDefaultRecord builds its record from it.
 */
#include "support/main_scene_record.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tidewood::test
{
namespace
{
using nlohmann::json;

json ReadContent(const std::string& relative)
{
    std::ifstream in(std::filesystem::path(TIDEWOOD_ASSETS_DIR) / relative);
    if (!in)
        throw std::runtime_error("cannot read " + relative);
    std::stringstream text;
    text << in.rdbuf();
    // The last two arguments make malformed text throw and let the content hold comments.
    return json::parse(text.str(), nullptr, true, true);
}

const json* Child(const json& parent, const std::string& name)
{
    // The scene's root lists its objects under "objects", a nested object under "children".
    const auto list = parent.find(parent.contains("objects") ? "objects" : "children");
    if (list == parent.end())
        return nullptr;
    // The result points into `parent`, so it is valid only while that document lives; the first of
    // several equal names wins.
    for (const json& c : *list)
        if (c.value("name", "") == name)
            return &c;
    return nullptr;
}

// A plot's RequiredWood: the instance's own, else its prefab's.
std::uint16_t RequiredWood(const json& plot)
{
    for (const json& c : plot.value("components", json::array()))
        if (c.value("type", "") == "BuildingSite" && c.contains("RequiredWood"))
            return c["RequiredWood"].get<std::uint16_t>();
    // The prefab is searched the same way, so a prefab based on another is followed in turn.
    if (plot.contains("prefab"))
        return RequiredWood(ReadContent(plot["prefab"].get<std::string>()));
    throw std::runtime_error("a plot without RequiredWood: " + plot.dump());
}

MainSceneShape ReadShape()
{
    const json scene = ReadContent("scenes/main.scene.json");
    const json* world = Child(scene, "World");
    const json* stations = world ? Child(*world, "Stations") : nullptr;
    const json* sites = world ? Child(*world, "Sites") : nullptr;
    if (!stations || !sites)
        throw std::runtime_error("the main scene has no /World/Stations or /World/Sites");
    MainSceneShape shape;
    shape.Stations = stations->at("children").size();
    // File order becomes the plot index that SiteByte takes: with 3 stations, plot 1 starts at 22
    // + 6 + 4 = 32.
    for (const json& plot : sites->at("children"))
        shape.RequiredWood.push_back(RequiredWood(plot));
    return shape;
}
} // namespace

const MainSceneShape& ShippedSceneShape()
{
    static const MainSceneShape shape = ReadShape();
    return shape;
}

game::SaveData MainSceneDefaultRecord()
{
    const MainSceneShape& shape = ShippedSceneShape();
    return game::MakeDefaultSaveData(shape.Stations, shape.RequiredWood);
}

} // namespace tidewood::test
