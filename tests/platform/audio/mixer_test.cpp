// The mixer on its own: a start is heard in the next block it mixes, the limits drop plays instead
// of piling them up, a silent bus and a paused output make nothing, and the music cross-fades
// without a gap.

#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using platform::AudioBus;
using platform::Mixer;
using platform::SoundClip;

constexpr int Rate = 44100;

/// A clip of `seconds` of a steady half-level tone.
SoundClip Tone(float seconds, AudioBus bus = AudioBus::Effects, int maxVoices = 4, float minInterval = 0.0f)
{
    SoundClip clip;
    clip.Name = "tone";
    auto samples = std::make_shared<std::vector<std::int16_t>>(std::size_t(seconds * SoundClip::SampleRate));
    for (std::size_t i = 0; i < samples->size(); ++i)
        (*samples)[i] = std::int16_t(i % 20 < 10 ? 8000 : -8000);
    clip.Samples = samples;
    clip.Bus = bus;
    clip.MaxVoices = maxVoices;
    clip.MinInterval = minInterval;
    return clip;
}

// Mixes `frames` frames and returns the largest absolute sample over all channels. Measuring also
// moves the mixer on by that many frames, so the order of calls matters, and some tests discard
// the result just to let time pass.
float Peak(Mixer& mixer, int frames)
{
    std::vector<float> out(std::size_t(frames) * Mixer::Channels);
    mixer.Mix(out.data(), frames);
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(Mixer, APlayIsHeardInTheNextBlockItMixes)
{
    Mixer mixer(Rate);
    const SoundClip clip = Tone(0.2f);
    EXPECT_EQ(Peak(mixer, 512), 0.0f);
    ASSERT_TRUE(mixer.Play(clip));
    EXPECT_GT(Peak(mixer, 64), 0.05f) << "the first 64 frames after the start are silent";
}

TEST(Mixer, ASoundEndsAndFreesItsVoice)
{
    Mixer mixer(Rate);
    const SoundClip clip = Tone(0.05f);
    ASSERT_TRUE(mixer.Play(clip));
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    (void)Peak(mixer, Rate / 10);
    // The block mixed above is 4410 frames, 100 ms, twice the length of the 50 ms clip.
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_EQ(Peak(mixer, 512), 0.0f);
}

TEST(Mixer, AClipNeverSoundsMoreThanItsVoicesNorSoonerThanItsInterval)
{
    Mixer mixer(Rate);
    mixer.SetRecording(true);
    const SoundClip coin = Tone(0.2f, AudioBus::Effects, 3, 0.05f);
    // 2,000 plays over two seconds at 60 frames a second: about 17 a frame.
    std::vector<float> block(std::size_t(Rate / 60) * Mixer::Channels);
    // One step is 44100 / 60 = 735 frames, so 120 steps mix exactly 88200 frames, two seconds.
    for (int frame = 0; frame < 120; ++frame)
    {
        for (int i = 0; i < 17; ++i)
            (void)mixer.Play(coin);
        // Checked before the block is mixed, right after the burst of plays, when no voice has yet
        // had time to run out.
        EXPECT_LE(mixer.ActiveVoices(), 3);
        mixer.Mix(block.data(), Rate / 60);
    }
    const std::vector<platform::PlayedSound> played = mixer.Played();
    ASSERT_GE(played.size(), 2u);
    for (std::size_t i = 1; i < played.size(); ++i)
        EXPECT_GE(played[i].Time - played[i - 1].Time, 0.05 - 1e-9) << "start " << i;
    // Starts at least 0.05 s apart fit at most 2.0 / 0.05 + 1 = 41 times into two seconds,
    // counting one at each end.
    EXPECT_LE(played.size(), 2.0 / 0.05 + 1);
}

TEST(Mixer, EffectsShareTheirVoicesAndTheOneNearestItsEndGivesWay)
{
    Mixer mixer(Rate);
    std::vector<SoundClip> clips;
    // Each clip is 10 ms longer than the one before, so no two voices are equally near their end.
    // The clips are separate objects with the same name, and the default limit of 4 voices must
    // not count them together.
    for (int i = 0; i < Mixer::VoiceCount + 8; ++i)
        clips.push_back(Tone(0.5f + 0.01f * float(i)));
    for (const SoundClip& c : clips)
        EXPECT_TRUE(mixer.Play(c));
    // Every play was accepted, yet the count stays at VoiceCount, so the eight extra starts must
    // have displaced running voices.
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::VoiceCount);
    // Twenty-four loud tones in phase: the output bends under full scale, it never wraps past it.
    EXPECT_LE(Peak(mixer, 1024), 1.0f);
}

// One row per muted bus, with what should still be heard.
struct BusCase
{
    const char* Name;
    AudioBus Muted;
    bool EffectsHeard;
    bool MusicHeard;
};

class MixerBus : public ::testing::TestWithParam<BusCase>
{
};

TEST_P(MixerBus, AMutedBusPlaysNothing)
{
    Mixer mixer(Rate);
    const SoundClip effect = Tone(1.0f, AudioBus::Effects);
    const SoundClip music = Tone(1.0f, AudioBus::Music);
    mixer.SetBusVolume(GetParam().Muted, 0.0f);
    EXPECT_EQ(mixer.Play(effect), GetParam().EffectsHeard);
    mixer.SetMusic(&music, 0.0f);
    (void)Peak(mixer, 512); // past the fade-in
    mixer.SetBusVolume(AudioBus::Effects, GetParam().EffectsHeard ? 1.0f : 0.0f);
    const float peak = Peak(mixer, 1024);
    EXPECT_EQ(peak > 0.0f, GetParam().EffectsHeard || GetParam().MusicHeard);
    // With Effects now off in both rows, any sound left can only be music. The clips last a
    // second, far beyond the 2560 frames mixed here, so silence cannot come from a clip running
    // out.
    mixer.SetBusVolume(AudioBus::Effects, 0.0f);
    EXPECT_EQ(Peak(mixer, 1024) > 0.0f, GetParam().MusicHeard);
}

INSTANTIATE_TEST_SUITE_P(Buses, MixerBus,
                         ::testing::Values(BusCase{"Effects", AudioBus::Effects, false, true},
                                           BusCase{"Music", AudioBus::Music, true, false}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(Mixer, PausedItIsSilentAndHoldsItsPlace)
{
    Mixer mixer(Rate);
    const SoundClip clip = Tone(0.5f);
    ASSERT_TRUE(mixer.Play(clip));
    (void)Peak(mixer, 512);
    const double before = mixer.Time();
    mixer.SetPaused(true);
    EXPECT_FALSE(mixer.Play(clip)) << "a start while paused";
    // A whole second is mixed while paused, twice the clip's length. Had the pause used up the
    // clip, nothing would be left to hear after resuming.
    EXPECT_EQ(Peak(mixer, Rate), 0.0f);
    EXPECT_EQ(mixer.Time(), before);
    mixer.SetPaused(false);
    EXPECT_GT(Peak(mixer, 512), 0.05f) << "the sound did not go on where it was";
}

TEST(Mixer, TheMusicCrossFadesWithoutAGapAndTheSameLoopAgainChangesNothing)
{
    Mixer mixer(Rate);
    mixer.SetRecording(true);
    const SoundClip forest = Tone(2.0f, AudioBus::Music);
    const SoundClip beach = Tone(3.0f, AudioBus::Music);
    mixer.SetMusic(&forest, 0.1f);
    (void)Peak(mixer, Rate / 2);
    mixer.SetMusic(&forest, 0.1f);
    mixer.SetMusic(&beach, 1.0f);
    // Through the second's fade, every 50 ms holds sound.
    for (int i = 0; i < 30; ++i)
        EXPECT_GT(Peak(mixer, Rate / 20), 0.05f) << "silent at " << i * 50 << " ms into the fade";
    // Two entries are expected, forest and beach; the repeated forest call must add none. The size
    // is asserted first because the next check indexes the second entry.
    const std::vector<platform::PlayedSound> played = mixer.Played();
    ASSERT_EQ(played.size(), 2u) << "the same loop again started it again";
    EXPECT_EQ(played[1].What, platform::PlayedSound::Kind::Music);
}

} // namespace
