#pragma once
// The player's whole progress as one record, and its exact bytes in the save file.
//
// File layout (little-endian, no header, version or checksum; old saves depend on every byte):
//   offset  size  content
//        0     4  PlayerMoney (uint32)
//        4     1  PlayerMovementSpeedLevel
//        5     1  PlayerCarryCapacityLevel
//        6     1  HoverboardBought (bool)
//        7     4  TeleporterReceivedMoney (uint32)
//       11     1  TeleporterUnlocked (bool)
//       12     3  ForestHelperPurchased (bool), ForestHelperMovementSpeedLevel, ForestHelperCarryLimitLevel
//       15     3  BeachHelperPurchased (bool), BeachHelperMovementSpeedLevel, BeachHelperCarryLimitLevel
//       18     1  OnboardingCompleted (bool)
//       19     1  HapticEnabled (bool)
//       20     1  P, producer entries that follow
//       21    2P  per producer: IntervalLevel, CapacityLevel
//   21+2P      1  B, building-site entries that follow
//   22+2P     4B  per site: IsBuilt (bool), Level, RemainingWood (uint16)
// Producers come before building sites in the file, the reverse of the record's order. A bool is
// written as 0 or 1; any non-zero byte reads as true.
//
// Entry i of each array belongs to the i-th building site or producer of the scene in sibling
// order; entries carry no identifier, so the scene's order is the only link between file and scene.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class FieldVisitor;
}

namespace game
{

struct BuildingSiteState
{
    bool IsBuilt = false;            ///< the site has been built and its facility stands there
    std::uint8_t Level = 0;          ///< level of the facility standing there, raised by house purchases
    std::uint16_t RemainingWood = 0; ///< wood still needed to build, pieces

    void Reflect(platform::FieldVisitor& v); ///< for the dump; the file's bytes are SerializeSaveData's
    bool operator==(const BuildingSiteState&) const = default;
};

struct ResourceProducerUpgradeState
{
    std::uint8_t IntervalLevel = 0; ///< production-speed level
    std::uint8_t CapacityLevel = 0; ///< stack-capacity level

    void Reflect(platform::FieldVisitor& v);
    bool operator==(const ResourceProducerUpgradeState&) const = default;
};

/// One per process, owned by the save/load controller; components change fields in place and keep
/// references to their entries, which stay valid until the next load replaces the record.
struct SaveData
{
    std::uint32_t PlayerMoney = 0;
    std::uint8_t PlayerMovementSpeedLevel = 0;
    std::uint8_t PlayerCarryCapacityLevel = 0;
    bool HoverboardBought = false;
    std::uint32_t TeleporterReceivedMoney = 0; ///< money paid into the teleporter so far
    bool TeleporterUnlocked = false;
    bool ForestHelperPurchased = false;
    std::uint8_t ForestHelperMovementSpeedLevel = 0;
    std::uint8_t ForestHelperCarryLimitLevel = 0;
    bool BeachHelperPurchased = false;
    std::uint8_t BeachHelperMovementSpeedLevel = 0;
    std::uint8_t BeachHelperCarryLimitLevel = 0;
    bool OnboardingCompleted = false; ///< gates every save: nothing is written before the tutorial ends
    bool HapticEnabled = false;
    std::vector<BuildingSiteState> BuildingSiteStates; ///< one per building site, in sibling order
    std::vector<ResourceProducerUpgradeState> ResourceProducerUpgradeStates; ///< one per producer

    void Reflect(platform::FieldVisitor& v);
    bool operator==(const SaveData&) const = default;
};

/// A count is one byte in the file, so a scene holds at most this many sites and producers.
inline constexpr std::size_t MaxSaveEntries = 255;
/// Bytes before the first producer entry.
inline constexpr std::size_t SaveFixedFieldsSize = 20;
/// The longest file a scene can produce: 255 producers and 255 sites.
inline constexpr std::size_t MaxSaveDataSize = 22 + 2 * MaxSaveEntries + 4 * MaxSaveEntries;

/// How a read went. Every outcome hands back a record shaped for the scene.
enum class SaveReadStatus
{
    Read,        ///< the file's whole progress was taken
    ReadTrimmed, ///< read, but entries beyond the scene's count or bytes after the layout were dropped
    NotFound,    ///< there was no file; the record is the default one (not an error)
    Damaged,     ///< the file ends early or could not be read; the record is the default one
};

struct [[nodiscard]] SaveReadResult
{
    SaveData Data; ///< always shaped for the scene: one entry per producer and per site
    SaveReadStatus Status = SaveReadStatus::NotFound;
    std::string Message; ///< for ReadTrimmed and Damaged: names the source and what was wrong
};

/// The record of a first run: every scalar zero or false, every producer at levels 0 and 0, every
/// site not built at level 0 still missing its `requiredWood[i]`. The site count is
/// `requiredWood.size()`.
SaveData MakeDefaultSaveData(std::size_t producerCount, std::span<const std::uint16_t> requiredWood);

/// The file's bytes for `data` (22 + 2P + 4B of them).
/// More than `MaxSaveEntries` entries in an array is a scene set-up error: asserted in debug builds;
/// release builds write the first 255 so that the file still reads back consistently.
std::vector<std::uint8_t> SerializeSaveData(const SaveData& data);

/// Reads `bytes` into a record with `producerCount` producer entries and `requiredWood.size()` site
/// entries. Entries the file lacks get defaults (producer levels 0, site not built with its full
/// `RequiredWood`); entries beyond the scene's counts and bytes after the layout are dropped
/// (ReadTrimmed). Bytes that end before the layout does give the default record (Damaged).
/// `sourceName` (usually the file's path) starts every message.
SaveReadResult ParseSaveData(std::span<const std::uint8_t> bytes, std::size_t producerCount,
                             std::span<const std::uint16_t> requiredWood, std::string_view sourceName);

} // namespace game
