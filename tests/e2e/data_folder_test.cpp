// The real game against what its data folder can hold: a folder it cannot write, a link where its
// log goes, a leftover of a killed run that carries the game's own process id, and a save from a
// newer build. Each run ends with the game exiting cleanly, the log kept and nothing on disk lost.

#include "support/file_fixtures.h"
#include "support/game_process.h"

#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using tidewood::test::FolderEntries;
using tidewood::test::GameRun;
using tidewood::test::GameRunOptions;
using tidewood::test::ReadBytes;
using tidewood::test::ReadText;
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* LogFile = "tidewood.log";
constexpr const char* SaveFile = "save.vorn";

/// A save that the game writes again within its first frames: the tutorial is done and the first
/// building site has all its wood, so the site builds itself and saves.
Bytes SaveThatBuildsAtOnce(std::size_t producers = 0, std::size_t sites = 1)
{
    Bytes bytes(18, 0);
    bytes.push_back(1); // OnboardingCompleted
    bytes.push_back(0); // HapticEnabled
    bytes.push_back(static_cast<std::uint8_t>(producers));
    bytes.insert(bytes.end(), 2 * producers, 0);
    bytes.push_back(static_cast<std::uint8_t>(sites));
    for (std::size_t i = 0; i < sites; ++i)
        bytes.insert(bytes.end(), {0, 0, 0, 0}); // not built, level 0, no wood missing
    return bytes;
}

int Occurrences(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class DataFolder : public ::testing::Test
{
protected:
    DataFolder() { std::filesystem::create_directories(Data); }

    GameRun Play(const GameRunOptions& options = {}, const std::string& seed = "1")
    {
        return tidewood::test::RunGame(
            {"--headless", "--frames", "60", "--seed", seed, "--data-dir", Data.string()}, Folder.Path(),
            options);
    }

    TempFolder Folder;
    const std::filesystem::path Data = Folder / "data";
};

TEST_F(DataFolder, AFolderTheGameCannotWriteStillPlaysLogsToTheTerminalAndKeepsTheOldSaveAndLog)
{
    const Bytes save = SaveThatBuildsAtOnce();
    WriteBytes(Data / SaveFile, save);
    WriteBytes(Data / LogFile, {'o', 'l', 'd'});
    GameRunOptions options;
    if (::geteuid() == 0)
    {
        // Root writes anywhere: play as a user without write rights on the folder instead.
        ::chmod(Folder.Path().c_str(), 0755);
        options.BeforeExec = []
        { return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0; };
    }
    else
        ::chmod(Data.c_str(), 0555);

    const GameRun run = Play(options);
    ::chmod(Data.c_str(), 0755);
    if (!run.Started)
        GTEST_SKIP() << "cannot run the game as another user here";

    EXPECT_EQ(run.Status, 0) << run.Stderr;
    EXPECT_EQ(Occurrences(run.Stderr, "this run logs to the terminal only"), 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Ran 60 frames headless"), std::string::npos) << run.Stderr;
    EXPECT_GE(Occurrences(run.Stderr, "could not save"), 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Quitting with the last progress not saved"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("Game saved"), std::string::npos) << run.Stderr;
    EXPECT_EQ(ReadBytes(Data / SaveFile), save);
    EXPECT_EQ(ReadText(Data / LogFile), "old");
    EXPECT_EQ(FolderEntries(Data), (std::vector<std::string>{SaveFile, LogFile}));
}

TEST_F(DataFolder, EachStartKeepsTheLastRunsLogAndALinkInItsPlaceIsNeverWrittenThrough)
{
    ASSERT_EQ(Play({}, "11").Status, 0);
    ASSERT_EQ(Play({}, "12").Status, 0);
    EXPECT_NE(ReadText(Data / LogFile).find("seed 12"), std::string::npos);
    EXPECT_NE(ReadText(Data / (std::string(LogFile) + ".1")).find("seed 11"), std::string::npos);

    // A link where the log goes: its target keeps its bytes, and the game plays and saves on.
    const std::filesystem::path target = Folder / "precious.txt";
    WriteBytes(target, {'k', 'e', 'e', 'p'});
    std::filesystem::remove(Data / LogFile);
    std::filesystem::create_symlink(target, Data / LogFile);
    WriteBytes(Data / SaveFile, SaveThatBuildsAtOnce());

    const GameRun run = Play();
    EXPECT_EQ(run.Status, 0) << run.Stderr;
    EXPECT_EQ(Occurrences(run.Stderr, "is a symbolic link"), 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Game saved"), std::string::npos) << run.Stderr;
    EXPECT_EQ(ReadText(target), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(Data / LogFile));
    EXPECT_NE(ReadBytes(Data / SaveFile), SaveThatBuildsAtOnce()) << "the built site is saved";
}

TEST_F(DataFolder, LeftoverTemporarySavesAreClearedEvenWhenTheyCarryTheGamesOwnProcessId)
{
    // Where every run gets the same process id (a container), a killed run's temporary file has the
    // id of the next run. The child keeps its id when it becomes the game.
    WriteBytes(Data / SaveFile, SaveThatBuildsAtOnce());
    GameRunOptions options;
    options.BeforeExec = [data = Data]
    {
        const std::string own = "save.vorn.tmp-" + std::to_string(::getpid()) + "-";
        for (int n = 1; n <= 3; ++n)
            WriteBytes(data / (own + std::to_string(n)), {0xEE});
        WriteBytes(data / "save.vorn.tmp-4242-1", {0xEE});
        return true;
    };

    const GameRun run = Play(options);
    EXPECT_EQ(run.Status, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("could not save"), std::string::npos) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Game saved"), std::string::npos) << run.Stderr;
    EXPECT_NE(ReadBytes(Data / SaveFile), SaveThatBuildsAtOnce()) << "the built site is saved";
    for (const std::string& name : FolderEntries(Data))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

TEST_F(DataFolder, ASaveFromANewerBuildIsKeptAsideOnceBeforeTheFirstSaveReplacesIt)
{
    // More stations and sites than any scene of this build has.
    const Bytes newer = SaveThatBuildsAtOnce(200, 200);
    WriteBytes(Data / SaveFile, newer);

    const GameRun run = Play();
    EXPECT_EQ(run.Status, 0) << run.Stderr;
    EXPECT_NE(run.Stderr.find("a copy of it was kept as"), std::string::npos) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Game saved"), std::string::npos) << run.Stderr;
    EXPECT_LT(ReadBytes(Data / SaveFile).size(), newer.size()) << "this build wrote what it knows";
    std::vector<std::string> kept;
    for (const std::string& name : FolderEntries(Data))
        if (name.starts_with("save.vorn.newer-"))
            kept.push_back(name);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(Data / kept[0]), newer);
    EXPECT_NE(ReadText(Data / LogFile).find(kept[0]), std::string::npos) << "the log says where it went";

    // The next start reads a file of its own build: nothing more is kept.
    ASSERT_EQ(Play().Status, 0);
    EXPECT_EQ(Occurrences(ReadText(Data / LogFile), "newer-"), 0);
    int copies = 0;
    for (const std::string& name : FolderEntries(Data))
        copies += name.starts_with("save.vorn.newer-");
    EXPECT_EQ(copies, 1);
}

} // namespace
