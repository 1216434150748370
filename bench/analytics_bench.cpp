// Whether the analytics transport ever holds up a frame. Each iteration is one Scene::Tick of
// 10,000 components with an Update (the frame benchmark's load) in which one component sends a
// design event: a hundred times the game's busiest rate, so the queue, its durable writes and its
// failing posts run all the time. The same frame with the events going:
//   AnalyticsFrame/Off            nowhere (no sink): the frame alone
//   AnalyticsFrame/LocalFile      to analytics.jsonl (the default without an endpoint)
//   AnalyticsFrame/DeadEndpoint   to a collector address where nothing listens (connection refused,
//                                 then the back-off)
//   AnalyticsFrame/SilentEndpoint to a collector that takes the connection and never answers (each
//                                 post hangs until its 15 s time-out)
// Counters: per_frame_us (bench/wall_clock.h), worst_frame_us (the slowest single frame) and
// queued (events the queue file held at the end: it fills while the service is away).
//   build/release/bench/analytics_bench

#include "bench/wall_clock.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/analytics.h"
#include "platform/services/analytics_transport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace platform;

constexpr float FrameTime = 1.0f / 64.0f;
constexpr int Components = 10000;

class Busy final : public Component
{
public:
    TIDEWOOD_COMPONENT(Busy)
    void Update() override { _elapsed += Time::DeltaTime(); }

private:
    float _elapsed = 0.0f; ///< seconds
};

class Purchaser final : public Component
{
public:
    TIDEWOOD_COMPONENT(Purchaser)
    void Update() override { Analytics::NewDesignEvent("purchase:chef:speed_upgrade", 1.0f); }
};

/// A listening socket on a free loopback port that never accepts: the kernel completes the
/// connection, and the request then waits for an answer that never comes.
class SilentCollector
{
public:
    SilentCollector()
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(_fd, 64) == 0 &&
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            _port = ntohs(address.sin_port);
    }
    ~SilentCollector() { ::close(_fd); }
    int Port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

/// A port on loopback where nothing listens.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd); // bound, never listened on, and closed: refused from now on
    return port;
}

enum class Sink
{
    Off,
    LocalFile,
    DeadEndpoint,
    SilentEndpoint,
};

std::size_t QueuedEvents(const std::filesystem::path& folder)
{
    std::ifstream in(folder / AnalyticsQueueFile);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines > 0 ? lines - 1 : 0; // less the header
}

void AnalyticsFrame(benchmark::State& state, Sink sink)
{
    Log::SetConsole(false); // the failing posts' warnings would fill the table
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / fmt::format("tidewood_analytics_bench_{}", ::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SilentCollector silent;
    std::string endpoint;
    if (sink == Sink::DeadEndpoint)
        endpoint = fmt::format("http://127.0.0.1:{}/events", ClosedPort());
    if (sink == Sink::SilentEndpoint)
        endpoint = fmt::format("http://127.0.0.1:{}/events", silent.Port());
    if (sink == Sink::LocalFile)
        Analytics::SetSink(MakeFileAnalyticsSink(folder / "analytics.jsonl"));
    if (!endpoint.empty())
    {
        // The game's own sink (what Analytics::Initialize makes for an endpoint), with a short
        // drain so that closing it after a run does not give a silent service its two seconds.
        AnalyticsTransportOptions options;
        options.DataFolder = folder;
        options.Version = "bench";
        options.Platform = std::string(AnalyticsPlatform());
        options.DrainSeconds = std::chrono::milliseconds(100);
        Analytics::SetSink(MakeAnalyticsTransportSink(std::move(options), MakeHttpAnalyticsPoster(endpoint)));
    }

    Scene scene;
    for (int i = 0; i < Components; ++i)
        scene.CreateObject("Object").AddComponent<Busy>();
    scene.CreateObject("Purchaser").AddComponent<Purchaser>();
    scene.Tick(FrameTime); // the Starts, out of the measured frames

    double worst = 0.0;
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        scene.Tick(FrameTime);
        worst = std::max(
            worst,
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    clock.Report(state, Components);
    state.counters["worst_frame_us"] = worst;

    Analytics::Flush();
    state.counters["queued"] = static_cast<double>(QueuedEvents(folder));
    Analytics::SetSink(nullptr); // gives a silent service its drain, then cuts the post short
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(AnalyticsFrame, Off, Sink::Off)->Name("AnalyticsFrame/Off")->UseRealTime();
BENCHMARK_CAPTURE(AnalyticsFrame, LocalFile, Sink::LocalFile)
    ->Name("AnalyticsFrame/LocalFile")
    ->UseRealTime();
BENCHMARK_CAPTURE(AnalyticsFrame, DeadEndpoint, Sink::DeadEndpoint)
    ->Name("AnalyticsFrame/DeadEndpoint")
    ->UseRealTime();
BENCHMARK_CAPTURE(AnalyticsFrame, SilentEndpoint, Sink::SilentEndpoint)
    ->Name("AnalyticsFrame/SilentEndpoint")
    ->UseRealTime();

} // namespace
