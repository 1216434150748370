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

/// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

} // namespace tidewood::test
