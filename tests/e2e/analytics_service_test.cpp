// The real game sends its design events to the real reference service (scripts/analytics:
// ClickHouse and its collector) and every event it made is stored exactly once, in order, through
// what a phone meets:
//   1. a first game, during which the whole service stops and starts again,
//   2. a second game killed (SIGKILL) while a batch is on its way: the collector is frozen, so the
//      batch sits unanswered; after the kill it wakes, stores the batch and answers no one,
//   3. a third game from the same data folder, which sends what the others left and its own.
// Then the table holds each place of the install's order (0 .. next - 1) once, the queue file is
// empty, and the tutorial's event is there once.
//
// Needs clickhouse-server (scripts/setup --analytics); skipped without it, except in CI (CI=true),
// where a missing service fails. About 25 s in a debug build: three short autoplayed games and two
// service starts.

#include "support/file_fixtures.h"
#include "support/game_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using tidewood::test::ReadText;
using tidewood::test::TempFolder;

/// Games that the test ends itself (a quit signal, a kill) are long enough never to end first; the
/// last one plays a few minutes to its end.
constexpr const char* LongGameMinutes = "600";
constexpr const char* ShortGameMinutes = "6";

bool PortFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

/// A collector port whose two neighbours (ClickHouse's) are free too.
int FreeServicePort()
{
    std::mt19937 draw(static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const int port = 20000 + static_cast<int>(draw() % 20000);
        if (PortFree(port) && PortFree(port + 1) && PortFree(port + 2))
            return port;
    }
    return 0;
}

class Service
{
public:
    Service(fs::path dir, int port) : _dir(std::move(dir)), _port(port) {}
    ~Service() { (void)Run("stop"); }

    /// Runs `scripts/analytics COMMAND`; its output, and whether it succeeded.
    bool Run(const std::string& command, std::string* output = nullptr) const
    {
        const fs::path out = _dir / "script-output.txt";
        const std::string line =
            fmt::format("'{}/scripts/analytics' --dir '{}' --port {} {} > '{}' 2>&1", TIDEWOOD_SOURCE_DIR,
                        _dir.string(), _port, command, out.string());
        const int status = std::system(line.c_str());
        if (output)
            *output = ReadText(out);
        return status == 0;
    }
    /// One query's tab-separated answer.
    std::string Query(const std::string& sql) const
    {
        std::string answer;
        EXPECT_TRUE(Run("query \"" + sql + "\"", &answer)) << answer;
        return answer;
    }
    std::string Endpoint() const { return fmt::format("http://127.0.0.1:{}/events", _port); }
    pid_t CollectorPid() const { return static_cast<pid_t>(std::stol(ReadText(_dir / "collector.pid"))); }

private:
    fs::path _dir;
    int _port;
};

/// Established TCP connections to 127.0.0.1:`port`, from /proc/net/tcp.
int ConnectionsTo(int port)
{
    std::istringstream table(ReadText("/proc/net/tcp"));
    std::string line;
    std::getline(table, line); // the heading
    const std::string remote = fmt::format("0100007F:{:04X}", port);
    int count = 0;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, peer, state;
        fields >> slot >> local >> peer >> state;
        count += peer == remote && state == "01";
    }
    return count;
}

/// The game, autoplaying in the background.
pid_t StartAutoplay(const char* minutes, const fs::path& dataDir, const std::string& endpoint,
                    const fs::path& scratch)
{
    const std::vector<std::string> args{
        TIDEWOOD_BINARY, "--headless",     "--autoplay",           "--minutes", minutes,
        "--data-dir",    dataDir.string(), "--analytics-endpoint", endpoint};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int out = ::open((scratch / "game-output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

/// The queue file's header and events; empty when it is not there yet.
struct QueueState
{
    std::uint64_t NextSeq = 0;
    std::size_t Waiting = 0;
};

QueueState ReadQueue(const fs::path& dataDir)
{
    QueueState state;
    std::istringstream lines(ReadText(dataDir / "analytics-queue.jsonl"));
    std::string line;
    if (!std::getline(lines, line))
        return state;
    const nlohmann::json header = nlohmann::json::parse(line, nullptr, false);
    if (header.is_object() && header["next_seq"].is_number_unsigned())
        state.NextSeq = header["next_seq"].get<std::uint64_t>();
    while (std::getline(lines, line))
        ++state.Waiting;
    return state;
}

template <class Condition> bool PollUntil(Condition condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(AnalyticsService, EveryEventOfGamesThroughAnOutageAndAKillIsStoredOnceInOrder)
{
    if (std::system("command -v clickhouse-server > /dev/null 2>&1") != 0)
    {
        if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "clickhouse-server is missing: .ci/run installs it with scripts/setup --analytics";
        GTEST_SKIP() << "clickhouse-server is not installed (scripts/setup --analytics)";
    }
    const auto started = std::chrono::steady_clock::now();
    TempFolder serviceDir;
    TempFolder dataDir;
    TempFolder scratch;
    const int port = FreeServicePort();
    ASSERT_NE(port, 0);
    Service service(serviceDir.Path(), port);
    std::string output;
    ASSERT_TRUE(service.Run("start", &output)) << output;
    auto stored = [&]
    { return std::stoull("0" + service.Query("SELECT count() FROM tidewood.events FINAL")); };

    // 1. The whole service goes away in the middle of a game and comes back; the game sends what
    //    it made meanwhile once its back-off lets it, and then quits on a signal.
    pid_t game = StartAutoplay(LongGameMinutes, dataDir.Path(), service.Endpoint(), scratch.Path());
    ASSERT_TRUE(PollUntil([&] { return stored() > 0; }, std::chrono::seconds(60)))
        << ReadText(scratch / "game-output.txt");
    ASSERT_TRUE(service.Run("stop", &output)) << output;
    const std::uint64_t madeBeforeOutage = ReadQueue(dataDir.Path()).NextSeq;
    EXPECT_TRUE(PollUntil([&] { return ReadQueue(dataDir.Path()).NextSeq > madeBeforeOutage + 1; },
                          std::chrono::seconds(60)))
        << "no event was made while the service was away";
    ASSERT_TRUE(service.Run("start", &output)) << output;
    EXPECT_TRUE(PollUntil([&] { return stored() > madeBeforeOutage + 1; }, std::chrono::seconds(60)))
        << "what was made during the outage never arrived";
    ::kill(game, SIGTERM);
    int status = WaitForExit(game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(scratch / "game-output.txt");

    // 2. Killed with a batch on its way: the collector takes the connection but is frozen.
    const std::uint64_t madeBeforeKill = ReadQueue(dataDir.Path()).NextSeq;
    const pid_t collector = service.CollectorPid();
    ASSERT_EQ(::kill(collector, SIGSTOP), 0);
    game = StartAutoplay(LongGameMinutes, dataDir.Path(), service.Endpoint(), scratch.Path());
    const bool madeMore = PollUntil([&] { return ReadQueue(dataDir.Path()).NextSeq > madeBeforeKill; },
                                    std::chrono::seconds(60));
    // The post is out once a connection to the frozen collector stands (the kernel takes it for
    // the collector); a moment more, and the request's bytes are in.
    const bool posted = PollUntil([&] { return ConnectionsTo(port) > 0; }, std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(game, SIGKILL);
    status = WaitForExit(game);
    ::kill(collector, SIGCONT);
    ASSERT_TRUE(madeMore) << ReadText(scratch / "game-output.txt");
    ASSERT_TRUE(posted) << "the game never posted to the frozen collector";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before the kill";
    const QueueState left = ReadQueue(dataDir.Path());
    EXPECT_GT(left.Waiting, 0u) << "the kill came after the batch was acknowledged";
    // The woken collector stores the batch nobody waits for: its events are in the table and still
    // in the queue file, so the next start sends them again.
    EXPECT_TRUE(PollUntil([&] { return stored() > madeBeforeKill; }, std::chrono::seconds(30)))
        << "the batch on its way was never stored";

    // 3. The next start sends what was left, the batch stored unacknowledged among it, and its own.
    game = StartAutoplay(ShortGameMinutes, dataDir.Path(), service.Endpoint(), scratch.Path());
    status = WaitForExit(game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(scratch / "game-output.txt");

    const QueueState queue = ReadQueue(dataDir.Path());
    EXPECT_EQ(queue.Waiting, 0u) << "events left unsent";
    ASSERT_GT(queue.NextSeq, madeBeforeKill);
    // Each place of the order once; the install is one; its rows, in that order, came in time order
    // within each game (each headless game stamps its own clock from its start).
    const std::string rows = service.Query("SELECT seq, count(), uniqExact(install_id), any(id), any(time) "
                                           "FROM tidewood.events FINAL GROUP BY seq "
                                           "ORDER BY seq");
    std::istringstream lines(rows);
    std::vector<std::uint64_t> seqs;
    std::string line;
    double lastTime = 0.0;
    int clockRestarts = 0;
    int tutorials = 0;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::uint64_t seq = 0;
        int copies = 0;
        int installs = 0;
        std::string id;
        double time = 0.0;
        fields >> seq >> copies >> installs >> id >> time;
        EXPECT_EQ(copies, 1) << "seq " << seq;
        EXPECT_EQ(installs, 1) << "seq " << seq;
        seqs.push_back(seq);
        clockRestarts += time < lastTime;
        lastTime = time;
        tutorials += id == "onboarding_completed";
    }
    std::vector<std::uint64_t> expected(queue.NextSeq);
    for (std::uint64_t i = 0; i < queue.NextSeq; ++i)
        expected[i] = i;
    EXPECT_EQ(seqs, expected) << rows;
    EXPECT_LE(clockRestarts, 2) << rows;
    EXPECT_EQ(tutorials, 1);
    EXPECT_EQ(std::stoull("0" + service.Query("SELECT uniqExact(install_id) FROM tidewood.events")), 1u);

    std::string funnel;
    EXPECT_TRUE(service.Run("funnel", &funnel)) << funnel;
    EXPECT_NE(funnel.find("tutorial done            1    100%"), std::string::npos) << funnel;
    std::string rowsBeforeMerging = service.Query("SELECT count() FROM tidewood.events");
    rowsBeforeMerging.erase(rowsBeforeMerging.find_last_not_of('\n') + 1);
    std::printf("%llu events stored once each (%s rows before merging), in %.1f s\n%s",
                static_cast<unsigned long long>(queue.NextSeq), rowsBeforeMerging.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                funnel.c_str());
}

} // namespace
