// The player cannot leave the world: every zone's walkable ground is fenced by colliders the
// character mover cannot pass, and the navigation mesh stays inside that fence.

#include "platform/app/input_record.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/character_mover.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

#include <DetourNavMesh.h>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace
{
using tidewood::test::TempFolder;

// The ground a surface bakes, in its own plane: a point is on it when its local X and Z are within
// half the Size (the object's yaw and scale apply, as for the bake).
struct Ground
{
    glm::vec3 Centre{0.0f};
    float Yaw = 0.0f;         ///< radians
    glm::vec2 HalfSize{0.0f}; ///< metres, after scale

    glm::vec2 Local(glm::vec3 p) const
    {
        const glm::vec2 d(p.x - Centre.x, p.z - Centre.z);
        const float c = std::cos(Yaw), s = std::sin(Yaw);
        return {c * d.x - s * d.y, s * d.x + c * d.y};
    }
    /// How far `p` lies outside the ground, metres (0 inside).
    float Outside(glm::vec3 p) const
    {
        const glm::vec2 l = glm::abs(Local(p)) - HalfSize;
        return std::max({l.x, l.y, 0.0f});
    }
};

// How far past the ground's edge the mover's centre may stand: its reach, the walls sit just
// outside the ground.
float Reach(const platform::CharacterMover& mover)
{
    return mover.Radius + mover.SkinWidth + 0.01f;
}

class ZoneBoundaryTest : public tidewood::test::GameFixture
{
};

TEST_F(ZoneBoundaryTest, TheMoverStopsAtTheEdgeOfEveryZoneAndTheNavigationMeshStaysInside)
{
    LoadMainScene();
    Step(1, 1.0f / 32.0f);
    platform::NavigationSystem& navigation = GetScene().System<platform::NavigationSystem>();
    ASSERT_TRUE(navigation.EnsureBaked());

    const std::vector<platform::NavMeshSurface*> surfaces =
        GetScene().FindObjectsOfType<platform::NavMeshSurface>(true);
    ASSERT_FALSE(surfaces.empty());
    const std::vector<platform::CharacterMover*> movers =
        GetScene().FindObjectsOfType<platform::CharacterMover>(true);
    ASSERT_EQ(movers.size(), 1u) << "the player's";
    platform::CharacterMover& mover = *movers[0];
    platform::Transform& body = mover.GetTransform();
    const glm::vec3 start = body.Position();

    std::vector<Ground> grounds;
    for (const platform::NavMeshSurface* surface : surfaces)
    {
        const platform::Transform& t = surface->GetTransform();
        const glm::vec3 scale = t.LossyScale();
        grounds.push_back({t.Position(), glm::radians(t.EulerAngles().y),
                           0.5f * surface->Size * glm::vec2(scale.x, scale.z)});
    }
    for (std::size_t g = 0; g < surfaces.size(); ++g)
    {
        const Ground& ground = grounds[g];
        SCOPED_TRACE(surfaces[g]->GetGameObject().Path());
        // The player starts in one zone; the walks through any other start at its ground's centre.
        const glm::vec3 from =
            ground.Outside(start) > 0.0f ? glm::vec3(ground.Centre.x, start.y, ground.Centre.z) : start;

        // Sixteen ways out, each far past the edge: the walls hold the mover at the edge and slide it
        // along into the corners.
        constexpr int Directions = 16;
        constexpr float Step = 0.25f, Distance = 80.0f;
        float farthest = 0.0f;
        for (int d = 0; d < Directions; ++d)
        {
            const float angle = 2.0f * 3.14159265f * float(d) / float(Directions);
            const glm::vec3 direction(std::sin(angle), 0.0f, std::cos(angle));
            body.SetPosition(from);
            for (float walked = 0.0f; walked < Distance; walked += Step)
                mover.Move(direction * Step);
            const glm::vec3 end = body.Position();
            EXPECT_LE(ground.Outside(end), Reach(mover))
                << fmt::format("walking at {} degrees ended at ({}, {})", 360 * d / Directions, end.x, end.z);
            farthest = std::max(farthest, glm::length(end - from));
        }
        EXPECT_GT(farthest, 10.0f) << "the walks must have gone somewhere";
        body.SetPosition(start);

        const dtNavMesh& mesh = navigation.Mesh()->Mesh();
        int vertices = 0;
        for (int i = 0; i < mesh.getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh.getTile(i);
            if (!tile || !tile->header)
                continue;
            for (int v = 0; v < tile->header->vertCount; ++v)
            {
                // Every vertex lies on some zone's ground; this zone's are counted.
                const glm::vec3 p(tile->verts[3 * v], tile->verts[3 * v + 1], tile->verts[3 * v + 2]);
                float outside = ground.Outside(p);
                for (const Ground& other : grounds)
                    outside = std::min(outside, other.Outside(p));
                EXPECT_LE(outside, 0.0f) << fmt::format("mesh vertex ({}, {})", p.x, p.z);
                vertices += ground.Outside(p) <= 0.0f ? 1 : 0;
            }
        }
        EXPECT_GT(vertices, 0);
    }
}

// Holding the stick one way for 30 s, through the real executable and its replay: the player ends
// at the zone's edge, not past it.
TEST(ZoneBoundaryExecutable, HoldingTheStickForThirtySecondsNeverWalksThePlayerOffTheGround)
{
    TempFolder folder;
    const struct
    {
        const char* Name;
        glm::vec2 Stick; ///< screen direction the finger drags, y down
    } cases[] = {{"up", {0, -1}},  {"up and left", {-1, -1}},  {"up and right", {1, -1}},
                 {"down", {0, 1}}, {"down and left", {-1, 1}}, {"left", {-1, 0}},
                 {"right", {1, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path replay = folder / "hold.jsonl", dump = folder / "dump.json";
        {
            std::ofstream out(replay);
            constexpr int Frames = 900; // 30 s
            for (int i = 1; i <= Frames; ++i)
            {
                platform::FrameInput f;
                f.Dt = 1.0f / 30.0f;
                f.Pointer.Down = true;
                const glm::vec2 press{270.0f, 700.0f};
                f.Pointer.Position = i == 1 ? press : press + 100.0f * glm::normalize(c.Stick);
                f.ScreenSize = {540.0f, 960.0f};
                out << platform::FormatFrameRecord(i, f) << "\n";
            }
        }
        const tidewood::test::GameRun run =
            tidewood::test::RunGame({"--headless", "--replay", replay.string(), "--data-dir",
                                     (folder / "data").string(), "--dump", dump.string()},
                                    folder.Path());
        ASSERT_EQ(run.Status, 0) << run.Stderr;

        const nlohmann::json state = nlohmann::json::parse(tidewood::test::ReadText(dump));
        std::vector<Ground> grounds;
        glm::vec3 player{NAN};
        float reach = 0.0f;
        for (const nlohmann::json& object : state.at("objects"))
        {
            const glm::vec3 at(object["position"][0], object["position"][1], object["position"][2]);
            for (const nlohmann::json& component : object["components"])
            {
                if (component["type"] == "NavMeshSurface")
                    grounds.push_back(
                        {at, glm::radians(float(object["rotation"][1])),
                         0.5f * glm::vec2(float(component["Size"][0]) * float(object["scale"][0]),
                                          float(component["Size"][1]) * float(object["scale"][2]))});
                if (component["type"] == "CharacterMover")
                {
                    player = at;
                    reach = float(component["Radius"]) + float(component["SkinWidth"]) + 0.01f;
                }
            }
        }
        ASSERT_FALSE(grounds.empty());
        ASSERT_FALSE(std::isnan(player.x)) << "no player in the dump";
        float outside = INFINITY;
        for (const Ground& g : grounds)
            outside = std::min(outside, g.Outside(player));
        EXPECT_LE(outside, reach) << fmt::format("the player ended at ({}, {})", player.x, player.z);
    }
}

} // namespace
