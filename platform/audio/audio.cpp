/*
 * Connects the game's sound calls to one Mixer and drives it from either an SDL device or a
 * recording. Everything belonging to the open output sits in g_output, which Close replaces whole,
 * while bus volumes and the pause flag live outside it and are applied to the next mixer. With a
 * device, SDL's thread calls Mix through DeviceCallback; when recording, AdvanceFrame calls it and
 * appends the result. With no output open, settings are still stored but nothing plays. Recordings
 * can be written out as WAV, and AudioCapture ties one to an object's lifetime.
 */
#include "platform/audio/audio.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace platform
{

namespace
{
/// Frames per device callback: about 12 ms at 44.1 kHz, so a start is heard within a frame.
constexpr int DeviceBufferFrames = 512;
/// A recording stops growing past this (about 90 MB of samples); the run goes on.
constexpr double MaxRecordingSeconds = 15.0 * 60.0;

struct Output
{
    std::unique_ptr<Mixer> MixerInstance;
    SDL_AudioDeviceID Device = 0;
    bool Recording = false;
    std::vector<float> Recorded;
    double Carry = 0.0; ///< output frames owed to the recording from earlier frames
    bool CapReported = false;
};

Output g_output;
// Indexed by AudioBus: ApplySettings reads slot 0 for Effects and slot 1 for Music, so the enum's
// values must keep that order.
std::array<float, 2> g_busVolume{1.0f, 1.0f};
std::atomic<bool> g_paused{false};

void ApplySettings(Mixer& mixer)
{
    mixer.SetBusVolume(AudioBus::Effects, g_busVolume[0]);
    mixer.SetBusVolume(AudioBus::Music, g_busVolume[1]);
    mixer.SetPaused(g_paused);
}

// Runs on SDL's audio thread. SDL gives the length in bytes while Mix wants stereo frames: 4096
// bytes are 4096 / (4 * 2) = 512 frames.
void DeviceCallback(void* user, Uint8* stream, int bytes)
{
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * Mixer::Channels));
}

void Put16(std::ofstream& out, std::uint16_t v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v)
{
    Put16(out, std::uint16_t(v & 0xFFFF));
    Put16(out, std::uint16_t(v >> 16));
}
} // namespace

bool Audio::OpenDevice()
{
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log::Info("No audio ({}): the game plays silently", SDL_GetError());
        return false;
    }
    // None listed means none there: opening the default anyway only makes some drivers complain
    // on the terminal. A driver that cannot list its devices says -1, and gets its try.
    if (SDL_GetNumAudioDevices(0) == 0)
    {
        const char* driver = SDL_GetCurrentAudioDriver();
        Log::Info("No audio device ({} lists none): the game plays silently", driver ? driver : "the driver");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::Channels;
    want.samples = DeviceBufferFrames;
    want.callback = DeviceCallback;
    // SDL converts to whatever the device takes, so the mixer always runs at 44.1 kHz.
    auto mixer = std::make_unique<Mixer>(want.freq);
    // The callback keeps this raw pointer. Moving the unique_ptr into g_output later does not move
    // the Mixer itself, so the pointer stays good until Close.
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        Log::Info("No audio device ({}): the game plays silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_output.Device = device;
    // SDL opens devices paused, so the settings are in place before the unpause below lets the
    // first callback run.
    ApplySettings(*mixer);
    g_output.MixerInstance = std::move(mixer);
    SDL_PauseAudioDevice(g_output.Device, g_paused ? 1 : 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("Audio: {} Hz through {}", have.freq, driver ? driver : "an unnamed driver");
    return true;
}

void Audio::StartRecording()
{
    Close();
    g_output.MixerInstance = std::make_unique<Mixer>(RecordingRate);
    g_output.MixerInstance->SetRecording(true);
    ApplySettings(*g_output.MixerInstance);
    g_output.Recording = true;
}

// Closing the device comes first: SDL runs no callback after that, so the mixer it points at can
// be freed by the assignment. The quit pairs with the init in OpenDevice; a recording has no
// device and skips both.
void Audio::Close()
{
    if (g_output.Device != 0)
    {
        SDL_CloseAudioDevice(g_output.Device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_output = Output{};
}

bool Audio::Running()
{
    return g_output.MixerInstance != nullptr;
}

Mixer* Audio::GetMixer()
{
    return g_output.MixerInstance.get();
}

bool Audio::Play(const SoundClip& clip, float volume, float pitch)
{
    return g_output.MixerInstance && g_output.MixerInstance->Play(clip, volume, pitch);
}

void Audio::SetMusic(const SoundClip* clip, float fadeSeconds)
{
    if (g_output.MixerInstance)
        g_output.MixerInstance->SetMusic(clip, fadeSeconds);
}

void Audio::SetAmbience(const SoundClip* clip, float fadeSeconds)
{
    if (g_output.MixerInstance)
        g_output.MixerInstance->SetAmbience(clip, fadeSeconds);
}

void Audio::SetBusVolume(AudioBus bus, float volume)
{
    g_busVolume[std::size_t(bus)] = std::clamp(volume, 0.0f, 1.0f);
    if (g_output.MixerInstance)
        g_output.MixerInstance->SetBusVolume(bus, volume);
}

float Audio::BusVolume(AudioBus bus)
{
    return g_busVolume[std::size_t(bus)];
}

void Audio::SetPaused(bool paused)
{
    g_paused = paused;
    if (g_output.MixerInstance)
        g_output.MixerInstance->SetPaused(paused);
    if (g_output.Device != 0)
        SDL_PauseAudioDevice(g_output.Device, paused ? 1 : 0);
}

bool Audio::Paused()
{
    return g_paused;
}

void Audio::AdvanceFrame(float dt)
{
    if (!g_output.Recording || !g_output.MixerInstance || !(dt > 0.0f))
        return;
    Mixer& mixer = *g_output.MixerInstance;
    // At 44100 Hz a dt of 0.0167 owes 736.47 frames: 736 are mixed and 0.47 is carried, so the
    // next call owes 736.94 and the third 737.41, which gives 737. Without the carry the recording
    // would fall short of game time.
    g_output.Carry += double(dt) * mixer.OutputRate();
    const int frames = int(g_output.Carry);
    g_output.Carry -= frames;
    if (frames <= 0)
        return;
    std::vector<float>& out = g_output.Recorded;
    if (double(out.size()) / Mixer::Channels / mixer.OutputRate() >= MaxRecordingSeconds)
    {
        if (!g_output.CapReported)
            Log::Warning("The audio recording is {} minutes long; the rest is not kept",
                         MaxRecordingSeconds / 60.0);
        g_output.CapReported = true;
        // Past the cap the mixer still runs, into a throwaway buffer, so voices end, fades finish
        // and its clock moves on as before.
        std::vector<float> scratch(std::size_t(frames) * Mixer::Channels);
        mixer.Mix(scratch.data(), frames);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + std::size_t(frames) * Mixer::Channels);
    mixer.Mix(out.data() + at, frames);
}

const std::vector<float>& Audio::Recorded()
{
    return g_output.Recorded;
}

bool Audio::WriteRecording(const std::filesystem::path& path)
{
    return WriteWav(path, g_output.Recorded, RecordingRate, Mixer::Channels);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate, int channels)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own first eight bytes: 36 bytes of remaining
    // header plus the samples.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, std::uint16_t(channels));
    Put32(out, std::uint32_t(rate));
    Put32(out, std::uint32_t(rate * channels * 2));
    Put16(out, std::uint16_t(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767. Clamping
    // first stops louder samples from wrapping round in the cast.
    for (float s : samples)
        Put16(out, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    // Closing flushes what is still buffered, so a late write failure, such as a full disk, shows
    // in the stream state returned below.
    out.close();
    return bool(out);
}

AudioCapture::AudioCapture()
{
    Audio::StartRecording();
}

AudioCapture::~AudioCapture()
{
    Audio::Close();
}

std::vector<PlayedSound> AudioCapture::Played() const
{
    return Audio::GetMixer() ? Audio::GetMixer()->Played() : std::vector<PlayedSound>{};
}

std::vector<PlayedSound> AudioCapture::PlayedNamed(std::string_view part) const
{
    std::vector<PlayedSound> found;
    for (PlayedSound& p : Played())
        if (p.Name.find(part) != std::string::npos)
            found.push_back(std::move(p));
    return found;
}

float AudioCapture::Peak(double from, double to) const
{
    const std::vector<float>& s = Samples();
    // Seconds become whole frames before the channel count is applied, so the range starts on a
    // left sample: 0.5 s is frame 22050, index 44100. An empty range gives a peak of 0.
    const auto begin = std::size_t(std::max(0.0, from) * Audio::RecordingRate) * Mixer::Channels;
    const auto end =
        std::min(s.size(), std::size_t(std::max(0.0, to) * Audio::RecordingRate) * Mixer::Channels);
    float peak = 0.0f;
    for (std::size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(s[i]));
    return peak;
}

} // namespace platform
