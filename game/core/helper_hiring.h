#pragma once
// What the upgrade zones tell the helper workers: a hire and an upgrade, by zone. The save record
// holds the truth (each zone's hire flag and two levels); these events say it just changed, so a
// helper in that zone can take its new state from the record at once instead of at the next load.
//
// The zones write the record first and raise afterwards, so a handler always reads the new state.

#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"

#include <cstdint>

namespace game
{

/// One zone's helper fields of the save record, by reference.
struct HelperRecord
{
    bool& Purchased;
    std::uint8_t& MovementSpeedLevel;
    std::uint8_t& CarryLimitLevel;

    /// `zone`'s fields; the Forest's for a zone without a helper in the record.
    static HelperRecord Of(SaveData& data, ZoneTypes zone)
    {
        // Which fields of the record are whose helper's: one row a zone.
        struct Row
        {
            ZoneTypes Zone;
            bool SaveData::*Purchased;
            std::uint8_t SaveData::*MovementSpeedLevel;
            std::uint8_t SaveData::*CarryLimitLevel;
        };
        static constexpr Row Rows[] = {
            {ZoneTypes::Forest, &SaveData::ForestHelperPurchased, &SaveData::ForestHelperMovementSpeedLevel,
             &SaveData::ForestHelperCarryLimitLevel},
            {ZoneTypes::Beach, &SaveData::BeachHelperPurchased, &SaveData::BeachHelperMovementSpeedLevel,
             &SaveData::BeachHelperCarryLimitLevel},
        };
        const Row* row = &Rows[0];
        for (const Row& r : Rows)
            if (r.Zone == zone)
                row = &r;
        return {data.*row->Purchased, data.*row->MovementSpeedLevel, data.*row->CarryLimitLevel};
    }
};

struct HelperHiring
{
    /// The zone's helper was hired: its record's `Purchased` is now true.
    static inline platform::ClassEvent<ZoneTypes> HelperHired;
    /// The zone's helper got a new walking-speed or carry-limit level: read both from its record.
    static inline platform::ClassEvent<ZoneTypes> HelperUpgraded;
};

} // namespace game
