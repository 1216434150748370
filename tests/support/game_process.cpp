/*
 * Starts the game executable in child processes with fork and exec, waits for them and reports how
 * they ended. RunGame makes a single run and gathers its exit status and error text into a
 * GameRun. ForEachOnGameWorkers prepares one folder per worker through MakeGameWorker, then lets
 * threads draw job indices from a shared counter; a job can pass its folder to RunWorkerGame and
 * the result to DescribeWaitStatus.
 */
#include "support/game_process.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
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
        // Runs after the redirection, so whatever the hook prints lands in the scratch files too.
        if (options.BeforeExec && !options.BeforeExec())
            ::_exit(NotStarted);
        std::vector<char*> raw;
        for (const std::string& a : argv)
            raw.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null; the other pointers borrow from
        // `argv`, which must stay unchanged until the call.
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    GameRun run;
    // A child killed by a signal gives -1. A failed exec gives 127 and still counts as Started.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Started = run.Status != NotStarted;
    run.Stderr = ReadText(err);
    return run;
}

void MakeGameWorker(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    // No overwrite option is given, so the copy throws if `dir` already holds these files.
    std::filesystem::copy(TIDEWOOD_ASSETS_DIR, dir / "assets", std::filesystem::copy_options::recursive);
    std::error_code ec;
    // Hard links cannot cross file systems; the error code overload reports that without throwing,
    // and the copy takes over.
    std::filesystem::create_hard_link(TIDEWOOD_BINARY, dir / "tidewood", ec);
    if (ec)
        std::filesystem::copy_file(TIDEWOOD_BINARY, dir / "tidewood");
}

namespace
{
std::filesystem::path WorkerFolder(const std::filesystem::path& base, unsigned worker)
{
    // Appended, not "w" + ...: GCC 12 at -O3 takes the temporary's length for unbounded and fails the
    // build with a false stringop-overflow.
    std::string name = "w";
    name += std::to_string(worker);
    return base / name;
}
} // namespace

void ForEachOnGameWorkers(const std::filesystem::path& base, std::size_t count,
                          const std::function<void(const std::filesystem::path& dir, std::size_t i)>& job)
{
    // hardware_concurrency may return 0 when it cannot tell, which becomes 1 worker; 16 cores
    // become 4.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned w = 0; w < workers; ++w)
        MakeGameWorker(WorkerFolder(base, w));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back(
            [&, w]
            {
                const std::filesystem::path dir = WorkerFolder(base, w);
                // The atomic increment hands each index to one thread only. With count 3, the
                // draws 0, 1 and 2 run jobs, and a thread stops at its first draw of 3 or more.
                for (std::size_t i = next++; i < count; i = next++)
                    job(dir, i);
            });
    for (std::thread& t : threads)
        t.join();
}

int RunWorkerGame(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  unsigned secondsLimit)
{
    std::vector<std::string> argv = {(dir / "tidewood").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--data-dir", (dir / "data").string()});
    const std::string err = (dir / "stderr.txt").string();
    // Built before the fork because other worker threads may be running: the child has only the
    // forking thread, and allocating there could wait forever on a lock another thread held.
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    // The child's alarm survives execv, so the time limit keeps counting inside the game, and
    // SIGALRM's default action ends it.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int devNull = ::open("/dev/null", O_WRONLY);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::alarm(secondsLimit);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::string DescribeWaitStatus(int status, unsigned secondsLimit)
{
    // SIGALRM is taken to mean the time limit; with a limit of 120 it reads "still running after
    // 120 s".
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "still running after " + std::to_string(secondsLimit) + " s"
                                           : "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace tidewood::test
