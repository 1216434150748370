// The save controller's work that needs the complete types of the scene's sites and stations:
// finding them, checking they can be matched to the record, and what the record's defaults need of
// them. Defined here, above gameplay, so that save_load.h (which every stateful piece of gameplay
// includes) and its controller stay below it.

#include "game/facilities/building_site.h"
#include "game/production/resource_producer.h"
#include "game/world/save_load.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

namespace game
{

namespace
{
std::string ParentName(const platform::Component& c)
{
    const platform::Transform* parent = c.GetTransform().Parent();
    return parent ? parent->GetGameObject().Path() : std::string("the scene's top level");
}

/// The first of the scene's `T`s, inactive ones included, whose parent is not the first one's.
template <class T>
platform::ContentProblem SharedParentProblem(const platform::Scene& scene, const char* field,
                                             const char* what)
{
    const std::vector<T*> all = scene.FindObjectsOfType<T>(true);
    for (const T* other : all)
        if (other->GetTransform().Parent() != all.front()->GetTransform().Parent())
            return {field,
                    fmt::format("{} are matched to the save record by their index among siblings, so they "
                                "must share one parent: {} is under {}, but {} is under {}",
                                what, all.front()->GetGameObject().Path(), ParentName(*all.front()),
                                other->GetGameObject().Path(), ParentName(*other))};
    return {};
}
} // namespace

platform::ContentProblem SaveLoad::CheckContent() const
{
    if (platform::ContentProblem sites =
            SharedParentProblem<BuildingSite>(GetScene(), "BuildingSites", "Building sites"))
        return sites;
    return SharedParentProblem<ResourceProducer>(GetScene(), "ResourceProducers", "Stations");
}

void SaveLoad::FindAllBuildingSites()
{
    BuildingSites = GetScene().FindObjectsOfType<BuildingSite>(true);
    // Stable: sites that share an index (only under different parents, which content cannot do) keep
    // the scene's order rather than whatever the sort makes of them.
    std::stable_sort(BuildingSites.begin(), BuildingSites.end(),
                     [](const BuildingSite* a, const BuildingSite* b)
                     { return CompareSiblingIndices(*a, *b) < 0; });
}

void SaveLoad::FindAllResourceProducers()
{
    ResourceProducers = GetScene().FindObjectsOfType<ResourceProducer>(true);
    std::stable_sort(ResourceProducers.begin(), ResourceProducers.end(),
                     [](const ResourceProducer* a, const ResourceProducer* b)
                     { return CompareSiblingIndices(*a, *b) < 0; });
}

std::vector<std::uint16_t> SaveLoad::RequiredWoodOfSites() const
{
    std::vector<std::uint16_t> requiredWood;
    requiredWood.reserve(BuildingSites.size());
    for (const BuildingSite* site : BuildingSites)
        requiredWood.push_back(site->RequiredWood);
    return requiredWood;
}

} // namespace game
