// The trip between the zones in the shipped scene, by pointer alone: a player past the tutorial with
// enough money walks onto the Forest's gate and stands there until it is paid, goes through to the
// Beach, and comes back through the Beach's gate; a restart finds the gate open and the money kept.

#include "game/data/save_data.h"
#include "game/player/player.h"
#include "game/services/locator.h"
#include "game/services/save_load.h"
#include "game/zones/teleporter.h"
#include "platform/services/analytics.h"
#include "support/stick_walk.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
using game::Locator;
using game::Teleporter;

constexpr const char* ForestGate = "/World/Gates/ForestGate";
constexpr const char* BeachGate = "/World/Gates/BeachGate";

class TeleporterTripTest : public tidewood::test::StickWalkFixture
{
protected:
    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }
    /// A player past the tutorial with `money`, as the save file of an earlier run holds it.
    void WriteSave(std::uint32_t money)
    {
        game::SaveData earlier = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
        earlier.OnboardingCompleted = true;
        earlier.HapticEnabled = true;
        earlier.PlayerMoney = money;
        const std::vector<std::uint8_t> bytes = game::SerializeSaveData(earlier);
        std::ofstream(DataFolder() / "save.vorn", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Teleporter& Gate(const char* path) { return *GetScene().Find(path)->GetComponent<Teleporter>(); }
    /// The middle of the gate's pad, where the player stands to use it.
    glm::vec3 PadOf(const char* path)
    {
        Teleporter& gate = Gate(path);
        return gate.GetTransform().Position() + glm::vec3(0.0f, 0.0f, -0.5f);
    }
    bool Near(const glm::vec3& at, float radius = 0.5f)
    {
        const glm::vec3 p = ThePlayer().GetTransform().Position();
        return glm::distance(glm::vec2(p.x, p.z), glm::vec2(at.x, at.z)) < radius;
    }
    int PurchaseEvents() const
    {
        return static_cast<int>(std::count(Analytics.Events().begin(), Analytics.Events().end(),
                                           platform::AnalyticsCapture::Event{"purchase:teleporter", 1.0f}));
    }

    platform::AnalyticsCapture Analytics;
};

TEST_F(TeleporterTripTest, PayingTheForestGateLeadsToTheBeachAndBackAndARestartKeepsItOpen)
{
    StartGame();
    const std::uint32_t price = Gate(ForestGate).Price;
    ResetScene();
    WriteSave(price + 120);
    StartGame();
    const glm::vec3 beachStart = Locator::Instance()->BeachData->StartPosition;
    const glm::vec3 forestStart = Locator::Instance()->ForestData->StartPosition;

    // Pay: walk onto the pad and stand there until the last coin lands; the trip follows at once.
    ASSERT_TRUE(WalkTo({PadOf(ForestGate)}));
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(Teleporter::Unlocked); }, 90.0f))
        << Gate(ForestGate).ReceivedMoney();
    EXPECT_EQ(ThePlayer().Money(), 120u);
    EXPECT_EQ(PurchaseEvents(), 1);
    ASSERT_TRUE(WaitUntil([&] { return Near(beachStart); }, 3.0f)) << "through to the Beach";

    // Back through the Beach's gate.
    ASSERT_TRUE(WalkTo({PadOf(BeachGate)}));
    ASSERT_TRUE(WaitUntil([&] { return Near(forestStart); }, 4.0f)) << "back in the Forest";
    EXPECT_EQ(ThePlayer().Money(), 120u);

    // A restart finds the gates open and the money kept.
    Locator::Instance()->SaveLoadInstance->FlushWrites();
    ResetScene();
    StartGame();
    EXPECT_TRUE(static_cast<bool>(Teleporter::Unlocked));
    EXPECT_EQ(ThePlayer().Money(), 120u);
    EXPECT_EQ(Gate(ForestGate).ReceivedMoney(), price);
    ASSERT_TRUE(WalkTo({PadOf(ForestGate)}));
    EXPECT_TRUE(WaitUntil([&] { return Near(beachStart); }, 4.0f)) << "the open gate needs no more coins";
    EXPECT_EQ(PurchaseEvents(), 1);
}

} // namespace
