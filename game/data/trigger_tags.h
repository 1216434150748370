#pragma once
// The tags of the trigger volumes the player reacts to, each with the component the player goes
// straight for when it meets one. One table: the player's contact handlers name these constants,
// and the loader refuses any other tag (platform::TagRegistry).

#include <string_view>

namespace game
{

struct TriggerTag
{
    std::string_view Tag;
    std::string_view Component; ///< type name the tagged object must carry
};

namespace TriggerTags
{
inline constexpr std::string_view ResourceProducer = "resource_producer";        ///< a station's pad
inline constexpr std::string_view ResourceWaster = "resource_waster";            ///< the trash can
inline constexpr std::string_view BuildingSite = "building_site";                ///< a plot
inline constexpr std::string_view ResourceDropoffZone = "resource_dropoff_zone"; ///< a facility's mat
inline constexpr std::string_view MoneyStack = "money_stack";   ///< a facility's pile of money
inline constexpr std::string_view UpgradeZone = "upgrade_zone"; ///< a pad that opens a purchase panel
inline constexpr std::string_view Teleporter = "teleporter";    ///< a gate to the other zone

inline constexpr TriggerTag All[] = {
    {ResourceProducer, "ResourceProducer"},
    {ResourceWaster, "Trashcan"},
    {BuildingSite, "BuildingSite"},
    {ResourceDropoffZone, "ResourceDropoffZone"},
    {MoneyStack, "MoneyStack"},
    {UpgradeZone, "UpgradeZone"},
    {Teleporter, "Teleporter"},
};
} // namespace TriggerTags

} // namespace game
