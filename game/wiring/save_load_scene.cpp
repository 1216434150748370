// The save controller's work that needs the complete types of the scene's sites and stations:
// finding them in the record's order and what the record's defaults need of them. Defined here,
// above gameplay, so that save_load.h (which every stateful piece of gameplay includes) and its
// controller stay below it.

#include "game/facilities/building_site.h"
#include "game/production/resource_producer.h"
#include "game/world/save_load.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <string>
#include <vector>

namespace game
{

void SaveLoad::FindAllBuildingSites()
{
    BuildingSites = GetScene().FindObjectsOfType<BuildingSite>(true);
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
