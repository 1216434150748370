// What a place wants is on show from the moment it can be given it, in the shipped scene.

#include "game/core/game_object_pool.h"
#include "game/data/save_data.h"
#include "game/facilities/facility.h"
#include "game/world/locator.h"
#include "platform/animation/clip.h"
#include "platform/ui/world_text.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

class ReadablePlacesTest : public tidewood::test::GameFixture
{
protected:
    static constexpr float Dt = 0.125f;

    /// The Forest table standing on its plot, found through its pool.
    game::Facility* StandingTable()
    {
        for (platform::GameObject* table : game::Locator::Instance()->PoolTableForest->EnabledList)
            if (table->ActiveInHierarchy())
                return table->GetComponent<game::Facility>();
        return nullptr;
    }
};

TEST_F(ReadablePlacesTest, ANewTableShowsTheItemAndCountItWantsBeforeAnyVisitorSits)
{
    // A player past the tutorial whose table plot is built: the table stands at once.
    game::SaveData save = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    save.OnboardingCompleted = true;
    save.BuildingSiteStates[1] = {true, 0, 0};
    tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(save));
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(1, Dt);
    game::Facility* table = StandingTable();
    ASSERT_NE(table, nullptr);
    const platform::Transform& callout = table->ResourceCalloutText->GetTransform();
    EXPECT_LT(callout.LossyScale().y, 0.01f) << "hidden while the table appears";

    // Past its appear wait and the call-out's pop-in, while the visitors are still on their way.
    const float appear = table->AppearClip->Duration();
    Step(static_cast<int>((appear + 0.5f) / Dt) + 1, Dt);
    ASSERT_EQ(table->CurrentVisitorCount, 0) << "no visitor sits yet";
    EXPECT_FALSE(table->AcceptingResources());
    EXPECT_NEAR(callout.LossyScale().y, 1.0f, 1e-3f);
    const std::string wanted = "0/" + std::to_string(table->GetCurrentLevelData().RequiredResourceCount);
    EXPECT_EQ(table->ResourceCalloutText->Value, wanted);
}

} // namespace
