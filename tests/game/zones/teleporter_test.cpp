// The gates between the zones in the shipped main scene, through the real frame loop: the coins'
// pace, the coin that unlocks, paying with too little money, leaving and coming back, what the
// save holds while coins fly, restored saves, and the trip itself (the wipe, the frozen joystick,
// where the player and the camera are and when, the carried stack). The player is put into a gate
// as a teleport would; contacts change on the next frame.

#include "game/core/game_object_pool.h"
#include "game/data/save_data.h"
#include "game/player/follow_camera.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/presentation/pp_transition.h"
#include "game/production/progress_bar.h"
#include "game/production/resource.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/teleporter.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/ui/world_text.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <vector>

namespace
{
using game::Locator;
using game::SaveData;
using game::Teleporter;
using Event = platform::AnalyticsCapture::Event;

// Runs the main scene in fixed steps of 1/64 second and checks the gates after chosen numbers of
// frames. Begin writes a save, loads the scene, sets prices and runs the restoring frame, so it
// comes before anything that looks up a gate or the player. StandIn and Leave move the player,
// Step and StepUntil let time pass, and the results are read from the gate, its child objects, the
// captured events and the save file. Payment and the unlocked state are shared by the gates, so
// several tests pay at the Forest gate and look at the Beach gate.
constexpr const char* ForestGate = "/World/Forest/Gate";
constexpr const char* BeachGate = "/World/Beach/Gate";
constexpr const char* Transition = "/Main Camera/Transition";
constexpr glm::vec3 ForestStart{0.0f, 0.0f, -2.0f};
constexpr glm::vec3 BeachStart{60.0f, 0.0f, -2.0f};

// Byte offsets in the save file.
constexpr std::size_t MoneyByte = 0;
// The amount paid takes the four bytes 7 to 10, so the unlocked flag follows at 11. These offsets
// have to move with the save layout.
constexpr std::size_t ReceivedByte = 7;
constexpr std::size_t UnlockedByte = 11;

class TeleporterTest : public tidewood::test::GameFixture
{
protected:
    // A power of two, so the step has an exact float value and 64 of them add up to exactly one
    // second. The frame counts below rest on this: 64 for a second, 16 for a quarter.
    static constexpr float Dt = 1.0f / 64.0f;

    /// A player past the tutorial, with haptics on and `money`.
    static SaveData Progress(std::uint32_t money)
    {
        SaveData data = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
        data.OnboardingCompleted = true;
        data.HapticEnabled = true;
        data.PlayerMoney = money;
        return data;
    }

    /// Starts the game from `save` (none: whatever file is there), with the Forest gate's price (or,
    /// with `everyGate`, every gate's) set to `price` (none: as placed), and runs its first frame, in
    /// which the save is restored; what that frame played and sent is dropped unless `keepCaptures`.
    void Begin(std::optional<SaveData> save, std::optional<std::uint32_t> price = std::nullopt,
               bool keepCaptures = false, bool everyGate = false)
    {
        // The file has to be in place before the first frame, which reads it. Without a save the
        // file is left alone, which lets a test start again from what the previous run wrote.
        if (save)
        {
            const std::vector<std::uint8_t> bytes = game::SerializeSaveData(*save);
            tidewood::test::WriteBytes(DataFolder() / "save.vorn", bytes);
        }
        // A fatal failure here ends Begin but not the test that called it; a caller that must stop
        // as well wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        // Set after the load, which creates the gates, and before the first frame, because the
        // restore compares the saved payment with the price. Setting it later would let that
        // comparison use the placed price.
        if (price)
            for (const char* gate : {ForestGate, BeachGate})
                if (everyGate || std::string_view(gate) == ForestGate)
                    Gate(gate).Price = *price;
        Step(1, Dt);
        if (keepCaptures)
            return;
        // Drops what the restore sent, so a test counts from zero.
        Haptics.Clear();
        Analytics.Clear();
    }

    game::Player& ThePlayer() { return *Locator::Instance()->PlayerInstance; }
    platform::GameObject& Object(const std::string& path)
    {
        platform::GameObject* found = GetScene().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    template <class T> T& Get(const std::string& path) { return *Object(path).GetComponent<T>(); }
    Teleporter& Gate(const std::string& path) { return Get<Teleporter>(path); }

    void StandIn(const std::string& gate)
    {
        // Takes the gate's place on the ground but a fixed height, the same one Leave uses.
        glm::vec3 at = Object(gate).GetTransform().Position();
        at.y = 0.08f;
        ThePlayer().GetTransform().SetPosition(at);
    }
    // Goes to the Forest's start position whichever gate the player stood in.
    void Leave() { ThePlayer().GetTransform().SetPosition({0.0f, 0.08f, -2.0f}); }
    /// Steps until `done` holds, at most `limit` frames; the frames it took, or -1.
    int StepUntil(const std::function<bool()>& done, int limit = 64 * 20)
    {
        // The condition is tested after each step and not before the first, so a success returns
        // at least 1 even if it held already. That is why callers check for a result above 0. The
        // default limit of 1280 frames is 20 seconds.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Step(1, Dt);
            if (done())
                return frame;
        }
        return -1;
    }
    std::string PriceShown(const std::string& gate)
    {
        return Get<platform::WorldText>(gate + "/PriceCallout/Price").Value;
    }
    /// The gate's look: portal saturation, beam tint and whether sparks are let go.
    struct Look
    {
        float Saturation;
        glm::vec4 Tint;
        bool Sparks;
        // Compares all three members exactly, with no tolerance for the floats, so a gate still
        // fading between two looks equals neither.
        bool operator==(const Look&) const = default;
    };
    Look LookOf(const std::string& gate)
    {
        // Reads what the child objects show now rather than the gate's own state, so a gate that
        // is unlocked but was not redrawn is caught.
        return {Get<platform::MeshRenderer>(gate + "/Arch/Portal").CurrentMaterial().GetFloat("_Saturation"),
                Get<platform::MeshRenderer>(gate + "/LightCone").CurrentMaterial().GetColor("_Tint"),
                Get<platform::ParticleSystem>(gate + "/Sparks").EmissionEnabled()};
    }
    // The tints come from the gate's own settings, so changing a colour in the scene doesn't break
    // the tests; the saturation values are fixed here.
    Look Locked(const std::string& gate) { return {0.0f, Gate(gate).DisabledColor, false}; }
    Look Open(const std::string& gate) { return {1.0f, Gate(gate).EnabledColor, true}; }
    /// The save file as it is on disk once every save handed over has been written.
    std::vector<std::uint8_t> SavedBytes()
    {
        // Waits for pending writes first; without this the file could still hold an older save.
        Locator::Instance()->SaveLoadInstance->FlushWrites();
        std::ifstream in(DataFolder() / "save.vorn", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
    {
        // The lowest byte comes first: 1500 is stored as 220, 5, 0, 0, and 220 + 5 * 256 gives
        // 1500 again. The top byte is widened before its shift because a byte is promoted to a
        // signed int, where a shift by 24 can reach the sign bit. The vector must reach at least
        // to at + 3.
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
    }
    int PurchaseEvents() const
    {
        // Counts events that match in both name and value; other events in the capture don't
        // disturb the number.
        return static_cast<int>(std::count(Analytics.Events().begin(), Analytics.Events().end(),
                                           Event{"purchase:teleporter", 1.0f}));
    }

    platform::HapticCapture Haptics;
    platform::AnalyticsCapture Analytics;
};

// --- Locked gates and paying in ------------------------------------------------------------------

TEST_F(TeleporterTest, AFreshGameShowsEveryGateGreyWithItsFullPriceAndNoSparks)
{
    Begin(std::nullopt);
    for (const char* gate : {ForestGate, BeachGate})
    {
        EXPECT_EQ(LookOf(gate), Locked(gate)) << gate;
        EXPECT_EQ(PriceShown(gate), std::to_string(Gate(gate).Price)) << gate;
    }
    // The flag belongs to the class and not to one gate, so a single read answers for both.
    EXPECT_FALSE(Teleporter::Unlocked);
}

TEST_F(TeleporterTest, CoinsLeaveAtTheSlowPaceFirstAndFasterTheLongerThePlayerStays)
{
    // Balance and price are both far above what can leave in five seconds at one coin a frame, so
    // neither ends the payment early.
    Begin(Progress(1000), 1000);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    // The frame (counted from the frame the player was put in) on which each coin left.
    std::vector<int> sentOn;
    for (int frame = 1; frame <= 64 * 5; ++frame)
    {
        const std::uint32_t before = gate.SentMoney();
        Step(1, Dt);
        ASSERT_LE(gate.SentMoney(), before + 1) << "at most one coin a frame";
        if (gate.SentMoney() > before)
            sentOn.push_back(frame);
    }
    // Contact and the first tick on frame 1, so the bar is full on frame 64; the first coin leaves then.
    ASSERT_GE(sentOn.size(), 10u);
    EXPECT_EQ(sentOn[0], 64);
    EXPECT_EQ(sentOn[1] - sentOn[0], 16) << "a quarter second at first";
    // Starts at the third coin because it compares two neighbouring gaps. Gaps of 16, 16, 14 pass;
    // 14, 16 would fail.
    for (std::size_t i = 2; i < sentOn.size(); ++i)
        EXPECT_LE(sentOn[i] - sentOn[i - 1], sentOn[i - 1] - sentOn[i - 2]) << "never slower, coin " << i;
    // Two seconds after the bar filled the interval is the short one: a coin every other frame.
    for (std::size_t i = 1; i < sentOn.size(); ++i)
    {
        // The limit is frame 192: the bar is full on 64 and two seconds are 128 frames more. The
        // earlier coin of the pair must lie past it, so that the whole gap falls in the fast
        // phase.
        if (sentOn[i - 1] > 64 + 2 * 64)
        {
            EXPECT_EQ(sentOn[i] - sentOn[i - 1], 2) << "coin " << i;
        }
    }
    // The wallet is charged when a coin leaves, so the balance matches the sent count even while
    // coins are still in the air.
    EXPECT_EQ(ThePlayer().Money(), 1000u - gate.SentMoney());
    EXPECT_FLOAT_EQ(Get<game::ProgressBar>(std::string(ForestGate) + "/Bar").Value(), 1.0f) << "held full";
}

TEST_F(TeleporterTest, ABalanceOfThreeAgainstAPriceOfTenPaysThreeWaitsAtZeroAndLaterContinuesFromSeven)
{
    Begin(Progress(3), 10);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    // The bar takes the first 64 of these 256 frames; three coins at no more than 16 frames apart
    // leave by frame 96, with ample time to land.
    Step(64 * 4, Dt);
    EXPECT_EQ(gate.ReceivedMoney(), 3u);
    EXPECT_EQ(PriceShown(ForestGate), "7");
    EXPECT_EQ(ThePlayer().Money(), 0u);
    EXPECT_TRUE(gate.AddingMoney()) << "waiting for money while the player stays";
    EXPECT_EQ(U32(SavedBytes(), ReceivedByte), 3u);

    Leave();
    Step(64, Dt);
    ThePlayer().AddMoney(20);
    StandIn(ForestGate);
    // One frame short of the 64 the bar needs, so a coin leaving now would mean that the bar had
    // kept its fill.
    Step(63, Dt);
    EXPECT_EQ(gate.SentMoney(), 3u) << "the bar fills again before paying resumes";
    Step(64 * 3, Dt);
    EXPECT_EQ(gate.ReceivedMoney(), 10u);
    EXPECT_EQ(PriceShown(ForestGate), "0");
    // Of the 20 added, the 7 still owed are taken: 20 - 7 = 13.
    EXPECT_EQ(ThePlayer().Money(), 13u) << "no more than the price";
    EXPECT_TRUE(Teleporter::Unlocked);
}

TEST_F(TeleporterTest, TheCoinThatCompletesThePriceUnlocksEveryGateOnceAndTheTripStartsOnTheNextFrame)
{
    Begin(Progress(50), 10);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    // Stops on the very frame the last coin lands. The checks that follow show what happens within
    // that frame: the event, both gates' looks, the callout and the save, but not yet the trip.
    ASSERT_GT(StepUntil([&] { return gate.ReceivedMoney() == 10u; }), 0);
    EXPECT_EQ(PurchaseEvents(), 1);
    for (const char* each : {ForestGate, BeachGate})
        EXPECT_EQ(LookOf(each), Open(each)) << each;
    EXPECT_TRUE(Get<platform::ClipAnimation>(std::string(ForestGate) + "/PriceCallout")
                    .IsPlaying("callout_disappear"));
    EXPECT_FALSE(gate.TeleportInitiated());
    EXPECT_EQ(SavedBytes()[UnlockedByte], 1);
    // Cleared after the payment, so the list compared below holds just what the trip's first frame
    // plays.
    Haptics.Clear();

    Step(1, Dt);
    EXPECT_TRUE(gate.TeleportInitiated());
    EXPECT_TRUE(Object(Transition).ActiveSelf());
    EXPECT_FALSE(Locator::Instance()->JoystickInstance->Enabled);
    EXPECT_EQ(Haptics.Played(), std::vector<platform::HapticKind>{platform::HapticKind::LightImpact});
    // Two more seconds take in the trip and show that nothing is charged or reported twice: 50 -
    // 10 leaves 40.
    Step(64 * 2, Dt);
    EXPECT_EQ(PurchaseEvents(), 1);
    EXPECT_EQ(ThePlayer().Money(), 40u);
}

TEST_F(TeleporterTest, LeavingMidPaymentKeepsEveryCoinThatLeftAndComingBackStartsTheRampAgain)
{
    Begin(Progress(100), 100);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    // Needs a coin in the air as well as a long enough stay: the pace must have sped up for the
    // later check to mean something, and the player must leave before everything has landed.
    ASSERT_GT(StepUntil([&] { return gate.SentMoney() >= 20u && gate.CoinsInFlight() > 0; }), 0);
    Leave();
    const std::uint32_t sent = gate.SentMoney();
    Step(64, Dt); // the bar drains to empty
    EXPECT_EQ(gate.SentMoney(), sent) << "nothing leaves once the player is out";
    EXPECT_EQ(gate.ReceivedMoney(), sent) << "the coins in flight land and count";
    EXPECT_EQ(gate.CoinsInFlight(), 0u);
    EXPECT_EQ(ThePlayer().Money(), 100u - sent);
    const std::vector<std::uint8_t> saved = SavedBytes();
    // Wallet and payment in the file must add up to the 100 the player began with.
    EXPECT_EQ(U32(saved, ReceivedByte), sent);
    EXPECT_EQ(U32(saved, MoneyByte), 100u - sent);

    StandIn(ForestGate);
    std::vector<int> sentOn;
    for (int frame = 1; sentOn.size() < 2 && frame <= 64 * 3; ++frame)
    {
        const std::uint32_t before = gate.SentMoney();
        Step(1, Dt);
        if (gate.SentMoney() > before)
            sentOn.push_back(frame);
    }
    ASSERT_EQ(sentOn.size(), 2u);
    EXPECT_EQ(sentOn[0], 64) << "after a full second again";
    // Had the time of the first stay been kept, the second coin would follow sooner than 16
    // frames.
    EXPECT_EQ(sentOn[1] - sentOn[0], 16) << "at the slow pace again";
}

TEST_F(TeleporterTest, ASaveTakenWhileCoinsFlyAlreadyCountsThemSoAQuitLosesNoMoney)
{
    Begin(Progress(100), 100);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    ASSERT_GT(StepUntil([&] { return gate.CoinsInFlight() >= 2u; }), 0);
    const std::vector<std::uint8_t> saved = SavedBytes();
    // The file counts a coin as paid once it has left the wallet, so its payment equals the gate's
    // sent count and not the smaller received count. With 2 coins sent it holds 98 and 2.
    EXPECT_EQ(U32(saved, MoneyByte) + U32(saved, ReceivedByte), 100u);
    EXPECT_EQ(U32(saved, ReceivedByte), gate.SentMoney());

    // Quit with the coins in the air, and start again from that file.
    const std::uint32_t paid = gate.SentMoney();
    ResetScene();
    // The price is given again because the fresh load brings back the placed one. No save is
    // passed, so the file from the first run is used.
    Begin(std::nullopt, 100);
    // The coins that were flying at the quit now count as received.
    EXPECT_EQ(Gate(ForestGate).ReceivedMoney(), paid);
    EXPECT_EQ(PriceShown(ForestGate), std::to_string(100u - paid));
    EXPECT_EQ(ThePlayer().Money(), 100u - paid);
}

TEST_F(TeleporterTest, ACoinWhoseObjectGoesAwayMidFlightCountsOnceOnTheNextFrame)
{
    Begin(Progress(100), 100);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    ASSERT_GT(StepUntil([&] { return gate.CoinsInFlight() == 1u; }), 0);
    // The player steps out so that no second coin can leave and blur the count.
    Leave();
    const std::uint32_t landedBefore = gate.ReceivedMoney();
    game::GameObjectPool& pool = *Locator::Instance()->PoolMoney;
    // Takes the last entry of the pool's enabled list as the flying coin and must read it before
    // the coin is disabled.
    platform::GameObject* coin = pool.EnabledList.back();
    pool.DisableObject(coin);
    Step(1, Dt);
    EXPECT_EQ(gate.ReceivedMoney(), landedBefore + 1);
    coin->SetActive(true); // handed out again, it finishes the old flight: it must not count twice
    Step(32, Dt);
    EXPECT_EQ(gate.ReceivedMoney(), landedBefore + 1);
    // Sent and received agree at the end, so the interrupted coin was neither lost nor doubled.
    EXPECT_EQ(gate.ReceivedMoney(), gate.SentMoney());
}

TEST_F(TeleporterTest, AGateHiddenWhileTheGatesOpenedShowsItselfOpenWhenShownAgain)
{
    Begin(Progress(50), 10);
    platform::GameObject& beach = Object(BeachGate);
    // Hidden before the unlock, so the gate misses that moment and has to pick up the shared state
    // when it is shown again.
    beach.SetActive(false);
    StandIn(ForestGate);
    ASSERT_GT(StepUntil([&] { return static_cast<bool>(Teleporter::Unlocked); }), 0);
    beach.SetActive(true);
    Step(2, Dt);
    EXPECT_EQ(LookOf(BeachGate), Open(BeachGate));
    EXPECT_FALSE(
        Get<platform::ClipAnimation>(std::string(BeachGate) + "/PriceCallout").IsPlaying("price_bob"))
        << "no price over an open gate";
}

// --- Restored saves ------------------------------------------------------------------------------

struct RestoreCase
{
    const char* Name;
    std::uint32_t Received;
    // The flag as saved, which may lag behind the payment: the restore must open the gates when
    // the amount covers the price even if this is false.
    bool Unlocked;
    const char* PriceShown; ///< with a price of 1500
    bool ShowsOpen;
    // One when the restore itself opens the gates, none when the save already had them open or the
    // payment falls short.
    int PurchaseEvents; ///< sent by the restore
};

class TeleporterRestoreTest : public TeleporterTest, public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P(TeleporterRestoreTest, EveryGateShowsTheSavedPayment)
{
    const RestoreCase& c = GetParam();
    SaveData data = Progress(40);
    data.TeleporterReceivedMoney = c.Received;
    data.TeleporterUnlocked = c.Unlocked;
    // Captures are kept because the event under test is sent in the first frame, which Begin would
    // otherwise clear. Both gates get the price, as both are checked against the same text.
    ASSERT_NO_FATAL_FAILURE(Begin(data, 1500, true, true));
    EXPECT_EQ(PurchaseEvents(), c.PurchaseEvents);
    Step(1, Dt);
    EXPECT_EQ(PurchaseEvents(), c.PurchaseEvents) << "and nothing after it";
    for (const char* gate : {ForestGate, BeachGate})
    {
        EXPECT_EQ(PriceShown(gate), c.PriceShown) << gate;
        EXPECT_EQ(LookOf(gate), c.ShowsOpen ? Open(gate) : Locked(gate)) << gate;
    }
    EXPECT_EQ(Teleporter::Unlocked, c.ShowsOpen);
    EXPECT_EQ(SavedBytes()[UnlockedByte], c.ShowsOpen ? 1 : 0) << "an open gate is kept open";
}

// Against a price of 1500, 600 paid leaves 900. The row with 2000 paid must show 0: the amounts
// are unsigned, so a plain 1500 - 2000 would wrap to a huge number.
INSTANTIATE_TEST_SUITE_P(
    Saves, TeleporterRestoreTest,
    ::testing::Values(RestoreCase{"PartPaid", 600, false, "900", false, 0},
                      RestoreCase{"Unlocked", 1500, true, "0", true, 0},
                      // The last coin had left the wallet when the game was quit; it counts.
                      RestoreCase{"LastCoinInFlightAtQuit", 1500, false, "0", true, 1},
                      // A price lowered since the save: what was paid covers it.
                      RestoreCase{"PaidMoreThanThePrice", 2000, false, "0", true, 1}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(TeleporterTest, ARestoredPartPaymentContinuesFromWhereItStood)
{
    SaveData data = Progress(40);
    data.TeleporterReceivedMoney = 600;
    Begin(data, 1500, false, true);
    Teleporter& gate = Gate(ForestGate);
    StandIn(ForestGate);
    ASSERT_GT(StepUntil([&] { return gate.ReceivedMoney() == 601u; }), 0);
    EXPECT_EQ(PriceShown(ForestGate), "899");
    // The Beach gate gets one more frame to show the payment made at the other gate: 1500 - 601 =
    // 899.
    Step(1, Dt);
    EXPECT_EQ(PriceShown(BeachGate), "899") << "one payment for every gate";
}

// --- The trip ------------------------------------------------------------------------------------

struct TripCase
{
    const char* Name;
    const char* Gate;
    // The start position of the zone at the other end.
    glm::vec3 Arrival;
};

class TeleporterTripTest : public TeleporterTest, public ::testing::WithParamInterface<TripCase>
{
};

TEST_P(TeleporterTripTest, TheWipeCoversTheJumpAtHalfItsClipWithTheJoystickFrozenAndTheCameraJumpsAlong)
{
    const TripCase& c = GetParam();
    // The wallet is empty on purpose: once the gates are open, a trip costs nothing.
    SaveData data = Progress(0);
    data.TeleporterReceivedMoney = 1500;
    data.TeleporterUnlocked = true;
    Begin(data);
    const Locator& locator = *Locator::Instance();
    Teleporter& gate = Gate(c.Gate);
    StandIn(c.Gate);
    // Taken before the wait, so the exact comparisons below also show that the player has not been
    // shifted since stepping in.
    const glm::vec3 at = ThePlayer().GetTransform().Position();
    ASSERT_GT(StepUntil([&] { return gate.TeleportInitiated(); }), 0);
    ASSERT_TRUE(Object(Transition).ActiveSelf());

    // The clip and the delay both start on the frame the trip starts; the player is moved on the
    // first frame by which more than half the clip has played.
    const float half = 0.5f * Get<platform::ClipAnimation>(Transition).ClipLength("teleport_transition");
    // Rounds down. A clip of 1.5 seconds would have a half of 0.75 and give 48; counting the frame
    // the trip started on, 49 frames or about 0.766 seconds have then played, the first moment
    // past the half. The loop stops one frame short of that, and the single step after it makes
    // the jump.
    const int frames = static_cast<int>(half / Dt);
    for (int frame = 1; frame < frames; ++frame)
    {
        Step(1, Dt);
        ASSERT_EQ(ThePlayer().GetTransform().Position(), at) << "frame " << frame;
        ASSERT_FALSE(locator.JoystickInstance->Enabled) << "frame " << frame;
    }
    Step(1, Dt);
    EXPECT_EQ(ThePlayer().GetTransform().Position(), c.Arrival);
    // Checked on the same frame as the player's jump, so the camera may not spend any frames
    // catching up.
    EXPECT_EQ(locator.FollowCameraInstance->GetTransform().Position(),
              c.Arrival + locator.FollowCameraInstance->Offset);
    EXPECT_TRUE(locator.JoystickInstance->Enabled);
    EXPECT_FLOAT_EQ(Get<game::PPTransition>(Transition).cutoff, 1.0f) << "the screen is covered at the jump";

    ASSERT_GT(StepUntil([&] { return !Object(Transition).ActiveSelf(); }, 64), 0)
        << "hidden at the clip's end";
    EXPECT_FLOAT_EQ(Get<game::PPTransition>(Transition).cutoff, 0.0f);
    EXPECT_FALSE(gate.TeleportInitiated());
    // Two seconds at the arrival point would be enough to fill a bar and start a trip back.
    Step(64 * 2, Dt);
    EXPECT_EQ(ThePlayer().GetTransform().Position(), c.Arrival) << "the start position is outside every gate";
}

INSTANTIATE_TEST_SUITE_P(BothWays, TeleporterTripTest,
                         ::testing::Values(TripCase{"ForestToBeach", ForestGate, BeachStart},
                                           TripCase{"BeachToForest", BeachGate, ForestStart}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(TeleporterTest, ALockedGateNeverStartsATrip)
{
    Begin(Progress(0));
    StandIn(ForestGate);
    const glm::vec3 at = ThePlayer().GetTransform().Position();
    // Four seconds is well past the one the bar takes to fill, so the gate had its chance; with no
    // money and nothing paid it must leave the player and the joystick alone.
    Step(64 * 4, Dt);
    EXPECT_FALSE(Gate(ForestGate).TeleportInitiated());
    EXPECT_FALSE(Object(Transition).ActiveSelf());
    EXPECT_EQ(ThePlayer().GetTransform().Position(), at);
    EXPECT_TRUE(Locator::Instance()->JoystickInstance->Enabled);
}

TEST_F(TeleporterTest, TheCarriedStackArrivesWithThePlayer)
{
    SaveData data = Progress(0);
    data.TeleporterReceivedMoney = 1500;
    data.TeleporterUnlocked = true;
    Begin(data);
    game::Player& player = ThePlayer();
    game::GameObjectPool& pool = *Locator::Instance()->PoolWood;
    // Builds the stack by hand: each item is tied to its pool, hung under the player's pivot and
    // entered in the carried list. The positions are set afterwards in one call, once the list is
    // complete.
    for (int i = 0; i < 3; ++i)
    {
        auto* item = pool.EnableOrCreateObject()->GetComponent<game::Resource>();
        item->Pool = &pool;
        item->GetTransform().SetParent(player.ResourceStackPivot, false);
        player.CollectedResources.Add(item);
    }
    player.RepositionCollectedResources();
    StandIn(ForestGate);
    // Waits for the arrival by distance and not by frame count, so this test doesn't depend on the
    // clip's length.
    ASSERT_GT(StepUntil([&] { return glm::distance(player.GetTransform().Position(), BeachStart) < 0.5f; }),
              0);
    Step(8, Dt);
    ASSERT_EQ(player.CollectedResources.Count(), 3u);
    for (game::Resource* item : player.CollectedResources)
    {
        EXPECT_EQ(item->GetTransform().Parent(), player.ResourceStackPivot);
        // Measured in world space: the zones' start positions are 60 apart, so an item left behind
        // would miss this limit by far, while items stacked near the pivot stay within it.
        EXPECT_LT(glm::distance(item->GetTransform().Position(), player.ResourceStackPivot->Position()),
                  2.0f);
    }
}

} // namespace
