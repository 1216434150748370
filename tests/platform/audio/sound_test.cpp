// Sounds rendered from their definitions, the shipped bank's size, the faults a designer can make
// in a definition, the output when no device is there, and the WAV the recording writes.

#include "platform/assets/asset_database.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/audio/sound.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
using platform::SoundClip;

// Renders sounds and music loops to 16-bit clips, some built in code and some loaded from JSON
// through an AssetDatabase, and checks their length, peak level and reported errors. Playback goes
// through the static functions of platform::Audio, so the order of calls matters: one test fails
// to open a device first, another creates an AudioCapture before it plays. Both fixtures rest on
// GameFixture, whose captured log shows what was reported.
class SoundTest : public tidewood::test::GameFixture
{
};

TEST_F(SoundTest, ADefinitionRendersToItsLengthAndItsVolume)
{
    platform::Sound sound;
    sound.Wave = platform::Waveform::Sine;
    sound.Frequency = 440.0f;
    sound.Duration = 0.2f;
    sound.Release = 0.1f;
    sound.Volume = 0.5f;
    const SoundClip& clip = sound.Clip();
    // The release follows the duration, so 0.2 s and 0.1 s make 0.3 s.
    EXPECT_NEAR(clip.Seconds(), 0.3f, 0.01f);
    int peak = 0;
    for (std::int16_t s : *clip.Samples)
        peak = std::max(peak, std::abs(int(s)));
    // The band is 0.35 of full scale either way, so a peak at the full volume of 0.5 still passes
    // when Sustain is 0.3 or more.
    EXPECT_NEAR(float(peak) / 32767.0f, 0.5f * sound.Sustain, 0.35f);
    EXPECT_EQ(clip.Samples->back(), 0) << "the release does not end in silence";
}

TEST_F(SoundTest, ALoopsNoteThatRingsPastItsEndIsHeardAtItsStart)
{
    platform::Sound bell;
    bell.Duration = 0.5f;
    bell.Release = 0.5f;
    platform::MusicLoop loop;
    loop.Tempo = 120.0f;
    loop.Beats = 4.0f;                                          // two seconds
    // Beat 3.5 at half a second a beat is 1.75 s, and the bell's 0.5 s plus 0.5 s of release carry
    // it to 2.75 s: the last 0.75 s belong at the loop's start.
    loop.Tracks.push_back({&bell, 1.0f, {{3.5f, 0.0f, 1.0f}}}); // from 1.75 s for 1 s
    const SoundClip& clip = loop.Clip();
    ASSERT_EQ(clip.Samples->size(), std::size_t(2 * SoundClip::SampleRate));
    int start = 0;
    // No note begins in this half second, so any level found here comes from the wrapped tail.
    for (int i = 0; i < SoundClip::SampleRate / 2; ++i)
        start = std::max(start, std::abs(int((*clip.Samples)[std::size_t(i)])));
    EXPECT_GT(start, 1000) << "the tail was cut instead of wrapping round";
}

TEST_F(SoundTest, EveryShippedDefinitionLoadsAndRenders)
{
    platform::AssetDatabase db(TIDEWOOD_ASSETS_DIR);
    int sounds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TIDEWOOD_ASSETS_DIR) / "audio"))
    {
        const std::string name = "audio/" + entry.path().filename().string();
        // The suffix picks the type to ask for, and the casts below rely on the same choice.
        const bool loop = name.ends_with(".loop.json");
        if (!loop && !name.ends_with(".sound.json"))
            continue;
        const platform::Asset* asset = nullptr;
        const platform::LoadStatus status = db.Load(name, loop ? "MusicLoop" : "Sound", asset);
        ASSERT_TRUE(status.Ok()) << status.Message();
        const platform::SoundClip& clip = loop ? static_cast<const platform::MusicLoop*>(asset)->Clip()
                                               : static_cast<const platform::Sound*>(asset)->Clip();
        int peak = 0;
        for (std::int16_t s : *clip.Samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 300) << name << " is silent";
        // A sample at either end of the 16-bit range fails, since -32768 counts as 32768.
        EXPECT_LT(peak, 32767) << name << " clips on its own";
        ++sounds;
    }
    // Keeps the test from passing on a folder where no file matched the two suffixes.
    EXPECT_GE(sounds, 20);
}

struct BadDefinition
{
    // Ends the test's name, so it must be unique and hold only letters, digits or underscores.
    const char* Name;
    const char* File;
    const char* Text;
    const char* Field; ///< what the error must name
};

// WithParamInterface adds just the parameter, because the fixture already brings the testing::Test
// base.
class SoundContent : public tidewood::test::GameFixture, public ::testing::WithParamInterface<BadDefinition>
{
};

TEST_P(SoundContent, AFaultIsALocatedError)
{
    const tidewood::test::TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "audio");
    // A valid instrument for the loops to name. The unnamed stream closes at the end of the
    // statement, so the file is complete before the load.
    std::ofstream(dir.Path() / "audio" / "pluck.sound.json") << R"({ "type": "Sound" })";
    std::ofstream(dir.Path() / GetParam().File) << GetParam().Text;
    platform::AssetDatabase db(dir.Path());
    const platform::Asset* asset = nullptr;
    const std::string type = std::string(GetParam().File).ends_with(".loop.json") ? "MusicLoop" : "Sound";
    const platform::LoadStatus status = db.Load(GetParam().File, type, asset);
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.Error().File, GetParam().File);
    EXPECT_NE(status.Error().Field.find(GetParam().Field), std::string::npos) << status.Message();
}

// Beat 4 of a four-beat loop is already off it, as beats count from 0. NoInstrument leaves the
// field out, while MissingInstrument names a file that was not written to the folder.
INSTANTIATE_TEST_SUITE_P(
    Faults, SoundContent,
    ::testing::Values(
        BadDefinition{"UnknownWave", "audio/a.sound.json", R"({ "type": "Sound", "Wave": "Cello" })", "Wave"},
        BadDefinition{"NoFrequency", "audio/a.sound.json", R"({ "type": "Sound", "Frequency": 0 })",
                      "Frequency"},
        BadDefinition{"DeepTremolo", "audio/a.sound.json", R"({ "type": "Sound", "Tremolo": [4, 2] })",
                      "Tremolo"},
        BadDefinition{"TooManyVoices", "audio/a.sound.json", R"({ "type": "Sound", "MaxVoices": 40 })",
                      "MaxVoices"},
        BadDefinition{"NoteOffTheLoop", "audio/m.loop.json",
                      R"({ "type": "MusicLoop", "Beats": 4, "Tracks": [
                           { "Instrument": "audio/pluck.sound.json", "Notes": [[4, 0, 1]] } ] })",
                      "Tracks[0].Notes[0]"},
        BadDefinition{"NoInstrument", "audio/m.loop.json",
                      R"({ "type": "MusicLoop", "Tracks": [ { "Notes": [[0, 0, 1]] } ] })", "Instrument"},
        BadDefinition{"MissingInstrument", "audio/m.loop.json",
                      R"({ "type": "MusicLoop", "Tracks": [ { "Instrument": "audio/none.sound.json" } ] })",
                      "Instrument"}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(SoundTest, WithoutADeviceTheGamePlaysSilentlyAndSaysSoOnce)
{
    // A driver that is not there stands for a machine with no sound at all.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // SDL looks up the driver while audio starts, so the variable must be set before this call and
    // can go right after.
    EXPECT_FALSE(platform::Audio::OpenDevice());
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(platform::Audio::Running());
    platform::Sound sound;
    EXPECT_FALSE(platform::Audio::Play(sound.Clip()));
    // These two calls return nothing to check: they must get through without a device and add no
    // second message.
    platform::Audio::SetMusic(&sound.Clip(), 1.0f);
    platform::Audio::AdvanceFrame(1.0f / 60.0f);
    int said = 0;
    for (const platform::LogCapture::Entry& e : Logs.Entries())
        said += e.Message.starts_with("No audio");
    EXPECT_EQ(said, 1);
}

TEST_F(SoundTest, TheRecordingIsWrittenAsAWavOfWhatWasMixed)
{
    const tidewood::test::TempFolder dir;
    {
        // With a capture alive Play succeeds, and what was mixed can be read back; it stays in
        // scope until the recording is written.
        platform::AudioCapture capture;
        platform::Sound sound;
        ASSERT_TRUE(platform::Audio::Play(sound.Clip()));
        for (int i = 0; i < 30; ++i)
            platform::Audio::AdvanceFrame(1.0f / 60.0f);
        // Thirty frames of 1/60 s are half a second: 22050 sample pairs at 44100 Hz, or 44100
        // values.
        EXPECT_EQ(capture.Samples().size(), std::size_t(platform::Audio::RecordingRate / 2 * 2));
        EXPECT_GT(capture.Peak(0.0, 0.1), 0.01f);
        ASSERT_TRUE(platform::Audio::WriteRecording(dir.Path() / "run.wav"));
    }
    std::ifstream in(dir.Path() / "run.wav", std::ios::binary);
    char header[44];
    ASSERT_TRUE(in.read(header, 44));
    EXPECT_EQ(std::string(header, 4), "RIFF");
    EXPECT_EQ(std::string(header + 8, 8), "WAVEfmt ");
    // 44 header bytes, then 22050 pairs of 2-byte samples: 44 + 88200 = 88244 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "run.wav"), 44u + 44100u / 2u * 2u * 2u);
}

} // namespace
