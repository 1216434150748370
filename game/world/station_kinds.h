#pragma once
// What each kind of station needs, keyed by the item it makes: its two level ladders in the zone's
// tuning, the locator's pool its items come from, and the locator's upgrade panel and the rows it fills.
// The one place that tells the station kinds apart: a station, its upgrade panel and the content
// checks read their kind's row through `StationKindOf`. A new kind of item made at a station is a
// new ResourceTypes value, its ladders in ZoneData, its pool and rows in the locator, and a row here.

#include "game/data/enums.h"
#include "game/data/tuning.h"
#include "game/world/locator.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace game
{

struct StationKind
{
    ResourceTypes Item;
    std::vector<UpgradeData<float>> ZoneData::*IntervalLadder;     ///< seconds between items, per level
    std::vector<UpgradeData<std::int32_t>> ZoneData::*LimitLadder; ///< most items on the pile, per level
    GameObjectPool* Locator::*Pool;                                ///< where its items come from
    std::string_view PoolField;                                    ///< that field's name in the scene
    platform::GameObject* Locator::*Panel;                         ///< its upgrade panel
    std::string_view PanelField;
    UpgradeRow* Locator::*SpeedRow; ///< its panel's interval row
    std::string_view SpeedRowField;
    UpgradeRow* Locator::*CapacityRow; ///< its panel's capacity row
    std::string_view CapacityRowField;

    const std::vector<UpgradeData<float>>& Intervals(const ZoneData& zone) const
    {
        return zone.*IntervalLadder;
    }
    const std::vector<UpgradeData<std::int32_t>>& Limits(const ZoneData& zone) const
    {
        return zone.*LimitLadder;
    }
};

/// The kind of station that makes `item`; null for an item no station makes (money).
const StationKind* StationKindOf(ResourceTypes item);

} // namespace game
