// What the game's sound costs: the mixer's processor time per 10 ms of output with the music, the
// ambience and a full set of effect voices playing, and the memory and load time of the rendered
// bank. The clips are the shipped ones (audio/cues.json), rendered as the game renders them.
//
// Targets: at most 0.2 ms of processor time per 10 ms of audio, every voice busy (the counter
// "ms_per_10ms_audio"); the whole bank at most 2 MB ("bank_bytes").

#include "game/presentation/sound_cues.h"
#include "game/register.h"
#include "platform/app/app.h"
#include "platform/assets/asset_database.h"
#include "platform/audio/mixer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace
{

const game::SoundCues& ShippedCues(platform::AssetDatabase& db)
{
    static bool registered = false;
    if (!registered)
    {
        platform::RegisterPlatformComponents();
        game::RegisterGameComponents();
        registered = true;
    }
    const game::SoundCues* cues = nullptr;
    if (!db.Load("audio/cues.json", cues).Ok() || !cues)
        throw std::runtime_error("audio/cues.json does not load");
    return *cues;
}

double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_MixTenMillisecondsWithEveryVoiceBusy(benchmark::State& state)
{
    platform::AssetDatabase db(TIDEWOOD_ASSETS_DIR);
    const game::SoundCues& cues = ShippedCues(db);
    const std::vector<const platform::SoundClip*> clips = cues.AllClips();
    constexpr int Rate = 44100;
    constexpr int Frames = Rate / 100; // 10 ms
    platform::Mixer mixer(Rate);
    mixer.SetMusic(&cues.ForestMusic->Clip(), 0.0f);
    mixer.SetAmbience(&cues.ForestAmbience->Clip(), 0.0f);
    // Copies without the per-clip limits, so every voice can be kept busy.
    std::vector<platform::SoundClip> effects;
    for (const platform::SoundClip* c : clips)
        if (c->MaxVoices > 1 || c->Bus == platform::AudioBus::Effects)
        {
            platform::SoundClip copy = *c;
            copy.MaxVoices = platform::Mixer::VoiceCount;
            copy.MinInterval = 0.0f;
            effects.push_back(copy);
        }
    std::vector<float> out(std::size_t(Frames) * platform::Mixer::Channels);
    std::size_t next = 0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        while (mixer.ActiveVoices() < platform::Mixer::VoiceCount)
        {
            const float pitch = 1.0f + 0.01f * float(next % 20);
            (void)mixer.Play(effects[next % effects.size()], 0.8f, pitch);
            ++next;
        }
        const double start = ThreadCpuSeconds();
        mixer.Mix(out.data(), Frames);
        cpu += ThreadCpuSeconds() - start;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ms_per_10ms_audio"] = cpu * 1e3 / double(state.iterations());
    state.counters["voices"] = platform::Mixer::VoiceCount;
}
BENCHMARK(BM_MixTenMillisecondsWithEveryVoiceBusy);

void BM_RenderTheWholeBank(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // A fresh database each time: a definition renders once, on its first use.
        platform::AssetDatabase db(TIDEWOOD_ASSETS_DIR);
        const game::SoundCues& cues = ShippedCues(db);
        bytes = 0;
        for (const platform::SoundClip* clip : cues.AllClips())
            bytes += clip->Bytes();
    }
    state.counters["bank_bytes"] = double(bytes);
    state.counters["bank_KiB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_RenderTheWholeBank)->Unit(benchmark::kMillisecond);

} // namespace
