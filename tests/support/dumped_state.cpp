/*
 * Looks up objects by path and components by type in a scene's JSON dump, either one made on the
 * spot or one already parsed.
 */
#include "support/dumped_state.h"

#include "platform/assets/asset_database.h"

namespace tidewood::test
{

nlohmann::json DumpedState(const platform::Scene& scene, std::string_view path, std::string_view type)
{
    const nlohmann::json dump = nlohmann::json::parse(platform::DumpToString(scene));
    for (const nlohmann::json& o : dump["objects"])
        if (o["path"] == path)
            for (const nlohmann::json& c : o["components"])
                if (c["type"] == type)
                    return c.value("state", nlohmann::json());
    return nullptr;
}

// The result points into `dump`, which must outlive it; a dump without "objects" throws.
const nlohmann::json* ObjectAt(const nlohmann::json& dump, std::string_view path)
{
    for (const nlohmann::json& o : dump.at("objects"))
        if (o.value("path", "") == path)
            return &o;
    return nullptr;
}

const nlohmann::json* ComponentOf(const nlohmann::json& object, std::string_view type)
{
    for (const nlohmann::json& c : object.at("components"))
        if (c.value("type", "") == type)
            return &c;
    return nullptr;
}

} // namespace tidewood::test
