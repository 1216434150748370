// Every file the real executable reads is a regular file under its kind's size, or the run says so:
// a content file, a replay or the report of --compare that is a pipe, a device, a folder or too
// large stops the start with status 2 naming the file, at once (a pipe never blocks it, /dev/zero
// is never read); a save in such a state is kept aside and the game starts fresh, as for any
// damaged save. And a quit signal that no frame loop is there to see (the start stuck opening a
// pipe, the outputs stuck after the last frame) still ends the run within a second or so.

#include "support/game_process.h"
#include "support/temp_content.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

/// Longer than any of these runs takes; a run that blocks is killed by its own alarm.
constexpr unsigned ReadCaseSecondsLimit = 60;

struct ReadCase
{
    const char* Name;
    /// Puts the bad file in place under `dir` (which holds a copy of the content in `assets/` and the
    /// data folder `data/`) and returns the switches of the run.
    std::function<std::vector<std::string>(const fs::path& dir)> Arrange;
    int Status;
    const char* Said; ///< a part of the message, the file's path put in for "{}"
    const char* File; ///< the path the message names, relative to `dir`
};

const char* const WoodPrefabFile = "assets/prefabs/items/wood.prefab.json";

void ReplaceByFifo(const fs::path& file)
{
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
}

void ReplaceByLink(const fs::path& file, const fs::path& target)
{
    fs::remove(file);
    fs::create_symlink(target, file);
}

void WriteLarge(const fs::path& file, std::size_t bytes)
{
    // A comment makes it still a well-formed content file: only its size is wrong.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "// " << std::string(bytes, 'x') << "\n{ \"objects\": [] }\n";
}

std::vector<std::string> Headless(const fs::path& dir, std::vector<std::string> more = {})
{
    std::vector<std::string> args = {
        "--headless",           "--frames", "5", "--content", (dir / "assets").string(), "--data-dir",
        (dir / "data").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> Compare(const fs::path& dir, const fs::path& earlier)
{
    return {"--headless", "--autoplay",
            "--minutes",  "1",
            "--data-dir", (dir / "data").string(),
            "--report",   (dir / "report.html").string(),
            "--compare",  earlier.string()};
}

class BoundedRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(BoundedRead, IsARegularFileUnderItsLimitOrTheRunSaysWhichFileAndWhy)
{
    const ReadCase& c = GetParam();
    tidewood::test::TempContent dir;
    fs::copy(TIDEWOOD_ASSETS_DIR, dir.Root() / "assets", fs::copy_options::recursive);
    fs::create_directories(dir.Root() / "data");
    const std::vector<std::string> args = c.Arrange(dir.Root());
    tidewood::test::GameRunOptions options;
    options.BeforeExec = []
    {
        ::alarm(ReadCaseSecondsLimit); // survives the exec: a blocked run ends as a signal, not a hang
        return true;
    };
    const tidewood::test::GameRun run = tidewood::test::RunGame(args, dir.Root(), options);
    EXPECT_EQ(run.Status, c.Status) << run.Stderr;
    std::string said = c.Said;
    for (auto at = said.find("{}"); at != std::string::npos; at = said.find("{}"))
        said.replace(at, 2, (dir.Root() / c.File).string());
    EXPECT_NE(run.Stderr.find(said), std::string::npos) << "wanted: " << said << "\n" << run.Stderr;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfFile, BoundedRead,
    ::testing::Values(
        ReadCase{"ContentFileThatIsAPipe",
                 [](const fs::path& dir)
                 {
                     ReplaceByFifo(dir / WoodPrefabFile);
                     return Headless(dir);
                 },
                 2,
                 "prefabs/items/wood.prefab.json: '{}' is a pipe (FIFO), not a regular file; a content file "
                 "must be one",
                 WoodPrefabFile},
        ReadCase{"ContentFileLinkedToDevZero",
                 [](const fs::path& dir)
                 {
                     ReplaceByLink(dir / WoodPrefabFile, "/dev/zero");
                     return Headless(dir);
                 },
                 2, "'{}' is a symbolic link to a device, not a regular file", WoodPrefabFile},
        ReadCase{"ContentFileThatIsAFolder",
                 [](const fs::path& dir)
                 {
                     fs::remove(dir / WoodPrefabFile);
                     fs::create_directories(dir / WoodPrefabFile);
                     return Headless(dir);
                 },
                 2, "'{}' is a folder, not a regular file", WoodPrefabFile},
        ReadCase{"SceneOverTheContentSizeLimit",
                 [](const fs::path& dir)
                 {
                     WriteLarge(dir / "assets/scenes/huge.scene.json", 5u << 20);
                     return Headless(dir, {"--scene", "scenes/huge.scene.json"});
                 },
                 2, "scenes/huge.scene.json: '{}' is 5242902 bytes; a content file may hold at most 4194304",
                 "assets/scenes/huge.scene.json"},
        ReadCase{"ReplayThatIsAPipe",
                 [](const fs::path& dir)
                 {
                     ReplaceByFifo(dir / "replay.jsonl");
                     return std::vector<std::string>{"--headless", "--data-dir", (dir / "data").string(),
                                                     "--replay", (dir / "replay.jsonl").string()};
                 },
                 2, "cannot read the replay file: '{}' is a pipe (FIFO)", "replay.jsonl"},
        ReadCase{"ReplayLinkedToDevUrandom",
                 [](const fs::path& dir)
                 {
                     ReplaceByLink(dir / "replay.jsonl", "/dev/urandom");
                     return std::vector<std::string>{"--headless", "--data-dir", (dir / "data").string(),
                                                     "--replay", (dir / "replay.jsonl").string()};
                 },
                 2, "'{}' is a symbolic link to a device", "replay.jsonl"},
        ReadCase{"EarlierReportThatIsAFolder",
                 [](const fs::path& dir)
                 {
                     fs::create_directories(dir / "earlier.json");
                     return Compare(dir, dir / "earlier.json");
                 },
                 2,
                 "--compare {}: '{}' is a folder, not a regular file; a report to compare with must be one",
                 "earlier.json"},
        ReadCase{"EarlierReportLinkedToDevZero",
                 [](const fs::path& dir)
                 {
                     ReplaceByLink(dir / "earlier.json", "/dev/zero");
                     return Compare(dir, dir / "earlier.json");
                 },
                 2, "'{}' is a symbolic link to a device", "earlier.json"},
        ReadCase{"EarlierReportThatIsAPipe",
                 [](const fs::path& dir)
                 {
                     ReplaceByFifo(dir / "earlier.json");
                     return Compare(dir, dir / "earlier.json");
                 },
                 2, "'{}' is a pipe (FIFO)", "earlier.json"},
        ReadCase{"EarlierReportOverItsLimit",
                 [](const fs::path& dir)
                 {
                     WriteLarge(dir / "earlier.json", 5u << 20);
                     return Compare(dir, dir / "earlier.json");
                 },
                 2, "a report to compare with may hold at most 4194304", "earlier.json"},
        // A save is the player's: a wrong one is kept aside and play goes on from a fresh record.
        ReadCase{"SaveThatIsAPipe",
                 [](const fs::path& dir)
                 {
                     ReplaceByFifo(dir / "data/save.vorn");
                     return Headless(dir);
                 },
                 0, "'{}' is a pipe (FIFO), not a regular file", "data/save.vorn"},
        ReadCase{"SaveLinkedToDevZero",
                 [](const fs::path& dir)
                 {
                     ReplaceByLink(dir / "data/save.vorn", "/dev/zero");
                     return Headless(dir);
                 },
                 0, "'{}' is a symbolic link, which a file of ours may not be", "data/save.vorn"}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.Name); });

struct StuckCase
{
    const char* Name;
    const char* Output;           ///< the output switch whose file is a pipe nobody reads
    const char* ReadyWhenLogSays; ///< the signal goes once the log shows this
    int Status;
};

class QuitWhileStuck : public ::testing::TestWithParam<StuckCase>
{
};

TEST_P(QuitWhileStuck, EndsTheRunPromptlyInsteadOfWaitingForAFrame)
{
    const StuckCase& c = GetParam();
    tidewood::test::TempContent dir;
    ASSERT_EQ(::mkfifo((dir.Root() / "out.fifo").c_str(), 0644), 0); // nobody ever reads it
    const fs::path log = dir.Root() / "game.log";
    std::vector<std::string> args = {TIDEWOOD_BINARY, "--headless",
                                     "--frames",      "5",
                                     "--data-dir",    (dir.Root() / "data").string(),
                                     c.Output,        (dir.Root() / "out.fifo").string()};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::alarm(ReadCaseSecondsLimit);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ReadCaseSecondsLimit / 2);
    while (tidewood::test::ReadText(log).find(c.ReadyWhenLogSays) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(tidewood::test::ReadText(log).find(c.ReadyWhenLogSays), std::string::npos)
        << tidewood::test::ReadText(log);
    // Stuck now: opening a pipe without a reader waits for ever.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string said = tidewood::test::ReadText(log);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (" << ReadCaseSecondsLimit
                                   << " s alarm: it never quit)\n"
                                   << said;
    EXPECT_EQ(WEXITSTATUS(status), c.Status) << said;
    EXPECT_NE(said.find("Quitting on SIGTERM at once"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, QuitWhileStuck,
    ::testing::Values(
        // The record file opens before the scene loads: the start itself is stuck. No output was
        // asked for that the run then lacks, so it is a normal quit.
        StuckCase{"StartOpeningTheRecordFile", "--record", "Tidewood ", 0},
        // The dump is written after the last frame; the run asked for it and goes without.
        StuckCase{"AfterTheLastFrameWritingTheDump", "--dump", "Ran 5 frames headless", 1}),
    [](const ::testing::TestParamInfo<StuckCase>& p) { return std::string(p.param.Name); });

} // namespace
