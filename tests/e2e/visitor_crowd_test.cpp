// The player among the Forest's visitors in the shipped scene, steered by pointer alone: it
// shoulders straight through the waiting line without ever standing inside anybody, and guests
// walking to the table past a player who stands in their way still take their seats.

#include "game/data/save_data.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/visitor_queue.h"
#include "platform/nav/navigation_system.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

class VisitorCrowdTest : public tidewood::test::StickWalkFixture
{
protected:
    // The player's mover and a visitor's solid body, side by side and touching.
    static constexpr float Apart = 0.4f + 0.3f;

    void StartGame(bool tableBuilt)
    {
        game::SaveData record = tidewood::test::MainSceneDefaultRecord();
        record.OnboardingCompleted = true;
        record.BuildingSiteStates[1] = {tableBuilt, 0, 0};
        tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }

    game::VisitorQueue& Queue() { return *GetScene().FindObjectOfType<game::VisitorQueue>(); }

    /// The player's distance to the nearest visitor out of its pool.
    float NearestVisitor()
    {
        const glm::vec3 p = ThePlayer().GetTransform().Position();
        float nearest = std::numeric_limits<float>::infinity();
        for (const game::AIVisitor* v : GetScene().FindObjectsOfType<game::AIVisitor>())
        {
            const glm::vec3 q = v->GetTransform().Position();
            nearest = std::min(nearest, glm::length(glm::vec2(p.x - q.x, p.z - q.z)));
        }
        return nearest;
    }

    /// Runs frames with the stick held toward `target` (or let go), keeping the nearest approach.
    void Frame(float& nearest, const glm::vec3* target = nullptr)
    {
        if (target)
        {
            const glm::vec3 p = ThePlayer().GetTransform().Position();
            glm::vec2 d{target->x - p.x, target->z - p.z};
            d = d / std::max(glm::length(d), 1e-3f) * DragPixels;
            Pointer(true, DragOrigin.x + d.x, DragOrigin.y - d.y);
        }
        else
            Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        nearest = std::min(nearest, NearestVisitor());
    }
};

TEST_F(VisitorCrowdTest, ThePlayerPushesStraightThroughTheWaitingLineWithoutEverStandingInsideAVisitor)
{
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    game::VisitorQueue& queue = Queue();
    ASSERT_TRUE(WaitUntil([&] { return queue.VisitorQueueCollection.size() >= 3; }, 10.0f));
    WaitUntil([] { return false; }, 4.0f); // the line walks onto its places

    // Across the line through its second visitor, from the fence side (the line stands near the
    // zone's east edge) to four metres on the other.
    const glm::vec3 second = queue.VisitorQueueCollection[1]->GetTransform().Position();
    const glm::vec3 along = glm::normalize(queue.PlacePosition(2) - queue.PlacePosition(0));
    const glm::vec3 across{along.z, 0.0f, -along.x};
    const glm::vec3 from = second + across * 2.5f;
    const glm::vec3 to = second - across * 4.0f;
    ASSERT_TRUE(WalkTo({from}));
    ASSERT_LT(NearestVisitor(), 8.0f);

    float nearest = std::numeric_limits<float>::infinity();
    Pointer(true, DragOrigin.x, DragOrigin.y);
    Step(1, Dt);
    float t = 0.0f;
    for (; t < 5.0f && glm::length(ThePlayer().GetTransform().Position() - to) > 0.5f; t += Dt)
        Frame(nearest, &to);
    // Six and a half metres at the run speed is 1.3 s; shouldering through costs a little, never a stop.
    EXPECT_LT(t, 2.0f) << "held up at " << ThePlayer().GetTransform().Position().x << ", "
                       << ThePlayer().GetTransform().Position().z;
    EXPECT_GE(nearest, Apart - 1e-3f) << "the player stood inside a visitor";

    // The line stays on the walkable ground and takes its places again as it moves up.
    for (const game::AIVisitor* v : queue.VisitorQueueCollection)
    {
        glm::vec3 onMesh;
        EXPECT_TRUE(GetScene().System<platform::NavigationSystem>().TrySamplePosition(
            v->GetTransform().Position(), 0.05f, onMesh))
            << v->GetGameObject().Path() << " left the walkable ground";
    }
}

TEST_F(VisitorCrowdTest, GuestsWalkAroundAPlayerStandingInTheirWayAndTakeEverySeatOfTheTable)
{
    // A built table calls its guests as soon as it has appeared; the player already stands halfway
    // between the line's head and the table, on their way.
    game::SaveData record = tidewood::test::MainSceneDefaultRecord();
    record.OnboardingCompleted = true;
    record.BuildingSiteStates[1] = {true, 0, 0};
    tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    const auto* site = GetScene().Find("/World/Forest/Sites/TableSite")->GetComponent<game::BuildingSite>();
    const glm::vec3 head = Queue().PlacePosition(0);
    const glm::vec3 middle = (head + site->GetTransform().Position()) * 0.5f;
    ThePlayer().GetTransform().SetPosition({middle.x, ThePlayer().GetTransform().Position().y, middle.z});
    Step(1, Dt);
    game::Facility* table = nullptr;
    for (game::Facility* f : GetScene().FindObjectsOfType<game::Facility>())
        if (f->BuiltFrom == site)
            table = f;
    ASSERT_NE(table, nullptr);

    float nearest = std::numeric_limits<float>::infinity();
    const std::uint8_t seats = table->GetCurrentLevelData().Capacity;
    float t = 0.0f;
    for (; t < 20.0f && table->CurrentVisitorCount < seats; t += Dt)
        Frame(nearest);
    EXPECT_EQ(table->CurrentVisitorCount, seats) << "guests seated after " << t << " s";
    EXPECT_GE(nearest, Apart - 1e-3f) << "a guest walked into the player";
    const glm::vec3 end = ThePlayer().GetTransform().Position();
    EXPECT_LT(glm::length(glm::vec2(end.x - middle.x, end.z - middle.z)), 0.05f) << "the player stood still";
}

} // namespace
