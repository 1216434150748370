/*
 * Runs SaveFile against real files in temporary folders, one folder per test. A record goes in
 * through Write, is pushed out by Flush or by the destructor, and comes back through Read, which
 * needs the scene's producer count and wood amounts to complete or trim it. The tests follow the
 * states a start can meet: no file, a good one, a cut one, an overlong one, an unreadable one, and
 * leftovers of an interrupted save. KeepAside moves a damaged file away under a new name, which
 * leaves the path free for the next Write.
 */
#include "game/data/save_file.h"
#include "support/file_fixtures.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game
{
namespace
{
using tidewood::test::FolderEntries;
using tidewood::test::ReadBytes;
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;

// Two sites; with the one producer passed to Read, a save of this scene is 20 + 1 + 2 + 1 + 8 = 32
// bytes.
const std::vector<std::uint16_t> RequiredWood = {10, 20};

// A record with visible progress: the first site is built and needs no more wood, the second keeps
// its default of 20. The money tells one record from another.
SaveData Progress(std::uint32_t money)
{
    SaveData data = MakeDefaultSaveData(1, RequiredWood);
    data.PlayerMoney = money;
    data.OnboardingCompleted = true;
    data.BuildingSiteStates[0] = {true, 1, 0};
    return data;
}

TEST(SaveFile, AFirstRunFindsNoFileGetsTheDefaultRecordAndCreatesNothing)
{
    TempFolder folder;
    SaveFile file(folder.Path());

    const SaveReadResult read = file.Read(1, RequiredWood);

    EXPECT_EQ(read.Status, SaveReadStatus::NotFound);
    EXPECT_EQ(read.Data, MakeDefaultSaveData(1, RequiredWood));
    EXPECT_EQ(file.Path(), folder.Path() / "save.vorn");
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(SaveFile, AWrittenRecordIsReadBackByTheNextRunWithNoTemporaryFileLeft)
{
    TempFolder folder;
    {
        SaveFile file(folder.Path());
        file.Write(Progress(300));
        // Waits for the background write, so that its report is there to take.
        file.Flush();
        const std::vector<platform::BackgroundWriter::Report> reports = file.TakeWriteReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].Ok) << reports[0].Message;
    }
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"save.vorn"});

    SaveFile nextRun(folder.Path());
    const SaveReadResult read = nextRun.Read(1, RequiredWood);
    EXPECT_EQ(read.Status, SaveReadStatus::Read);
    EXPECT_EQ(read.Data, Progress(300));
}

TEST(SaveFile, PendingSavesAreWrittenWhenTheFileIsClosed)
{
    TempFolder folder;
    {
        // A long interval keeps the second save pending until the destructor.
        SaveFile file(folder.Path(), std::chrono::minutes(10));
        file.Write(Progress(2));
        file.Flush();
        file.Write(Progress(4));
        // One write so far shows that Progress(4) is still pending, so the bytes found below can
        // only come from closing the file.
        EXPECT_EQ(file.WriteCount(), 1u);
    }
    EXPECT_EQ(ReadBytes(folder / "save.vorn"), SerializeSaveData(Progress(4)));
}

TEST(SaveFile, ACutShortFileIsKeptAsideAndTheGameStartsFromTheDefaultRecord)
{
    TempFolder folder;
    SaveFile file(folder.Path());
    std::vector<std::filesystem::path> kept;
    for (int damagedRuns = 0; damagedRuns < 2; ++damagedRuns)
    {
        std::vector<std::uint8_t> cut = SerializeSaveData(Progress(100 + damagedRuns));
        // 31 of 32 bytes remain, which cuts the second site's wood in half.
        cut.pop_back();
        WriteBytes(file.Path(), cut);

        const SaveReadResult read = file.Read(1, RequiredWood);
        EXPECT_EQ(read.Status, SaveReadStatus::Damaged);
        EXPECT_EQ(read.Data, MakeDefaultSaveData(1, RequiredWood));
        EXPECT_NE(read.Message.find(file.Path().string()), std::string::npos) << read.Message;
        EXPECT_NE(read.Message.find("inside building-site entry 2 of 2"), std::string::npos) << read.Message;

        std::filesystem::path keptAs;
        ASSERT_TRUE(file.KeepAside(&keptAs)) << "kept aside";
        EXPECT_EQ(keptAs.parent_path(), folder.Path());
        EXPECT_TRUE(keptAs.filename().string().starts_with("save.vorn.damaged-")) << keptAs;
        EXPECT_EQ(ReadBytes(keptAs), cut);
        kept.push_back(keptAs);
    }
    // The second damaged file did not replace the first.
    EXPECT_NE(kept[0], kept[1]);
    // Offset 0 is the low byte of the money: 100 in the first run, 101 in the second.
    EXPECT_EQ(ReadBytes(kept[0]).at(0), 100);
    EXPECT_FALSE(std::filesystem::exists(file.Path()));

    file.Write(Progress(8));
    file.Flush();
    EXPECT_EQ(file.Read(1, RequiredWood).Data, Progress(8));
    // Two kept files and the new save.
    EXPECT_EQ(FolderEntries(folder.Path()).size(), 3u);
}

TEST(SaveFile, AFileTooLongForAnySceneKeepsItsProgressAndSaysHowLongItWas)
{
    TempFolder folder;
    SaveFile file(folder.Path());
    std::vector<std::uint8_t> bytes = SerializeSaveData(Progress(50));
    // The 32 real bytes stay in front and 0xEE fills the rest.
    bytes.resize(100000, 0xEE);
    WriteBytes(file.Path(), bytes);

    const SaveReadResult read = file.Read(1, RequiredWood);

    EXPECT_EQ(read.Status, SaveReadStatus::ReadTrimmed);
    EXPECT_EQ(read.Data, Progress(50));
    EXPECT_NE(read.Message.find("100000 bytes long"), std::string::npos) << read.Message;
}

TEST(SaveFile, ASaveThatCannotBeOpenedIsReportedAsDamaged)
{
    TempFolder folder;
    SaveFile file(folder.Path());
    // The path exists but cannot be read as a file, which must count as Damaged and not as
    // NotFound.
    std::filesystem::create_directory(file.Path()); // something that is not a file stands in its place

    const SaveReadResult read = file.Read(1, RequiredWood);

    EXPECT_EQ(read.Status, SaveReadStatus::Damaged);
    EXPECT_EQ(read.Data, MakeDefaultSaveData(1, RequiredWood));
    EXPECT_NE(read.Message.find(file.Path().string()), std::string::npos) << read.Message;
}

TEST(SaveFile, ReadingAtStartClearsTemporaryFilesOfAnEarlierRunKilledMidSave)
{
    TempFolder folder;
    WriteBytes(folder / "save.vorn", SerializeSaveData(Progress(6)));
    WriteBytes(folder / "save.vorn.tmp-999999-1", {1, 2, 3});
    WriteBytes(folder / "save.vorn.tmp-999998-7", {});
    // Lacks the save's temporary-file prefix, so the clean-up must leave it.
    WriteBytes(folder / "other.txt", {4});

    SaveFile file(folder.Path());
    const SaveReadResult read = file.Read(1, RequiredWood);

    EXPECT_EQ(read.Data, Progress(6));
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"other.txt", "save.vorn"}));
}

} // namespace
} // namespace game
