/*
 * Derives the shape of the save record from the shipped scene's JSON and the prefabs it names.
 * ReadShape walks the zones under /World, adding up stations and collecting each plot's wood;
 * ShippedSceneShape keeps that result for the whole process, and MainSceneDefaultRecord builds the
 * default save from it. Missing or malformed content ends in an exception, not in a partial shape.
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
    // The last two arguments make bad JSON throw and let the content files contain comments.
    return json::parse(text.str(), nullptr, true, true);
}

const json* Child(const json& parent, const std::string& name)
{
    // The scene's top level lists its objects under "objects", an object under "children". The
    // result points into `parent`, which must outlive it.
    const auto list = parent.find(parent.contains("objects") ? "objects" : "children");
    if (list == parent.end())
        return nullptr;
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
    // Recursion lets a prefab that is itself an instance pass the question on to its own prefab.
    if (plot.contains("prefab"))
        return RequiredWood(ReadContent(plot["prefab"].get<std::string>()));
    throw std::runtime_error("a plot without RequiredWood: " + plot.dump());
}

/// The object as built: a prefab instance's children are its prefab's.
json Expanded(const json& object)
{
    return object.contains("prefab") ? ReadContent(object["prefab"].get<std::string>()) : object;
}

MainSceneShape ReadShape()
{
    const json scene = ReadContent("scenes/main.scene.json");
    const json* world = Child(scene, "World");
    if (!world)
        throw std::runtime_error("the main scene has no /World");
    // Each zone under /World holds its own Stations and Sites; the record takes them zone by zone.
    MainSceneShape shape;
    bool found = false;
    for (const json& zone : world->at("children"))
    {
        // Kept in a named variable because `stations` and `sites` point into it.
        const json built = Expanded(zone);
        const json* stations = Child(built, "Stations");
        const json* sites = Child(built, "Sites");
        if (stations)
            shape.Stations += stations->at("children").size();
        // Plots are appended in file order: zones with 2 and 3 plots fill indices 0 to 1 and 2 to
        // 4.
        if (sites)
            for (const json& plot : sites->at("children"))
                shape.RequiredWood.push_back(RequiredWood(plot));
        found = found || stations || sites;
    }
    if (!found)
        throw std::runtime_error("no zone under the main scene's /World has Stations or Sites");
    return shape;
}
} // namespace

const MainSceneShape& ShippedSceneShape()
{
    // Initialised on the first call, even with several threads calling; if ReadShape throws, the
    // next call tries again.
    static const MainSceneShape shape = ReadShape();
    return shape;
}

game::SaveData MainSceneDefaultRecord()
{
    const MainSceneShape& shape = ShippedSceneShape();
    return game::MakeDefaultSaveData(shape.Stations, shape.RequiredWood);
}

} // namespace tidewood::test
