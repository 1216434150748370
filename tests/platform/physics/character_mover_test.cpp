/*
 * Sends walkers against boxes and posts and checks where they end up, frame by frame where a shake
 * or a crossing could be hidden by the final position. Most tests place a walker with a velocity,
 * add solids and step the scene; the last two call Move directly. Expected stops follow from
 * Reach, the distance kept between a walker's centre and a solid's face, and Intrusion measures
 * how far that distance is broken.
 */
#include "physics_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewood::test
{
namespace
{

using platform::BoxCollider;
using platform::CharacterMover;

// The walkers of the fixture keep radius + skin = 0.58 from solids.
constexpr float Reach = 0.58f;
// Slack for positions that result from a contact; motion that nothing hinders is compared exactly.
constexpr float Near = 1e-4f;

class CharacterMoverTest : public PhysicsFixture
{
protected:
    glm::vec3 At(const CharacterMover& mover) { return mover.GetTransform().Position(); }

    /// How deep the walker's kept clearance is violated by `solid`, metres (0 when clear).
    float Intrusion(const CharacterMover& mover, const BoxCollider& solid)
    {
        // The test is made in the ground plane, with z as the second axis, so height plays no part
        // and a solid overhead would count too.
        const glm::vec3 p = At(mover);
        return glm::length(platform::PushOutOfShape({p.x, p.z}, Reach, solid.ComputeWorldFootprint()));
    }

    /// A solid wall whose face toward -X stands at x = `face`, from z = `fromZ` to `toZ`.
    BoxCollider& WallFacingMinusX(float face, float fromZ, float toZ, float thickness = 1.0f)
    {
        // The centre lies half a thickness behind the face: a face at 4.5 with thickness 1 gives x
        // = 5.
        return MakeBox("Wall", {face + thickness * 0.5f, 1.0f, (fromZ + toZ) * 0.5f},
                       {thickness, 2.0f, toZ - fromZ}, false);
    }
};

TEST_F(CharacterMoverTest, WithNothingInTheWayItGoesExactlyWhereItIsSentHeightIncluded)
{
    auto& mover = MakeWalker("Walker", {1.0f, 0.5f, 2.0f}, {4.0f, -1.0f, 2.0f});

    Step(2, 0.25f);

    // Half a second at (4, -1, 2) adds (2, -0.5, 1) to the start. Quarter-second steps keep these
    // sums exact in floats.
    EXPECT_EQ(At(mover), glm::vec3(3.0f, 0.0f, 3.0f));
    EXPECT_EQ(mover.Velocity(), glm::vec3(4.0f, -1.0f, 2.0f));
}

TEST_F(CharacterMoverTest, WalkingStraightIntoAWallStopsItItsSkinAwayFromTheFace)
{
    auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    WallFacingMinusX(4.5f, -5.0f, 5.0f);

    // Eight steps of 1 m would end at x = 8; the wall holds the walker at 4.5 - 0.58 = 3.92.
    Step(8, 0.25f);

    EXPECT_NEAR(At(mover).x, 4.5f - Reach, Near);
    EXPECT_EQ(At(mover).z, 0.0f);
    // Velocity tells the motion that came about, not the one asked for.
    EXPECT_NEAR(mover.Velocity().x, 0.0f, Near);
}

TEST_F(CharacterMoverTest, WalkingDiagonallyIntoAWallKeepsTheMotionAlongIt)
{
    auto& mover = MakeWalker("Walker", {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f});
    WallFacingMinusX(4.5f, -20.0f, 20.0f);

    // From x = 3 a full 1 m step would end at 4, past the stop at 3.92.
    Step(2, 0.25f); // reaches the wall in the first frame
    const float z = At(mover).z;
    Step(4, 0.25f);

    EXPECT_NEAR(At(mover).x, 4.5f - Reach, Near);
    EXPECT_NEAR(At(mover).z - z, 4.0f, Near) << "the full Z motion, one metre a frame";
    EXPECT_NEAR(mover.Velocity().z, 4.0f, Near);
}

TEST_F(CharacterMoverTest, PushingIntoACornerStopsItThereWithoutShaking)
{
    struct Corner
    {
        const char* Name;
        float SecondWallYaw; ///< the second wall's turn about Y; 0 makes a square corner
    };
    for (const Corner corner : {Corner{"square corner", 0.0f}, Corner{"sharp corner", -30.0f}})
    {
        SCOPED_TRACE(corner.Name);
        ResetScene();
        auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f});
        auto& first = WallFacingMinusX(4.5f, -5.0f, 10.0f);
        // The second wall faces -Z at z = 4.5; turned -30 degrees, it meets the first one at 60.
        auto& second = MakeBox("Wall", {0.0f, 1.0f, 5.0f}, {10.0f, 2.0f, 1.0f}, false);
        second.GetTransform().SetEulerAngles({0.0f, corner.SecondWallYaw, 0.0f});

        // Two seconds at 4 m/s ask for 8 m on each axis, more than the corner has room for, so the
        // walker should be at rest afterwards.
        Step(16, 0.125f);
        const glm::vec3 rest = At(mover);
        for (int frame = 0; frame < 16; ++frame)
        {
            Step(1, 0.125f);
            // Compared with the resting place and not with the previous frame, so a slow creep
            // shows up as well as a shake.
            EXPECT_NEAR(glm::length(At(mover) - rest), 0.0f, Near) << "frame " << frame;
        }
        EXPECT_LT(Intrusion(mover, first), 1e-3f);
        EXPECT_LT(Intrusion(mover, second), 1e-3f);
        EXPECT_NEAR(rest.x, 4.5f - Reach, 1e-3f) << "it went all the way into the corner";
    }
}

TEST_F(CharacterMoverTest, AGapNarrowerThanTheMoverStopsItAtTheMouthWithoutShaking)
{
    // Two posts 0.75 apart; the walker needs 1.16. It comes in a little off the middle.
    auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.125f}, {4.0f, 0.0f, 0.0f});
    // The inner faces are at z = -0.375 and 0.375, the front faces at x = 3.5. A circle of radius
    // 0.58 touching both front corners has its centre at about x = 3.06, so the walker must stop
    // before the mouth.
    auto& left = MakeBox("Left", {4.0f, 1.0f, -0.875f}, {1.0f, 2.0f, 1.0f}, false);
    auto& right = MakeBox("Right", {4.0f, 1.0f, 0.875f}, {1.0f, 2.0f, 1.0f}, false);

    Step(16, 0.125f);
    const glm::vec3 rest = At(mover);
    for (int frame = 0; frame < 16; ++frame)
    {
        Step(1, 0.125f);
        EXPECT_NEAR(glm::length(At(mover) - rest), 0.0f, Near) << "frame " << frame;
    }
    EXPECT_LT(rest.x, 3.5f) << "it did not squeeze in";
    EXPECT_LT(Intrusion(mover, left), 1e-3f);
    EXPECT_LT(Intrusion(mover, right), 1e-3f);
}

TEST_F(CharacterMoverTest, SlidingPastTheEndOfAWallGoesRoundItWithoutSticking)
{
    // The wall ends at z = 0; the walker slides up its face and round the end.
    auto& mover = MakeWalker("Walker", {3.5f, 0.0f, -4.0f}, {4.0f, 0.0f, 4.0f});
    WallFacingMinusX(4.5f, -10.0f, 0.0f);

    glm::vec3 last = At(mover);
    for (int frame = 0; frame < 32; ++frame)
    {
        Step(1, 0.125f);
        const glm::vec3 now = At(mover);
        // Each frame asks for 4 * 0.125 = 0.5 m along z. Catching on the wall's end would shorten
        // a single step, which the final position could hide.
        EXPECT_GE(now.z - last.z, 0.5f - Near) << "frame " << frame << ": the motion along the wall is kept";
        last = now;
    }
    EXPECT_GT(last.x, 5.5f + Reach) << "past the wall's far side";
}

TEST_F(CharacterMoverTest, AFastMoverNeverPassesThroughAThinWall)
{
    struct ThinWall
    {
        const char* Name;
        float Thickness;
        float Yaw;
        glm::vec3 Velocity;
    };
    const std::vector<ThinWall> walls = {
        {"head on", 0.05f, 0.0f, {20.0f, 0.0f, 0.0f}},
        {"paper thin", 0.0f, 0.0f, {20.0f, 0.0f, 0.0f}},
        {"at a slant", 0.05f, 0.0f, {14.0f, 0.0f, 14.0f}},
        {"turned wall", 0.05f, 45.0f, {20.0f, 0.0f, 0.0f}},
    };
    for (const ThinWall& w : walls)
    {
        SCOPED_TRACE(w.Name);
        ResetScene();
        auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}, w.Velocity);
        // At 20 m/s a frame covers about 0.67 m, more than the walker's 0.6 m width, so a check
        // made only where the step ends could find it already across.
        mover.Radius = 0.3f;
        // The wall reaches 20 m to either side of its centre, so no walker can slide round its end
        // within the one second tested.
        auto& wall = MakeBox("Wall", {2.0f, 1.0f, 0.0f}, {w.Thickness, 2.0f, 40.0f}, false);
        wall.GetTransform().SetEulerAngles({0.0f, w.Yaw, 0.0f});

        for (int frame = 0; frame < 30; ++frame)
        {
            Step(1, 1.0f / 30.0f);
            // The walker's side of the wall: negative along the wall's +X axis.
            const glm::vec3 local = wall.GetTransform().InverseTransformPoint(At(mover));
            // Measured in the wall's own axes so that it holds for the turned wall too, and in
            // every frame so that crossing and coming back would not go unnoticed.
            ASSERT_LT(local.x, 0.0f) << "frame " << frame;
        }
    }
}

TEST_F(CharacterMoverTest, TriggersSolidsOverheadAndItsOwnPartsDoNotBlockIt)
{
    struct Case
    {
        const char* Name;
        bool Trigger;
        float Height; ///< the box's centre height
        bool Own;     ///< the box is a child of the walker
    };
    // The box is 2 m high: a centre at 3.25 puts its underside at 2.25, while a centre at 1 stands
    // it on the ground.
    for (const Case c : {Case{"a trigger", true, 1.0f, false}, Case{"a solid overhead", false, 3.25f, false},
                         Case{"a solid of its own", false, 1.0f, true}})
    {
        SCOPED_TRACE(c.Name);
        ResetScene();
        auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
        // Its own part overlaps it from the start and goes along with it.
        MakeBox("Box", {c.Own ? 0.25f : 2.0f, c.Height, 0.0f}, {1.0f, 2.0f, 4.0f}, c.Trigger,
                c.Own ? &mover.GetGameObject() : nullptr);

        Step(4, 0.25f);

        // A box that blocked the way would hold the walker at 1.5 - 0.58 = 0.92, short of the four
        // 1 m steps.
        EXPECT_EQ(At(mover).x, 4.0f);
    }
}

TEST_F(CharacterMoverTest, AnotherCapsuleStopsItAtTheSumOfTheRadiiAndTheSkin)
{
    auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    auto& post = Make("Post");
    post.GetTransform().SetPosition({3.0f, 1.0f, 0.0f});
    post.AddComponent<platform::CapsuleCollider>().Radius = 0.25f;

    Step(4, 0.25f);

    EXPECT_NEAR(At(mover).x, 3.0f - 0.25f - Reach, Near);
}

TEST_F(CharacterMoverTest, ASolidThatAppearsOverItPushesItOutThroughTheNearestFaceOnItsNextMove)
{
    auto& mover = MakeWalker("Walker", {0.0f, 0.0f, 0.0f});
    Step(1, 0.25f);
    MakeBox("Crate", {0.5f, 1.0f, 0.25f}, {2.0f, 2.0f, 4.0f}, false); // nearest face at x = -0.5

    // Even a move of zero resolves an overlap. The crate spans x from -0.5 to 1.5 and z from -1.75
    // to 2.25, so leaving through -X, 0.5 m away, is the shortest way out.
    mover.Move(glm::vec3{0.0f});

    EXPECT_NEAR(At(mover).x, -0.5f - Reach, Near);
    EXPECT_EQ(At(mover).z, 0.0f);
}

TEST_F(CharacterMoverTest, AnInactiveMoverStaysWhereItIsAndSaysSo)
{
    auto& mover = MakeWalker("Walker", {1.0f, 0.0f, 0.0f});
    mover.SetEnabled(false);

    mover.Move({1.0f, 0.0f, 0.0f});

    EXPECT_EQ(At(mover).x, 1.0f);
    // The message names the object's path, which tells whose move was refused.
    EXPECT_TRUE(Logs.Contains("CharacterMover.Move on /Walker"));
}

} // namespace
} // namespace tidewood::test
