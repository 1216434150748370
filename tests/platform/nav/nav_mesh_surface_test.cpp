/*
 * Builds small scenes of grounds, boxes and walkers, in code or from a scene file, and checks the
 * navigation mesh baked from them. Objects are placed first, then EnsureBaked or a Step bakes,
 * then Walkable, obstacle counts, grid sizes and log lines are compared. Once frames run, the mesh
 * does not follow later changes by itself, so the last tests call Bake, Rebuild or RequestRebuild
 * and watch which tiles change and how a walker copes. With the default settings a cell is 0.25 m,
 * so a 20 m ground gives 80 cells a side.
 */
#include "nav_test_scene.h"
#include "platform/assets/registry.h"
#include "platform/nav/register.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/register.h"
#include "support/temp_content.h"

#include <DetourNavMesh.h>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using platform::LogType;
using platform::NavMeshAgent;

// GoogleTest builds a new fixture object for each test below. A test that needs several scenes in
// one body has to call ResetScene itself.
class NavMeshSurfaceTest : public tidewood::test::NavFixture
{
protected:
    // Looks for a mesh point within 0.01 m of `point` and throws the found point away. The tiny
    // reach ties the answer to that spot: a larger one could find the mesh beside an obstacle and
    // call a blocked spot walkable.
    bool Walkable(glm::vec3 point)
    {
        glm::vec3 onMesh;
        return Navigation().TrySamplePosition(point, 0.01f, onMesh);
    }
};

// Each solid shape is probed in pairs, one point that must be cut out and one a little farther
// away that must stay. The pairs leave room for the cell size and do not pin the exact edge.
TEST_F(NavMeshSurfaceTest, TheBakeCutsSolidCollidersOutWithTheAgentRadiusAroundThem)
{
    MakeGround();
    MakeBox("Box", {0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 4.0f});
    // Turned 45 degrees: its corner reaches 2.83 m along +X from its centre.
    auto& turned = MakeBox("Turned", {-6.0f, 0.0f, -6.0f}, {4.0f, 2.0f, 4.0f});
    turned.GetTransform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    auto& post = Make("Post");
    post.GetTransform().SetPosition({6.0f, 1.0f, -6.0f});
    post.AddComponent<platform::CapsuleCollider>().Radius = 1.0f;
    // None of these blocks: a sign overhead, above an agent's height; a trigger volume; the player;
    // a walker's body below its agent.
    MakeBox("Sign", {6.0f, 0.0f, 6.0f}, {4.0f, 1.0f, 4.0f}).GetTransform().SetPosition({6.0f, 3.0f, 6.0f});
    MakeBox("Trigger", {-6.0f, 0.0f, 6.0f}, {3.0f, 2.0f, 3.0f}).IsTrigger = true;
    Make("Player").AddComponent<platform::CharacterMover>().GetTransform().SetPosition({0.0f, 0.0f, 7.0f});
    NavMeshAgent& walker = MakeAgent("Walker", {3.0f, 0.0f, 7.0f});
    // This collider sits on a child of the agent's object, right where the walker stands. Counted
    // as an obstacle, it would cut the mesh away under its own agent.
    Make("Body", &walker.GetGameObject()).AddComponent<platform::BoxCollider>().Center = {0.0f, 1.0f, 0.0f};
    // Everything has to stand in its final place before this call, since the bake reads the
    // colliders and transforms.
    ASSERT_TRUE(Navigation().EnsureBaked());

    // Box, Turned and Post. The sign, the trigger, the player's mover and the walker's body must
    // not add to the count.
    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 3);
    EXPECT_FALSE(Walkable({0.0f, 0.0f, 0.0f}));
    // The box's face is at x = 2, so this point is 0.4 m from it and the next one 0.8 m.
    EXPECT_FALSE(Walkable({2.4f, 0.0f, 0.0f})); // within a radius of the box
    EXPECT_TRUE(Walkable({2.8f, 0.0f, 0.0f}));
    EXPECT_FALSE(Walkable({-6.0f + 3.2f, 0.0f, -6.0f}));       // the turned box's corner and its margin
    // The turned face is 2 m from the centre, which leaves about 1.1 m clear here. An axis-aligned
    // box around the shape would reach 2.83 m on both axes and swallow this point, so the check
    // shows that the real footprint is cut.
    EXPECT_TRUE(Walkable({-6.0f + 2.2f, 0.0f, -6.0f + 2.2f})); // beside its flat face, 3.1 m out
    EXPECT_FALSE(Walkable({6.0f + 1.4f, 0.0f, -6.0f}));        // the post and the radius
    EXPECT_TRUE(Walkable({6.0f + 1.8f, 0.0f, -6.0f}));
    // The spots of the four things that do not block: below the sign, whose underside is at 3 -
    // 0.5 = 2.5 m, inside the trigger, at the player and at the walker.
    EXPECT_TRUE(Walkable({6.0f, 0.0f, 6.0f}));
    EXPECT_TRUE(Walkable({-6.0f, 0.0f, 6.0f}));
    EXPECT_TRUE(Walkable({0.0f, 0.0f, 7.0f}));
    EXPECT_TRUE(Walkable({3.0f, 0.0f, 7.0f}));
    EXPECT_FALSE(Walkable({9.6f, 0.0f, 0.0f})); // the ground's edge keeps the radius too
    EXPECT_TRUE(Walkable({9.0f, 0.0f, 0.0f}));
}

TEST_F(NavMeshSurfaceTest, AGroundWithoutASizeTakesTheTopOfItsBoxCollider)
{
    auto& ground = Make("Ground");
    ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    // 1 m thick and centred at -0.5, so its top is at -0.5 + 0.5 = 0, the ground height expected
    // below.
    ground.AddComponent<platform::BoxCollider>().Size = {12.0f, 1.0f, 8.0f};
    ground.AddComponent<platform::NavMeshSurface>();
    ASSERT_TRUE(Navigation().EnsureBaked());

    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 0); // its own box is the ground, not in the way
    // 12 / 0.25 = 48 cells along x and 8 / 0.25 = 32 along z.
    EXPECT_EQ(Navigation().Mesh()->GridSize(), glm::ivec2(48, 32));
    EXPECT_EQ(Navigation().Mesh()->GroundHeight(), 0.0f);
    EXPECT_TRUE(Walkable({5.0f, 0.0f, 3.0f}));
    EXPECT_FALSE(Walkable({5.8f, 0.0f, 0.0f}));
}

TEST_F(NavMeshSurfaceTest, TheMeshIsBakedOnceAtTheFirstFrameAndLogsItsTime)
{
    MakeGround();
    NavMeshAgent& agent = MakeAgent("Walker", {-6.0f, 0.0f, 0.0f});
    // Adding a surface and an agent does not bake by itself, so the agent has no mesh to stand on
    // until the first step.
    EXPECT_FALSE(Navigation().HasNavMesh());
    EXPECT_FALSE(agent.IsOnNavMesh());

    Step(1);
    EXPECT_TRUE(Navigation().HasNavMesh());
    EXPECT_TRUE(agent.IsOnNavMesh()); // agents enabled before the bake are placed by it
    // Three more frames give a repeated bake the chance to show up in the log.
    Step(3);
    int bakes = 0;
    for (const auto& e : Logs.Entries())
        bakes += e.Message.find("Navigation mesh for /Ground baked in") != std::string::npos ? 1 : 0;
    EXPECT_EQ(bakes, 1);
    EXPECT_GT(Navigation().LastBakeMilliseconds(), 0.0);
}

// MakeGround adds no BoxCollider, so a missing size has nothing to fall back on here.
TEST_F(NavMeshSurfaceTest, AGroundWithoutASizeIsReportedWithItsPathAndFieldAndAgentsRefuseToWalk)
{
    auto& surface = MakeGround();
    // One zero side is enough to make the size unusable, even with 20 m on the other.
    surface.Size = {0.0f, 20.0f};
    NavMeshAgent& agent = MakeAgent("Walker", {0.0f, 0.0f, 0.0f});

    // Asked before a frame has run. Together with the two steps below this gives several occasions
    // to report the same error, which must still appear once.
    EXPECT_FALSE(agent.SetDestination({1.0f, 0.0f, 0.0f}));
    Step(2);
    const auto entries = Logs.Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].Type, LogType::Error);
    EXPECT_NE(entries[0].Message.find("NavMeshSurface /Ground: field Size"), std::string::npos)
        << entries[0].Message;
    EXPECT_EQ(Logs.Count(LogType::Error, entries[0].Message), 1); // reported once, not every frame
    EXPECT_FALSE(agent.IsOnNavMesh());
}

TEST_F(NavMeshSurfaceTest, SurfaceObstacleAndAgentFieldsLoadFromASceneFile)
{
    // The scene file names its components by type, so both sets are registered before the load.
    platform::RegisterNavComponents(platform::ComponentRegistry::Global());
    platform::RegisterPhysicsComponents(platform::ComponentRegistry::Global());
    tidewood::test::TempContent content;
    content.Write("main.scene.json", R"({ "objects": [
        { "name": "Ground", "components": [ { "type": "NavMeshSurface", "AgentRadius": 0.25,
            "AgentHeight": 1.5, "AgentMaxClimb": 0.25, "CellSize": 0.125, "Size": [12, 8],
            "MaxAgents": 8 } ] },
        { "name": "Crate", "transform": { "position": [0, 0.5, 0] },
          "components": [ { "type": "BoxCollider", "Size": [2, 1, 2] } ] },
        { "name": "Walker", "transform": { "position": [-4, 0, 0] },
          "components": [ { "type": "NavMeshAgent", "Speed": 2, "Acceleration": 16, "AngularSpeed": 360,
            "Radius": 0.25, "Height": 1.5, "StoppingDistance": 0.5, "AutoBraking": false } ] } ] })");
    const auto status = content.LoadScene(GetScene());
    ASSERT_TRUE(status.Ok()) << status.Message();

    NavMeshAgent& agent = *GetScene().Find("/Walker")->GetComponent<NavMeshAgent>();
    // The numbers in the file are exact in binary, so these floats can be compared without a
    // tolerance.
    EXPECT_EQ(agent.Speed, 2.0f);
    EXPECT_EQ(agent.Acceleration, 16.0f);
    EXPECT_EQ(agent.AngularSpeed, 360.0f);
    EXPECT_EQ(agent.Radius, 0.25f);
    EXPECT_EQ(agent.Height, 1.5f);
    EXPECT_EQ(agent.StoppingDistance, 0.5f);
    EXPECT_FALSE(agent.AutoBraking);

    // Neither EnsureBaked nor Step has been called here, yet the mesh and the crowd must exist
    // once this succeeds.
    ASSERT_TRUE(agent.SetDestination({4.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Navigation().CrowdCapacity(), 8);
    // 12 / 0.125 = 96 and 8 / 0.125 = 64. The default cell size would give 48 x 32.
    EXPECT_EQ(Navigation().Mesh()->GridSize(), glm::ivec2(96, 64));
    EXPECT_FALSE(Walkable({0.0f, 0.0f, 1.2f})); // crate plus the 0.25 m radius
    EXPECT_TRUE(Walkable({0.0f, 0.0f, 1.4f}));
    // The crate stands across the straight line from x = -4 to x = 4, so arriving takes a way
    // around it. StepUntil gives -1 when the frames run out, which fails this check.
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 80), 0);
}

TEST_F(NavMeshSurfaceTest, ASecondSurfaceIsReportedAndTheFirstIsBaked)
{
    MakeGround();
    // Not moved away, so it lies on top of the first ground. The next test sets its second surface
    // apart, and there both are baked.
    Make("Other").AddComponent<platform::NavMeshSurface>().Size = {4.0f, 4.0f};
    ASSERT_TRUE(Navigation().EnsureBaked());
    EXPECT_TRUE(Logs.Contains("NavMeshSurface /Other: the scene already has one on /Ground"));
    // 20 / 0.25 = 80, the first surface's size; the 4 m one would give 16 x 16.
    EXPECT_EQ(Navigation().Mesh()->GridSize(), glm::ivec2(80, 80));
}

TEST_F(NavMeshSurfaceTest, TwoGroundsApartBakeIntoOneMeshThatNoPathCrosses)
{
    MakeGround();
    auto& far = Make("Far");
    // The grounds now cover x from -10 to 10 and from 30 to 50, with 20 m of nothing between.
    far.GetTransform().SetPosition({40.0f, 0.0f, 0.0f});
    far.AddComponent<platform::NavMeshSurface>().Size = {20.0f, 20.0f};
    NavMeshAgent& here = MakeAgent("Here", {0.0f, 0.0f, 0.0f});
    NavMeshAgent& there = MakeAgent("There", {40.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Navigation().EnsureBaked());
    EXPECT_FALSE(Logs.Contains("NavMeshSurface /Far"));
    EXPECT_TRUE(Walkable({45.0f, 0.0f, 5.0f}));
    EXPECT_FALSE(Walkable({20.0f, 0.0f, 0.0f})); // the gap between them

    // Each walks on its own ground; sent to the other one, neither leaves its own.
    ASSERT_TRUE(there.SetDestination({46.0f, 0.0f, 6.0f}));
    ASSERT_GT(StepUntil([&] { return there.Arrived(); }, 200), 0);
    ASSERT_TRUE(here.SetDestination({35.0f, 0.0f, 0.0f})); // a point on the far ground
    // A fixed number of frames instead of StepUntil, because the walker is expected to stop short
    // and not to arrive.
    Step(200);
    EXPECT_GT(here.GetTransform().Position().x, 5.0f) << "walks toward it";
    EXPECT_LT(here.GetTransform().Position().x, 10.0f) << "but stops at its own ground's edge";
}

TEST_F(NavMeshSurfaceTest, GroundsTooFarApartAreRefusedInsteadOfBakedForever)
{
    MakeGround();
    auto& far = Make("Far");
    far.GetTransform().SetPosition({0.0f, 0.0f, 99999999.0f}); // a mistyped position
    far.AddComponent<platform::NavMeshSurface>().Size = {20.0f, 20.0f};
    MakeAgent("Here", {0.0f, 0.0f, 0.0f});
    // The distance fails the whole bake, although each ground would do by itself. At 0.25 m a
    // cell, this one would need about 400 million cells along z.
    EXPECT_FALSE(Navigation().EnsureBaked());
    EXPECT_TRUE(Logs.Contains("one navigation mesh covers at most 2000 m on a side"));
}

TEST_F(NavMeshSurfaceTest, ASurfaceWithOtherSettingsIsReportedAndLeftOut)
{
    MakeGround();
    auto& far = Make("Far");
    far.GetTransform().SetPosition({40.0f, 0.0f, 0.0f});
    auto& other = far.AddComponent<platform::NavMeshSurface>();
    other.Size = {20.0f, 20.0f};
    // Place and size match the far ground that bakes well in the test of two grounds, so the cell
    // size is what keeps this one out. The first ground must still be baked.
    other.CellSize = 0.5f;
    ASSERT_TRUE(Navigation().EnsureBaked());
    EXPECT_TRUE(
        Logs.Contains("NavMeshSurface /Far: its agent and cell settings differ from those of /Ground"));
    EXPECT_FALSE(Walkable({40.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Navigation().Mesh()->GridSize(), glm::ivec2(80, 80));
}

} // namespace

namespace
{
TEST_F(NavMeshSurfaceTest, AMeshBakedWhileTheSceneWokeIsBakedAgainAtTheFirstFrameWithEveryObstacle)
{
    MakeGround();
    // An agent placed from some component's OnEnable asks for the mesh before the rest has woken.
    ASSERT_TRUE(Navigation().EnsureBaked());
    // Shows that the early mesh knows no obstacle, so the count of 1 after the step can come only
    // from a second bake.
    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 0);
    MakeBox("LateRock", {0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 4.0f});
    Step(1, 1.0f / 32.0f);
    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 1);
    EXPECT_FALSE(Walkable({0.0f, 0.0f, 0.0f}));

    // Once the game runs, an obstacle that appears later does not change the mesh by itself.
    MakeBox("House", {6.0f, 0.0f, 6.0f}, {2.0f, 2.0f, 2.0f});
    Step(2, 1.0f / 32.0f);
    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 1);
}
} // namespace

namespace
{
// Tile refs tell which tiles were replaced. Detour keeps a salt in each ref that changes when a
// tile is removed, so a rebuilt tile has a new ref even in the same slot.
TEST_F(NavMeshSurfaceTest, ARebuildCutsANewBuildingOutAndLetsAGoneOneGoTouchingOnlyTheTilesNearIt)
{
    MakeGround(40.0f); // 160 x 160 cells: 5 x 5 tiles of 8 m
    ASSERT_TRUE(Navigation().EnsureBaked());
    ASSERT_EQ(Navigation().Mesh()->TileGrid(), glm::ivec2(5, 5));
    // Held across Rebuild, which has to swap tiles inside this same dtNavMesh for the comparisons
    // to mean anything. It is not read after the full Bake further down.
    const dtNavMesh& mesh = Navigation().Mesh()->Mesh();
    const dtTileRef farTile = mesh.getTileRefAt(0, 0, 0);
    const dtTileRef nearTile = mesh.getTileRefAt(3, 3, 0); // x and z from 4 m to 12 m
    // getTileRefAt gives 0 for an empty slot, and two zeros would make the later comparison pass
    // for nothing.
    ASSERT_NE(farTile, 0u);
    const int polygonsBefore = Navigation().Mesh()->PolygonCount();

    auto& house = MakeBox("House", {6.0f, 0.0f, 6.0f}, {3.0f, 2.0f, 3.0f});
    ASSERT_TRUE(Navigation().Rebuild().Ok());
    EXPECT_FALSE(Walkable({6.0f, 0.0f, 6.0f}));
    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 1);
    EXPECT_GE(Navigation().LastRebuiltTiles(), 1);
    // The house covers 4.5 m to 7.5 m on both axes. With its margin it may reach past the tile
    // border at 4 m, which makes 2 x 2 tiles at most.
    EXPECT_LE(Navigation().LastRebuiltTiles(), 4);
    EXPECT_EQ(mesh.getTileRefAt(0, 0, 0), farTile) << "a tile far from the house was built again";
    EXPECT_NE(mesh.getTileRefAt(3, 3, 0), nearTile) << "the house's tile was kept";
    EXPECT_TRUE(Logs.Contains("tiles rebuilt"));

    // Rebuilt tiles give what a whole bake of the same scene gives.
    const int polygonsRebuilt = Navigation().Mesh()->PolygonCount();
    ASSERT_TRUE(Navigation().Bake().Ok());
    EXPECT_EQ(Navigation().Mesh()->PolygonCount(), polygonsRebuilt);
    EXPECT_FALSE(Walkable({6.0f, 0.0f, 6.0f}));

    ASSERT_TRUE(Navigation().Rebuild().Ok());
    EXPECT_EQ(Navigation().LastRebuiltTiles(), 0) << "nothing changed";

    // Switching the object off takes its collider out of the next rebuild, and the polygon count
    // must return to its first value.
    house.GetGameObject().SetActive(false);
    ASSERT_TRUE(Navigation().Rebuild().Ok());
    EXPECT_TRUE(Walkable({6.0f, 0.0f, 6.0f}));
    EXPECT_EQ(Navigation().Mesh()->ObstacleCount(), 0);
    EXPECT_EQ(Navigation().Mesh()->PolygonCount(), polygonsBefore);
}

TEST_F(NavMeshSurfaceTest, AWalkerStillReachesItsDestinationWhenTheMeshChangesUnderIt)
{
    enum class Change
    {
        Bake,
        Rebuild,
        Requested, ///< spread over the steps that follow
    };
    struct Case
    {
        const char* Name;
        Change How;
    };
    for (const Case c : {Case{"bake", Change::Bake}, Case{"rebuild", Change::Rebuild},
                         Case{"requested rebuild", Change::Requested}})
    {
        SCOPED_TRACE(c.Name);
        // The three cases share one fixture object, so the ground, walker and buildings of the
        // case before have to go first.
        ResetScene();
        MakeGround(40.0f);
        const glm::vec3 from{-14.0f, 0.0f, 10.0f};
        // Lies in the tile from x = 12 to 20 and z = 4 to 12, the same one the shed is built in.
        const glm::vec3 to{14.0f, 0.0f, 10.0f};
        NavMeshAgent& walker = MakeAgent("Walker", from);
        ASSERT_TRUE(walker.SetDestination(to));
        // 8 * 0.125 = 1 second of walking, so the change comes while the agent is under way.
        Step(8, 0.125f);
        // Buildings go up near the goal and across the way: the goal's tile gets new polygons.
        MakeBox("Shed", {16.0f, 0.0f, 7.0f}, {2.0f, 2.0f, 2.0f});
        // Spans x from -1.5 to 1.5 and z from 7 to 13, right across the line walked at z = 10.
        MakeBox("Hall", {0.0f, 0.0f, 10.0f}, {3.0f, 2.0f, 6.0f});
        if (c.How == Change::Bake)
            ASSERT_TRUE(Navigation().Bake().Ok());
        else if (c.How == Change::Rebuild)
            ASSERT_TRUE(Navigation().Rebuild().Ok());
        else
            Navigation().RequestRebuild();
        // The hall's footprint and the room an agent keeps from it: the walker never enters it,
        // not even in the steps before the new tiles are in.
        bool enteredHall = false;
        // Called after each frame, so a step into the hall is remembered even when the walker ends
        // outside it.
        auto arrivedOutsideTheHall = [&]
        {
            const glm::vec3 p = walker.GetTransform().Position();
            enteredHall = enteredHall || (std::abs(p.x) < 1.5f && std::abs(p.z - 10.0f) < 3.0f);
            return walker.Arrived();
        };
        ASSERT_GT(StepUntil(arrivedOutsideTheHall, 160, 0.125f), 0) << "never arrived";
        EXPECT_FALSE(enteredHall);
        // Matters most for the requested rebuild, whose work is spread over the steps: none may be
        // left at the arrival.
        EXPECT_FALSE(Navigation().RebuildPending());
        const glm::vec3 end = walker.GetTransform().Position();
        // Measured on the ground plane without the height; the 1e-3 allows for rounding.
        EXPECT_LE(glm::length(glm::vec2(end.x - to.x, end.z - to.z)),
                  NavMeshAgent::ArrivalToleranceRadii * walker.Radius + 1e-3f);
    }
}
} // namespace
