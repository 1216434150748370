// The tutorial and the first purchases, played by the game's own autoplay and heard through the
// recording output, as the level of a WAV over time is judged by ear: every cue of that stretch of
// play is heard, each where it starts, and nothing clips. With the music and the ambience off, what
// is left is the effects alone, so a start that makes no sound shows as silence in its window.

#include "game/autoplay/autoplay.h"
#include "platform/app/frame_runner.h"
#include "platform/audio/audio.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

class HeardRunTest : public tidewood::test::GameFixture
{
};

TEST_F(HeardRunTest, TheTutorialAndTheFirstPurchasesAreHeardWithoutClipping)
{
    platform::AudioCapture audio;
    LoadMainScene();
    platform::FrameDriverOptions options;
    options.Minutes = 4.0f;
    options.Dt = 1.0f / 30.0f;
    options.ScreenSize = {540.0f, 960.0f};
    options.Seed = 1;
    std::unique_ptr<platform::FrameDriver> driver = game::autoplay::MakeAutoplay(GetScene(), options);
    platform::FrameRunner runner(GetScene(), nullptr, nullptr);
    platform::FrameInput input;
    bool quietened = false;
    while (driver->NextFrame(input))
    {
        ASSERT_TRUE(runner.RunFrame(input));
        driver->FrameDone();
        if (!quietened)
        {
            // After the first frame, when the settings have been applied and the zone's loops begun.
            platform::Audio::SetBusVolume(platform::AudioBus::Music, 0.0f);
            platform::Audio::SetAmbience(nullptr, 0.0f);
            quietened = true;
        }
    }
    (void)driver->Finish();
    platform::Audio::SetBusVolume(platform::AudioBus::Music, 1.0f);

    std::set<std::string> heard;
    int silent = 0;
    int effects = 0;
    for (const platform::PlayedSound& p : audio.Played())
    {
        if (p.What != platform::PlayedSound::Kind::Effect)
            continue;
        ++effects;
        heard.insert(p.Name);
        // The first 60 ms after a start: every cue is louder than -40 dBFS there.
        if (audio.Peak(p.Time, p.Time + 0.06) < 0.01f)
            ++silent;
    }
    EXPECT_GT(effects, 200);
    EXPECT_EQ(silent, 0) << "starts with nothing to hear";
    for (const char* cue : {"pick_up", "drop", "wood_in_plot", "built", "callout", "visitor_pays", "coin",
                            "tutorial_step", "tutorial_done", "purchase", "panel_open", "panel_close", "tap"})
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                                [&](const std::string& name) { return name.find(cue) != std::string::npos; }))
            << cue << " was never heard";
    EXPECT_LT(audio.Peak(0.0, 1e9), 0.99f) << "the run clipped";
}

} // namespace
