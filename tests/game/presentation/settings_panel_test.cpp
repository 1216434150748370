// The settings panel in the real main scene: its settings survive a restart in their own file
// (the save untouched), a damaged file is kept aside for the defaults, vibration is the HUD
// toggle's setting, and start over asks once more before it asks the app to restart.

#include "game/data/save_file.h"
#include "game/presentation/haptic_toggler.h"
#include "game/presentation/player_settings.h"
#include "game/presentation/settings_panel.h"
#include "game/world/save_load.h"
#include "platform/audio/audio.h"
#include "platform/core/frame_rate.h"
#include "platform/services/restart_request.h"
#include "platform/services/settings_file.h"
#include "platform/ui/text.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
using game::PlayerSettings;
using game::SettingsPanel;

// Runs the panel in the main scene with its data folder on disk. Tests call the panel's methods
// directly, then read the settings, the audio buses, the frame rate target and the files.
class SettingsPanelTest : public tidewood::test::GameFixture
{
protected:
    // The restart request and the bus volumes are reached through static calls and do not go away
    // with the scene. Taking the request and putting the volumes back at 1 keeps one test from
    // deciding the next.
    ~SettingsPanelTest() override
    {
        (void)platform::RestartRequest::Take();
        platform::Audio::SetBusVolume(platform::AudioBus::Effects, 1.0f);
        platform::Audio::SetBusVolume(platform::AudioBus::Music, 1.0f);
    }

    // Looked up afresh on each call, because Restart() replaces the scene and a reference kept
    // from before it would dangle.
    SettingsPanel& Panel() { return *GetScene().Find("/UI/Settings")->GetComponent<SettingsPanel>(); }
    void Restart()
    {
        ResetScene(); // the scene goes down: its writes are made durable
        LoadMainScene();
        Step(2, 1.0f / 60.0f);
    }
    std::filesystem::path SettingsPath() const { return DataFolder() / platform::SettingsFile::FileName; }
    // Matches by prefix only, since the rest of the name is chosen when the file is set aside.
    std::vector<std::string> KeptDamaged() const
    {
        std::vector<std::string> kept;
        for (const std::string& name : tidewood::test::FolderEntries(DataFolder()))
            if (name.starts_with("settings.json.damaged-"))
                kept.push_back(name);
        return kept;
    }
};

TEST_F(SettingsPanelTest, ANewPlayerHasTheDefaultsAndTheyTakeEffect)
{
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    EXPECT_EQ(Panel().Settings(), PlayerSettings{});
    EXPECT_FLOAT_EQ(platform::Audio::BusVolume(platform::AudioBus::Effects), PlayerSettings{}.SoundVolume);
    EXPECT_FLOAT_EQ(platform::Audio::BusVolume(platform::AudioBus::Music), PlayerSettings{}.MusicVolume);
    EXPECT_EQ(platform::FrameRate::Target(), 60);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "nothing changed, nothing to write";
}

// Leaves the defaults in three ways, music off, sound two steps down and 30 frames instead of 60,
// then checks both the loaded settings and their effect on audio and frame rate after the restart.
TEST_F(SettingsPanelTest, ChangesSurviveARestartInTheirOwnFile)
{
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    Panel().Open();
    Panel().ToggleMusic();
    Panel().SoundDown();
    Panel().SoundDown();
    Panel().ToggleFrameRate();
    Panel().Close();
    EXPECT_EQ(platform::FrameRate::Target(), 30);
    // Switching music off silences its bus.
    EXPECT_EQ(platform::Audio::BusVolume(platform::AudioBus::Music), 0.0f);
    // Only the save's existence is compared, before and after the restart, so the test holds
    // whether or not the game had already saved.
    const bool saveBefore = std::filesystem::exists(DataFolder() / game::SaveFile::FileName);

    Restart();
    // Bound after Restart(), so it refers to the new scene's panel.
    const PlayerSettings& s = Panel().Settings();
    EXPECT_FALSE(s.MusicOn);
    // Volumes move in floating-point steps, so the result is compared with a small tolerance.
    EXPECT_NEAR(s.SoundVolume, 0.6f, 1e-5f);
    EXPECT_EQ(s.FrameRate, 30);
    EXPECT_EQ(platform::FrameRate::Target(), 30);
    EXPECT_NEAR(platform::Audio::BusVolume(platform::AudioBus::Effects), 0.6f, 1e-5f);
    EXPECT_EQ(std::filesystem::exists(DataFolder() / game::SaveFile::FileName), saveBefore)
        << "the settings went into the save";
}

TEST_F(SettingsPanelTest, VolumesStopAtTheirEnds)
{
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    // Fifteen presses are enough to run into either end. The second loop starts from 1 and so
    // crosses the whole range down to 0.
    for (int i = 0; i < 15; ++i)
        Panel().MusicUp();
    EXPECT_FLOAT_EQ(Panel().Settings().MusicVolume, 1.0f);
    for (int i = 0; i < 15; ++i)
        Panel().MusicDown();
    EXPECT_FLOAT_EQ(Panel().Settings().MusicVolume, 0.0f);
}

// Name becomes the end of the test's name, so it has to be unique and made of letters and digits.
// Text is the exact content of the settings file.
struct DamagedSettings
{
    const char* Name;
    std::string Text;
};

class SettingsPanelDamaged : public SettingsPanelTest, public ::testing::WithParamInterface<DamagedSettings>
{
};

TEST_P(SettingsPanelDamaged, IsKeptAsideAndTheDefaultsAreUsed)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scene loads it.
    std::ofstream(SettingsPath()) << GetParam().Text;
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    EXPECT_EQ(Panel().Settings(), PlayerSettings{});
    // An assertion that stops the test, because the next line takes the first entry.
    ASSERT_EQ(KeptDamaged().size(), 1u);
    EXPECT_EQ(tidewood::test::ReadText(DataFolder() / KeptDamaged()[0]), GetParam().Text)
        << "not kept as it was";
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_TRUE(Logs.Contains("The settings were damaged"));
}

// Each case fails at a different point: text cut off in the middle of a value, valid JSON that is
// no object, a string where a bool belongs, a volume above 1, a frame rate that is neither 30 nor
// 60, and a file one byte over the size limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsPanelDamaged,
    ::testing::Values(DamagedSettings{"NotJson", "{ \"SoundOn\": tru"},
                      DamagedSettings{"NotAnObject", "[true, 0.5]"},
                      DamagedSettings{"WrongKind", R"({ "SoundOn": "yes" })"},
                      DamagedSettings{"OutOfRange", R"({ "MusicVolume": 7 })"},
                      DamagedSettings{"OddFrameRate", R"({ "FrameRate": 45 })"},
                      DamagedSettings{"Huge", std::string(platform::SettingsFile::MaxBytes + 1, ' ')}),
    [](const auto& p) { return std::string(p.param.Name); });

// A key that is absent or unknown does not count as damage. MusicOn is set against its default so
// the test can tell that the file was read, and LaterKey is ignored without the file being set
// aside.
TEST_F(SettingsPanelTest, AnOlderFilesMissingKeysTakeTheirDefaults)
{
    std::ofstream(SettingsPath()) << R"({ "MusicOn": false, "LaterKey": 3 })";
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    PlayerSettings expected;
    expected.MusicOn = false;
    EXPECT_EQ(Panel().Settings(), expected);
    EXPECT_TRUE(KeptDamaged().empty());
}

// The setting has one home, the save record, and both controls change it. The panel switches it
// off and the HUD toggle sees that; the toggle then switches it on and the panel shows it.
TEST_F(SettingsPanelTest, VibrationIsTheHudTogglesSetting)
{
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    game::HapticToggler& toggle = *GetScene().Find("/UI/HapticToggle")->GetComponent<game::HapticToggler>();
    ASSERT_TRUE(toggle.Active());
    Panel().ToggleVibration();
    EXPECT_FALSE(toggle.Active());
    EXPECT_FALSE(game::SaveLoad::Data().HapticEnabled);
    toggle.Toggle();
    // The label is read after Open(), once the panel has had the chance to pick up a change made
    // outside it.
    Panel().Open();
    EXPECT_EQ(GetScene()
                  .Find("/UI/Settings/Panel/Card/VibrationToggle/State")
                  ->GetComponent<platform::Text>()
                  ->Value,
              "ON");
}

// Goes through the question twice, once cancelled and once confirmed, because cancelling must
// leave no request behind and must not block a later attempt. The confirmed request is only a flag
// here, and the fixture's destructor takes it back.
TEST_F(SettingsPanelTest, StartOverAsksOnceMoreBeforeTheRestart)
{
    LoadMainScene();
    Step(2, 1.0f / 60.0f);
    Panel().Open();
    Panel().StartOver();
    EXPECT_TRUE(GetScene().Find("/UI/Settings/Panel/Confirm")->ActiveSelf());
    EXPECT_FALSE(platform::RestartRequest::Asked());
    Panel().CancelStartOver();
    EXPECT_FALSE(GetScene().Find("/UI/Settings/Panel/Confirm")->ActiveSelf());
    EXPECT_FALSE(platform::RestartRequest::Asked());
    Panel().StartOver();
    Panel().ConfirmStartOver();
    EXPECT_TRUE(platform::RestartRequest::Asked());
}

} // namespace
