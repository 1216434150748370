#pragma once
// The game's mixer: effects on a fixed set of voices, one looping music stream and one looping
// ambience stream, each cross-fading to the next, and a volume per bus. The main thread starts
// and changes sounds; whoever owns the output (the device's callback thread, or the recording
// backend on the main thread) calls `Mix`. Every call takes one short lock, and `Mix` allocates
// nothing.
//
// Limits keep a burst of events from becoming a wall of sound: a clip plays at most its
// `MaxVoices` at once and never sooner than its `MinInterval` after its last start (a play that
// breaks either is dropped, not queued), and all effects share `VoiceCount` voices (a play with
// none free takes over the one nearest its end).
//
// Time is the mixer's own: the samples it has mixed, so a start's time is when it was heard.

#include "platform/audio/sound.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

/// What was started, for recordings and tests.
struct PlayedSound
{
    enum class Kind
    {
        Effect,
        Music,
        Ambience,
    };
    double Time = 0.0; ///< mixer seconds at the start
    std::string Name;  ///< the clip's name
    Kind What = Kind::Effect;
    float Volume = 1.0f;
    float Pitch = 1.0f;
};

class Mixer
{
public:
    static constexpr int VoiceCount = 24;
    static constexpr int Channels = 2; ///< interleaved stereo out

    explicit Mixer(int outputRate);

    int OutputRate() const { return _rate; }

    /// Starts `clip` at `volume` [0, 1] and `pitch` (playback-rate factor, (0, 4]) on its bus.
    /// False when it is dropped: its bus is silent, the mixer is paused, or a limit holds.
    bool Play(const SoundClip& clip, float volume = 1.0f, float pitch = 1.0f);
    /// Cross-fades the music to `clip` (null: to silence) over `fadeSeconds`. The same clip again
    /// changes nothing.
    void SetMusic(const SoundClip* clip, float fadeSeconds);
    /// The same for the ambience.
    void SetAmbience(const SoundClip* clip, float fadeSeconds);
    /// [0, 1]; 0 silences the bus at once and its new plays are dropped.
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const;
    /// Paused, the output is silence and nothing advances or starts.
    void SetPaused(bool paused);
    bool Paused() const;
    /// Keeps every start in `Played()` from now on.
    void SetRecording(bool recording);
    std::vector<PlayedSound> Played() const;
    void ClearPlayed();

    /// Writes `frames` frames of interleaved stereo into `out`. Any thread; allocates nothing.
    void Mix(float* out, int frames);

    /// Mixer seconds: the output mixed so far.
    double Time() const;
    int ActiveVoices() const;

private:
    struct Voice
    {
        std::shared_ptr<const std::vector<std::int16_t>> Samples;
        const SoundClip* Clip = nullptr; ///< identity only, for the per-clip limits
        double Position = 0.0;           ///< in source samples
        double Step = 0.0;               ///< source samples per output frame
        float Gain = 0.0f;
        AudioBus Bus = AudioBus::Effects;
    };
    struct Stream
    {
        std::shared_ptr<const std::vector<std::int16_t>> Samples;
        const SoundClip* Clip = nullptr;
        double Position = 0.0;
        float Gain = 0.0f;   ///< the fade's level now
        float Target = 0.0f; ///< where the fade goes
        float Rate = 0.0f;   ///< gain per output frame
        AudioBus Bus = AudioBus::Music;
    };
    struct Layer
    {
        std::array<Stream, 2> Streams; ///< the one fading in (or playing) and the one fading out
        int Current = 0;
    };
    struct LastStart
    {
        const SoundClip* Clip = nullptr;
        std::uint64_t Frame = 0;
    };

    void SetLayer(Layer& layer, const SoundClip* clip, float fadeSeconds, PlayedSound::Kind kind);
    void MixStream(Stream& stream, float* out, int frames);
    void Record(const SoundClip& clip, PlayedSound::Kind kind, float volume, float pitch);

    const int _rate;
    mutable std::mutex _lock;
    std::array<Voice, VoiceCount> _voices{};
    std::array<LastStart, 64> _lastStarts{};
    Layer _music;
    Layer _ambience;
    std::array<float, 2> _busVolume{1.0f, 1.0f};
    bool _paused = false;
    bool _recording = false;
    std::uint64_t _frames = 0; ///< output frames mixed
    std::vector<PlayedSound> _played;
};

} // namespace platform
