// The save file under abuse: processes killed mid-save, and files damaged in every way we can make.

#include "game/data/save_file.h"
#include "support/file_fixtures.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <sys/wait.h>
#include <thread>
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
using Bytes = std::vector<std::uint8_t>;

// A record that changes shape and content with `sequence`, so that a mix of two records (or of a
// record and nothing) can never pass for one. Its money is the sequence, which identifies it.
SaveData RecordFor(std::uint32_t sequence)
{
    SaveData data;
    data.PlayerMoney = sequence;
    data.TeleporterReceivedMoney = ~sequence;
    data.PlayerMovementSpeedLevel = static_cast<std::uint8_t>(sequence);
    data.BeachHelperCarryLimitLevel = static_cast<std::uint8_t>(sequence >> 8);
    data.OnboardingCompleted = true;
    data.HoverboardBought = sequence % 2 == 1;
    data.ResourceProducerUpgradeStates.resize(sequence % 7, {static_cast<std::uint8_t>(sequence), 3});
    data.BuildingSiteStates.resize(sequence % 11, {true, 2, static_cast<std::uint16_t>(sequence)});
    return data;
}

// Runs in the forked child until it is killed: saves ever newer records through the real writer.
[[noreturn]] void SaveUntilKilled(const std::filesystem::path& folder, std::uint32_t firstSequence)
{
    SaveFile file(folder, std::chrono::milliseconds(0));
    for (std::uint32_t sequence = firstSequence;; ++sequence)
    {
        file.Write(RecordFor(sequence));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

TEST(SaveReliability, AProcessKilledAtRandomMomentsWhileSavingAlwaysLeavesOneWholeWrittenRecord)
{
    constexpr int Kills = 200;
    constexpr std::uint32_t SequencesPerChild = 1'000'000;
    TempFolder folder;
    const auto path = folder / "save.vorn";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 12000);

    std::uint32_t lastSequence = 0;
    int killsMidWrite = 0;
    for (int kill = 1; kill <= Kills; ++kill)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0)
            SaveUntilKilled(folder.Path(), static_cast<std::uint32_t>(kill) * SequencesPerChild);

        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";

        // What a killed writer leaves is cleared as the next start would; it shows the kill hit a write.
        if (platform::RemoveStaleTemporaryFiles(path) > 0)
            ++killsMidWrite;
        if (!std::filesystem::exists(path))
        {
            ASSERT_EQ(lastSequence, 0u) << "the save vanished after kill " << kill;
            continue;
        }
        const Bytes bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 4u) << "torn save after kill " << kill;
        const std::uint32_t sequence =
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
        ASSERT_EQ(bytes, SerializeSaveData(RecordFor(sequence))) << "torn save after kill " << kill;
        ASSERT_GE(sequence, lastSequence) << "an older save came back after kill " << kill;
        ASSERT_LE(sequence / SequencesPerChild, static_cast<std::uint32_t>(kill));
        lastSequence = sequence;
    }
    EXPECT_GT(lastSequence, 0u) << "no child ever finished a save";
    std::cout << "kills that left a temporary file behind: " << killsMidWrite << " of " << Kills << "\n";

    // The next start reads the last record, and nothing else is left in the folder.
    SaveFile nextRun(folder.Path());
    const SaveReadResult read =
        nextRun.Read(RecordFor(lastSequence).ResourceProducerUpgradeStates.size(),
                     std::vector<std::uint16_t>(RecordFor(lastSequence).BuildingSiteStates.size()));
    EXPECT_EQ(read.Status, SaveReadStatus::Read) << read.Message;
    EXPECT_EQ(read.Data, RecordFor(lastSequence));
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"save.vorn"});
}

// What the table of offsets says `bytes` hold, decoded without the game's reader. Empty when the
// bytes end before the layout does.
std::optional<SaveData> DecodeByTheTable(const Bytes& b, std::size_t producers,
                                         std::span<const std::uint16_t> wood, bool& trimmed)
{
    if (b.size() < 21 || b.size() < 22 + 2u * b[20] || b.size() < 22 + 2u * b[20] + 4u * b[21 + 2 * b[20]])
        return std::nullopt;
    const std::size_t p = b[20];
    const std::size_t s = b[21 + 2 * p];
    SaveData d = MakeDefaultSaveData(producers, wood);
    auto u32 = [&](std::size_t o)
    { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | std::uint32_t(b[o + 3]) << 24; };
    d.PlayerMoney = u32(0);
    d.PlayerMovementSpeedLevel = b[4];
    d.PlayerCarryCapacityLevel = b[5];
    d.HoverboardBought = b[6] != 0;
    d.TeleporterReceivedMoney = u32(7);
    d.TeleporterUnlocked = b[11] != 0;
    d.ForestHelperPurchased = b[12] != 0;
    d.ForestHelperMovementSpeedLevel = b[13];
    d.ForestHelperCarryLimitLevel = b[14];
    d.BeachHelperPurchased = b[15] != 0;
    d.BeachHelperMovementSpeedLevel = b[16];
    d.BeachHelperCarryLimitLevel = b[17];
    d.OnboardingCompleted = b[18] != 0;
    d.HapticEnabled = b[19] != 0;
    for (std::size_t i = 0; i < std::min(p, producers); ++i)
        d.ResourceProducerUpgradeStates[i] = {b[21 + 2 * i], b[22 + 2 * i]};
    const std::size_t sites = 22 + 2 * p;
    for (std::size_t i = 0; i < std::min(s, wood.size()); ++i)
    {
        const std::size_t o = sites + 4 * i;
        d.BuildingSiteStates[i] = {b[o] != 0, b[o + 1], static_cast<std::uint16_t>(b[o + 2] | b[o + 3] << 8)};
    }
    trimmed = p > producers || s > wood.size() || b.size() > sites + 4 * s;
    return d;
}

// One bad file: a real save cut, flipped, padded or given a lying count, or plain noise.
Bytes MakeBadFile(std::mt19937& random)
{
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto anyByte = [&] { return static_cast<std::uint8_t>(below(256)); };
    if (below(8) == 0)
    {
        Bytes noise(below(2000));
        for (auto& byte : noise)
            byte = anyByte();
        return noise;
    }
    Bytes bytes = SerializeSaveData(RecordFor(static_cast<std::uint32_t>(random())));
    const std::size_t mutations = 1 + below(3);
    for (std::size_t m = 0; m < mutations; ++m)
    {
        switch (below(5))
        {
        case 0: // truncate
            bytes.resize(below(bytes.size() + 1));
            break;
        case 1: // flip a few bits
            for (std::size_t f = 1 + below(8); f > 0 && !bytes.empty(); --f)
                bytes[below(bytes.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 2: // extra bytes at the end
            for (std::size_t e = 1 + below(64); e > 0; --e)
                bytes.push_back(anyByte());
            break;
        case 3: // a huge or random count where a count stands
            if (bytes.size() > 20)
            {
                bytes[20] = below(2) == 0 ? 255 : anyByte();
                const std::size_t sites = 21 + 2u * bytes[20];
                if (sites < bytes.size())
                    bytes[sites] = below(2) == 0 ? 255 : anyByte();
            }
            break;
        default: // overwrite a stretch with noise
            if (!bytes.empty())
                for (std::size_t at = below(bytes.size()), n = 1 + below(16); n > 0 && at < bytes.size();
                     --n, ++at)
                    bytes[at] = anyByte();
            break;
        }
    }
    return bytes;
}

TEST(SaveReliability, AHundredThousandDamagedFilesEachGiveTheDefaultRecordOrWhatTheirBytesSay)
{
    constexpr int Files = 100'000;
    constexpr int OnDiskEvery = 100;
    std::mt19937 random(7);
    TempFolder folder;
    SaveFile file(folder.Path());
    int damaged = 0, trimmed = 0, keptAside = 0;

    for (int n = 0; n < Files; ++n)
    {
        const Bytes bytes = MakeBadFile(random);
        const std::size_t producers = random() % 9;
        std::vector<std::uint16_t> wood(random() % 13);
        for (auto& w : wood)
            w = static_cast<std::uint16_t>(random());

        const SaveReadResult read = ParseSaveData(bytes, producers, wood, "input");
        bool expectTrimmed = false;
        const std::optional<SaveData> expected = DecodeByTheTable(bytes, producers, wood, expectTrimmed);
        if (!expected)
        {
            ++damaged;
            ASSERT_EQ(read.Status, SaveReadStatus::Damaged) << "input " << n;
            ASSERT_EQ(read.Data, MakeDefaultSaveData(producers, wood)) << "input " << n;
        }
        else
        {
            trimmed += expectTrimmed;
            ASSERT_EQ(read.Status, expectTrimmed ? SaveReadStatus::ReadTrimmed : SaveReadStatus::Read)
                << "input " << n;
            ASSERT_EQ(read.Data, *expected) << "input " << n;
        }

        if (n % OnDiskEvery != 0)
            continue;
        // A sample goes through the real file, and the first damaged ones are kept aside.
        WriteBytes(file.Path(), bytes);
        const SaveReadResult fromDisk = file.Read(producers, wood);
        ASSERT_EQ(fromDisk.Status, read.Status) << "input " << n;
        ASSERT_EQ(fromDisk.Data, read.Data) << "input " << n;
        if (fromDisk.Status == SaveReadStatus::Damaged && keptAside < 20)
        {
            ASSERT_TRUE(file.KeepAside()) << "input " << n;
            ++keptAside;
        }
    }
    // Both outcomes were exercised in earnest, and no kept file replaced another.
    EXPECT_GT(damaged, Files / 10);
    EXPECT_GT(Files - damaged, Files / 10);
    EXPECT_GT(trimmed, 0);
    EXPECT_EQ(keptAside, 20);
    EXPECT_EQ(FolderEntries(folder.Path()).size(), 1u + keptAside);
}

} // namespace
} // namespace game
