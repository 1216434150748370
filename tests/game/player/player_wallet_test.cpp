/*
 * Drives the player's money and the hoverboard purchase in a loaded scene, by direct calls to
 * AddMoney and RemoveMoney and by taps on the panel's buttons. A change of money shows in several
 * places, and the tests hold them against each other: the wallet, the UI text, the save record in
 * memory, the saves counted once a frame has ended, the haptics, the event and the log.
 * StartWith() gives a known amount and empties the captures, so it comes after Load() and before
 * the action under test. A save is counted only after a frame has run, which is why Step() stands
 * between a direct change and the check for its save.
 */
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/world/save_load.h"
#include "platform/animation/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "player_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace tidewood::test
{
namespace
{

using platform::HapticKind;
using platform::LogType;
using Haptic = std::vector<HapticKind>;

// The hoverboard costs 10.
class PlayerWalletTest : public PlayerFixture
{
protected:
    std::string MoneyText() { return Get<platform::Text>("/UI/Money").Value; }
    bool PanelOpen() { return Object("/UI/HoverboardPanel").ActiveSelf(); }
    platform::Button& BuyButton() { return Get<platform::Button>("/UI/HoverboardPanel/Buy"); }
    game::SaveData& Saved() { return game::SaveLoad::Data(); }

    /// Sets the wallet without its consequences being counted.
    void StartWith(std::uint32_t money)
    {
        // This asks for no save of its own: the refused row of the table expects none after its
        // Step().
        GetPlayer().SetMoney(money);
        // Clearing comes last, so what loading or an earlier row left behind goes too. SaveCount()
        // is back at 0 afterwards, which the table relies on when one row has saved and the next
        // begins.
        Haptics.Clear();
        Logs.Clear();
        Analytics.Clear();
    }
};

// One change of money and its expected traces. Saves also means that the change was accepted: it
// decides whether the text and the record follow, and whether the warning is logged. Vibrations
// stands last with a default, so only the row that turns it off has to name it.
struct MoneyCase
{
    const char* Name;
    std::uint32_t Start;
    bool Add; ///< else remove
    std::uint32_t Count;
    std::uint32_t Expected;
    bool Saves;
    std::size_t LightHaptics;
    int Raised; ///< PlayerMoneyIncreased
    bool Vibrations = true;
};

TEST_F(PlayerWalletTest, AddingAndRemovingMoneyShowsSavesVibratesAndAnnouncesAsTheRulesSay)
{
    // The largest 32-bit unsigned value. Top - 1 + 2 would wrap to 0 in plain unsigned arithmetic,
    // and the table expects Top instead.
    constexpr std::uint32_t Top = 4294967295u;
    // The light haptic belongs to adding that lands on a multiple of 4: 6 + 2 = 8 gives one, 8 + 2
    // = 10 none, and 8 - 8 = 0 none because it removes. The event follows the count asked for and
    // not the gain: Top + 2 leaves the amount as it was and still raises it, while 5 + 0 does not.
    const MoneyCase cases[] = {
        {"6 + 2 reaches a multiple of 4", 6, true, 2, 8, true, 1, 1},
        {"8 + 2", 8, true, 2, 10, true, 0, 1},
        {"6 + 2 with vibrations off", 6, true, 2, 8, true, 0, 1, false},
        {"8 - 8", 8, false, 8, 0, true, 0, 0},
        {"5 - 6 is refused", 5, false, 6, 5, false, 0, 0},
        {"5 + 0 saves but announces nothing", 5, true, 0, 5, true, 0, 0},
        {"the top less one + 2 stops at the top", Top - 1, true, 2, Top, true, 0, 1},
        {"the top + 2 does not wrap", Top, true, 2, Top, true, 0, 1},
    };
    Load();
    int raised = 0;
    std::uint32_t recordWhenRaised = 0;
    // The handler holds references to the two locals above, which are declared first and so
    // outlive this connection. It copies the record at the moment of the event, because a look
    // after AddMoney() returns could not tell which came first.
    const platform::Connection connection = game::Player::PlayerMoneyIncreased.Subscribe(
        [&]
        {
            ++raised;
            recordWhenRaised = Saved().PlayerMoney;
        });
    for (const MoneyCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The scene is loaded once for the whole table, so each row has to set this again or it
        // would inherit the row before.
        Saved().HapticEnabled = c.Vibrations;
        StartWith(c.Start);
        const std::string shownBefore = MoneyText();
        // 777 is no row's amount. With 5 + 0, a record already at 5 would look the same whether it
        // was written or not.
        Saved().PlayerMoney = 777; // what the record held before
        raised = 0;
        recordWhenRaised = 0;

        if (c.Add)
            GetPlayer().AddMoney(c.Count);
        else
            GetPlayer().RemoveMoney(c.Count);

        EXPECT_EQ(GetPlayer().Money(), c.Expected);
        EXPECT_EQ(MoneyText(), c.Saves ? std::to_string(c.Expected) : shownBefore);
        EXPECT_EQ(Saved().PlayerMoney, c.Saves ? c.Expected : 777u);
        EXPECT_EQ(SaveCount(), 0) << "the record is handed to the writer at the end of the frame";
        Step();
        EXPECT_EQ(SaveCount(), c.Saves ? 1 : 0);
        EXPECT_EQ(Haptics.Played(), Haptic(c.LightHaptics, HapticKind::LightImpact));
        EXPECT_EQ(raised, c.Raised);
        if (c.Raised > 0)
        {
            EXPECT_EQ(recordWhenRaised, c.Expected) << "the record holds the money before the news goes out";
        }
        EXPECT_EQ(Logs.Count(LogType::Warning, "Not enough money"), c.Saves ? 0 : 1);
    }
}

TEST_F(PlayerWalletTest, TheHoverboardPanelOffersTheBoardButSellsItOnlyToAPlayerWhoCanPay)
{
    Load();
    EXPECT_EQ(Get<platform::Text>("/UI/HoverboardPanel/Price").Value, "10");
    // One short of the price, the closest amount that must still be refused.
    StartWith(9);
    Tap(HoverboardButtonCentre);
    EXPECT_TRUE(PanelOpen());
    EXPECT_FALSE(GetJoystick().Enabled) << "the world holds still behind the panel";
    EXPECT_EQ(Haptics.Played(), Haptic{HapticKind::Selection});
    EXPECT_FALSE(BuyButton().Interactable());

    Tap(BuyButtonCentre);
    EXPECT_EQ(GetPlayer().Money(), 9u);
    EXPECT_FALSE(GetPlayer().HoverboardPurchased());
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(SaveCount(), 0);
}

TEST_F(PlayerWalletTest, BuyingTheBoardTakesThePriceRidesAtOnceAndThenTheButtonTogglesRiding)
{
    Load();
    // 12 pays for the board once and leaves 2, so a second charge by the later taps could not go
    // unnoticed.
    StartWith(12);
    Tap(HoverboardButtonCentre);
    ASSERT_TRUE(BuyButton().Interactable());
    Tap(BuyButtonCentre);

    EXPECT_EQ(GetPlayer().Money(), 2u);
    EXPECT_EQ(MoneyText(), "2");
    EXPECT_TRUE(GetPlayer().HoverboardPurchased());
    EXPECT_TRUE(GetPlayer().HoverboardActive());
    EXPECT_TRUE(Object("/Player/Graphics/Hoverboard").ActiveSelf());
    EXPECT_TRUE(GetAnimator().GetBool("skate_active"));
    EXPECT_EQ(Haptics.Played(), (Haptic{HapticKind::Selection, HapticKind::HeavyImpact}));
    EXPECT_TRUE(Saved().HoverboardBought);
    EXPECT_EQ(Saved().PlayerMoney, 2u);
    EXPECT_EQ(SaveCount(), 1) << "the money and the board go out together, in the frame's one save";
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(GetJoystick().Enabled);
    EXPECT_EQ(Analytics.Events(),
              (std::vector<platform::AnalyticsCapture::Event>{{"purchase:hoverboard", 1.0f}}));

    Haptics.Clear();
    // The same button that opened the panel now switches riding off and on, and neither tap costs
    // money or plays a haptic.
    Tap(HoverboardButtonCentre);
    EXPECT_FALSE(GetPlayer().HoverboardActive());
    EXPECT_FALSE(Object("/Player/Graphics/Hoverboard").ActiveSelf());
    Tap(HoverboardButtonCentre);
    EXPECT_TRUE(GetPlayer().HoverboardActive());
    EXPECT_FALSE(PanelOpen()) << "an owner is never offered the board again";
    EXPECT_EQ(GetPlayer().Money(), 2u);
    EXPECT_TRUE(Haptics.Played().empty());
}

TEST_F(PlayerWalletTest, ABuyAfterTheMoneyWentWhileThePanelWasOpenIsRefusedAndGivesNothing)
{
    Load();
    StartWith(12);
    Tap(HoverboardButtonCentre);
    ASSERT_TRUE(BuyButton().Interactable());
    // 12 - 7 = 5 no longer covers the price of 10, but the button was enabled at 12 and still
    // answers the tap. The purchase therefore has to check the money again when it is made, and
    // the single warning below shows that it got that far.
    GetPlayer().RemoveMoney(7); // a teleporter the player stands in keeps taking coins
    Step();                     // and that change is saved with its frame
    Logs.Clear();
    Analytics.Clear();

    Tap(BuyButtonCentre);
    EXPECT_EQ(Logs.Count(LogType::Warning, "Not enough money"), 1);
    EXPECT_EQ(GetPlayer().Money(), 5u);
    EXPECT_FALSE(GetPlayer().HoverboardPurchased());
    EXPECT_FALSE(GetPlayer().HoverboardActive());
    EXPECT_FALSE(Saved().HoverboardBought);
    EXPECT_EQ(SaveCount(), 0);
    EXPECT_TRUE(Analytics.Events().empty());
    EXPECT_TRUE(PanelOpen());
    // The refusal also brings the button up to date with the 5 that are left.
    EXPECT_FALSE(BuyButton().Interactable());
}

} // namespace
} // namespace tidewood::test
