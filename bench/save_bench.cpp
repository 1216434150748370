// What a save costs the frame, and how often the disk is really written while money is collected.
//
// Targets: a save on the calling thread (serialise + hand over) at most 20 us at the 99th percentile;
// at most one durable write per second while saves are asked for 40 times a second; the pending
// save made durable when the app goes to the background in at most 50 ms at the 99th percentile
// (phones give an app a few seconds there; the player should not see the stall on focus loss).

#include "bench/wall_clock.h"
#include "game/data/money.h"
#include "game/data/save_file.h"
#include "platform/services/background_writer.h"
#include "platform/services/durable_file.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tidewood-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("could not create a scratch folder");
        _path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

game::SaveData SceneRecord(std::size_t producers, std::size_t sites)
{
    game::SaveData data = game::MakeDefaultSaveData(producers, std::vector<std::uint16_t>(sites, 30));
    data.OnboardingCompleted = true;
    return data;
}

double Percentile(std::vector<double>& samples, double fraction)
{
    const auto at =
        samples.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

// One money pickup as the wallet does it: change the record, then Write (serialise + hand over).
void BM_SaveOnCallingThread(benchmark::State& state)
{
    ScratchFolder folder;
    game::SaveFile file(folder.Path());
    game::SaveData data =
        SceneRecord(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    std::vector<double> microseconds;
    microseconds.reserve(static_cast<std::size_t>(state.max_iterations));

    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        data.PlayerMoney = game::AddMoneySaturating(data.PlayerMoney, 2);
        file.Write(data);
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    clock.Report(state, 0);
    file.Flush();

    state.counters["p50_us"] = Percentile(microseconds, 0.50);
    state.counters["p99_us"] = Percentile(microseconds, 0.99);
    state.counters["max_us"] = *std::max_element(microseconds.begin(), microseconds.end());
    state.counters["durable_writes"] = static_cast<double>(file.WriteCount());
    state.SetLabel("producers/sites");
}
BENCHMARK(BM_SaveOnCallingThread)->Args({8, 12})->Args({255, 255})->Iterations(200000)->UseRealTime();

// Money collected for a few seconds: 40 saves a second, as a pile of banknotes asks for them. The
// write count is polled every millisecond to time the gaps between finished durable writes; the rate
// is one over the mean gap (counting writes in a window would credit the first, immediate write to
// it). The writer spaces write starts; finish times also vary with how long each fsync takes.
void BM_DurableWritesWhileSaving40TimesASecond(benchmark::State& state)
{
    constexpr auto SaveInterval = std::chrono::milliseconds(25);
    constexpr auto PollInterval = std::chrono::milliseconds(1);
    const auto duration = std::chrono::seconds(state.range(0));
    for (auto _ : state)
    {
        ScratchFolder folder;
        game::SaveFile file(folder.Path());
        game::SaveData data = SceneRecord(8, 12);
        int saves = 0;
        std::vector<Clock::time_point> writesSeen;
        std::uint64_t lastCount = 0;
        const auto start = Clock::now();
        auto nextSave = start;
        for (auto now = start; now < start + duration; now = Clock::now())
        {
            if (now >= nextSave)
            {
                data.PlayerMoney = game::AddMoneySaturating(data.PlayerMoney, 2);
                file.Write(data);
                ++saves;
                nextSave += SaveInterval;
            }
            if (const std::uint64_t count = file.WriteCount(); count != lastCount)
            {
                writesSeen.insert(writesSeen.end(), count - lastCount, now);
                lastCount = count;
            }
            std::this_thread::sleep_for(PollInterval);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        file.Flush();

        double minGap = 0.0, meanGap = 0.0;
        if (writesSeen.size() > 1)
        {
            minGap = 1e9;
            for (std::size_t i = 1; i < writesSeen.size(); ++i)
                minGap = std::min(minGap,
                                  std::chrono::duration<double>(writesSeen[i] - writesSeen[i - 1]).count());
            meanGap = std::chrono::duration<double>(writesSeen.back() - writesSeen.front()).count() /
                      static_cast<double>(writesSeen.size() - 1);
        }
        state.counters["saves_per_s"] = saves / seconds;
        state.counters["durable_writes"] = static_cast<double>(writesSeen.size());
        state.counters["min_completion_gap_s"] = minGap;
        state.counters["saves_per_write"] =
            writesSeen.empty() ? 0.0 : saves / static_cast<double>(writesSeen.size());
        state.counters["durable_writes_per_s"] = meanGap > 0.0 ? 1.0 / meanGap : 0.0;
    }
}
BENCHMARK(BM_DurableWritesWhileSaving40TimesASecond)
    ->Arg(5)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// For scale: one durable write (temporary file, fsync, rename, folder fsync) on this disk.
void BM_OneDurableWrite(benchmark::State& state)
{
    ScratchFolder folder;
    const std::vector<std::uint8_t> bytes = game::SerializeSaveData(SceneRecord(8, 12));
    tidewood::bench::WallClock clock;
    for (auto _ : state)
        if (!platform::WriteFileDurably(folder.Path() / "save.vorn", bytes))
            state.SkipWithError("the durable write failed");
    clock.Report(state, 0);
}
BENCHMARK(BM_OneDurableWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the app's handler costs when it goes to the background with a save waiting: a purchase
// right after the last write is held back by the writer's interval, then FlushAll writes it.
void BM_PendingSaveMadeDurableOnBackground(benchmark::State& state)
{
    ScratchFolder folder;
    game::SaveFile file(folder.Path());
    game::SaveData data = SceneRecord(8, 12);
    file.Write(data);
    file.Flush();
    std::vector<double> milliseconds;
    for (auto _ : state)
    {
        data.PlayerMoney = game::AddMoneySaturating(data.PlayerMoney, 2);
        file.Write(data);
        const auto start = Clock::now();
        if (platform::BackgroundWriter::FlushAll() != 1)
            state.SkipWithError("the save was not waiting in the writer");
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["p50_ms"] = Percentile(milliseconds, 0.50);
    state.counters["p99_ms"] = Percentile(milliseconds, 0.99);
    state.counters["max_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
}
BENCHMARK(BM_PendingSaveMadeDurableOnBackground)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
