#pragma once
// The game's one way to make a sound. A process-wide mixer (mixer.h) fed by one output at a time:
//
//   - the device: SDL's audio callback pulls from the mixer on its own thread (the window);
//   - the recording backend: the frame loop pulls each frame's worth of output on the main thread
//     (`AdvanceFrame`) and keeps it, for tests and `--audio-wav` (a WAV of what a run sounded like);
//   - none: every call is accepted and nothing is heard (headless runs, a machine with no sound
//     device, a device that failed to open). Nothing ever fails or waits for want of a device.
//
// Order: the app opens an output (`OpenDevice` or `StartRecording`) before the scene loads,
// calls `AdvanceFrame(dt)` after every frame, `SetPaused` when the app leaves and comes back, and
// `Close` at the end. Content plays through `Play`, `SetMusic` and `SetAmbience`. Main thread.

#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"

#include <filesystem>
#include <vector>

namespace platform
{

class Audio
{
public:
    static constexpr int RecordingRate = 44100; ///< Hz of recordings and WAV files

    /// Opens the default output device. Without one, logs once why and stays silent; false then.
    static bool OpenDevice();
    /// Makes the output a recording: `AdvanceFrame` mixes and keeps what it mixed.
    static void StartRecording();
    /// Closes the device or ends the recording; afterwards nothing is heard.
    static void Close();

    /// An output is open (a device or a recording).
    static bool Running();
    /// Null while nothing is open.
    static Mixer* GetMixer();

    static bool Play(const SoundClip& clip, float volume = 1.0f, float pitch = 1.0f);
    static void SetMusic(const SoundClip* clip, float fadeSeconds);
    static void SetAmbience(const SoundClip* clip, float fadeSeconds);
    /// Kept across outputs: a setting applies to whatever opens next.
    static void SetBusVolume(AudioBus bus, float volume);
    static float BusVolume(AudioBus bus);
    /// The app in the background, or its window hidden: the output holds still until it is back.
    static void SetPaused(bool paused);
    static bool Paused();

    /// The recording backend's clock: mixes `dt` seconds of output (the fraction of a sample that
    /// is left over carries to the next frame). Nothing for a device, which pulls by itself.
    static void AdvanceFrame(float dt);
    /// The recording so far, interleaved stereo at RecordingRate; empty when not recording.
    static const std::vector<float>& Recorded();
    /// Writes the recording as a 16-bit stereo WAV; false when it cannot.
    [[nodiscard]] static bool WriteRecording(const std::filesystem::path& path);
};

/// Records everything mixed and started while it lives, for tests: opens a recording as the output
/// and closes it after.
class AudioCapture
{
public:
    AudioCapture();
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    std::vector<PlayedSound> Played() const;
    /// The starts of clips whose name contains `part`.
    std::vector<PlayedSound> PlayedNamed(std::string_view part) const;
    const std::vector<float>& Samples() const { return Audio::Recorded(); }
    /// The loudest absolute sample in [from, to) seconds of the recording.
    float Peak(double from, double to) const;
};

/// Writes interleaved float samples as a 16-bit PCM WAV file.
[[nodiscard]] bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate,
                            int channels);

} // namespace platform
