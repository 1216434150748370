#pragma once
// Sounds made from their definitions: every effect, the music and the ambience are synthesised by
// the game from small content files, so a designer tunes a JSON file and hears it on the next run,
// and the download carries a few kilobytes of text instead of recordings.
//
//   assets/audio/*.sound.json, one sound (an effect, or the instrument of a loop):
//     { "type": "Sound",
//       "Wave": "Triangle",            // Sine | Square | Triangle | Saw | Noise
//       "Frequency": 660,              // Hz at the start; "FrequencyEnd" sweeps to it (0: no sweep)
//       "Duration": 0.12,              // seconds the note is held; the release comes after
//       "Attack": 0.005, "Decay": 0.05, "Sustain": 0.4, "Release": 0.06,
//       "Noise": 0.1,                  // white noise mixed in [0, 1]
//       "LowPass": 4000, "HighPass": 0, // one-pole filters, Hz (0: off)
//       "Tremolo": [4, 0.3],           // rate Hz and depth [0, 1]
//       "Arpeggio": [0, 4, 7], "ArpeggioStep": 0.05, // semitones, each a step later
//       "Volume": 0.6,
//       "MaxVoices": 3, "MinInterval": 0.04 }  // how many at once; seconds between two starts
//
//   assets/audio/*.loop.json, a looping piece (a zone's music or ambience) of sounds on a beat grid:
//     { "type": "MusicLoop", "Tempo": 112, "Beats": 16, "Bus": "Music", "Volume": 0.5,
//       "Tracks": [ { "Instrument": "audio/pluck.sound.json", "Volume": 0.7,
//                     "Notes": [[0, 0, 1], [1, 7, 0.5]] } ] }   // [beat, semitones, beats held]
//
// A definition is rendered once, the first time its clip is asked for (the sound listener asks for
// all of its sounds at start), to 16-bit mono at `SampleRate`. A loop's notes that ring past its
// end wrap round to its start, so it repeats without a seam.

#include "platform/assets/registry.h"
#include "platform/core/fields.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform
{

/// Where a sound's volume is set: the player's sound-effects and music volumes.
enum class AudioBus
{
    Effects = 0, ///< effects and the zones' ambience
    Music = 1,
};

enum class Waveform
{
    Sine = 0,
    Square = 1,
    Triangle = 2,
    Saw = 3,
    Noise = 4,
};

template <> struct EnumNames<AudioBus>
{
    static std::span<const EnumEntry> Get();
};
template <> struct EnumNames<Waveform>
{
    static std::span<const EnumEntry> Get();
};

/// Rendered samples and how the mixer may play them. Shared: a voice keeps its samples alive.
struct SoundClip
{
    static constexpr int SampleRate = 22050; ///< Hz; plenty for these sounds, half the memory of 44.1k

    std::string Name; ///< the definition's file, for logs and recordings
    std::shared_ptr<const std::vector<std::int16_t>> Samples;
    AudioBus Bus = AudioBus::Effects;
    float Volume = 1.0f;      ///< [0, 1], on top of each play's volume
    int MaxVoices = 4;        ///< plays of this clip sounding at once, at most
    float MinInterval = 0.0f; ///< seconds: a play sooner than this after the last start is dropped

    std::size_t Bytes() const { return Samples ? Samples->size() * sizeof(std::int16_t) : 0; }
    float Seconds() const { return Samples ? float(Samples->size()) / float(SampleRate) : 0.0f; }
};

/// One synthesised sound: see the top of this file.
class Sound final : public DataAsset
{
public:
    TIDEWOOD_ASSET(Sound)

    Waveform Wave = Waveform::Sine;
    float Frequency = 440.0f;    ///< Hz at the start [> 0]
    float FrequencyEnd = 0.0f;   ///< Hz at the end of the note, swept exponentially; 0: no sweep
    float Duration = 0.1f;       ///< seconds held before the release (0, 30]
    float Attack = 0.005f;       ///< seconds [>= 0]
    float Decay = 0.05f;         ///< seconds [>= 0]
    float Sustain = 0.7f;        ///< level held after the decay [0, 1]
    float Release = 0.05f;       ///< seconds after Duration [>= 0]
    float Noise = 0.0f;          ///< white noise mixed in [0, 1]
    float LowPass = 0.0f;        ///< one-pole low-pass cutoff, Hz; 0: off
    float HighPass = 0.0f;       ///< one-pole high-pass cutoff, Hz; 0: off
    glm::vec2 Tremolo{0.0f};     ///< rate Hz [>= 0], depth [0, 1]
    std::vector<float> Arpeggio; ///< semitones; each note of the sound starts ArpeggioStep later
    float ArpeggioStep = 0.05f;  ///< seconds [> 0]
    float Volume = 0.5f;         ///< [0, 1]
    AudioBus Bus = AudioBus::Effects;
    int MaxVoices = 4;         ///< [1, 16]
    float MinInterval = 0.03f; ///< seconds [>= 0]

    void Reflect(FieldVisitor& v) override;
    ContentProblem CheckContent() const override;

    /// Seconds of sound the definition makes, release and arpeggio included.
    float Length() const;
    /// The rendered clip; renders on the first call. Main thread.
    const SoundClip& Clip() const;
    /// Adds the sound, `semitones` up and held for `held` seconds, into `out` at sample `start`
    /// scaled by `gain`; samples past the end wrap to the start when `wrap`, else are dropped.
    void RenderInto(std::vector<float>& out, std::size_t start, float semitones, float held, float gain,
                    bool wrap, std::uint32_t seed) const;

private:
    mutable std::shared_ptr<SoundClip> _clip;
};

struct MusicTrack
{
    const Sound* Instrument = nullptr;
    float Volume = 1.0f;          ///< [0, 1]
    std::vector<glm::vec3> Notes; ///< [beat [0, Beats), semitones, beats held (> 0)]

    void Reflect(FieldVisitor& v);
};

/// A loop of notes on a beat grid: a zone's music or its ambience. See the top of this file.
class MusicLoop final : public DataAsset
{
public:
    TIDEWOOD_ASSET(MusicLoop)

    float Tempo = 120.0f; ///< beats per minute [20, 300]
    float Beats = 16.0f;  ///< the loop's length in beats (0, 256]
    AudioBus Bus = AudioBus::Music;
    float Volume = 0.5f; ///< [0, 1]
    std::vector<MusicTrack> Tracks;

    void Reflect(FieldVisitor& v) override;
    ContentProblem CheckContent() const override;

    float Seconds() const { return Beats * 60.0f / Tempo; }
    /// The rendered loop; renders on the first call. Main thread.
    const SoundClip& Clip() const;

private:
    mutable std::shared_ptr<SoundClip> _clip;
};

/// Turns mixed float samples into 16-bit ones, held to the range.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);

} // namespace platform
