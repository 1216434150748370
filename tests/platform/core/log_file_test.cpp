// The log file: it keeps the runs before this one, never writes through a link, stays within its
// size, and a folder that cannot take it leaves the game logging to the terminal and the feed.

#include "platform/core/log.h"
#include "support/file_fixtures.h"
#include "support/game_process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace platform;
using tidewood::test::FolderEntries;
using tidewood::test::ReadOnlyFolder;
using tidewood::test::ReadText;
using tidewood::test::TempFolder;

// Stops file logging when the test ends, whatever it asserted.
struct FileLogScope
{
    // Tests declare this after their TempFolder. Locals are destroyed in reverse order, so logging
    // is reset while the folder still exists, also when a failed ASSERT leaves the test early.
    ~FileLogScope()
    {
        Log::SetFile("");
        Log::SetConsole(true);
    }
};

// Counts warnings alone: the same text logged as another type does not add to it. Each comparison
// yields 0 or 1, so an entry counts once however often the fragment occurs in it.
int Warnings(const LogCapture& capture, std::string_view fragment)
{
    int count = 0;
    for (const LogCapture::Entry& e : capture.Entries())
        count += e.Type == LogType::Warning && e.Message.find(fragment) != std::string::npos;
    return count;
}

TEST(LogFile, EachStartKeepsTheLogsOfTheLastFewRuns)
{
    TempFolder folder;
    FileLogScope scope;
    const std::string path = (folder / "tidewood.log").string();
    // The current log plus KeptLogFiles older ones hold KeptLogFiles + 1 runs. One run more than
    // that forces the oldest, run 1, to be discarded.
    constexpr int Runs = Log::KeptLogFiles + 2;
    for (int run = 1; run <= Runs; ++run)
    {
        ASSERT_TRUE(Log::SetFile(path));
        Log::Info("run {}", run);
        Log::SetFile("");
    }

    std::vector<std::string> expected = {"tidewood.log"};
    for (int n = 1; n <= Log::KeptLogFiles; ++n)
        expected.push_back("tidewood.log." + std::to_string(n));
    // Compares the whole folder, so a leftover file with a higher suffix would fail here too.
    EXPECT_EQ(FolderEntries(folder.Path()), expected);
    // Index 0 is the current log and a higher suffix is an older run: file n must hold run Runs -
    // n. The last one, n = KeptLogFiles, holds run 2.
    for (int n = 0; n <= Log::KeptLogFiles; ++n)
    {
        const std::string name = n == 0 ? path : path + "." + std::to_string(n);
        const std::string text = ReadText(name);
        // The newline in the search text ends the number, so that "run 1" is not found inside "run
        // 10".
        EXPECT_NE(text.find("run " + std::to_string(Runs - n) + "\n"), std::string::npos)
            << name << ": " << text;
        // The next older run must not be in the same file, which would mean that a start had
        // appended instead of moving the old log aside. For the last file this looks for run 1,
        // which is in none of them.
        EXPECT_EQ(text.find("run " + std::to_string(Runs - n - 1) + "\n"), std::string::npos) << name;
    }
}

TEST(LogFile, ALinkInTheLogsPlaceIsNeitherFollowedNorReplaced)
{
    TempFolder folder;
    FileLogScope scope;
    tidewood::test::WriteBytes(folder / "precious.txt", {'k', 'e', 'e', 'p'});
    const auto link = folder / "tidewood.log";
    // The link has a real target, so opening the path in the usual way would write into
    // precious.txt.
    std::filesystem::create_symlink(folder / "precious.txt", link);
    // Made before SetFile, so that the warning given during the refusal is captured as well.
    LogCapture capture;

    EXPECT_FALSE(Log::SetFile(link.string()));
    Log::Info("after the refusal");

    EXPECT_EQ(ReadText(folder / "precious.txt"), "keep");
    // is_symlink looks at the link itself, not its target, so this fails if the link was replaced
    // by a regular file. The folder listing below also rules out that it was moved aside to a
    // numbered name.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"precious.txt", "tidewood.log"}));
    EXPECT_EQ(Warnings(capture, "is a symbolic link"), 1);
    EXPECT_TRUE(capture.Contains("after the refusal")) << "the feed (and the terminal) still hear everything";
}

TEST(LogFile, AFolderThatCannotTakeTheLogSaysWhyOnceAndKeepsTheLastRunsLog)
{
    TempFolder folder;
    FileLogScope scope;
    const auto path = folder / "tidewood.log";
    tidewood::test::WriteBytes(path, {'o', 'l', 'd'});
    ReadOnlyFolder readOnly(folder.Path());
    // Permission bits do not bind every user; a process running as root, for example, can still
    // write. The premise of the test would then be false.
    if (!readOnly.Works())
        GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
    LogCapture capture;

    EXPECT_FALSE(Log::SetFile(path.string()));
    Log::Info("played on");
    Log::Error("and failed to save");

    // Two more messages follow the refusal, and neither may repeat the warning.
    EXPECT_EQ(Warnings(capture, "this run logs to the terminal only"), 1);
    EXPECT_TRUE(capture.Contains(path.string()));
    EXPECT_TRUE(capture.Contains("Permission denied"));
    EXPECT_TRUE(capture.Contains("played on"));
    // The old log must be neither emptied nor renamed when no new one can be opened.
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"tidewood.log"});
}

TEST(LogFile, AFileThatReachesItsCapMovesAsideAndANewOneGoesOn)
{
    TempFolder folder;
    FileLogScope scope;
    Log::SetConsole(false); // megabytes of filler have no place in the test output
    const auto path = folder / "tidewood.log";
    ASSERT_TRUE(Log::SetFile(path.string()));
    const std::string filler(1000, 'x');
    // Enough lines to pass the cap by a little. With a cap of 1,000,000 bytes this would be 1,010
    // lines, or 1,010,000 bytes of filler before line endings, so the file moves aside once and
    // the rest goes into a new one.
    const std::uint64_t lines = Log::MaxLogFileBytes / filler.size() + 10;
    for (std::uint64_t i = 0; i < lines; ++i)
        Log::Info(filler);
    Log::Info("the last line");
    Log::SetFile("");

    // The cap holds for the file moved aside too, so a line that does not fit has to go into the
    // new file rather than overrun the old one.
    EXPECT_LE(std::filesystem::file_size(path.string() + ".1"), Log::MaxLogFileBytes);
    EXPECT_LE(std::filesystem::file_size(path), Log::MaxLogFileBytes);
    EXPECT_NE(ReadText(path).find("the last line"), std::string::npos);
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"tidewood.log", "tidewood.log.1"}));
}

} // namespace
