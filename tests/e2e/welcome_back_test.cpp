// Away and back through the real main scene: a player hires the Forest's helper by pointer, quits,
// and an hour later on the game's clock (a pinned test clock, never a sleep) starts again to a
// welcome-back panel with what the helper earned; one tap collects it into the wallet and the save.
// A clock set back earns nothing; one set far forward earns the cap; a zone without its helper earns
// nothing; coming back from the background after more than a minute counts as time away too.

#include "game/data/save_data.h"
#include "game/data/side_record.h"
#include "game/data/side_record_file.h"
#include "game/data/tuning.h"
#include "game/data/wall_clock.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/presentation/welcome_back_panel.h"
#include "game/wiring/side_state.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace welcome_back_test
{
namespace
{
using game::Locator;
using game::WallClock;

constexpr std::int64_t Evening = 1'800'000'000; ///< the test clock's start, seconds since 1970

class WelcomeBackTest : public tidewood::test::StickWalkFixture
{
protected:
    WelcomeBackTest() { WallClock::Pin(Evening); }
    ~WelcomeBackTest() override { WallClock::Unpin(); }

    /// Past the tutorial with the Forest house built; `helper` hired or not.
    void WriteSave(std::uint32_t money, bool helper)
    {
        game::SaveData record = tidewood::test::MainSceneDefaultRecord();
        record.OnboardingCompleted = true;
        record.HapticEnabled = true;
        record.PlayerMoney = money;
        record.ForestHelperPurchased = helper;
        record.BuildingSiteStates.at(0) = {true, 0, 0};
        tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
    }
    void WriteSideRecord(std::int64_t lastPlayed)
    {
        game::SideRecord side;
        side.LastPlayedUnixSeconds = lastPlayed;
        tidewood::test::WriteBytes(DataFolder() / "side_record.vorn", game::SerializeSideRecord(side));
    }
    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }
    void Quit()
    {
        Locator::Instance()->SaveLoadInstance->FlushWrites();
        ResetScene();
    }
    glm::vec3 At(const char* path) { return GetScene().Find(path)->GetTransform().Position(); }
    bool PanelShown() { return GetScene().Find("/UI/WelcomeBack/Panel")->ActiveSelf(); }
    std::string Amount() { return Text("/UI/WelcomeBack/Panel/Card/Earned/Amount"); }
    std::string Text(const char* path)
    {
        return GetScene().Find(path)->GetComponent<platform::Text>()->Value;
    }
    void Tap(const char* path)
    {
        const glm::vec2 c = GetScene().Find(path)->GetComponent<platform::UiRect>()->ScreenRect().Center();
        Pointer(true, c.x, c.y);
        Step(1, Dt);
        Pointer(false, c.x, c.y);
        Step(1, Dt);
    }
    /// What the Forest house at level 0 earns alone in `seconds` away, by the tuning.
    std::uint32_t ForestHouseEarns(std::int64_t seconds)
    {
        const double rate = Locator::Instance()->ForestData->HouseData.at(0).OfflineIncomePerMinute;
        return static_cast<std::uint32_t>(std::floor(rate * double(seconds) / 60.0));
    }
    float CapHours() { return Locator::Instance()->PlayerDataInstance->OfflineEarningHours; }
    std::uint32_t SavedMoney()
    {
        const std::vector<std::uint8_t> bytes = tidewood::test::ReadBytes(DataFolder() / "save.vorn");
        return bytes.size() < 4 ? 0u
                                : bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
    }
};

TEST_F(WelcomeBackTest, AHiredHelperEarnsWhileTheGameIsClosedAndOneTapCollectsItIntoTheWalletAndTheSave)
{
    WriteSave(1000, false);
    StartGame();
    ASSERT_FALSE(PanelShown()) << "no time away on the first start";

    // Hire the Forest's helper on its pad, by pointer.
    const glm::vec3 helperZone = At("/World/Forest/UpgradeZones/Helper");
    ASSERT_TRUE(WalkTo({{6.0f, 0.0f, -2.3f}, helperZone}));
    ASSERT_TRUE(
        WaitUntil([&] { return GetScene().Find("/UI/ForestHelperPurchasePanel")->ActiveSelf(); }, 2.0f));
    Tap("/UI/ForestHelperPurchasePanel/Card/Content/BuyButton");
    ASSERT_TRUE(game::SaveLoad::Data().ForestHelperPurchased);
    const std::uint32_t money = ThePlayer().Money();
    Step(8, Dt);
    Quit();

    // An hour later.
    WallClock::Advance(3600);
    platform::AnalyticsCapture analytics;
    platform::HapticCapture haptics;
    StartGame();
    const std::uint32_t earned = ForestHouseEarns(3600);
    ASSERT_GT(earned, 0u);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Amount(), std::to_string(earned));
    EXPECT_EQ(Text("/UI/WelcomeBack/Panel/Card/Away"), "You were away for 1 h");
    EXPECT_FALSE(Locator::Instance()->JoystickInstance->Enabled) << "the stick waits under the panel";
    EXPECT_EQ(ThePlayer().Money(), money) << "nothing is paid before it is collected";

    haptics.Clear();
    Tap("/UI/WelcomeBack/Panel/Card/CollectButton");
    EXPECT_EQ(haptics.Played(), std::vector<platform::HapticKind>{platform::HapticKind::LightImpact})
        << "one light haptic at the tap; the wallet's own follow as the banknotes land";
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Locator::Instance()->JoystickInstance->Enabled);
    ASSERT_TRUE(WaitUntil([&] { return ThePlayer().Money() == money + earned; }, 3.0f))
        << ThePlayer().Money();
    EXPECT_TRUE(analytics.Events().empty()) << "no design event of its own";
    Step(4, Dt);
    EXPECT_EQ(ThePlayer().Money(), money + earned) << "paid once";

    // The save and the side record agree: in the wallet, nothing left waiting.
    Quit();
    EXPECT_EQ(SavedMoney(), money + earned);
    const game::SideReadResult side =
        game::ParseSideRecord(tidewood::test::ReadBytes(DataFolder() / "side_record.vorn"), "side");
    ASSERT_EQ(side.Status, game::SideReadStatus::Read) << side.Message;
    EXPECT_EQ(side.Record.OfflineMoney, 0u);
    EXPECT_EQ(side.Record.LastPlayedUnixSeconds, Evening + 3600);
    StartGame();
    EXPECT_FALSE(PanelShown()) << "collected once, gone";
    EXPECT_EQ(ThePlayer().Money(), money + earned);
}

TEST_F(WelcomeBackTest, TheClockSetBackEarnsNothingSetFarForwardEarnsTheCapAndAZoneWithoutItsHelperNothing)
{
    struct Case
    {
        const char* Name;
        bool Helper;
        std::int64_t LastPlayed;
        std::int64_t CountedSeconds; ///< -1: the cap
    };
    const Case cases[] = {
        {"clock set back a day", true, Evening + 86400, 0},
        {"clock set forward ten years", true, Evening - 10LL * 365 * 86400, -1},
        {"no helper hired", false, Evening - 3600, 0},
        {"twenty minutes", true, Evening - 1200, 1200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        WriteSave(50, c.Helper);
        WriteSideRecord(c.LastPlayed);
        StartGame();
        const std::int64_t seconds =
            c.CountedSeconds < 0 ? static_cast<std::int64_t>(CapHours() * 3600.0f) : c.CountedSeconds;
        const std::uint32_t earned = c.Helper ? ForestHouseEarns(seconds) : 0u;
        EXPECT_EQ(PanelShown(), earned > 0);
        if (earned > 0)
        {
            EXPECT_EQ(Amount(), std::to_string(earned));
        }
        EXPECT_EQ(ThePlayer().Money(), 50u);
        Quit();
        std::filesystem::remove(DataFolder() / "side_record.vorn");
    }
}

TEST_F(WelcomeBackTest, ComingBackFromTheBackgroundAfterMoreThanAMinuteCountsAsTimeAway)
{
    WriteSave(50, true);
    StartGame();
    ASSERT_FALSE(PanelShown());
    // No frame runs in the background; the wall clock goes on.
    WallClock::Advance(45);
    Step(2, Dt);
    EXPECT_FALSE(PanelShown()) << "under a minute is a pause, not time away";
    WallClock::Advance(600);
    Step(2, Dt);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Amount(), std::to_string(ForestHouseEarns(600)));
    EXPECT_EQ(Text("/UI/WelcomeBack/Panel/Card/Away"), "You were away for 10 min");
}

TEST_F(WelcomeBackTest, MoneyNotCollectedBeforeAQuitIsStillWaitingAtTheNextStart)
{
    WriteSave(50, true);
    WriteSideRecord(Evening - 3600);
    StartGame();
    ASSERT_TRUE(PanelShown());
    const std::string first = Amount();
    Quit(); // without collecting
    StartGame();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Amount(), first) << "kept in the side record, nothing more for no time away";
}

TEST_F(WelcomeBackTest, ANewPlayerInTheTutorialNeverSeesIt)
{
    WriteSideRecord(Evening - 3600); // a stray record without a save
    StartGame();
    Step(10, Dt);
    EXPECT_FALSE(PanelShown());
}

} // namespace
} // namespace welcome_back_test
