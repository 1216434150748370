#pragma once
// Runs the real game executable in a child process, the way a player's shell or a script would,
// for tests of what the executable does with its data folder, its log and its input files.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tidewood::test
{

struct GameRun
{
    int Status = -1;     ///< exit status; -1 when the process did not exit normally
    bool Started = true; ///< false when the child's `BeforeExec` step failed (the game never ran)
    std::string Stderr;  ///< everything the game wrote to its standard error (its terminal log)
};

struct GameRunOptions
{
    /// Runs in the child just before the game replaces it: the game keeps this process's id and
    /// credentials. Return false to give up (the run reports Started = false).
    std::function<bool()> BeforeExec;
};

/// Runs TIDEWOOD_BINARY with `args` (not including the program name), with standard output and
/// error sent to files in `scratch`, and waits for it.
GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const GameRunOptions& options = {});

/// For tests that run the game many times side by side: a folder holding a copy of the shipped
/// content and the executable beside it (a hard link where it can), as an installed game finds
/// its content. Runs there use `dir/data` as their data folder.
void MakeGameWorker(const std::filesystem::path& dir);

/// Runs `job(dir, i)` for every i below `count`, on up to four workers side by side, each in its own
/// worker folder `base/wN` (MakeGameWorker), in no fixed order; returns when all are done.
void ForEachOnGameWorkers(const std::filesystem::path& base, std::size_t count,
                          const std::function<void(const std::filesystem::path& dir, std::size_t i)>& job);

/// Runs the worker's game with `args` (after the program name, before `--data-dir dir/data`),
/// standard output dropped and standard error to `dir/stderr.txt`; a run still going after
/// `secondsLimit` is ended by its own alarm. Returns the raw wait status.
int RunWorkerGame(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  unsigned secondsLimit);

/// "exit status 2", "killed by signal 11", "still running after 120 s" (the alarm).
std::string DescribeWaitStatus(int status, unsigned secondsLimit);

/// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

} // namespace tidewood::test
