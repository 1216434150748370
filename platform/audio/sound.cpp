/*
 * Synthesises sounds by adding notes into a float buffer, then converts the buffer to the 16-bit
 * samples a SoundClip holds. Sound::RenderInto does the synthesis for both asset types:
 * Sound::Clip renders itself once at its own pitch without wrapping, and MusicLoop::Clip calls it
 * for each note of its tracks with wrapping. Both keep the result in `_clip`, so a field changed
 * after the first call has no effect on the clip. The rendering leans on the ranges set in Reflect
 * and CheckContent and repeats few of those checks itself.
 */
#include "platform/audio/sound.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace platform
{

std::span<const EnumEntry> EnumNames<AudioBus>::Get()
{
    // The numbers must match the enumerators' values in sound.h.
    static constexpr EnumEntry entries[] = {{0, "Effects"}, {1, "Music"}};
    return entries;
}

std::span<const EnumEntry> EnumNames<Waveform>::Get()
{
    static constexpr EnumEntry entries[] = {
        {0, "Sine"}, {1, "Square"}, {2, "Triangle"}, {3, "Saw"}, {4, "Noise"}};
    return entries;
}

namespace
{
constexpr float Rate = float(SoundClip::SampleRate);

// xorshift32: the same noise on every machine and every run, so a rendered bank never differs.
float NextNoise(std::uint32_t& state)
{
    // The state must start non-zero: xorshift maps zero to itself, which would turn the noise into
    // a constant -1.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / 2147483648.0f - 1.0f;
}

float WaveAt(Waveform wave, double phase, std::uint32_t& noise)
{
    // Keeps the fraction of the phase, in [0, 1), so callers can let the phase grow without limit.
    const double p = phase - std::floor(phase);
    switch (wave)
    {
    case Waveform::Sine:
        return float(std::sin(2.0 * std::numbers::pi * p));
    case Waveform::Square:
        // Softened edges: a hard square buzzes with aliasing at these rates.
        return float(std::tanh(4.0 * std::sin(2.0 * std::numbers::pi * p)) / std::tanh(4.0));
    case Waveform::Triangle:
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back: p = 0.75 gives 0.
        return float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Waveform::Saw:
        return float(2.0 * p - 1.0);
    case Waveform::Noise:
        return NextNoise(noise);
    }
    return 0.0f;
}

float FilterCoefficient(float cutoff)
{
    // The share of the gap to its input that a one-pole filter closes per sample. A cutoff of 1000
    // Hz gives 1 - exp(-0.285), about 0.25; higher cutoffs approach 1.
    return 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / Rate);
}

// Volume, MaxVoices and MinInterval stay at SoundClip's defaults; callers set the limits they
// need. Volume stays 1 because the definition's volume is already in the samples.
std::shared_ptr<SoundClip> MakeClip(const std::string& name, const std::vector<float>& mixed, AudioBus bus)
{
    auto clip = std::make_shared<SoundClip>();
    clip->Name = name;
    clip->Samples = std::make_shared<const std::vector<std::int16_t>>(ToPcm16(mixed));
    clip->Bus = bus;
    return clip;
}
} // namespace

// Overlapping notes can add up to more than 1, so samples are clamped before scaling; otherwise
// the cast could overflow. 0.5 becomes 16384, and -1 becomes -32767, the mirror of the peak.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples)
{
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

void Sound::Reflect(FieldVisitor& v)
{
    Field(v, "Wave", Wave);
    // Starts at 1, not 0, because RenderInto divides by the starting frequency for its sweep.
    Field(v, "Frequency", Frequency, Between(1, 20000));
    Field(v, "FrequencyEnd", FrequencyEnd, Between(0, 20000));
    Field(v, "Duration", Duration, Between(0.001, 30));
    Field(v, "Attack", Attack, Between(0, 10));
    Field(v, "Decay", Decay, Between(0, 10));
    Field(v, "Sustain", Sustain, Between(0, 1));
    Field(v, "Release", Release, Between(0, 10));
    Field(v, "Noise", Noise, Between(0, 1));
    Field(v, "LowPass", LowPass, Between(0, 20000));
    Field(v, "HighPass", HighPass, Between(0, 20000));
    Field(v, "Tremolo", Tremolo);
    Field(v, "Arpeggio", Arpeggio, Between(0, 16));
    Field(v, "ArpeggioStep", ArpeggioStep, Between(0.001, 2));
    Field(v, "Volume", Volume, Between(0, 1));
    Field(v, "Bus", Bus);
    Field(v, "MaxVoices", MaxVoices, Between(1, 16));
    Field(v, "MinInterval", MinInterval, Between(0, 10));
}

ContentProblem Sound::CheckContent() const
{
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(Tremolo.x >= 0.0f && Tremolo.x <= 100.0f))
        return {"Tremolo", "its rate (the first number) must be 0 to 100 Hz"};
    if (!(Tremolo.y >= 0.0f && Tremolo.y <= 1.0f))
        return {"Tremolo", "its depth (the second number) must be 0 to 1"};
    for (std::size_t i = 0; i < Arpeggio.size(); ++i)
        if (!(std::abs(Arpeggio[i]) <= 48.0f))
            return {fmt::format("Arpeggio[{}]", i), "must be within 48 semitones of the note"};
    if (Length() > 30.0f)
        return {"Duration", "the sound would last more than 30 seconds with its release and arpeggio"};
    return {};
}

float Sound::Length() const
{
    // The last arpeggio note starts one step fewer than there are notes: three notes 0.05 s apart
    // add 0.1 s.
    const float steps = Arpeggio.empty() ? 0.0f : float(Arpeggio.size() - 1) * ArpeggioStep;
    return steps + Duration + Release;
}

void Sound::RenderInto(std::vector<float>& out, std::size_t start, float semitones, float held, float gain,
                       bool wrap, std::uint32_t seed) const
{
    // Wrapping takes a remainder by the buffer's size, which must not be zero.
    if (out.empty())
        return;
    static constexpr float NoArpeggio[] = {0.0f};
    const std::span<const float> notes =
        Arpeggio.empty() ? std::span<const float>(NoArpeggio) : std::span<const float>(Arpeggio);
    // A coefficient of 1 makes the low-pass copy its input, so off needs no branch in the loop.
    // Cutoffs are capped at 9922.5 Hz, just under half the sample rate.
    const float lowA = LowPass > 0.0f ? FilterCoefficient(std::min(LowPass, Rate * 0.45f)) : 1.0f;
    const float highA = HighPass > 0.0f ? FilterCoefficient(std::min(HighPass, Rate * 0.45f)) : 0.0f;
    for (std::size_t n = 0; n < notes.size(); ++n)
    {
        // Gives each arpeggio note its own repeatable noise; the unsigned arithmetic may wrap.
        std::uint32_t noise = seed * 2654435761u + std::uint32_t(n) * 40503u + 1u;
        const float ratio = std::exp2((semitones + notes[n]) / 12.0f);
        const double f0 = double(Frequency) * ratio;
        // The sweep's end is transposed with its start, so the sweep spans the same interval at
        // every pitch.
        const double f1 = FrequencyEnd > 0.0f ? double(FrequencyEnd) * ratio : f0;
        const std::size_t offset = start + std::size_t(std::lround(float(n) * ArpeggioStep * Rate));
        const std::size_t count = std::size_t(std::ceil((held + Release) * Rate));
        double phase = 0.0;
        float low = 0.0f;
        float highLow = 0.0f;
        for (std::size_t i = 0; i < count; ++i)
        {
            const float t = float(i) / Rate;
            float env;
            if (t < Attack)
                env = t / Attack;
            else if (t < Attack + Decay)
                env = 1.0f - (1.0f - Sustain) * (t - Attack) / Decay;
            else
                env = Sustain;
            // Replaces the envelope computed above. A note let go at 0.05 s of a 0.1 s attack
            // fades from 0.5, not from the sustain level.
            if (t >= held)
            {
                // The release starts from wherever the envelope stood when the note was let go.
                const float atHeld = held < Attack ? held / std::max(Attack, 1e-6f)
                                     : held < Attack + Decay
                                         ? 1.0f - (1.0f - Sustain) * (held - Attack) / std::max(Decay, 1e-6f)
                                         : Sustain;
                env = Release > 0.0f ? atHeld * std::max(0.0f, 1.0f - (t - held) / Release) : 0.0f;
            }
            // The factor starts at 1 and dips to 1 - depth: a depth of 0.3 swings between 1 and
            // 0.7.
            if (Tremolo.y > 0.0f)
                env *= 1.0f -
                       Tremolo.y * 0.5f * (1.0f - std::cos(2.0f * std::numbers::pi_v<float> * Tremolo.x * t));
            // The sweep ends when the note is let go and its release stays at the final pitch.
            // Equal times cover equal intervals: 440 to 880 Hz passes 622 Hz halfway.
            const double sweep = held > 0.0f ? std::min(1.0, double(t) / double(held)) : 1.0;
            const double f = f0 * std::pow(f1 / f0, sweep);
            // Adding up the phase, rather than computing it from t, keeps the wave continuous
            // while the frequency moves.
            phase += f / double(Rate);
            float x = WaveAt(Wave, phase, noise);
            if (Noise > 0.0f)
                x = x * (1.0f - Noise) + NextNoise(noise) * Noise;
            low += lowA * (x - low);
            x = low;
            if (HighPass > 0.0f)
            {
                // The high-pass is the signal minus a low-passed copy of itself.
                highLow += highA * (x - highLow);
                x -= highLow;
            }
            std::size_t at = offset + i;
            if (at >= out.size())
            {
                if (!wrap)
                    break;
                // A remainder, not one subtraction, because a long release can run past the end of
                // a short loop more than once.
                at %= out.size();
            }
            out[at] += x * env * gain * Volume;
        }
    }
}

const SoundClip& Sound::Clip() const
{
    if (!_clip)
    {
        // The extra sample leaves room for the rounding of note offsets.
        std::vector<float> mixed(std::size_t(std::ceil(Length() * Rate)) + 1, 0.0f);
        RenderInto(mixed, 0, 0.0f, Duration, 1.0f, false, 1u);
        _clip = MakeClip(AssetPath(), mixed, Bus);
        _clip->MaxVoices = MaxVoices;
        _clip->MinInterval = MinInterval;
    }
    return *_clip;
}

void MusicTrack::Reflect(FieldVisitor& v)
{
    Field(v, "Instrument", Instrument, Required);
    Field(v, "Volume", Volume, Between(0, 1));
    Field(v, "Notes", Notes, Between(0, 4096));
}

void MusicLoop::Reflect(FieldVisitor& v)
{
    Field(v, "Tempo", Tempo, Between(20, 300));
    Field(v, "Beats", Beats, Between(0.25, 256));
    Field(v, "Bus", Bus);
    Field(v, "Volume", Volume, Between(0, 1));
    Field(v, "Tracks", Tracks, Between(1, 32));
}

ContentProblem MusicLoop::CheckContent() const
{
    // Bounds the buffer that Clip allocates for the whole loop.
    if (Seconds() > 60.0f)
        return {"Beats", "the loop would last more than 60 seconds at this tempo"};
    for (std::size_t t = 0; t < Tracks.size(); ++t)
        for (std::size_t n = 0; n < Tracks[t].Notes.size(); ++n)
        {
            const glm::vec3& note = Tracks[t].Notes[n];
            const std::string where = fmt::format("Tracks[{}].Notes[{}]", t, n);
            // A beat equal to Beats is refused, as that is already the start of the next pass.
            if (!(note.x >= 0.0f && note.x < Beats))
                return {where,
                        fmt::format("its beat (the first number) must be 0 or more and under {}", Beats)};
            if (!(std::abs(note.y) <= 48.0f))
                return {where, "its pitch (the second number) must be within 48 semitones"};
            if (!(note.z > 0.0f && note.z <= Beats))
                return {where,
                        "its length in beats (the third number) must be over 0 and at most the loop's"};
        }
    return {};
}

const SoundClip& MusicLoop::Clip() const
{
    if (!_clip)
    {
        const float beat = 60.0f / Tempo;
        // Exactly one loop long, with no room for tails, since they wrap. At tempo 112, 16 beats
        // last 8.57 s, or 189000 samples.
        std::vector<float> mixed(std::size_t(std::lround(Seconds() * Rate)), 0.0f);
        std::uint32_t seed = 1;
        // Each note takes the next seed, so repeated notes of a noisy instrument differ from each
        // other but render the same on every run.
        for (const MusicTrack& track : Tracks)
            for (const glm::vec3& note : track.Notes)
                track.Instrument->RenderInto(mixed, std::size_t(std::lround(note.x * beat * Rate)), note.y,
                                             note.z * beat, track.Volume * Volume, true, seed++);
        _clip = MakeClip(AssetPath(), mixed, Bus);
        _clip->MaxVoices = 1;
    }
    return *_clip;
}

} // namespace platform
