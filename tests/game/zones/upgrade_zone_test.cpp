// The upgrade zones and their panels in the shipped main scene, through the real frame loop: the
// zone timer's fill and drain frames, the panel each kind opens, the rows at the ends of their
// ladders, and what each purchase does to the wallet, the levels, the save file and the design
// events. The player is put into a zone as a teleport would; contacts change on the next frame.

#include "game/core/game_object_pool.h"
#include "game/core/helper_hiring.h"
#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/production/progress_bar.h"
#include "game/production/resource_producer.h"
#include "game/widgets/price_tag.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/upgrade_widgets.h"
#include "game/zones/upgrade_zone.h"
#include "platform/physics/box_collider.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/ui/button.h"
#include "platform/ui/fill_bar.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_fixture.h"
#include "support/main_scene_record.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <vector>

namespace
{
using game::Locator;
using game::SaveData;
using Event = platform::AnalyticsCapture::Event;

constexpr const char* PlayerZone = "/World/Forest/UpgradeZones/Player";
constexpr const char* WoodcutterZone = "/World/Forest/UpgradeZones/Woodcutter";
constexpr const char* ChefZone = "/World/Forest/UpgradeZones/Chef";
constexpr const char* HelperZone = "/World/Forest/UpgradeZones/Helper";
constexpr const char* PlayerPanel = "/UI/PlayerUpgradePanel";

// Byte offsets in the save file of the main scene (two stations, then two plots).
constexpr std::size_t MovementSpeedByte = 4;
// The flag for the hired Forest helper; the byte after it holds that helper's movement speed
// level.
constexpr std::size_t ForestHelperByte = 12;
// Station and plot offsets depend on the scene's shape, so they are worked out at run time. The
// interval level is at this byte and the capacity level at the next.
const std::size_t WoodcutterLevelsByte =
    tidewood::test::ShippedSceneShape().StationByte(0); // interval, capacity
const std::size_t ChefLevelsByte = tidewood::test::ShippedSceneShape().StationByte(1);
// The first plot, the same one that WithHouse fills in through BuildingSiteStates[0].
const std::size_t HouseSiteByte =
    tidewood::test::ShippedSceneShape().SiteByte(0); // IsBuilt, Level, RemainingWood

// Runs the shipped main scene from a save file of the test's choosing. Begin comes first in a
// test, because the accessors below go through the loaded scene and its Locator. After that a test
// moves the player, steps frames, clicks buttons and reads the results from the live objects, the
// save data, the file and the two captures.
class UpgradeZoneTest : public tidewood::test::GameFixture
{
protected:
    // Four of these make up the zone timer's second, and their sums are exact in floating point,
    // so bar values can be compared for equality.
    static constexpr float Dt = 0.25f;

    /// A player past the tutorial, with haptics on and `money`.
    static SaveData Progress(std::uint32_t money)
    {
        // Starts from the scene's default record and changes a few fields, so a test can also use
        // the result as the expected content of a save file.
        SaveData data = tidewood::test::MainSceneDefaultRecord();
        data.OnboardingCompleted = true;
        data.HapticEnabled = true;
        data.PlayerMoney = money;
        return data;
    }
    /// Progress with the house plot built at `level`.
    static SaveData WithHouse(std::uint32_t money, std::uint8_t level)
    {
        SaveData data = Progress(money);
        // In the order built, level, remaining wood: a finished house has no wood left to deliver.
        data.BuildingSiteStates[0] = {true, level, 0};
        return data;
    }

    /// Starts the game from `save` (none: a first run) and runs its first frame.
    void Begin(std::optional<SaveData> save)
    {
        if (save)
        {
            // The file has to be complete before the scene loads. The stream is a temporary, so it
            // is closed at the end of this statement and the bytes are on their way to the reader
            // before LoadMainScene runs.
            const std::vector<std::uint8_t> bytes = game::SerializeSaveData(*save);
            std::ofstream(DataFolder() / "save.vorn", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        // A fatal failure here returns from Begin only; the calling test carries on.
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(1, Dt);
        // Drops whatever loading and the first frame recorded, so tests can compare the full lists
        // of haptics and events with what they caused themselves.
        Haptics.Clear();
        Analytics.Clear();
    }

    game::Player& ThePlayer() { return *Locator::Instance()->PlayerInstance; }
    const Locator& TheLocator() { return *Locator::Instance(); }
    platform::GameObject& Object(const std::string& path)
    {
        platform::GameObject* found = GetScene().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    template <class T> T& Get(const std::string& path) { return *Object(path).GetComponent<T>(); }

    void StandIn(const game::UpgradeZone& zone)
    {
        // Takes x and z from the zone but sets the height to 0.08, the same height Leave uses, so
        // the player stays at ground level wherever the zone's own origin is.
        glm::vec3 at = zone.GetTransform().Position();
        at.y = 0.08f;
        ThePlayer().GetTransform().SetPosition(at);
    }
    void StandIn(const std::string& zonePath) { StandIn(Get<game::UpgradeZone>(zonePath)); }
    void Leave() { ThePlayer().GetTransform().SetPosition({0.0f, 0.08f, -2.0f}); }
    /// Stands in the zone until its panel opens (a second and a frame at most).
    void Open(const std::string& zonePath)
    {
        StandIn(zonePath);
        // Four quarters fill the bar, provided the player was outside before. After a panel was
        // closed with the player still in the zone, Leave and a step must come first, or nothing
        // opens.
        Step(4, Dt);
    }
    bool Shown(const std::string& path) { return Object(path).ActiveSelf(); }
    /// The zone's bar after each of `frames` frames.
    std::vector<float> BarOver(const std::string& zonePath, int frames)
    {
        std::vector<float> values;
        for (int i = 0; i < frames; ++i)
        {
            Step(1, Dt);
            values.push_back(Get<game::ProgressBar>(zonePath + "/Bar").Value());
        }
        return values;
    }
    /// The save file as it is on disk once every save handed over has been written.
    std::vector<std::uint8_t> SavedBytes()
    {
        // Saving hands the bytes over to be written later, so reading without this flush could
        // return the previous file.
        TheLocator().SaveLoadInstance->FlushWrites();
        std::ifstream in(DataFolder() / "save.vorn", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    /// The Forest house standing on the plot, found through its pools.
    game::Facility* StandingHouse()
    {
        // Searches the pools of all house levels, since the level decides which pool a house comes
        // from. Returns null when no house stands; with one built plot the first active house is
        // the only one.
        for (game::GameObjectPool* pool : TheLocator().PoolHouseForest)
            for (platform::GameObject* house : pool->EnabledList)
                if (house->ActiveInHierarchy())
                    return house->GetComponent<game::Facility>();
        return nullptr;
    }
    game::UpgradeZone& ZoneOf(game::Facility& house)
    {
        // The zone is a child of the house itself and so moves and is pooled with it, unlike the
        // fixed zones that have scene paths.
        return *house.GetTransform().Find("upgrade_zone")->GetGameObject().GetComponent<game::UpgradeZone>();
    }
    /// The items lying on a station's pile (handed-back ones keep their place, inactive).
    static int PileOf(const game::ResourceProducer& station)
    {
        int count = 0;
        for (int i = 0; i < station.StackParent->ChildCount(); ++i)
            count += station.StackParent->GetChild(i).GetGameObject().ActiveSelf() ? 1 : 0;
        return count;
    }
    /// How many of the zone's visitors are walking out.
    int Leaving()
    {
        int count = 0;
        // The enabled list holds the visitors handed out by the pool; those waiting in it are not
        // looked at.
        for (platform::GameObject* v : TheLocator().ForestVisitorPool->EnabledList)
            count += v->GetComponent<game::AIVisitor>()->ExitSet() ? 1 : 0;
        return count;
    }
    const game::PlayerData& PlayerTuning() { return *TheLocator().PlayerDataInstance; }
    const game::ZoneData& ForestTuning() { return *TheLocator().ForestData; }

    // Both captures exist before Begin runs and so also hear the loading, which is why Begin
    // clears them.
    platform::HapticCapture Haptics;
    platform::AnalyticsCapture Analytics;
};

// --- The zone timer ------------------------------------------------------------------------------

TEST_F(UpgradeZoneTest, StandingASecondOpensThePanelOnTheFrameTheBarIsFullAndFreezesTheJoystick)
{
    Begin(Progress(0));
    StandIn(PlayerZone);
    EXPECT_EQ(BarOver(PlayerZone, 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_FALSE(Shown(PlayerPanel));
    // While the bar is filling the player can still steer out of the zone; the joystick is
    // switched off only when the panel opens.
    EXPECT_TRUE(TheLocator().JoystickInstance->Enabled);

    // Full at exactly one second: this timer fires on reaching its duration, and resets that frame.
    EXPECT_EQ(BarOver(PlayerZone, 1), std::vector<float>{0.0f});
    EXPECT_TRUE(Shown(PlayerPanel));
    EXPECT_FALSE(TheLocator().JoystickInstance->Enabled);
    // The player is still standing in the zone, yet the timer has stopped, so the panel will not
    // open again by itself.
    EXPECT_FALSE(Get<game::UpgradeZone>(PlayerZone).TimerEnabled());
    EXPECT_EQ(Haptics.Played(), std::vector<platform::HapticKind>{platform::HapticKind::Selection});
}

TEST_F(UpgradeZoneTest, LeavingBeforeTheSecondDrainsTheBarAtTheSameRateAndOpensNothing)
{
    Begin(Progress(0));
    StandIn(PlayerZone);
    EXPECT_EQ(BarOver(PlayerZone, 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    Leave();
    // Each frame takes off 0.25, the amount a frame inside adds, and the fourth reading shows the
    // bar staying at zero.
    EXPECT_EQ(BarOver(PlayerZone, 4), (std::vector<float>{0.5f, 0.25f, 0.0f, 0.0f}));
    EXPECT_FALSE(Get<game::UpgradeZone>(PlayerZone).TimerEnabled());
    EXPECT_FALSE(Shown(PlayerPanel));
    EXPECT_TRUE(Haptics.Played().empty());
}

TEST_F(UpgradeZoneTest, ComingBackAtOnceContinuesFromWhereTheBarStands)
{
    Begin(Progress(0));
    StandIn(PlayerZone);
    EXPECT_EQ(BarOver(PlayerZone, 2), (std::vector<float>{0.25f, 0.5f}));
    Leave();
    // One frame outside costs one quarter, from 0.5 to 0.25, and leaves the timer running down
    // rather than cleared.
    EXPECT_EQ(BarOver(PlayerZone, 1), std::vector<float>{0.25f});
    StandIn(PlayerZone);
    // A restart from nothing would read 0.25 and 0.5 here; 0.5 and 0.75 show that filling resumed
    // from the drained value.
    EXPECT_EQ(BarOver(PlayerZone, 2), (std::vector<float>{0.5f, 0.75f}));
    EXPECT_FALSE(Shown(PlayerPanel));
    Step(1, Dt);
    EXPECT_TRUE(Shown(PlayerPanel));
}

TEST_F(UpgradeZoneTest, AfterClosingStandingOnDoesNothingAndSteppingOutAndInStartsFromNothing)
{
    Begin(Progress(0));
    Open(PlayerZone);
    ASSERT_TRUE(Shown(PlayerPanel));
    ASSERT_TRUE(Get<platform::Button>(std::string(PlayerPanel) + "/Card/CloseButton").Click());
    EXPECT_FALSE(Shown(PlayerPanel));
    EXPECT_TRUE(TheLocator().JoystickInstance->Enabled);

    // Closing the panel does not count as entering again: 1.5 seconds more inside leave the bar at
    // zero.
    EXPECT_EQ(BarOver(PlayerZone, 6), std::vector<float>(6, 0.0f));
    EXPECT_FALSE(Shown(PlayerPanel));
    Leave();
    // This frame lets the zone notice that the player has gone. Contacts change only when a frame
    // runs, so without it the player would seem never to have left.
    Step(1, Dt);
    StandIn(PlayerZone);
    EXPECT_EQ(BarOver(PlayerZone, 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    Step(1, Dt);
    EXPECT_TRUE(Shown(PlayerPanel));
}

// --- The panel of each kind ----------------------------------------------------------------------

struct PanelCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* Name;
    const char* Zone; ///< empty: the standing house's zone
    // Written into the save before loading; it decides which of two panels the helper zone opens.
    bool HelperHired;
    // The one panel that must be showing; the others in the test's list must be hidden.
    const char* Panel;
};

class UpgradeZonePanelTest : public UpgradeZoneTest, public ::testing::WithParamInterface<PanelCase>
{
};

TEST_P(UpgradeZonePanelTest, EachKindOfZoneOpensItsOwnPanelAndNoOther)
{
    const PanelCase& c = GetParam();
    // The house stands in each case, so the one that needs its zone finds it. The wallet is empty,
    // which shows that panels open whether or not anything can be bought.
    SaveData save = WithHouse(0, 0);
    save.ForestHelperPurchased = c.HelperHired;
    Begin(save);
    if (*c.Zone)
        Open(c.Zone);
    else
    {
        // A pooled house has no fixed path, so its zone is reached through the house, and the wait
        // that Open does is repeated here.
        ASSERT_NE(StandingHouse(), nullptr);
        StandIn(ZoneOf(*StandingHouse()));
        Step(4, Dt);
    }
    // Checks the Beach and hoverboard panels too, so a zone that opened a second panel by mistake
    // would fail. The comparison is by text, since the two char pointers need not be equal.
    for (const char* panel :
         {"/UI/PlayerUpgradePanel", "/UI/ChefUpgradePanel", "/UI/WoodcutterUpgradePanel",
          "/UI/HelperUpgradePanel", "/UI/ForestHelperPurchasePanel", "/UI/ForestHouseUpgradePanel",
          "/UI/BarristaUpgradePanel", "/UI/BeachHelperPurchasePanel", "/UI/BeachHouseUpgradePanel",
          "/UI/HoverboardPanel"})
        EXPECT_EQ(Shown(panel), std::string(panel) == c.Panel) << panel;
}

// The helper zone appears twice with only the flag changed: the same zone offers the hire first
// and the upgrades afterwards.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UpgradeZonePanelTest,
    ::testing::Values(PanelCase{"Player", PlayerZone, false, "/UI/PlayerUpgradePanel"},
                      PanelCase{"Woodcutter", WoodcutterZone, false, "/UI/WoodcutterUpgradePanel"},
                      PanelCase{"Chef", ChefZone, false, "/UI/ChefUpgradePanel"},
                      PanelCase{"HelperNotHired", HelperZone, false, "/UI/ForestHelperPurchasePanel"},
                      PanelCase{"HelperHired", HelperZone, true, "/UI/HelperUpgradePanel"},
                      PanelCase{"House", "", false, "/UI/ForestHouseUpgradePanel"}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(UpgradeZoneTest, TheHelpersCalloutFollowsASavedHireAndStaysAsPlacedWithoutASave)
{
    const std::string callout = std::string(HelperZone) + "/HireMe";
    SaveData hired = Progress(0);
    hired.ForestHelperPurchased = true;
    Begin(hired);
    EXPECT_FALSE(Shown(callout));

    // The scene goes before the file is removed, and the file before the second Begin; a file left
    // in place would be loaded and hide the callout again.
    ResetScene();
    std::filesystem::remove(DataFolder() / "save.vorn");
    Begin(std::nullopt);
    EXPECT_TRUE(Shown(callout));
}

// --- Rows at the ends of their ladders -----------------------------------------------------------

struct RowCase
{
    const char* Name;
    // Counted from the top so that the cases hold for a ladder of any length from two up.
    int LevelFromTop;      ///< 1: the level below the top, 0: the top
    // Negative when the wallet is short. At the top there is no next price, so the amount is the
    // whole balance.
    int MoneyAgainstPrice; ///< the balance minus the next price
    const char* PriceText; ///< empty: the price
    bool Interactable;
};

class UpgradeRowEndsTest : public UpgradeZoneTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(UpgradeRowEndsTest, TheRowShowsLevelPriceOrMaxAndItsButtonFollowsTheWallet)
{
    const RowCase& c = GetParam();
    // On the shipped running-speed ladder: its top, and the price of reaching it.
    Begin(Progress(0));
    // The tuning comes with the loaded scene, so the ladder's length is known only after Begin,
    // and the level is set on the player instead of in the save.
    const std::size_t length = PlayerTuning().MovementSpeed.size();
    // On a ladder of five, one from the top is 5 - 1 - 1 = 3 and the top itself is 4.
    const auto level = static_cast<std::uint8_t>(length - 1 - static_cast<std::size_t>(c.LevelFromTop));
    // An entry's price is what reaching that level costs, so the next price is at level + 1. At
    // the top that index would be past the end, hence the zero.
    const std::uint32_t price = c.LevelFromTop ? PlayerTuning().MovementSpeed[level + 1u].Price : 0u;
    ThePlayer().MovementSpeedLevel = level;
    // Added as signed numbers so that -1 works: a price of 60 gives 59, and the top case gives 0 +
    // 1000.
    ThePlayer().SetMoney(static_cast<std::uint32_t>(static_cast<int>(price) + c.MoneyAgainstPrice));
    // Opened after the level and the money are set, because opening is what fills the row.
    Open(PlayerZone);

    const game::UpgradeRow& row = *TheLocator().PlayerMovementSpeed;
    // Levels count from zero in the data and from one on the panel, so level 3 reads "4".
    EXPECT_EQ(row.LevelText->Value, std::to_string(level + 1));
    EXPECT_EQ(row.PriceText->Value, *c.PriceText ? std::string(c.PriceText) : std::to_string(price));
    EXPECT_EQ(row.BuyButton->Interactable(), c.Interactable);
    // The fill is the share of steps already taken: level 3 of a ladder of five gives 3 / 4 =
    // 0.75, and the top gives 1.
    EXPECT_FLOAT_EQ(row.Progress->Fill(), static_cast<float>(level) / static_cast<float>(length - 1));
}

// The top case has 1000 to spend, so its button can only be off because there is no level left to
// buy.
INSTANTIATE_TEST_SUITE_P(Ends, UpgradeRowEndsTest,
                         ::testing::Values(RowCase{"ExactlyThePrice", 1, 0, "", true},
                                           RowCase{"OneShort", 1, -1, "", false},
                                           RowCase{"TopOfTheLadder", 0, 1000, "MAX", false}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(UpgradeZoneTest, AnOpenPanelsButtonsFollowTheWalletFromTheNextFrame)
{
    const std::uint32_t price = 60; // checked below against the shipped tuning
    Begin(Progress(price - 1));
    ASSERT_EQ(PlayerTuning().MovementSpeed[1].Price, price);
    Open(PlayerZone);
    platform::Button& buy = *TheLocator().PlayerMovementSpeed->BuyButton;
    ASSERT_FALSE(buy.Interactable());

    ThePlayer().SetMoney(price); // a banknote still in the air lands
    // The row is brought up to date by the frame, not by SetMoney, so a step has to come between
    // the change and the check.
    Step(1, Dt);
    EXPECT_TRUE(buy.Interactable());
    ThePlayer().SetMoney(price - 1);
    Step(1, Dt);
    EXPECT_FALSE(buy.Interactable());
    // Following the wallet changes the button alone; the level has not moved, so the fill stays at
    // zero.
    EXPECT_FLOAT_EQ(TheLocator().PlayerMovementSpeed->Progress->Fill(), 0.0f);
}

TEST_F(UpgradeZoneTest, APriceOutOfReachGreysItsButtonAndSaysWhatIsMissingUntilTheWalletCoversIt)
{
    const std::uint32_t money = 15;
    Begin(Progress(money));
    const std::uint32_t price = PlayerTuning().MovementSpeed[1].Price;
    // Keeps the unsigned subtraction below from wrapping around if the shipped price should ever
    // drop under the wallet.
    ASSERT_GT(price, money);
    Open(PlayerZone);
    const game::PriceTag& tag =
        *TheLocator().PlayerMovementSpeed->BuyButton->GetGameObject().GetComponent<game::PriceTag>();
    EXPECT_EQ(tag.ButtonImage->Color, tag.UnaffordableColor);
    EXPECT_TRUE(tag.MissingText->GetGameObject().ActiveSelf());
    EXPECT_EQ(tag.MissingText->Value, game::PriceTag::MissingLabel(price - money));
    // Fixes the label's wording, which the check above cannot do as it uses the same function on
    // both sides. With a price of 60 the label is "NEED 45".
    EXPECT_EQ(game::PriceTag::MissingLabel(price - money), "NEED " + std::to_string(price - money));

    ThePlayer().SetMoney(price); // exactly enough
    Step(1, Dt);
    EXPECT_EQ(tag.ButtonImage->Color, tag.AffordableColor);
    EXPECT_FALSE(tag.MissingText->GetGameObject().ActiveSelf());

    // The hoverboard's panel is filled elsewhere, and says the same.
    TheLocator().UIPlayerUpgradePanel->GetComponent<game::UpgradePanel>()->Close();
    // With nothing in the wallet the missing amount is the whole price.
    ThePlayer().SetMoney(0);
    // No frame is stepped after this call, so the tag has to be right as soon as the panel is
    // filled.
    ThePlayer().OnHoverboardButton();
    const game::PriceTag& board = Get<game::PriceTag>("/UI/HoverboardPanel/Card/BuyButton");
    EXPECT_EQ(board.ButtonImage->Color, board.UnaffordableColor);
    EXPECT_EQ(board.MissingText->Value, game::PriceTag::MissingLabel(PlayerTuning().HoverboardPrice));
}

TEST_F(UpgradeZoneTest, BuyingTheLastLevelShowsMaxAndTheFillSlidesToFullInHalfASecond)
{
    Begin(Progress(0));
    const std::size_t length = PlayerTuning().CarryLimit.size();
    // One below the top, so a single purchase ends the ladder: with five entries this is level 3
    // and the fill starts at 0.75.
    const auto level = static_cast<std::uint8_t>(length - 2);
    ThePlayer().CarryLimitLevel = level;
    // Exactly the price, so the wallet must come out at zero.
    ThePlayer().SetMoney(PlayerTuning().CarryLimit[length - 1].Price);
    Open(PlayerZone);
    const game::UpgradeRow& row = *TheLocator().PlayerCarryLimit;
    const float from = static_cast<float>(level) / static_cast<float>(length - 1);
    ASSERT_FLOAT_EQ(row.Progress->Fill(), from);

    ASSERT_TRUE(row.BuyButton->Click());
    EXPECT_EQ(ThePlayer().CarryLimitLevel, length - 1);
    EXPECT_EQ(ThePlayer().Money(), 0u);
    EXPECT_EQ(row.PriceText->Value, "MAX");
    EXPECT_EQ(row.LevelText->Value, std::to_string(length));
    EXPECT_FALSE(row.BuyButton->Interactable());
    EXPECT_TRUE(Shown(PlayerPanel)) << "a row panel stays open for the next purchase";
    Step(1, Dt);
    // After 0.25 s of the half second, half of the remaining way is done: from 0.75 the fill is at
    // 0.875.
    EXPECT_NEAR(row.Progress->Fill(), from + (1.0f - from) * 0.5f, 1e-5f);
    Step(1, Dt);
    EXPECT_FLOAT_EQ(row.Progress->Fill(), 1.0f);
    // The slide also has to end, not just reach 1.
    EXPECT_FALSE(row.Progress->FillAnimating());
}

// --- Purchases -----------------------------------------------------------------------------------

TEST_F(UpgradeZoneTest, APlayerSpeedPurchaseTakesThePriceRaisesTheLevelSavesAndSendsItsEvent)
{
    Begin(Progress(1000));
    Open(PlayerZone);
    const std::uint32_t price = PlayerTuning().MovementSpeed[1].Price;
    ASSERT_TRUE(TheLocator().PlayerMovementSpeed->BuyButton->Click());

    EXPECT_EQ(ThePlayer().Money(), 1000u - price);
    EXPECT_EQ(ThePlayer().MovementSpeedLevel, 1);
    // The level is held by the player and by the save data in memory; both have to change, and the
    // file is checked after them.
    EXPECT_EQ(game::SaveLoad::Data().PlayerMovementSpeedLevel, 1);
    const std::vector<std::uint8_t> bytes = SavedBytes();
    ASSERT_GT(bytes.size(), MovementSpeedByte);
    // Only the money and this one level differ from the starting record, so comparing all bytes
    // also shows that the purchase altered nothing else in the file.
    SaveData expected = Progress(1000u - price);
    expected.PlayerMovementSpeedLevel = 1;
    EXPECT_EQ(bytes, game::SerializeSaveData(expected));
    EXPECT_EQ(Analytics.Events(), (std::vector<Event>{{"purchase:player:movement_speed_upgrade", 1.0f}}));
    EXPECT_EQ(Haptics.Played(), std::vector<platform::HapticKind>{platform::HapticKind::Selection})
        << "the opening's selection haptic only: a purchase plays none";
    EXPECT_EQ(TheLocator().PlayerMovementSpeed->LevelText->Value, "2");
}

TEST_F(UpgradeZoneTest, APurchaseTheWalletNoLongerCoversChangesAndSavesNothing)
{
    const std::uint32_t price = 60; // checked below against the shipped tuning
    // Just enough money, so the button is on when the panel opens and can still be clicked after
    // the wallet shrinks.
    Begin(Progress(price));
    ASSERT_EQ(PlayerTuning().MovementSpeed[1].Price, price);
    Open(PlayerZone);
    game::UpgradeRow& row = *TheLocator().PlayerMovementSpeed;
    ASSERT_TRUE(row.BuyButton->Interactable());

    // Money goes while the panel is open (a teleporter being paid takes it coin by coin).
    ThePlayer().SetMoney(price - 1);
    // Loading may have logged saves already, so the count is taken just before the click and
    // compared afterwards.
    const int saves = Logs.Count(platform::LogType::Log, game::SaveLoad::SavingMessage);
    // No frame runs between the loss of the money and this click. A step would grey the button,
    // and the purchase's own check of the wallet would not be reached.
    ASSERT_TRUE(row.BuyButton->Click()) << "the button still shows the state of the opening";

    EXPECT_EQ(ThePlayer().Money(), price - 1);
    EXPECT_EQ(ThePlayer().MovementSpeedLevel, 0);
    EXPECT_EQ(game::SaveLoad::Data().PlayerMovementSpeedLevel, 0);
    EXPECT_EQ(Logs.Count(platform::LogType::Log, game::SaveLoad::SavingMessage), saves);
    EXPECT_TRUE(Analytics.Events().empty());
    // The refusal comes from the purchase itself, which logs one warning and then refreshes the
    // row without waiting for a frame.
    EXPECT_EQ(Logs.Count(platform::LogType::Warning, "Not enough money"), 1);
    EXPECT_FALSE(row.BuyButton->Interactable()) << "the panel shows the wallet as it is now";
}

TEST_F(UpgradeZoneTest, AChefCapacityPurchaseEmptiesItsPileAndStoresTheStationsLevels)
{
    Begin(Progress(1000));
    game::ResourceProducer& chef = Get<game::ResourceProducer>("/World/Forest/Stations/Chef");
    Step(40, Dt); // ten seconds: burgers pile up
    // Without burgers on the pile the later check for an empty one would prove nothing.
    ASSERT_GT(PileOf(chef), 0);
    Open(ChefZone);
    const std::uint32_t price = ForestTuning().BurgerProductionLimit[1].Price;
    ASSERT_EQ(TheLocator().ChefCapacity->PriceText->Value, std::to_string(price));
    ASSERT_TRUE(TheLocator().ChefCapacity->BuyButton->Click());

    EXPECT_EQ(chef.CapacityLevel(), 1);
    EXPECT_EQ(chef.IntervalLevel(), 0);
    // Read straight after the click with no frame between, so the station has had no time to
    // produce again.
    EXPECT_EQ(PileOf(chef), 0);
    EXPECT_EQ(ThePlayer().Money(), 1000u - price);
    EXPECT_EQ(Analytics.Events(), (std::vector<Event>{{"purchase:chef:capacity_upgrade", 1.0f}}));
    const std::vector<std::uint8_t> bytes = SavedBytes();
    ASSERT_GT(bytes.size(), ChefLevelsByte + 1);
    // The speed level beside it stays at zero: the two levels of a station are stored and sold
    // separately.
    EXPECT_EQ(bytes[ChefLevelsByte], 0);
    EXPECT_EQ(bytes[ChefLevelsByte + 1], 1);
    EXPECT_EQ(bytes[WoodcutterLevelsByte + 1], 0) << "the woodcutter is not touched";
}

TEST_F(UpgradeZoneTest, AWoodcutterSpeedPurchaseUpgradesThatStationUnderItsKindsName)
{
    Begin(Progress(1000));
    Open(WoodcutterZone);
    const std::uint32_t price = ForestTuning().WoodProductionInterval[1].Price;
    ASSERT_TRUE(TheLocator().WoodcutterSpeed->BuyButton->Click());
    EXPECT_EQ(Get<game::ResourceProducer>("/World/Forest/Stations/Woodcutter").IntervalLevel(), 1);
    // Both stations are the same component type, so this checks that the purchase reached the one
    // whose zone was used.
    EXPECT_EQ(Get<game::ResourceProducer>("/World/Forest/Stations/Chef").IntervalLevel(), 0);
    EXPECT_EQ(ThePlayer().Money(), 1000u - price);
    EXPECT_EQ(Analytics.Events(), (std::vector<Event>{{"purchase:forestwoodcutter:speed_upgrade", 1.0f}}));
    // An offset past the end makes at() throw, which fails the test instead of reading stray
    // memory.
    EXPECT_EQ(SavedBytes().at(WoodcutterLevelsByte), 1);
    EXPECT_EQ(TheLocator().WoodcutterSpeed->LevelText->Value, "2");
}

TEST_F(UpgradeZoneTest, HiringTheHelperMarksItHiredHidesPanelAndCalloutAndTellsTheHelper)
{
    Begin(Progress(1000));
    // Declared before the connection, so it is destroyed after it; the handler writes to this
    // vector by reference.
    std::vector<game::ZoneTypes> hired;
    platform::Connection listening =
        game::HelperHiring::HelperHired.Subscribe([&](game::ZoneTypes zone) { hired.push_back(zone); });
    Open(HelperZone);
    ASSERT_TRUE(Shown("/UI/ForestHelperPurchasePanel"));
    const std::uint32_t price = ForestTuning().HelperPurchasePrice;
    EXPECT_EQ(TheLocator().ForestHelperPriceText->Value, std::to_string(price));
    ASSERT_TRUE(TheLocator().ForestHelperBuyButton->Click());

    EXPECT_EQ(ThePlayer().Money(), 1000u - price);
    EXPECT_TRUE(game::SaveLoad::Data().ForestHelperPurchased);
    EXPECT_EQ(SavedBytes().at(ForestHelperByte), 1);
    EXPECT_EQ(Analytics.Events(), (std::vector<Event>{{"purchase:helper:forest", 1.0f}}));
    EXPECT_EQ(hired, std::vector<game::ZoneTypes>{game::ZoneTypes::Forest});
    // A hire can be bought once, so its panel closes and gives the joystick back, while a panel of
    // upgrade rows stays open.
    EXPECT_FALSE(Shown("/UI/ForestHelperPurchasePanel"));
    EXPECT_FALSE(Shown(std::string(HelperZone) + "/HireMe"));
    EXPECT_TRUE(TheLocator().JoystickInstance->Enabled);

    // A purchase run again for a helper already hired (a stale binding) charges nothing.
    Get<game::UpgradeZone>(HelperZone).OnPurchaseHelperButton();
    EXPECT_EQ(ThePlayer().Money(), 1000u - price);
    // The repeated call must not announce the hire a second time either.
    EXPECT_EQ(hired.size(), 1u);

    // Back in the zone, the hired helper's upgrades are on offer.
    Leave();
    // Gives the zone frames with the player outside, so that the next entry starts its timer
    // again.
    Step(2, Dt);
    Open(HelperZone);
    ASSERT_TRUE(Shown("/UI/HelperUpgradePanel"));
    const std::uint32_t speedPrice = ForestTuning().HelperMovementSpeed[1].Price;
    ASSERT_TRUE(TheLocator().HelperMovementSpeed->BuyButton->Click());
    EXPECT_EQ(game::SaveLoad::Data().ForestHelperMovementSpeedLevel, 1);
    EXPECT_EQ(ThePlayer().Money(), 1000u - price - speedPrice);
    // The hire's event is still first in the capture, so only the newest one is compared.
    EXPECT_EQ(Analytics.Events().back(), (Event{"purchase:forest_helper:movement_speed_upgrade", 1.0f}));
    EXPECT_EQ(SavedBytes().at(ForestHelperByte + 1), 1);
}

TEST_F(UpgradeZoneTest, TheSharedHelperPanelUpgradesOnlyTheHelperOfTheZoneThatOpenedItAndOnlyOnce)
{
    SaveData save = Progress(1000);
    // Both helpers are hired, so both zones lead to the shared upgrade panel instead of to their
    // purchase panels.
    save.ForestHelperPurchased = true;
    save.BeachHelperPurchased = true;
    Begin(save);
    // A Beach helper's zone beside the Forest's, as the Beach will have one.
    platform::GameObject& beach = GetScene().CreateObject("BeachHelperZone");
    beach.SetTag("upgrade_zone");
    beach.GetTransform().SetPosition({-8.0f, 0.0f, -6.0f});
    // A trigger two units wide and reaching from the ground to height 2, so the player at height
    // 0.08 stands inside it.
    auto& volume = beach.AddComponent<platform::BoxCollider>();
    volume.IsTrigger = true;
    volume.Size = {2.0f, 2.0f, 2.0f};
    volume.Center = {0.0f, 1.0f, 0.0f};
    beach.AddComponent<game::UpgradeZone>().Type = game::UpgradeZoneTypes::BeachHelper;
    // Lets the new zone run a frame before anyone walks in.
    Step(1, Dt);

    // The Forest's zone opens the shared panel first and binds it to itself; closed again.
    Open(HelperZone);
    ASSERT_TRUE(Shown("/UI/HelperUpgradePanel"));
    Get<game::UpgradePanel>("/UI/HelperUpgradePanel").Close();
    Leave();
    Step(2, Dt);

    StandIn(*beach.GetComponent<game::UpgradeZone>());
    Step(4, Dt);
    ASSERT_TRUE(Shown("/UI/HelperUpgradePanel"));
    // The Beach helper is priced from the Beach's own tuning, although the panel and its rows are
    // shared.
    const std::uint32_t price = TheLocator().BeachData->HelperCarryLimit[1].Price;
    ASSERT_TRUE(TheLocator().HelperCarryLimit->BuyButton->Click());

    EXPECT_EQ(game::SaveLoad::Data().BeachHelperCarryLimitLevel, 1);
    // If the Forest zone's earlier binding were still on the button, this click would raise the
    // Forest level too and charge the wallet twice.
    EXPECT_EQ(game::SaveLoad::Data().ForestHelperCarryLimitLevel, 0);
    EXPECT_EQ(ThePlayer().Money(), 1000u - price) << "charged once, by one zone";
    EXPECT_EQ(Analytics.Events(), (std::vector<Event>{{"purchase:beach_helper:carry_limit_upgrade", 1.0f}}));
}

// --- House replacement ---------------------------------------------------------------------------

TEST_F(UpgradeZoneTest, AHouseAtLevelOneOffersOnlyTheLevelAbove)
{
    Begin(WithHouse(0, 1));
    ASSERT_NE(StandingHouse(), nullptr);
    StandIn(ZoneOf(*StandingHouse()));
    Step(4, Dt);
    ASSERT_TRUE(Shown("/UI/ForestHouseUpgradePanel"));
    // The card for the level the house already has is hidden, leaving the one above it.
    EXPECT_FALSE(TheLocator().ForestHouse1Card->GetGameObject().ActiveSelf());
    EXPECT_TRUE(TheLocator().ForestHouse2Card->GetGameObject().ActiveSelf());
    // HouseData is indexed by level, so the second card reads entry 2.
    EXPECT_EQ(TheLocator().ForestHouse2Card->PriceText->Value,
              std::to_string(ForestTuning().HouseData[2].Price));
    EXPECT_EQ(TheLocator().ForestHouse2Card->CapacityText->Value,
              std::to_string(ForestTuning().HouseData[2].Capacity) + " People Capacity");
    // The card is shown even though the wallet is empty; only its button is off.
    EXPECT_FALSE(TheLocator().ForestHouse2Card->BuyButton->Interactable());
}

TEST_F(UpgradeZoneTest, BuyingLevelTwoFromLevelZeroReplacesTheHouseKeepingItsMoneyAndPayingTheRunningUse)
{
    const std::uint32_t money = 5000;
    Begin(WithHouse(money, 0));
    game::Facility* old = StandingHouse();
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->Level, 0);
    // The site and the position are noted before the purchase, as the old house goes back to its
    // pool and the new one has to match them.
    game::BuildingSite* site = old->BuiltFrom;
    const glm::vec3 where = old->GetTransform().Position();

    // Seven banknotes lie on it, a use is running with its visitors inside, and one more visitor
    // is on the way.
    old->MoneyStackReference->AddMoneyToStack(7);
    Step(1, Dt);
    // Filling the house to its capacity is what starts a use.
    for (int i = 0; i < ForestTuning().HouseData[0].Capacity; ++i)
        old->AddVisitor();
    ASSERT_TRUE(old->BeingUsed());
    game::GameObjectPool& visitors = *TheLocator().ForestVisitorPool;
    auto* coming = visitors.EnableOrCreateObject()->GetComponent<game::AIVisitor>();
    coming->GoTo(old->PathfindingTarget->Position(), true, old, false, 0);
    // Taken after the last visitor is sent towards the house, so the later difference counts only
    // those the replacement turned away.
    const int leavingBefore = Leaving();

    StandIn(ZoneOf(*old));
    Step(4, Dt);
    ASSERT_TRUE(Shown("/UI/ForestHouseUpgradePanel"));
    EXPECT_TRUE(TheLocator().ForestHouse1Card->GetGameObject().ActiveSelf());
    EXPECT_TRUE(TheLocator().ForestHouse2Card->GetGameObject().ActiveSelf());
    // Buys the second level directly; the first is skipped and, as checked below, not charged for.
    ASSERT_TRUE(TheLocator().ForestHouse2Card->BuyButton->Click());

    game::Facility* now = StandingHouse();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_FALSE(old->GetGameObject().ActiveSelf()) << "the old house is back in its pool";
    EXPECT_EQ(now->Level, 2);
    // The pools are ordered by level, and the new house must remember its own so that it can be
    // handed back there later.
    EXPECT_EQ(now->Pool, TheLocator().PoolHouseForest[2]);
    EXPECT_EQ(now->BuiltFrom, site);
    EXPECT_EQ(ZoneOf(*old).HouseReference, old) << "the old house, handed out again, sells its own level";
    EXPECT_EQ(ZoneOf(*now).HouseReference, now);
    EXPECT_EQ(site->Level, 2);
    EXPECT_EQ(now->GetTransform().Position(), where);
    // The interrupted use pays half its income, rounded down: an income of 15 would add 7.
    const std::uint32_t runningUse = ForestTuning().HouseData[0].IncomePerUsage / 2;
    // The seven notes lying on the old house move over, and the payment for the running use is
    // added to them.
    EXPECT_EQ(now->MoneyStackReference->MoneyList.size(), 7u + runningUse);
    EXPECT_EQ(ThePlayer().Money(), money - ForestTuning().HouseData[2].Price);

    EXPECT_TRUE(coming->ExitSet()) << "a visitor on its way turns to the exit";
    // One for the visitor on its way plus the full house: a capacity of 4 makes five more leaving
    // than before.
    EXPECT_EQ(Leaving(), leavingBefore + 1 + ForestTuning().HouseData[0].Capacity)
        << "the visitors inside come out and leave too";

    // The event's value is the level bought, 2, not the number of levels climbed or purchases
    // made.
    EXPECT_EQ(Analytics.Events(), (std::vector<Event>{{"purchase:house_upgrade:forest", 2.0f}}));
    EXPECT_FALSE(Shown("/UI/ForestHouseUpgradePanel"));
    EXPECT_TRUE(TheLocator().JoystickInstance->Enabled);
    const std::vector<std::uint8_t> bytes = SavedBytes();
    ASSERT_GT(bytes.size(), HouseSiteByte + 1);
    // The plot is still marked as built, with the new level in the byte after it, so loading this
    // file brings back the upgraded house.
    EXPECT_EQ(bytes[HouseSiteByte], 1);
    EXPECT_EQ(bytes[HouseSiteByte + 1], 2);
    // The new house's zone is switched off, so standing there starts no timer and opens no panel
    // without cards.
    EXPECT_FALSE(ZoneOf(*now).GetGameObject().ActiveSelf()) << "nothing is sold above the top house";
}

} // namespace
