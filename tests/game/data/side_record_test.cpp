/*
 * Checks the side record at two levels: its bytes in memory, and the file that holds them on disk.
 * The byte tests serialize one sample record, alter chosen offsets and look at the status, message
 * and record the parser gives back. The file tests use temporary folders and follow a record from
 * SetLatest through Write, a background flush or Close to the next read. Where the time stamp
 * matters they pin WallClock, which is shared state and has to be unpinned again.
 */
#include "game/data/side_record.h"
#include "game/data/side_record_file.h"
#include "game/data/wall_clock.h"
#include "platform/services/background_writer.h"
#include "support/file_fixtures.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace game
{
namespace
{
using tidewood::test::FolderEntries;
using tidewood::test::ReadBytes;
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;

SideRecord ABeachEvening()
{
    // Two carried items and two piles give the damage cases a second entry to spoil. 70'000 does
    // not fit in 16 bits, so a pile amount cut to that size would show.
    SideRecord r;
    r.LastPlayedUnixSeconds = 1'800'000'000;
    r.Zone = ZoneTypes::Beach;
    r.OfflineMoney = 0;
    r.Carried = {ResourceTypes::Cocktail, ResourceTypes::Cocktail};
    r.Piles = {{0, 12}, {3, 70'000}};
    return r;
}

/// Bytes of a record with the checksum made right again after `change`.
std::vector<std::uint8_t> Mended(std::vector<std::uint8_t> bytes,
                                 const std::function<void(std::vector<std::uint8_t>&)>& change)
{
    // The change comes first, then the old four checksum bytes are dropped and a new sum over the
    // rest is appended, lowest byte first. Without this a spoiled field could be refused for its
    // checksum before its own check is reached. The change should edit in place, as the last four
    // bytes are thrown away whatever they hold.
    change(bytes);
    bytes.resize(bytes.size() - 4);
    const std::uint32_t crc = Crc32(bytes);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return bytes;
}

TEST(SideRecord, ARecordReadsBackAsItWasWritten)
{
    // 39 bytes: 8 of header, 8 of time, 1 of zone, 4 of offline money, a count and 2 items, a
    // count and 2 piles of 5 bytes, and 4 of checksum.
    const std::vector<std::uint8_t> bytes = SerializeSideRecord(ABeachEvening());
    EXPECT_EQ(bytes.size(), 8u + 8 + 1 + 4 + 1 + 2 + 1 + 10 + 4);
    const SideReadResult read = ParseSideRecord(bytes, "test");
    ASSERT_EQ(read.Status, SideReadStatus::Read) << read.Message;
    // The round trip would pass with any checksum that both sides share; this known value pins it
    // to standard CRC-32.
    EXPECT_EQ(read.Record, ABeachEvening());
    EXPECT_EQ(Crc32(std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926u)
        << "the standard check value";
}

TEST(SideRecord, DamagedBytesAreRefusedWithTheirReason)
{
    const std::vector<std::uint8_t> good = SerializeSideRecord(ABeachEvening());
    struct Case
    {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Reason;
    };
    // Offsets follow the sample's layout: zone at 16, item count at 21, items from 22, pile count
    // at 24, piles from 25. The second pile therefore starts at 30, and writing 0 there repeats
    // the first pile's site. The flipped bit, the cut and the extra byte are left unmended on
    // purpose.
    const std::vector<Case> cases = {
        {"empty", {}, "shorter than any record"},
        {"another file", Mended(good, [](auto& b) { b[0] = 'X'; }), "TWSR"},
        {"one bit flipped",
         [&]
         {
             auto b = good;
             b[12] ^= 0x10;
             return b;
         }(),
         "checksum"},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "the file is"},
        {"a byte too many",
         [&]
         {
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         "the file is"},
        {"version 0", Mended(good, [](auto& b) { b[4] = 0; }), "version 0"},
        {"unknown zone", Mended(good, [](auto& b) { b[16] = 7; }), "unknown zone"},
        {"money as an item", Mended(good, [](auto& b) { b[22] = 3; }), "unknown kind"},
        {"too many items", Mended(good, [](auto& b) { b[21] = 200; }), "carried items"},
        {"a site twice", Mended(good, [](auto& b) { b[30] = 0; }), "two piles"},
        {"more piles than written", Mended(good, [](auto& b) { b[24] = 3; }), "ends early"},
        {"fewer piles than written", Mended(good, [](auto& b) { b[24] = 1; }), "after its payload"},
    };
    for (const Case& c : cases)
    {
        const SideReadResult read = ParseSideRecord(c.Bytes, "The side record 'x'");
        EXPECT_EQ(read.Status, SideReadStatus::Damaged) << c.Name;
        EXPECT_NE(read.Message.find(c.Reason), std::string::npos) << c.Name << ": " << read.Message;
        EXPECT_NE(read.Message.find("The side record 'x'"), std::string::npos) << c.Name;
        EXPECT_EQ(read.Record, SideRecord{}) << c.Name;
    }
}

TEST(SideRecord, ANewerBuildsRecordIsNotRead)
{
    // The checksum is mended, so the version alone decides. Version 0 counts as damaged, but 2 as
    // newer.
    const std::vector<std::uint8_t> newer =
        Mended(SerializeSideRecord(ABeachEvening()), [](auto& b) { b[4] = 2; });
    const SideReadResult read = ParseSideRecord(newer, "x");
    EXPECT_EQ(read.Status, SideReadStatus::Newer);
    EXPECT_NE(read.Message.find("newer build (version 2"), std::string::npos) << read.Message;
    EXPECT_EQ(read.Record, SideRecord{});
}

TEST(SideRecordFile, NoFileReadsAsTheDefaultAndCreatesNothing)
{
    TempFolder folder;
    SideRecordFile file(folder.Path());
    const SideReadResult read = file.Read();
    EXPECT_EQ(read.Status, SideReadStatus::NotFound);
    EXPECT_EQ(read.Record, SideRecord{});
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(SideRecordFile, AWrittenRecordIsStampedWithTheClockAndReadByTheNextRun)
{
    TempFolder folder;
    WallClock::Pin(1'900'000'000);
    {
        SideRecordFile file(folder.Path());
        file.SetLatest(ABeachEvening());
        file.Write();
        file.Flush();
        for (const auto& report : file.TakeWriteReports())
            EXPECT_TRUE(report.Ok) << report.Message;
        // Close must stamp again: 1'900'000'000 plus 30 is what the next run reads, not the
        // sample's own time.
        WallClock::Advance(30);
        file.Close(); // the quit stamps it once more
    }
    // Unpinned before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the clock pinned for later ones.
    WallClock::Unpin();
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"side_record.vorn"});
    SideRecordFile next(folder.Path());
    const SideReadResult read = next.Read();
    ASSERT_EQ(read.Status, SideReadStatus::Read) << read.Message;
    SideRecord expected = ABeachEvening();
    expected.LastPlayedUnixSeconds = 1'900'000'030;
    EXPECT_EQ(read.Record, expected);
}

TEST(SideRecordFile, GoingToTheBackgroundWritesTheLatestRecordStampedThen)
{
    TempFolder folder;
    WallClock::Pin(1'900'000'000);
    SideRecordFile file(folder.Path());
    SideRecord r = ABeachEvening();
    file.SetLatest(r);
    file.Write();
    file.Flush();
    r.Zone = ZoneTypes::Forest;
    file.SetLatest(r); // changed since the last save: only the background write carries it
    WallClock::Advance(500);
    EXPECT_GE(platform::BackgroundWriter::FlushAll(), 1u);
    WallClock::Unpin();
    // Read straight from disk while the file object is still open, so a write made on closing
    // cannot account for the new zone and time.
    const SideReadResult read = ParseSideRecord(ReadBytes(file.Path()), "x");
    ASSERT_EQ(read.Status, SideReadStatus::Read) << read.Message;
    EXPECT_EQ(read.Record.Zone, ZoneTypes::Forest);
    EXPECT_EQ(read.Record.LastPlayedUnixSeconds, 1'900'000'500);
}

TEST(SideRecordFile, NothingIsWrittenBeforeTheFirstSave)
{
    TempFolder folder;
    {
        SideRecordFile file(folder.Path());
        // SetLatest only hands over the record; until a first Write, neither the background flush
        // nor Close may put it on disk.
        file.SetLatest(ABeachEvening());
        (void)platform::BackgroundWriter::FlushAll();
        file.Close();
    }
    EXPECT_TRUE(FolderEntries(folder.Path()).empty()) << "a run that never saved leaves no side record";
}

TEST(SideRecordFile, ADamagedFileIsKeptAsideAndANewerOnesCopied)
{
    struct Case
    {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        SideReadStatus Status;
        const char* KeptPrefix;
        bool StaysInPlace;
    };
    const std::vector<Case> cases = {
        {"damaged", {'T', 'W', 'S', 'R', 1}, SideReadStatus::Damaged, "side_record.vorn.damaged-", false},
        {"too long", std::vector<std::uint8_t>(SideRecord::MaxFileBytes + 100, 0), SideReadStatus::Damaged,
         "side_record.vorn.damaged-", false},
        {"newer", Mended(SerializeSideRecord(ABeachEvening()), [](auto& b) { b[4] = 9; }),
         SideReadStatus::Newer, "side_record.vorn.newer-", true},
    };
    // A damaged file is moved aside, leaving one entry; a newer one is copied and stays, leaving
    // two. The prefix is looked for at both ends of the listing, so the order doesn't matter.
    for (const Case& c : cases)
    {
        TempFolder folder;
        WriteBytes(folder / "side_record.vorn", c.Bytes);
        SideRecordFile file(folder.Path());
        const SideReadResult read = file.Read();
        EXPECT_EQ(read.Status, c.Status) << c.Name;
        EXPECT_EQ(read.Record, SideRecord{}) << c.Name;
        EXPECT_NE(read.Message.find("it was kept as"), std::string::npos) << c.Name << ": " << read.Message;
        const std::vector<std::string> entries = FolderEntries(folder.Path());
        ASSERT_EQ(entries.size(), c.StaysInPlace ? 2u : 1u) << c.Name;
        EXPECT_TRUE(entries.front().starts_with(c.KeptPrefix) || entries.back().starts_with(c.KeptPrefix))
            << c.Name << ": " << entries.front();
    }
}

TEST(SideRecordFile, ALinkOrAFolderInItsPlaceIsRefusedNotFollowed)
{
    TempFolder folder;
    // Reading /dev/zero never reaches an end, so following the link could not give a finished
    // read.
    std::filesystem::create_symlink("/dev/zero", folder / "side_record.vorn");
    SideRecordFile file(folder.Path());
    const SideReadResult link = file.Read();
    EXPECT_EQ(link.Status, SideReadStatus::Damaged);
    EXPECT_NE(link.Message.find("symbolic link"), std::string::npos) << link.Message;

    TempFolder other;
    std::filesystem::create_directory(other / "side_record.vorn");
    SideRecordFile inFolder(other.Path());
    const SideReadResult dir = inFolder.Read();
    EXPECT_EQ(dir.Status, SideReadStatus::Damaged);
    EXPECT_NE(dir.Message.find("not a regular file"), std::string::npos) << dir.Message;
}

} // namespace
} // namespace game
