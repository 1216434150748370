/*
 * Checks that the haptics setting is restored from the save file, shown by one of two images,
 * stored again on each toggle and obeyed when a haptic is played. The fixture writes a small save
 * file by hand into a temporary folder, builds only the objects the toggle needs and reads the
 * stored byte back from disk. A test that needs a saved choice calls WriteSave() before
 * BuildScene(), and a frame must run before the restored state is checked.
 */
#include "game/data/save_data.h"
#include "game/presentation/haptic_feedback.h"
#include "game/presentation/haptic_toggler.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/services/haptics.h"
#include "platform/services/persistent_data.h"
#include "platform/ui/image.h"
#include "support/file_fixtures.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using game::HapticToggler;
using game::SaveLoad;
using platform::HapticKind;
using platform::LogType;
using tidewood::test::ReadBytes;
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;

// Index of the setting's byte in the save file, shared by WriteSave() and StoredSetting() so that
// both look at the same place.
constexpr std::size_t HapticEnabledOffset = 19;

class HapticTogglerTest : public tidewood::test::SceneFixture
{
protected:
    // Folder is a member and so exists before this body runs. The override is in place before a
    // test can build a scene that reads or writes the save.
    HapticTogglerTest() { platform::PersistentData::SetFolderOverride(Folder.Path()); }
    ~HapticTogglerTest() override { platform::PersistentData::SetFolderOverride({}); }

    /// The locator, the controller and the toggle with its two images, wired as the scene wires them.
    void BuildScene()
    {
        auto& locator = Make("Locator").AddComponent<game::Locator>();
        Controller = &Make("SaveLoad").AddComponent<SaveLoad>();
        locator.SaveLoadInstance = Controller;
        platform::GameObject& toggle = Make("HapticToggle");
        On = &Make("On", &toggle).AddComponent<platform::Image>();
        Off = &Make("Off", &toggle).AddComponent<platform::Image>();
        // The object stays inactive while the toggler is added and given its images, so it first
        // becomes active with both references set.
        toggle.SetActive(false);
        Toggler = &toggle.AddComponent<HapticToggler>();
        Toggler->OnImage = On;
        Toggler->OffImage = Off;
        toggle.SetActive(true);
    }

    /// A save file of an empty scene whose tutorial is done, with the haptics setting given.
    void WriteSave(bool hapticEnabled)
    {
        // 22 bytes is the whole file for an empty scene, and StoredSetting() expects the same
        // length back. Byte 18 marks the tutorial as done; without it the game refuses to save.
        std::vector<std::uint8_t> bytes(22, 0);
        bytes[18] = 1;
        bytes[HapticEnabledOffset] = hapticEnabled ? 1 : 0;
        WriteBytes(Folder.Path() / "save.vorn", bytes);
    }

    bool OnShown() const { return On->GetGameObject().ActiveSelf(); }
    bool OffShown() const { return Off->GetGameObject().ActiveSelf(); }
    std::uint8_t StoredSetting()
    {
        // Writes may still be pending, so they are flushed before the file is read.
        Controller->FlushWrites();
        const std::vector<std::uint8_t> bytes = ReadBytes(Folder.Path() / "save.vorn");
        EXPECT_EQ(bytes.size(), 22u);
        // A failed EXPECT does not stop the function, so the length is tested again before
        // indexing. 0xFF equals neither 0 nor 1 and fails the caller's comparison too.
        return bytes.size() > HapticEnabledOffset ? bytes[HapticEnabledOffset] : 0xFF;
    }

    TempFolder Folder;
    // These four point into the scene and own nothing. After ResetScene() they are stale until
    // BuildScene() sets them again.
    SaveLoad* Controller = nullptr;
    platform::Image* On = nullptr;
    platform::Image* Off = nullptr;
    HapticToggler* Toggler = nullptr;
};

TEST_F(HapticTogglerTest, WithNoSaveFileHapticsAreOnAndTheOnImageIsShown)
{
    BuildScene();
    Step(1, 0.25f);

    EXPECT_TRUE(Toggler->Active());
    EXPECT_TRUE(SaveLoad::Data().HapticEnabled);
    EXPECT_TRUE(OnShown());
    EXPECT_FALSE(OffShown());
    // The restore asks for a save, which the unfinished tutorial refuses.
    EXPECT_EQ(Logs.Count(LogType::Warning, "Will not save the game because onboarding is not completed"), 1);
}

TEST_F(HapticTogglerTest, ASavedChoiceIsRestored)
{
    for (bool saved : {false, true})
    {
        SCOPED_TRACE(saved);
        // The old scene goes first, then the file is written, then the new scene is built and
        // finds it.
        ResetScene();
        WriteSave(saved);
        BuildScene();

        Step(1, 0.25f);

        EXPECT_EQ(Toggler->Active(), saved);
        EXPECT_EQ(OnShown(), saved);
        EXPECT_EQ(OffShown(), !saved);
        EXPECT_EQ(StoredSetting(), saved ? 1 : 0);
    }
}

TEST_F(HapticTogglerTest, EachPressStoresAndSavesTheSettingAndTwoPressesReturn)
{
    WriteSave(true);
    BuildScene();
    Step(1, 0.25f);
    ASSERT_TRUE(Toggler->Active());
    // Restoring the setting may itself have logged a save, so the presses are counted from here.
    const int savesAtStart = Logs.Count(LogType::Log, SaveLoad::SavingMessage);

    ASSERT_TRUE(Toggler->InvokeMethod("Toggle")); // as the toggle's button calls it
    EXPECT_FALSE(Toggler->Active());
    EXPECT_FALSE(SaveLoad::Data().HapticEnabled);
    EXPECT_FALSE(OnShown());
    EXPECT_TRUE(OffShown());
    Step(1, 0.25f); // the frame hands the changed record to the writer
    EXPECT_EQ(Logs.Count(LogType::Log, SaveLoad::SavingMessage), savesAtStart + 1);
    EXPECT_EQ(StoredSetting(), 0);

    // A frame without a change: the total of two at the end shows that it saved nothing.
    Step(1, 0.25f);
    Toggler->Toggle();
    EXPECT_TRUE(Toggler->Active());
    EXPECT_TRUE(SaveLoad::Data().HapticEnabled);
    EXPECT_TRUE(OnShown());
    EXPECT_FALSE(OffShown());
    Step(1, 0.25f);
    EXPECT_EQ(Logs.Count(LogType::Log, SaveLoad::SavingMessage), savesAtStart + 2);
    EXPECT_EQ(StoredSetting(), 1);
}

TEST_F(HapticTogglerTest, HapticsPlayOnlyWhileTheSettingIsOn)
{
    WriteSave(true);
    BuildScene();
    Step(1, 0.25f);
    // No frame runs between the calls below, so a toggle has to take effect at once. Three
    // different kinds show which call was dropped, and the toggling adds no haptic of its own.
    platform::HapticCapture capture;

    game::PlayHaptic(HapticKind::Failure);
    Toggler->Toggle();
    game::PlayHaptic(HapticKind::LightImpact);
    Toggler->Toggle();
    game::PlayHaptic(HapticKind::Selection);

    EXPECT_EQ(capture.Played(), (std::vector<HapticKind>{HapticKind::Failure, HapticKind::Selection}));
}

} // namespace
