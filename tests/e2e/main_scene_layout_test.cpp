// Reorganising the main scene's content (prefabs, variants, new parents) must leave the world as it
// was: the first frame's dump is compared, object for object, with one kept from before, through a
// written list of the paths the new layout renamed.

#include "platform/math/conventions.h"
#include "support/file_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace
{
using nlohmann::json;

const std::filesystem::path Fixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";
constexpr float Tolerance = 1e-4f;

json ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str(), nullptr, true, /*ignore_comments=*/true);
}

/// A dump's path without the indices that tell copies of one name apart ("/Pool/Visitor[2]/Body"
/// is "/Pool/Visitor/Body"): the rename map names objects as the scene does.
std::string WithoutIndices(const std::string& path)
{
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] == '[')
        {
            const std::size_t close = path.find(']', i);
            if (close != std::string::npos && (close + 1 == path.size() || path[close + 1] == '/'))
            {
                i = close;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

/// Old paths to new ones; renaming an object renames the objects below it.
class RenameMap
{
public:
    explicit RenameMap(const json& map)
    {
        for (auto& [from, to] : map.at("renamed").items())
            _renamed.emplace_back(from, to.get<std::string>());
        // The longest prefix wins, so an object renamed inside a renamed parent gets its own name.
        std::sort(_renamed.begin(), _renamed.end(),
                  [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        for (const json& added : map.at("added"))
            _added.push_back(added.get<std::string>());
        if (auto fields = map.find("addedFields"); fields != map.end())
            for (auto& [type, names] : fields->items())
                for (const json& name : names)
                    _addedFields.emplace_back(type, name.get<std::string>());
        if (auto fields = map.find("filledFields"); fields != map.end())
            for (auto& [type, names] : fields->items())
                for (const json& name : names)
                    _filledFields.emplace_back(type, name.get<std::string>());
        if (map.contains("addedComponents"))
            for (auto& [path, types] : map.at("addedComponents").items())
                for (const json& type : types)
                    _addedComponents[path].push_back(type.get<std::string>());
    }

    /// `now` without the fields its type gained since the dump was kept, where `before` lacks them,
    /// and with the fields that were empty then (null, or no elements) and are filled now taken as
    /// they were.
    json WithoutAddedFields(const json& before, json now) const
    {
        const std::string type = now.value("type", "");
        for (const auto& [fieldType, field] : _addedFields)
            if (fieldType == type && !before.contains(field))
                now.erase(field);
        for (const auto& [fieldType, field] : _filledFields)
            if (fieldType == type && before.contains(field) &&
                (before[field].is_null() || before[field].empty()))
                now[field] = before[field];
        return now;
    }

    /// The components of `object` (a dump entry) less those the new layout added to it.
    json KeptComponents(const json& object) const
    {
        const auto found = _addedComponents.find(WithoutIndices(object["path"].get<std::string>()));
        if (found == _addedComponents.end())
            return object["components"];
        json kept = json::array();
        for (const json& c : object["components"])
            if (std::find(found->second.begin(), found->second.end(), c.value("type", "")) ==
                found->second.end())
                kept.push_back(c);
        return kept;
    }

    std::string Apply(const std::string& path) const
    {
        for (const auto& [from, to] : _renamed)
            if (path == from ||
                (path.size() > from.size() && path.starts_with(from) && path[from.size()] == '/'))
                return to + path.substr(from.size());
        return path;
    }

    bool Added(const std::string& numbered) const
    {
        // An added object brings its children with it, as a renamed one does; every copy of a pool.
        const std::string path = WithoutIndices(numbered);
        for (const std::string& added : _added)
            if (path == added ||
                (path.size() > added.size() && path.starts_with(added) && path[added.size()] == '/'))
                return true;
        return false;
    }

private:
    std::vector<std::pair<std::string, std::string>> _renamed;
    std::vector<std::string> _added;
    std::vector<std::pair<std::string, std::string>> _addedFields;    ///< component type, field
    std::vector<std::pair<std::string, std::string>> _filledFields;   ///< component type, field
    std::map<std::string, std::vector<std::string>> _addedComponents; ///< new path -> component types
};

/// The kept dump's paths, renamed, and numbered as a dump numbers them now: it was taken when a
/// pool's copies shared one path. Objects are in hierarchy order (depth first), so an object's
/// parent is the latest object before it with the parent's path.
std::vector<std::string> NumberedPaths(const json& objects, const RenameMap& renames)
{
    struct Node
    {
        int Parent = -1;
        std::string Name;
    };
    std::vector<Node> nodes;
    std::map<std::string, int> latest; // renamed path -> the latest node with it
    for (const json& o : objects)
    {
        const std::string path = renames.Apply(o["path"].get<std::string>());
        const std::size_t slash = path.rfind('/');
        const auto parent = latest.find(path.substr(0, slash));
        nodes.push_back({slash == 0 || parent == latest.end() ? -1 : parent->second, path.substr(slash + 1)});
        latest[path] = static_cast<int>(nodes.size()) - 1;
    }
    std::map<std::pair<int, std::string>, int> count;
    for (const Node& n : nodes)
        ++count[{n.Parent, n.Name}];
    std::map<std::pair<int, std::string>, int> seen;
    std::vector<std::string> paths;
    for (const Node& n : nodes)
    {
        const int index = seen[{n.Parent, n.Name}]++;
        std::string name =
            count[{n.Parent, n.Name}] > 1 ? n.Name + "[" + std::to_string(index) + "]" : n.Name;
        paths.push_back((n.Parent < 0 ? std::string() : paths[static_cast<std::size_t>(n.Parent)]) + "/" +
                        name);
    }
    return paths;
}

bool Near(float a, float b)
{
    return std::abs(a - b) <= Tolerance * std::max(1.0f, std::abs(a));
}

/// Compares a field's value from before with the one now; object paths go through the renames.
/// Returns the first difference, or an empty text.
std::string Difference(const json& before, const json& now, const RenameMap& renames,
                       const std::string& where)
{
    if (before.is_number() && now.is_number())
        return Near(before.get<float>(), now.get<float>())
                   ? ""
                   : where + ": " + before.dump() + " became " + now.dump();
    if (before.type() != now.type())
        return where + ": " + before.dump() + " became " + now.dump();
    if (before.is_string())
    {
        const std::string expected = renames.Apply(before.get<std::string>());
        return expected == now.get<std::string>() ? ""
                                                  : where + ": \"" + expected + "\" became " + now.dump();
    }
    if (before.is_array())
    {
        if (before.size() != now.size())
            return where + ": " + std::to_string(before.size()) + " elements became " +
                   std::to_string(now.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            if (std::string d = Difference(before[i], now[i], renames, where + "[" + std::to_string(i) + "]");
                !d.empty())
                return d;
        return "";
    }
    if (before.is_object())
    {
        for (auto& [key, value] : before.items())
        {
            if (key == "state")
                continue; // what play changes; the scene's fields are what must stay
            if (!now.contains(key))
                return where + "." + key + ": gone";
            if (std::string d = Difference(value, now[key], renames, where + "." + key); !d.empty())
                return d;
        }
        for (auto& [key, value] : now.items())
            if (key != "state" && !before.contains(key))
                return where + "." + key + ": new";
        return "";
    }
    return before == now ? "" : where + ": " + before.dump() + " became " + now.dump();
}

std::string PlacementDifference(const json& before, const json& now, const std::string& where)
{
    for (const char* key : {"position", "scale"})
        for (int i = 0; i < 3; ++i)
            if (!Near(before[key][i].get<float>(), now[key][i].get<float>()))
                return where + ": " + key + " " + before[key].dump() + " became " + now[key].dump();
    // Through quaternions: near 0 and 360 degrees one turn reads as two far-apart triples.
    auto turn = [](const json& e) {
        return platform::EulerToQuat({e[0].get<float>(), e[1].get<float>(), e[2].get<float>()});
    };
    if (std::abs(glm::dot(turn(before["rotation"]), turn(now["rotation"]))) < 1.0f - Tolerance)
        return where + ": rotation " + before["rotation"].dump() + " became " + now["rotation"].dump();
    return "";
}

TEST(MainSceneLayout, TheReorganisedSceneBuildsTheSameWorldAsTheOneKeptFromBefore)
{
    tidewood::test::TempFolder folder;
    const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 1 --seed 1 --dump " +
                                (folder / "now.json").string() + " --data-dir " + (folder / "data").string() +
                                " 2> " + (folder / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const json before = ReadJson(Fixtures / "main_scene_frame1.dump.json");
    const json now = ReadJson(folder / "now.json");
    const RenameMap renames(ReadJson(Fixtures / "main_scene_frame1.renames.json"));

    // Every object has its own path in a dump, a pool's copies numbered ("Visitor[3]").
    std::map<std::string, const json*> nowByPath;
    for (const json& o : now["objects"])
        EXPECT_TRUE(nowByPath.emplace(o["path"].get<std::string>(), &o).second)
            << o["path"] << ": two objects share the path";
    const std::vector<std::string> keptPaths = NumberedPaths(before["objects"], renames);
    std::map<std::string, std::size_t> taken;
    for (std::size_t k = 0; k < keptPaths.size(); ++k)
    {
        const json& old = before["objects"][k];
        const std::string& path = keptPaths[k];
        std::size_t& index = taken[path];
        auto found = nowByPath.find(path);
        if (found == nowByPath.end() || index >= 1)
        {
            ADD_FAILURE() << old["path"].get<std::string>() << " (now " << path << "): missing";
            continue;
        }
        ++index;
        const json& o = *found->second;
        const std::string where = path;
        EXPECT_EQ(old["active"], o["active"]) << where;
        EXPECT_EQ(old["activeSelf"], o["activeSelf"]) << where;
        EXPECT_EQ(PlacementDifference(old, o, where), "");
        const json& oldComponents = old["components"];
        const json components = renames.KeptComponents(o);
        ASSERT_EQ(oldComponents.size(), components.size())
            << where << ": components " << oldComponents.dump() << " became " << components.dump();
        for (std::size_t i = 0; i < oldComponents.size(); ++i)
        {
            const json current = renames.WithoutAddedFields(oldComponents[i], components[i]);
            EXPECT_EQ(Difference(oldComponents[i], current, renames,
                                 where + ": " + oldComponents[i].value("type", "?")),
                      "");
        }
    }
    for (const auto& [path, object] : nowByPath)
        if (taken[path] == 0 && !renames.Added(path))
            ADD_FAILURE() << path << ": new in the scene, and not listed as added in the rename map";

    // The save record's entries follow the sites' and the stations' order among their siblings,
    // which the dump lists in: a save written before the move must still find its own entries, so
    // they keep their places at the front and new sites and stations only follow them.
    for (const char* type : {"BuildingSite", "ResourceProducer"})
    {
        auto order = [&](const json& dump, bool rename)
        {
            std::vector<std::string> paths;
            for (const json& o : dump["objects"])
                for (const json& c : o["components"])
                    if (c["type"] == type)
                        paths.push_back(rename ? renames.Apply(o["path"].get<std::string>())
                                               : o["path"].get<std::string>());
            return paths;
        };
        const std::vector<std::string> kept = order(before, true);
        std::vector<std::string> current = order(now, false);
        ASSERT_GE(current.size(), kept.size()) << type;
        for (std::size_t i = kept.size(); i < current.size(); ++i)
            EXPECT_TRUE(renames.Added(current[i])) << type << " " << current[i] << ": not listed as added";
        current.resize(kept.size());
        EXPECT_EQ(kept, current) << type;
        EXPECT_FALSE(kept.empty()) << type;
    }
}

} // namespace
