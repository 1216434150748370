/*
 * Pins the save format byte by byte and checks how the reader copes with files that do not match
 * the scene. Two records are paired with hand-written bytes: SerializeSaveData must produce
 * exactly those bytes, and ParseSaveData must turn them back into the record. The layout is 20
 * bytes of fixed fields, a producer count with 2 bytes per producer, then a site count with 4
 * bytes per site. Later tests bend the bytes or the scene's counts: missing entries are filled in,
 * surplus is dropped with a warning, and a cut file gives the default record. Money addition is
 * checked last.
 */
#include "game/data/money.h"
#include "game/data/save_data.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace game
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// The record of the file-format example: only the tutorial and vibration flags set, one producer
// at levels 0 and 0, one unbuilt site still needing 10 wood.
SaveData TutorialDoneRecord()
{
    SaveData data;
    data.OnboardingCompleted = true;
    data.HapticEnabled = true;
    data.ResourceProducerUpgradeStates = {{0, 0}};
    data.BuildingSiteStates = {{false, 0, 10}};
    return data;
}

// clang-format off
const Bytes TutorialDoneBytes = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // money, levels, hoverboard, teleporter
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, // helpers, tutorial done, haptics on
    0x01, 0x00, 0x00,                                           // one producer at levels 0 and 0
    0x01, 0x00, 0x00, 0x0A, 0x00,                               // one site: not built, level 0, 10 wood
};
// clang-format on

// Every field a different value, so a swapped or shifted field shows up as a wrong byte.
SaveData DistinctRecord()
{
    SaveData data;
    // Numeric bytes in the fixed part equal their offset plus one: the money's low byte at offset
    // 0 is 1, and BeachHelperCarryLimitLevel at offset 17 is 18.
    data.PlayerMoney = 0x04030201;
    data.PlayerMovementSpeedLevel = 5;
    data.PlayerCarryCapacityLevel = 6;
    data.HoverboardBought = true;
    data.TeleporterReceivedMoney = 0x0B0A0908;
    data.TeleporterUnlocked = true;
    data.ForestHelperPurchased = true;
    data.ForestHelperMovementSpeedLevel = 14;
    data.ForestHelperCarryLimitLevel = 15;
    data.BeachHelperPurchased = true;
    data.BeachHelperMovementSpeedLevel = 17;
    data.BeachHelperCarryLimitLevel = 18;
    data.OnboardingCompleted = true;
    // Opposite to the flag before it, so exchanging offsets 18 and 19 changes the bytes.
    data.HapticEnabled = false;
    data.ResourceProducerUpgradeStates = {{21, 22}, {23, 24}};
    data.BuildingSiteStates = {{true, 26, 0x1C1B}, {false, 30, 0x2009}};
    return data;
}

// clang-format off
const Bytes DistinctBytes = {
    0x01, 0x02, 0x03, 0x04,             // PlayerMoney
    5, 6, 1,                            // player levels, HoverboardBought
    0x08, 0x09, 0x0A, 0x0B,             // TeleporterReceivedMoney
    1,                                  // TeleporterUnlocked
    1, 14, 15,                          // Forest helper
    1, 17, 18,                          // Beach helper
    1, 0,                               // OnboardingCompleted, HapticEnabled
    2, 21, 22, 23, 24,                  // producers
    2, 1, 26, 0x1B, 0x1C, 0, 30, 0x09, 0x20, // building sites
};
// clang-format on

TEST(SaveData, TheTutorialDoneRecordIsWrittenAsItsTwentyEightBytes)
{
    EXPECT_EQ(SerializeSaveData(TutorialDoneRecord()), TutorialDoneBytes);
}

TEST(SaveData, MoneyThreeHundredIsStoredLittleEndian)
{
    SaveData data;
    // 300 is 0x012C, so the low byte 0x2C comes first.
    data.PlayerMoney = 300;
    const Bytes bytes = SerializeSaveData(data);
    // 20 fixed bytes plus two zero counts. Fatal, because begin() + 4 below needs at least four
    // bytes.
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x2C, 0x01, 0x00, 0x00}));
}

TEST(SaveData, EveryFieldLandsAtItsOffsetWithProducersBeforeSites)
{
    EXPECT_EQ(SerializeSaveData(DistinctRecord()), DistinctBytes);
}

TEST(SaveData, AFileOfTheScenesShapeReadsBackAsTheSameRecord)
{
    // Differs from the wood stored in both records, so a reader that took the scene's amounts for
    // entries present in the file would fail.
    const std::vector<std::uint16_t> requiredWood = {40, 50};
    for (const auto& [record, bytes] :
         {std::pair{TutorialDoneRecord(), TutorialDoneBytes}, std::pair{DistinctRecord(), DistinctBytes}})
    {
        // Scene counts are taken from the record itself, so nothing is filled in or dropped and
        // the status is plain Read.
        const SaveReadResult read =
            ParseSaveData(bytes, record.ResourceProducerUpgradeStates.size(),
                          std::span(requiredWood).first(record.BuildingSiteStates.size()), "save");
        EXPECT_EQ(read.Status, SaveReadStatus::Read);
        EXPECT_EQ(read.Data, record);
        EXPECT_TRUE(read.Message.empty());
    }
}

TEST(SaveData, AnyNonZeroByteReadsAsTrue)
{
    Bytes bytes = SerializeSaveData(SaveData{});
    bytes[6] = 0x7F;  // HoverboardBought
    // Only the top bit is set, so a reader that tested just the lowest bit would give false.
    bytes[19] = 0x80; // HapticEnabled
    const SaveReadResult read = ParseSaveData(bytes, 0, {}, "save");
    EXPECT_TRUE(read.Data.HoverboardBought);
    EXPECT_TRUE(read.Data.HapticEnabled);
    EXPECT_FALSE(read.Data.TeleporterUnlocked);
}

TEST(SaveData, AFileWithFewerEntriesThanTheSceneIsCompletedWithDefaults)
{
    // Written by a scene with two producers and one site, read into one with three of each.
    SaveData old = DistinctRecord();
    old.BuildingSiteStates.resize(1);
    const std::vector<std::uint16_t> requiredWood = {40, 50, 60};

    // The scene's site count is the length of requiredWood; it has no argument of its own.
    const SaveReadResult read = ParseSaveData(SerializeSaveData(old), 3, requiredWood, "save");

    EXPECT_EQ(read.Status, SaveReadStatus::Read);
    EXPECT_EQ(read.Data.PlayerMoney, old.PlayerMoney);
    ASSERT_EQ(read.Data.ResourceProducerUpgradeStates.size(), 3u);
    EXPECT_EQ(read.Data.ResourceProducerUpgradeStates[1], (ResourceProducerUpgradeState{23, 24}));
    EXPECT_EQ(read.Data.ResourceProducerUpgradeStates[2], (ResourceProducerUpgradeState{0, 0}));
    ASSERT_EQ(read.Data.BuildingSiteStates.size(), 3u);
    EXPECT_EQ(read.Data.BuildingSiteStates[0], (BuildingSiteState{true, 26, 0x1C1B}));
    // Entries the file lacks start unbuilt at level 0 and take their wood from the scene at the
    // same index, here 50 and 60.
    EXPECT_EQ(read.Data.BuildingSiteStates[1], (BuildingSiteState{false, 0, 50}));
    EXPECT_EQ(read.Data.BuildingSiteStates[2], (BuildingSiteState{false, 0, 60}));
}

TEST(SaveData, EntriesBeyondTheScenesCountAreDroppedAndTheRestIsKept)
{
    // Two producers and two sites in the file; the scene now has one producer and no site.
    const SaveReadResult read = ParseSaveData(DistinctBytes, 1, {}, "save.vorn");

    // Surplus entries lower the status but, unlike a cut file, do not cost the player the rest of
    // the record.
    EXPECT_EQ(read.Status, SaveReadStatus::ReadTrimmed);
    SaveData expected = DistinctRecord();
    expected.ResourceProducerUpgradeStates.resize(1);
    expected.BuildingSiteStates.clear();
    EXPECT_EQ(read.Data, expected);
    EXPECT_NE(read.Message.find("save.vorn"), std::string::npos) << read.Message;
    EXPECT_NE(read.Message.find("2 producers but the scene has 1"), std::string::npos) << read.Message;
    EXPECT_NE(read.Message.find("2 building sites but the scene has 0"), std::string::npos) << read.Message;
}

TEST(SaveData, BytesAfterTheLastEntryAreIgnoredWithAWarning)
{
    Bytes bytes = DistinctBytes;
    bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC});
    const std::vector<std::uint16_t> requiredWood = {1, 1};

    const SaveReadResult read = ParseSaveData(bytes, 2, requiredWood, "save");

    EXPECT_EQ(read.Status, SaveReadStatus::ReadTrimmed);
    EXPECT_EQ(read.Data, DistinctRecord());
    EXPECT_NE(read.Message.find("3 bytes after its last entry"), std::string::npos) << read.Message;
}

TEST(SaveData, EveryCutShortFileGivesTheDefaultRecordAndSaysWhatIsMissing)
{
    const std::vector<std::uint16_t> requiredWood = {40, 50};
    const SaveData defaults = MakeDefaultSaveData(2, requiredWood);
    // Tries each length from 0 to 33; all 34 bytes would be a whole record. Even at 33, where the
    // money is intact, the result is the full default record and not a partly read one.
    for (std::size_t length = 0; length < DistinctBytes.size(); ++length)
    {
        const SaveReadResult read =
            ParseSaveData(std::span(DistinctBytes).first(length), 2, requiredWood, "/data/save.vorn");
        EXPECT_EQ(read.Status, SaveReadStatus::Damaged) << length;
        EXPECT_EQ(read.Data, defaults) << length;
        EXPECT_NE(read.Message.find("/data/save.vorn"), std::string::npos) << read.Message;
    }

    // Lengths sit on or near the layout's borders. At 20 the fixed fields are whole but the count
    // at offset 20 is gone; 24 leaves one of the second producer's two bytes; 25 ends just before
    // the site count; 33 lacks the last byte of the second site's wood.
    const struct
    {
        std::size_t Length;
        const char* Missing;
    } cases[] = {
        {0, "ends after 0 bytes, inside the first 20 bytes of fixed fields"},
        {20, "before the producer count"},
        {24, "inside producer entry 2 of 2"},
        {25, "before the building-site count"},
        {33, "inside building-site entry 2 of 2"},
    };
    for (const auto& c : cases)
    {
        const SaveReadResult read =
            ParseSaveData(std::span(DistinctBytes).first(c.Length), 2, requiredWood, "s");
        EXPECT_NE(read.Message.find(c.Missing), std::string::npos) << read.Message;
    }
}

TEST(SaveData, TheDefaultRecordHasNothingDoneAndEverySiteNeedsItsFullWood)
{
    const std::vector<std::uint16_t> requiredWood = {10, 0, 65535};
    const SaveData data = MakeDefaultSaveData(2, requiredWood);

    // Fields not assigned here keep SaveData's own initial values, so the comparison also shows
    // that MakeDefaultSaveData leaves them alone.
    SaveData expected;
    expected.ResourceProducerUpgradeStates = {{0, 0}, {0, 0}};
    expected.BuildingSiteStates = {{false, 0, 10}, {false, 0, 0}, {false, 0, 65535}};
    EXPECT_EQ(data, expected);
}

TEST(SaveData, AFullSceneOf255ProducersAnd255SitesRoundTrips)
{
    SaveData data;
    data.ResourceProducerUpgradeStates.resize(MaxSaveEntries, {3, 4});
    data.BuildingSiteStates.resize(MaxSaveEntries, {true, 2, 777});
    const std::vector<std::uint16_t> requiredWood(MaxSaveEntries, 5);

    const Bytes bytes = SerializeSaveData(data);
    // With 255 of each, 22 + 255 x 2 + 255 x 4 = 1552 bytes.
    EXPECT_EQ(bytes.size(), MaxSaveDataSize);
    const SaveReadResult read = ParseSaveData(bytes, MaxSaveEntries, requiredWood, "save");
    EXPECT_EQ(read.Status, SaveReadStatus::Read);
    EXPECT_EQ(read.Data, data);
}

TEST(Money, AddingStopsAtTheLargestAmountInsteadOfWrapping)
{
    // The third row reaches the maximum exactly without overflowing. The fourth would wrap to 0
    // and the fifth to 1 in plain 32-bit addition; the last shows that a huge amount is capped as
    // well as a huge balance.
    const struct
    {
        std::uint32_t Money, Amount, Expected;
    } cases[] = {
        {6, 2, 8},
        {0, 0, 0},
        {4294967293u, 2, 4294967295u},
        {4294967294u, 2, 4294967295u},
        {4294967295u, 2, 4294967295u},
        {1, 4294967295u, 4294967295u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddMoneySaturating(c.Money, c.Amount), c.Expected) << c.Money << " + " << c.Amount;
}

} // namespace
} // namespace game
