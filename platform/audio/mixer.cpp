/*
 * Mixes sound effects and two looping layers, music and ambience, into interleaved stereo floats.
 * Play claims a voice and SetLayer starts a crossfade; both only change state, which Mix later
 * reads to produce samples, so nothing is heard until the output pulls. Those calls may come from
 * a different thread than Mix, so both sides take _lock around the shared voices, streams and
 * settings. _frames counts the output mixed while not paused and serves as the clock for start
 * limits and recorded times.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
constexpr float Pcm = 1.0f / 32768.0f;
constexpr float SoftKnee = 0.75f; ///< above this the output bends towards 1 instead of clipping
/// Headroom for everything at once: the music with the ambience and a few effects on top stays
/// under the knee, so the bend is only ever met by a pile-up.
constexpr float MasterGain = 0.6f;

// Up to 0.75 the signal passes unchanged; above it tanh squeezes the excess into the remaining
// 0.25. An input of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94, and no result exceeds 1 in size.
float SoftClip(float x)
{
    const float a = std::abs(x);
    if (a <= SoftKnee)
        return x;
    const float bent = SoftKnee + (1.0f - SoftKnee) * std::tanh((a - SoftKnee) / (1.0f - SoftKnee));
    return x < 0.0f ? -bent : bent;
}

// Reads between two samples: position 2.25 gives three quarters of s[2] and one quarter of s[3].
// After the last sample a loop blends towards s[0], while a one-shot holds the last value.
// `position` must be at least 0 and below s.size().
float SampleAt(const std::vector<std::int16_t>& s, double position, bool wrap)
{
    const std::size_t i = std::size_t(position);
    const float frac = float(position - double(i));
    const std::size_t next = i + 1 < s.size() ? i + 1 : (wrap ? 0 : i);
    return (float(s[i]) + (float(s[next]) - float(s[i])) * frac) * Pcm;
}
} // namespace

Mixer::Mixer(int outputRate) : _rate(std::max(outputRate, 1000))
{
    _music.Streams[0].Bus = _music.Streams[1].Bus = AudioBus::Music;
    // Ambience shares the Effects bus, so the effects volume governs it too.
    _ambience.Streams[0].Bus = _ambience.Streams[1].Bus = AudioBus::Effects;
}

bool Mixer::Play(const SoundClip& clip, float volume, float pitch)
{
    if (!clip.Samples || clip.Samples->size() < 2)
        return false;
    std::lock_guard guard(_lock);
    if (_paused || _busVolume[std::size_t(clip.Bus)] <= 0.0f || volume <= 0.0f)
        return false;

    // Per-clip limits: how many sound now, and how long since the last start.
    int sounding = 0;
    for (const Voice& v : _voices)
        sounding += v.Samples && v.Clip == &clip;
    if (sounding >= clip.MaxVoices)
        return false;
    LastStart* last = nullptr;
    LastStart* oldest = &_lastStarts[0];
    for (LastStart& s : _lastStarts)
    {
        if (s.Clip == &clip)
        {
            last = &s;
            break;
        }
        // Prefers an empty slot, else the one with the oldest start; a clip whose slot is taken
        // over loses its interval history.
        if (s.Frame < oldest->Frame || !s.Clip)
            oldest = &s;
    }
    // Measured in mixed frames: at 44100 Hz an interval of 0.05 s is 2205 frames. As _frames moves
    // only in Mix, no time passes between two starts made before the next mix.
    const auto minFrames = std::uint64_t(double(clip.MinInterval) * _rate);
    if (last && _frames - last->Frame < minFrames)
        return false;
    if (!last)
    {
        last = oldest;
        last->Clip = &clip;
    }
    last->Frame = _frames;

    // A free voice, else the one with the least left to play.
    Voice* voice = nullptr;
    double leastLeft = 1e300;
    for (Voice& v : _voices)
    {
        if (!v.Samples)
        {
            voice = &v;
            break;
        }
        // Counted in output frames, so pitch matters: 1000 samples left at a step of 2 last 500
        // frames. When all voices are busy, the one nearest its end is cut off for the new sound.
        const double left = (double(v.Samples->size()) - v.Position) / v.Step;
        if (left < leastLeft)
        {
            leastLeft = left;
            voice = &v;
        }
    }
    pitch = std::clamp(pitch, 0.05f, 4.0f);
    voice->Samples = clip.Samples;
    voice->Clip = &clip;
    voice->Position = 0.0;
    voice->Step = double(SoundClip::SampleRate) / double(_rate) * double(pitch);
    voice->Gain = std::clamp(volume, 0.0f, 1.0f) * clip.Volume;
    voice->Bus = clip.Bus;
    if (_recording)
        Record(clip, PlayedSound::Kind::Effect, volume, pitch);
    return true;
}

void Mixer::Record(const SoundClip& clip, PlayedSound::Kind kind, float volume, float pitch)
{
    _played.push_back({double(_frames) / _rate, clip.Name, kind, volume, pitch});
}

void Mixer::SetLayer(Layer& layer, const SoundClip* clip, float fadeSeconds, PlayedSound::Kind kind)
{
    std::lock_guard guard(_lock);
    Stream& current = layer.Streams[std::size_t(layer.Current)];
    // Asking for the clip already playing, or for silence twice, leaves the layer alone, so
    // callers may repeat a request without restarting the music.
    if (current.Clip == clip && (clip == nullptr || current.Target > 0.0f))
        return;
    const float frames = std::max(1.0f, fadeSeconds * float(_rate));
    // The playing one fades out from where it is; one still fading out from before is dropped.
    current.Target = 0.0f;
    // Rate is the gain change per frame: fading from 0.5 over 2 s at 44100 Hz it is 0.5 / 88200.
    // The 1e-6 floor keeps the rate above zero.
    current.Rate = std::max(current.Gain, 1e-6f) / frames;
    layer.Current = 1 - layer.Current;
    Stream& next = layer.Streams[std::size_t(layer.Current)];
    next.Samples = clip && clip->Samples && clip->Samples->size() >= 2 ? clip->Samples : nullptr;
    next.Clip = clip;
    next.Position = 0.0;
    next.Gain = 0.0f;
    next.Target = clip ? clip->Volume : 0.0f;
    next.Rate = std::max(next.Target, 1e-6f) / frames;
    if (clip && _recording)
        Record(*clip, kind, 1.0f, 1.0f);
}

void Mixer::SetMusic(const SoundClip* clip, float fadeSeconds)
{
    SetLayer(_music, clip, fadeSeconds, PlayedSound::Kind::Music);
}

void Mixer::SetAmbience(const SoundClip* clip, float fadeSeconds)
{
    SetLayer(_ambience, clip, fadeSeconds, PlayedSound::Kind::Ambience);
}

void Mixer::SetBusVolume(AudioBus bus, float volume)
{
    std::lock_guard guard(_lock);
    _busVolume[std::size_t(bus)] = std::clamp(volume, 0.0f, 1.0f);
    // Effects on a muted bus are dropped for good, but streams keep running at zero volume, so
    // music comes back further along rather than from its start.
    if (_busVolume[std::size_t(bus)] <= 0.0f)
        for (Voice& v : _voices)
            if (v.Bus == bus)
                v.Samples.reset();
}

float Mixer::BusVolume(AudioBus bus) const
{
    std::lock_guard guard(_lock);
    return _busVolume[std::size_t(bus)];
}

void Mixer::SetPaused(bool paused)
{
    std::lock_guard guard(_lock);
    _paused = paused;
}

bool Mixer::Paused() const
{
    std::lock_guard guard(_lock);
    return _paused;
}

void Mixer::SetRecording(bool recording)
{
    std::lock_guard guard(_lock);
    _recording = recording;
}

std::vector<PlayedSound> Mixer::Played() const
{
    std::lock_guard guard(_lock);
    return _played;
}

void Mixer::ClearPlayed()
{
    std::lock_guard guard(_lock);
    _played.clear();
}

double Mixer::Time() const
{
    std::lock_guard guard(_lock);
    return double(_frames) / _rate;
}

int Mixer::ActiveVoices() const
{
    std::lock_guard guard(_lock);
    return int(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return bool(v.Samples); }));
}

void Mixer::MixStream(Stream& stream, float* out, int frames)
{
    if (!stream.Samples)
        return;
    const std::vector<std::int16_t>& s = *stream.Samples;
    const float bus = _busVolume[std::size_t(stream.Bus)];
    const double step = double(SoundClip::SampleRate) / double(_rate);
    const double length = double(s.size());
    for (int i = 0; i < frames; ++i)
    {
        if (stream.Gain < stream.Target)
            stream.Gain = std::min(stream.Target, stream.Gain + stream.Rate);
        else if (stream.Gain > stream.Target)
            stream.Gain = std::max(stream.Target, stream.Gain - stream.Rate);
        const float x = SampleAt(s, stream.Position, true) * stream.Gain * bus;
        out[2 * i] += x;
        out[2 * i + 1] += x;
        stream.Position += step;
        // Subtracting the length instead of resetting to 0 keeps the fractional position, so the
        // loop point adds no timing error.
        if (stream.Position >= length)
            stream.Position -= length;
    }
    if (stream.Gain <= 0.0f && stream.Target <= 0.0f)
    {
        stream.Samples.reset();
        stream.Clip = nullptr;
    }
}

void Mixer::Mix(float* out, int frames)
{
    std::fill(out, out + std::size_t(frames) * Channels, 0.0f);
    std::lock_guard guard(_lock);
    // The buffer is already zeroed, so a pause gives silence; positions, fades and _frames stand
    // still and go on from there afterwards.
    if (_paused)
        return;
    for (Voice& v : _voices)
    {
        if (!v.Samples)
            continue;
        const std::vector<std::int16_t>& s = *v.Samples;
        const float gain = v.Gain * _busVolume[std::size_t(v.Bus)];
        const double last = double(s.size() - 1);
        int i = 0;
        for (; i < frames && v.Position < last; ++i)
        {
            const float x = SampleAt(s, v.Position, false) * gain;
            out[2 * i] += x;
            out[2 * i + 1] += x;
            v.Position += v.Step;
        }
        if (v.Position >= last)
            v.Samples.reset();
    }
    for (Layer* layer : {&_music, &_ambience})
        for (Stream& stream : layer->Streams)
            MixStream(stream, out, frames);
    for (int i = 0; i < frames * Channels; ++i)
        out[i] = SoftClip(out[i] * MasterGain);
    _frames += std::uint64_t(frames);
}

} // namespace platform
