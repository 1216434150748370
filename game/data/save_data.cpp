/*
 * Turns the player's progress into a compact byte record and back, for a scene with a given number
 * of producers and building sites. The record has fixed fields first, then a count byte with
 * producer entries, then a count byte with site entries; it holds no field names or tags, so
 * writer and reader must agree on order and width. Reading starts from a default record sized for
 * the scene and overwrites what the bytes provide. Bytes that end too early yield the defaults
 * again, while surplus entries or trailing bytes are dropped and reported. The Reflect methods
 * list the same fields by name, independently of the byte layout.
 */
#include "game/data/save_data.h"

#include "platform/core/fields.h"

#include <algorithm>
#include <cassert>
#include <fmt/format.h>

namespace game
{
namespace
{
// Bytes per producer entry: two one-byte levels. It must match what both the writing and the
// reading loop handle, since the reader checks this many bytes before taking an entry.
constexpr std::size_t ProducerEntrySize = 2;
// Bytes per site entry: the built flag (1), the level (1) and the remaining wood (2).
constexpr std::size_t SiteEntrySize = 4;

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v)
{
    out.push_back(v);
}
void PutBool(std::vector<std::uint8_t>& out, bool v)
{
    out.push_back(v ? 1 : 0);
}
// Low byte first, whatever the byte order of the machine: 300 (0x012C) is stored as 0x2C, 0x01.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Reads forward through the bytes; every read is checked by the caller with Has() first, so a
// short file is found before any byte past its end is touched.
class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    // `_position` never passes the size while callers check first, so the subtraction cannot wrap;
    // adding `count` to the position instead could overflow for a huge count.
    bool Has(std::size_t count) const { return _bytes.size() - _position >= count; }
    std::size_t Position() const { return _position; }
    std::size_t Remaining() const { return _bytes.size() - _position; }

    std::uint8_t U8() { return _bytes[_position++]; }
    // Any non-zero byte counts as true, though PutBool writes only 0 or 1.
    bool Bool() { return U8() != 0; }
    std::uint16_t U16()
    {
        // The low byte is read in its own statement because C++ does not fix the order in which
        // the operands of `|` are evaluated; two U8() calls in one expression could swap the
        // bytes.
        const std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<std::uint32_t>(U8()) << shift;
        return value;
    }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _position = 0;
};

// Takes 20 bytes without checking, so the caller must have made sure of them. The order mirrors
// the first block of SerializeSaveData; a field added, removed or moved in one must change in the
// other, or every later value shifts.
void ReadFixedFields(ByteReader& in, SaveData& data)
{
    data.PlayerMoney = in.U32();
    data.PlayerMovementSpeedLevel = in.U8();
    data.PlayerCarryCapacityLevel = in.U8();
    data.HoverboardBought = in.Bool();
    data.TeleporterReceivedMoney = in.U32();
    data.TeleporterUnlocked = in.Bool();
    data.ForestHelperPurchased = in.Bool();
    data.ForestHelperMovementSpeedLevel = in.U8();
    data.ForestHelperCarryLimitLevel = in.U8();
    data.BeachHelperPurchased = in.Bool();
    data.BeachHelperMovementSpeedLevel = in.U8();
    data.BeachHelperCarryLimitLevel = in.U8();
    data.OnboardingCompleted = in.Bool();
    data.HapticEnabled = in.Bool();
}

// Builds a fresh default record instead of handing back the partly filled one, so values read
// before the bytes ran out never mix with defaults.
SaveReadResult Damaged(std::size_t producerCount, std::span<const std::uint16_t> requiredWood,
                       std::string_view sourceName, std::size_t size, std::string_view where)
{
    return {MakeDefaultSaveData(producerCount, requiredWood), SaveReadStatus::Damaged,
            fmt::format("{} is damaged: it ends after {} bytes, {}; the default record is used instead",
                        sourceName, size, where)};
}
} // namespace

void BuildingSiteState::Reflect(platform::FieldVisitor& v)
{
    Field(v, "IsBuilt", IsBuilt);
    Field(v, "Level", Level);
    Field(v, "RemainingWood", RemainingWood);
}

void ResourceProducerUpgradeState::Reflect(platform::FieldVisitor& v)
{
    Field(v, "IntervalLevel", IntervalLevel);
    Field(v, "CapacityLevel", CapacityLevel);
}

// Listing a field here does not put it into the byte record: SerializeSaveData and ReadFixedFields
// name their fields themselves. The order differs too, as the sites come before the producers here
// and after them in the bytes.
void SaveData::Reflect(platform::FieldVisitor& v)
{
    Field(v, "PlayerMoney", PlayerMoney);
    Field(v, "PlayerMovementSpeedLevel", PlayerMovementSpeedLevel);
    Field(v, "PlayerCarryCapacityLevel", PlayerCarryCapacityLevel);
    Field(v, "HoverboardBought", HoverboardBought);
    Field(v, "TeleporterReceivedMoney", TeleporterReceivedMoney);
    Field(v, "TeleporterUnlocked", TeleporterUnlocked);
    Field(v, "ForestHelperPurchased", ForestHelperPurchased);
    Field(v, "ForestHelperMovementSpeedLevel", ForestHelperMovementSpeedLevel);
    Field(v, "ForestHelperCarryLimitLevel", ForestHelperCarryLimitLevel);
    Field(v, "BeachHelperPurchased", BeachHelperPurchased);
    Field(v, "BeachHelperMovementSpeedLevel", BeachHelperMovementSpeedLevel);
    Field(v, "BeachHelperCarryLimitLevel", BeachHelperCarryLimitLevel);
    Field(v, "OnboardingCompleted", OnboardingCompleted);
    Field(v, "HapticEnabled", HapticEnabled);
    Field(v, "BuildingSiteStates", BuildingSiteStates);
    Field(v, "ResourceProducerUpgradeStates", ResourceProducerUpgradeStates);
}

// Each site starts with all its required wood still to deliver, and the length of `requiredWood`
// sets the number of sites.
SaveData MakeDefaultSaveData(std::size_t producerCount, std::span<const std::uint16_t> requiredWood)
{
    SaveData data;
    data.ResourceProducerUpgradeStates.resize(producerCount);
    data.BuildingSiteStates.resize(requiredWood.size());
    for (std::size_t i = 0; i < requiredWood.size(); ++i)
        data.BuildingSiteStates[i].RemainingWood = requiredWood[i];
    return data;
}

std::vector<std::uint8_t> SerializeSaveData(const SaveData& data)
{
    assert(data.ResourceProducerUpgradeStates.size() <= MaxSaveEntries &&
           "a save holds at most 255 producers: remove producers from the scene");
    assert(data.BuildingSiteStates.size() <= MaxSaveEntries &&
           "a save holds at most 255 building sites: remove building sites from the scene");
    // Asserts vanish in release builds, so the counts are also capped here. Without the cap, 300
    // producers would write a count byte of 44 (300 - 256) followed by 300 entries, and the reader
    // would take leftover entries for the site count.
    const std::size_t producers = std::min(data.ResourceProducerUpgradeStates.size(), MaxSaveEntries);
    const std::size_t sites = std::min(data.BuildingSiteStates.size(), MaxSaveEntries);

    std::vector<std::uint8_t> out;
    // 22 is the 20 bytes of fixed fields plus the two count bytes; 3 producers and 5 sites make 22
    // + 6 + 20 = 48 bytes.
    out.reserve(22 + ProducerEntrySize * producers + SiteEntrySize * sites);
    PutU32(out, data.PlayerMoney);
    PutU8(out, data.PlayerMovementSpeedLevel);
    PutU8(out, data.PlayerCarryCapacityLevel);
    PutBool(out, data.HoverboardBought);
    PutU32(out, data.TeleporterReceivedMoney);
    PutBool(out, data.TeleporterUnlocked);
    PutBool(out, data.ForestHelperPurchased);
    PutU8(out, data.ForestHelperMovementSpeedLevel);
    PutU8(out, data.ForestHelperCarryLimitLevel);
    PutBool(out, data.BeachHelperPurchased);
    PutU8(out, data.BeachHelperMovementSpeedLevel);
    PutU8(out, data.BeachHelperCarryLimitLevel);
    PutBool(out, data.OnboardingCompleted);
    PutBool(out, data.HapticEnabled);

    PutU8(out, static_cast<std::uint8_t>(producers));
    for (std::size_t i = 0; i < producers; ++i)
    {
        PutU8(out, data.ResourceProducerUpgradeStates[i].IntervalLevel);
        PutU8(out, data.ResourceProducerUpgradeStates[i].CapacityLevel);
    }
    PutU8(out, static_cast<std::uint8_t>(sites));
    for (std::size_t i = 0; i < sites; ++i)
    {
        const BuildingSiteState& site = data.BuildingSiteStates[i];
        PutBool(out, site.IsBuilt);
        PutU8(out, site.Level);
        PutU16(out, site.RemainingWood);
    }
    return out;
}

SaveReadResult ParseSaveData(std::span<const std::uint8_t> bytes, std::size_t producerCount,
                             std::span<const std::uint16_t> requiredWood, std::string_view sourceName)
{
    const std::size_t siteCount = requiredWood.size();
    ByteReader in(bytes);
    // Starting from the defaults covers a record with fewer entries than the scene has: the slots
    // it does not reach keep their default values, and no message is added for them.
    SaveReadResult result{MakeDefaultSaveData(producerCount, requiredWood), SaveReadStatus::Read, {}};
    SaveData& data = result.Data;
    std::vector<std::string> dropped;

    if (!in.Has(SaveFixedFieldsSize))
        return Damaged(producerCount, requiredWood, sourceName, bytes.size(),
                       fmt::format("inside the first {} bytes of fixed fields", SaveFixedFieldsSize));
    ReadFixedFields(in, data);

    if (!in.Has(1))
        return Damaged(producerCount, requiredWood, sourceName, bytes.size(), "before the producer count");
    const std::size_t fileProducers = in.U8();
    for (std::size_t i = 0; i < fileProducers; ++i)
    {
        if (!in.Has(ProducerEntrySize))
            return Damaged(producerCount, requiredWood, sourceName, bytes.size(),
                           fmt::format("inside producer entry {} of {}", i + 1, fileProducers));
        // An entry is read in full even when the scene has no slot for it, because the site count
        // lies behind the last one. With 5 entries and 3 producers, entries 0 to 2 are stored and
        // the last 2 only move the reader on.
        ResourceProducerUpgradeState entry;
        entry.IntervalLevel = in.U8();
        entry.CapacityLevel = in.U8();
        if (i < producerCount)
            data.ResourceProducerUpgradeStates[i] = entry;
    }
    if (fileProducers > producerCount)
        dropped.push_back(fmt::format("it lists {} producers but the scene has {}; the last {} were dropped",
                                      fileProducers, producerCount, fileProducers - producerCount));

    if (!in.Has(1))
        return Damaged(producerCount, requiredWood, sourceName, bytes.size(),
                       "before the building-site count");
    const std::size_t fileSites = in.U8();
    for (std::size_t i = 0; i < fileSites; ++i)
    {
        if (!in.Has(SiteEntrySize))
            return Damaged(producerCount, requiredWood, sourceName, bytes.size(),
                           fmt::format("inside building-site entry {} of {}", i + 1, fileSites));
        BuildingSiteState entry;
        entry.IsBuilt = in.Bool();
        entry.Level = in.U8();
        entry.RemainingWood = in.U16();
        if (i < siteCount)
            data.BuildingSiteStates[i] = entry;
    }
    if (fileSites > siteCount)
        dropped.push_back(
            fmt::format("it lists {} building sites but the scene has {}; the last {} were dropped",
                        fileSites, siteCount, fileSites - siteCount));

    if (in.Remaining() > 0)
        dropped.push_back(fmt::format("{} bytes after its last entry were ignored", in.Remaining()));

    // Several things can be dropped from one record, so the notes are gathered and joined into a
    // single message.
    if (!dropped.empty())
    {
        result.Status = SaveReadStatus::ReadTrimmed;
        result.Message = fmt::format("{} was read, but {}", sourceName, fmt::join(dropped, "; "));
    }
    return result;
}

} // namespace game
