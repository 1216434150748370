/*
 * Forks a child that sends its output to files and then becomes the game, while the parent waits
 * and turns the wait status into a GameRun.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewood::test
{

namespace
{
// Tells a failed BeforeExec from the game's own statuses (0, 1, 2) and from a failed exec (127).
constexpr int NotStarted = 126;
} // namespace

GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const GameRunOptions& options)
{
    const std::filesystem::path out = scratch / "game_stdout.txt", err = scratch / "game_stderr.txt";
    std::vector<std::string> argv = {TIDEWOOD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, STDOUT_FILENO);
        ::dup2(e, STDERR_FILENO);
        // The hook runs after the redirection, so what it prints to standard error ends up in
        // Stderr too. Leaving by _exit skips the exit handlers and stdio buffers copied from the
        // test process.
        if (options.BeforeExec && !options.BeforeExec())
            ::_exit(NotStarted);
        std::vector<char*> raw;
        for (const std::string& a : argv)
            raw.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null.
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    GameRun run;
    // A child killed by a signal has no exit status and gives -1, which still counts as started.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Started = run.Status != NotStarted;
    run.Stderr = ReadText(err);
    return run;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace tidewood::test
