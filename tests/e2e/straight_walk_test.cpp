// Every place a player works at must be reachable by holding the stick straight at it from every
// other place of its zone: a station's counter, a house or a bin between two places must not stop
// the player dead. The places are found in the shipped scene by the trigger tags the player reacts
// to (stations' pads, plots, drop-off mats, money pads, the trash can, upgrade zones, and whatever
// tag is registered next), so a new zone, place or kind of place is checked without touching this
// file. The walks steer by pointer alone, as a finger does.

#include "game/data/save_data.h"
#include "game/data/trigger_tags.h"
#include "game/production/resource_producer.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using platform::Collider;

struct Place
{
    std::string Name;
    const Collider* Area = nullptr;
    glm::vec3 Aim{0.0f}; ///< where a player steers for: a station's pile, else the area's middle
};

class StraightWalkTest : public tidewood::test::StickWalkFixture
{
protected:
    // A sixteenth of a second keeps each frame's stride (a quarter metre at the base speed) under
    // the mover's radius, so the walk is the one a phone at 60 frames a second makes, four times
    // cheaper.
    static constexpr float WalkDt = 1.0f / 16.0f;

    /// Starts past the tutorial, every plot built at `builtLevel`, or none when it is negative.
    void StartGame(int builtLevel)
    {
        game::SaveData record = tidewood::test::MainSceneDefaultRecord();
        record.OnboardingCompleted = true;
        if (builtLevel >= 0)
            for (game::BuildingSiteState& site : record.BuildingSiteStates)
                site = {true, static_cast<std::uint8_t>(builtLevel), 0}; // held to each ladder's top
        tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(8, Dt); // facilities put back from their pools show up and wake their parts
    }

    /// The places of the scene, grouped by the zone whose walkable ground holds them.
    std::vector<std::vector<Place>> PlacesByZone()
    {
        std::vector<platform::NavMeshSurface*> grounds =
            GetScene().FindObjectsOfType<platform::NavMeshSurface>();
        std::vector<std::vector<Place>> zones(grounds.size());
        for (Collider* area : GetScene().FindObjectsOfType<Collider>())
        {
            if (!area->IsTrigger || !area->IsActiveAndEnabled())
                continue;
            const platform::GameObject& object = area->GetGameObject();
            // Every volume the player reacts to is a place of the loop.
            if (std::none_of(std::begin(game::TriggerTags::All), std::end(game::TriggerTags::All),
                             [&](const game::TriggerTag& tag) { return object.CompareTag(tag.Tag); }))
                continue;
            const platform::Footprint shape = area->ComputeWorldFootprint();
            Place place{object.Path(), area, {shape.Center.x, 0.0f, shape.Center.y}};
            if (const auto* station = object.GetComponent<game::ResourceProducer>();
                station && station->StackParent)
                place.Aim = station->StackParent->Position();
            bool placed = false;
            for (std::size_t z = 0; z < grounds.size() && !placed; ++z)
                if (OnGround(*grounds[z], place.Aim))
                {
                    zones[z].push_back(place);
                    placed = true;
                }
            EXPECT_TRUE(placed) << place.Name << " stands on no walkable ground";
        }
        return zones;
    }

    static bool OnGround(const platform::NavMeshSurface& ground, glm::vec3 p)
    {
        const glm::vec3 local = ground.GetTransform().InverseTransformPoint(p);
        return std::abs(local.x) <= ground.Size.x / 2.0f && std::abs(local.z) <= ground.Size.y / 2.0f;
    }

    glm::vec3 PlayerAt() { return ThePlayer().GetTransform().Position(); }

    /// Puts the player on `from`, holds the stick toward `to` and reports how the walk ended: empty
    /// when the player's body touched `to`'s area, else where and why it stopped.
    std::string Walk(const Place& from, const Place& to)
    {
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, WalkDt);
        platform::Transform& player = ThePlayer().GetTransform();
        player.SetPosition({from.Aim.x, ThePlayer().ControllerInstance->SkinWidth, from.Aim.z});
        Pointer(true, DragOrigin.x, DragOrigin.y);
        Step(1, WalkDt);

        const auto& physics = GetScene().System<platform::PhysicsWorld>();
        const float straight = glm::length(glm::vec2(to.Aim.x - from.Aim.x, to.Aim.z - from.Aim.z));
        float closest = straight;
        float sinceCloser = 0.0f;
        for (float t = 0.0f; t < 60.0f; t += WalkDt)
        {
            if (physics.InContact(*ThePlayer().ControllerInstance, *to.Area))
                return {};
            glm::vec2 d{to.Aim.x - PlayerAt().x, to.Aim.z - PlayerAt().z};
            const float distance = glm::length(d);
            if (distance < closest - 0.05f)
            {
                closest = distance;
                sinceCloser = 0.0f;
            }
            else if ((sinceCloser += WalkDt) > 1.5f)
                break;
            if (distance > 1e-3f)
                d = d / distance * DragPixels;
            Pointer(true, DragOrigin.x + d.x, DragOrigin.y - d.y); // screen y grows downwards
            Step(1, WalkDt);
        }
        std::ostringstream out;
        out << from.Name << " -> " << to.Name << ": stopped at (" << PlayerAt().x << ", " << PlayerAt().z
            << "), " << glm::length(glm::vec2(to.Aim.x - PlayerAt().x, to.Aim.z - PlayerAt().z))
            << " m short";
        return out.str();
    }

    /// Walks every ordered pair of places of every zone and fails once, naming each pair that failed.
    void CheckEveryPair()
    {
        const std::vector<std::vector<Place>> zones = PlacesByZone();
        std::vector<std::string> failed;
        std::size_t walks = 0;
        for (const std::vector<Place>& places : zones)
            for (const Place& from : places)
                for (const Place& to : places)
                    if (&from != &to)
                    {
                        ++walks;
                        if (std::string why = Walk(from, to); !why.empty())
                            failed.push_back(why);
                    }
        ASSERT_GT(walks, 0u) << "the scene has no places";
        std::ostringstream all;
        for (const std::string& f : failed)
            all << "\n  " << f;
        EXPECT_TRUE(failed.empty()) << failed.size() << " of " << walks
                                    << " straight walks fail:" << all.str();
    }
};

TEST_F(StraightWalkTest, BeforeAnythingIsBuiltEveryPlaceIsReachedStraightFromEveryOther)
{
    ASSERT_NO_FATAL_FAILURE(StartGame(-1));
    CheckEveryPair();
}

// Each level's house is larger and moves its mats and money pad further out; the first and the
// top level bound the ones between (the top one has no upgrade zone).
class StraightWalkBuiltTest : public StraightWalkTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(StraightWalkBuiltTest, OnceEveryPlotIsBuiltEveryPlaceIsReachedStraightFromEveryOther)
{
    ASSERT_NO_FATAL_FAILURE(StartGame(GetParam()));
    CheckEveryPair();
}

INSTANTIATE_TEST_SUITE_P(HouseLevels, StraightWalkBuiltTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& level)
                         { return "Level" + std::to_string(level.param); });

} // namespace
