// The Forest's helper in the real main scene: restored hired from a save in which the house plot is
// built, it fills the house with the chef's burgers by itself while the player stands still.

#include "game/agents/ai_helper.h"
#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/facility.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "support/game_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace
{
using game::AIHelper;
using game::Facility;
using States = game::AIHelperStates;

class ForestHelperTest : public tidewood::test::GameFixture
{
protected:
    static constexpr float Dt = 1.0f / 32.0f;

    /// A player past the tutorial whose house plot (or, with `table`, the table plot instead) stands
    /// built, and whose helper is hired or not.
    void StartFromSave(bool hired, bool table = false)
    {
        game::SaveData earlier = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
        earlier.OnboardingCompleted = true;
        earlier.BuildingSiteStates[table ? 1 : 0] = {true, 0, 0};
        earlier.ForestHelperPurchased = hired;
        const std::vector<std::uint8_t> bytes = game::SerializeSaveData(earlier);
        std::ofstream(DataFolder() / "save.vorn", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    }

    AIHelper& Helper() { return *GetScene().Find("/World/Forest/Helper")->GetComponent<AIHelper>(); }
    Facility* House()
    {
        for (Facility* f : GetScene().FindObjectsOfType<Facility>())
            if (f->IsHouse())
                return f;
        return nullptr;
    }

    /// Runs frames until `done` holds; false after `limit` seconds.
    bool RunUntil(const std::function<bool()>& done, float limit)
    {
        for (float t = 0.0f; t < limit; t += Dt)
        {
            if (done())
                return true;
            Step(1, Dt);
        }
        return done();
    }
};

TEST_F(ForestHelperTest, AHiredHelperInTheSaveCarriesTheChefsBurgersIntoTheHouseByItself)
{
    StartFromSave(true);
    Step(1, Dt);
    EXPECT_TRUE(Helper().Purchased);
    EXPECT_EQ(Helper().State, States::GoingToResourceProducer);
    ASSERT_TRUE(RunUntil([&] { return House() && House()->AcceptingResources(); }, 10.0f));
    const std::uint8_t required =
        game::Locator::Instance()->ForestData->HouseData.at(0).RequiredResourceCount;

    // Off to the chef, back with a full load, and the house fills up.
    ASSERT_TRUE(RunUntil(
        [&]
        { return Helper().CollectedResources.Count() == static_cast<std::size_t>(Helper().CarryLimit()); },
        30.0f));
    EXPECT_EQ(Helper().State, States::GoingToFacility);
    EXPECT_EQ(Helper().TargetFacility(), House());
    ASSERT_TRUE(RunUntil([&] { return House()->SentResourceCount == required; }, 60.0f));
    ASSERT_TRUE(RunUntil([&] { return !House()->AcceptingResources(); }, 2.0f));
}

TEST_F(ForestHelperTest, AHiredHelperServesTheTableWhileItsGuestsSitOnEveryChair)
{
    // The table seats its guests before it asks for burgers, so the helper must not make for a chair.
    StartFromSave(true, true);
    Facility* table = nullptr;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            for (Facility* f : GetScene().FindObjectsOfType<Facility>())
                if (f->IsTable() && f->AcceptingResources())
                    table = f;
            return table != nullptr;
        },
        20.0f));
    const game::FacilityData& level = game::Locator::Instance()->ForestData->TableData.at(0);
    ASSERT_TRUE(RunUntil([&] { return table->CurrentVisitorCount == level.Capacity; }, 30.0f));
    ASSERT_TRUE(RunUntil([&] { return table->SentResourceCount == level.RequiredResourceCount; }, 60.0f))
        << "helper state " << int(Helper().State) << ", carrying " << Helper().CollectedResources.Count();
    ASSERT_TRUE(RunUntil([&] { return table->BeingUsed(); }, 5.0f));
}

TEST_F(ForestHelperTest, AHelperNotYetHiredStandsOnItsSpotWhileTheHouseWaits)
{
    StartFromSave(false);
    const glm::vec3 spot = Helper().GetTransform().Position();
    ASSERT_TRUE(RunUntil([&] { return House() && House()->AcceptingResources(); }, 10.0f));
    Step(64, Dt);
    EXPECT_EQ(Helper().State, States::Idle);
    EXPECT_EQ(Helper().GetTransform().Position(), spot);
    EXPECT_EQ(Helper().CollectedResources.Count(), 0u);
}

} // namespace
