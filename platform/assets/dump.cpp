#include "platform/assets/asset_database.h"
#include "platform/assets/json_fields.h"
#include "platform/math/conventions.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform
{
using nlohmann::json;

namespace
{
/// `t`'s name, with its index among the siblings of the same name when it shares it ("Visitor[3]"),
/// so that every object of a dump has its own path: a pool's copies share their template's name.
std::string UniqueName(const Transform& t, const TransformList& siblings)
{
    const std::string& name = t.GetGameObject().Name();
    int index = -1;
    int same = 0;
    for (const Transform* s : siblings)
    {
        if (s == &t)
            index = same;
        if (s->GetGameObject().Name() == name)
            ++same;
    }
    return same > 1 && index >= 0 ? name + "[" + std::to_string(index) + "]" : name;
}

std::string UniquePath(const Scene& scene, const GameObject& go)
{
    // Top down, appended: GCC 12 at -O3 reports a false overflow for "/" + name inserted at the front.
    std::vector<const Transform*> chain;
    for (const Transform* t = &go.GetTransform(); t; t = t->Parent())
        chain.push_back(t);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        path += '/';
        path += UniqueName(**it, (*it)->Parent() ? (*it)->Parent()->Children() : scene.Roots());
    }
    return path;
}
} // namespace

std::string DumpToString(const Scene& scene)
{
    json objects = json::array();
    scene.ForEachObject(
        [&](GameObject& go)
        {
            json o;
            o["path"] = UniquePath(scene, go);
            o["active"] = go.ActiveInHierarchy();
            o["activeSelf"] = go.ActiveSelf();
            o["position"] = content::JsonFieldWriter::Vec3(go.GetTransform().Position());
            // Euler degrees as content writes them; a comparison should go through quaternions,
            // since near 0 and 360 the same turn reads as two far-apart numbers.
            o["rotation"] = content::JsonFieldWriter::Vec3(QuatToEuler(go.GetTransform().Rotation()));
            o["scale"] = content::JsonFieldWriter::Vec3(go.GetTransform().LossyScale());
            json components = json::array();
            for (auto& c : go.Components())
            {
                json cj = json::object();
                cj["type"] = std::string(c->GetTypeName());
                cj["enabled"] = c->Enabled();
                content::JsonFieldWriter writer(cj);
                c->Reflect(writer);
                components.push_back(std::move(cj));
            }
            o["components"] = std::move(components);
            objects.push_back(std::move(o));
        });
    json doc;
    doc["frame"] = const_cast<Scene&>(scene).GetClock().FrameCount;
    doc["objects"] = std::move(objects);
    return doc.dump(1);
}

bool WriteDump(const Scene& scene, const std::filesystem::path& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << DumpToString(scene) << '\n';
    // Flushing before the test lets a failure to write buffered text, such as on a full disk, come
    // back as false.
    return static_cast<bool>(out.flush());
}

} // namespace platform
