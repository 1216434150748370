// Buys the hoverboard through the real HUD with pointer presses, then restarts the game from the
// save file it wrote: the money spent and the board stay bought.

#include "game/data/save_data.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/assets/asset_database.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/game_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Both tests drive the game frame by frame: nothing moves on unless Step runs, and input goes in
// only as pointer presses on widgets found by scene path.
class HoverboardRestartTest : public tidewood::test::GameFixture
{
protected:
    // A power of two, so the step is exact in binary and repeated steps add up without rounding.
    static constexpr float Dt = 1.0f / 32.0f;

    // Serves the first start and the restart alike. A save file the run should begin from must
    // already be in DataFolder() when this is called.
    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }

    /// A finger press and release on the middle of a widget.
    void Tap(const char* path)
    {
        // The bounds are read at each tap, so the press follows the widget's current place on
        // screen. The path must name an existing object with a UiRect, since neither lookup is
        // checked.
        const platform::UiBounds r = GetScene().Find(path)->GetComponent<platform::UiRect>()->ScreenRect();
        const glm::vec2 c = r.Center();
        Pointer(true, c.x, c.y);
        // A frame runs between press and release, so the game sees the pointer down before it sees
        // it up.
        Step(1, Dt);
        Pointer(false, c.x, c.y);
        Step(1, Dt);
    }

    // Looked up on every call, because a reference kept across ResetScene would belong to the
    // scene of the first run.
    game::Player& ThePlayer() { return *game::Locator::Instance()->PlayerInstance; }
    std::string MoneyLabel() { return game::Locator::Instance()->MoneyText->Value; }
};

// No save file is written here, so the game starts as a new player with 0 money, which is why the
// buy button must be disabled.
TEST_F(HoverboardRestartTest, ThePanelsCloseButtonHidesItAndGivesTheJoystickBack)
{
    StartGame();
    game::Joystick& stick = *game::Locator::Instance()->JoystickInstance;
    Tap("/UI/HoverboardButton");
    ASSERT_TRUE(GetScene().Find("/UI/HoverboardPanel")->ActiveSelf());
    EXPECT_FALSE(stick.Enabled) << "the joystick is frozen while a panel is open";
    EXPECT_FALSE(GetScene()
                     .Find("/UI/HoverboardPanel/Card/BuyButton")
                     ->GetComponent<platform::Button>()
                     ->Interactable())
        << "a new player cannot afford the board";
    Tap("/UI/HoverboardPanel/Card/CloseButton");
    EXPECT_FALSE(GetScene().Find("/UI/HoverboardPanel")->ActiveSelf());
    EXPECT_TRUE(stick.Enabled);
    EXPECT_EQ(ThePlayer().Money(), 0u);
}

TEST_F(HoverboardRestartTest, BuyingTheBoardTakesThePriceRidesAtOnceAndARestartKeepsBoth)
{
    // A player past the tutorial with 500 money, as the save file of an earlier run holds it.
    game::SaveData earlier = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{12, 8});
    earlier.OnboardingCompleted = true;
    earlier.HapticEnabled = true;
    earlier.PlayerMoney = 500;
    const std::vector<std::uint8_t> bytes = game::SerializeSaveData(earlier);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before StartGame reads it.
    std::ofstream(DataFolder() / "save.vorn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    StartGame();
    // Taken from the loaded tuning and kept by value for use after the restart. It must not exceed
    // 500, or the unsigned 500u - price would wrap; a price of 300, say, leaves 200.
    const std::uint32_t price = game::Locator::Instance()->PlayerDataInstance->HoverboardPrice;
    ASSERT_EQ(ThePlayer().Money(), 500u);
    EXPECT_EQ(MoneyLabel(), "500");

    Tap("/UI/HoverboardButton");
    // Valid only until ResetScene, so the last check finds the panel again by path.
    platform::GameObject* panel = GetScene().Find("/UI/HoverboardPanel");
    ASSERT_TRUE(panel->ActiveSelf()) << "the purchase panel opens";
    EXPECT_FALSE(ThePlayer().HoverboardActive());
    Tap("/UI/HoverboardPanel/Card/BuyButton");

    EXPECT_EQ(ThePlayer().Money(), 500u - price);
    EXPECT_EQ(MoneyLabel(), std::to_string(500u - price));
    EXPECT_TRUE(ThePlayer().HoverboardActive()) << "the player rides at once";
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_TRUE(game::SaveLoad::Data().HoverboardBought);
    // The purchase has to be on disk before the scene goes; were it lost, the restart would read
    // the old record and show 500 again.
    game::Locator::Instance()->SaveLoadInstance->FlushWrites();

    // Quit and start again from the file.
    ResetScene();
    StartGame();
    EXPECT_EQ(ThePlayer().Money(), 500u - price);
    EXPECT_EQ(MoneyLabel(), std::to_string(500u - price));
    EXPECT_TRUE(ThePlayer().HoverboardPurchased());
    EXPECT_FALSE(ThePlayer().HoverboardActive()) << "riding is not restored; the button switches it on";
    // The same button that opened the panel before the purchase now switches riding on.
    Tap("/UI/HoverboardButton");
    EXPECT_TRUE(ThePlayer().HoverboardActive());
    EXPECT_FALSE(GetScene().Find("/UI/HoverboardPanel")->ActiveSelf())
        << "an owner is not offered the board again";
}

} // namespace
