/*
 * Checks what the player shows rather than how it moves: where it looks and holds its hands while
 * carrying, and the smoke it leaves when running. The carrying tests start a stack at a real
 * station, step frames and read the animator's look-at and hand weights. The smoke tests seed the
 * scene's random source, run a second source with the same seed beside it, and predict each puff
 * from the same draws, so the order of draws matters.
 */
#include "game/core/game_object_pool.h"
#include "game/player/player.h"
#include "game/player/player_smoke.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "player_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace tidewood::test
{
namespace
{

using platform::IKGoal;

class PlayerPresentationTest : public PlayerFixture
{
protected:
    static constexpr glm::vec3 StationAt{10, 0, 0};

    // A reference to the animator's live state, so it changes with each step; copy it to compare
    // against an earlier frame.
    const platform::LookAtState& Gaze() const { return GetAnimator().LookAt(); }
    float Arms() const { return GetAnimator().GetIKPositionWeight(IKGoal::LeftHand); }
    game::GameObjectPool& Smoke() { return Get<game::GameObjectPool>("/Pools/Smoke"); }

    /// Picks one item at a station (which is how a stack begins), walks off and adds the rest, so
    /// that `count` items are carried.
    void CarryFromTheStation(int count, float dt = DefaultDt)
    {
        // The taller stack of ten needs this level.
        GetPlayer().CarryLimitLevel = 1; // up to 10
        Step(4, dt);
        PlaceAt(StationAt);
        while (GetPlayer().CollectedResources.Empty())
            Step(1, dt);
        // Leaving before the rest is added keeps the station from topping up the stack and
        // upsetting the count.
        PlaceAt({0, 0, -20});
        // One item already came from the station, so a count of 5 adds 4 here. The count must be
        // at least 1, as a negative difference would turn into a huge size.
        Carry(
            std::vector<game::ResourceTypes>(static_cast<std::size_t>(count - 1), game::ResourceTypes::Wood));
    }
};

TEST_F(PlayerPresentationTest, TheGazeLeansOnTheStackByItsHeightWithoutALimitAndTheHandsHoldIt)
{
    for (const int count : {5, 10})
    {
        SCOPED_TRACE(count);
        ResetScene();
        Extra = {Producer("Station", game::ResourceTypes::Wood, StationAt)};
        Load();
        CarryFromTheStation(count);
        Step(40); // five seconds: long settled
        // Five items give a weight of 1 and ten give 2, so a clamp to 1 would fail the second
        // pass.
        EXPECT_NEAR(Gaze().Weight, count / 5.0f, 1e-3f);
        EXPECT_NEAR(Gaze().BodyWeight, count / 5.0f, 1e-3f);
        EXPECT_EQ(Gaze().HeadWeight, 0.0f);
        EXPECT_EQ(Gaze().Position, GetPlayer().StackLookatIKTarget->Position());
        EXPECT_NEAR(Arms(), 1.0f, 1e-3f);
        EXPECT_NEAR(GetAnimator().GetIKPositionWeight(IKGoal::RightHand), 1.0f, 1e-3f);
        EXPECT_EQ(GetAnimator().GetIKPosition(IKGoal::LeftHand), GetPlayer().LeftHandIKTarget->Position());
        EXPECT_EQ(GetAnimator().GetIKPosition(IKGoal::RightHand), GetPlayer().RightHandIKTarget->Position());
    }
}

TEST_F(PlayerPresentationTest, WhenTheStackGoesTheArmsRelaxAndTheGazeFadesMuchFasterThanItRose)
{
    // Frames of 1/8 s would be longer than the 0.1 s fade smoothing; at 1/64 s the rise and the
    // fade can both be counted in frames.
    constexpr float Dt = 1.0f / 64.0f;
    Extra = {Producer("Station", game::ResourceTypes::Wood, StationAt)};
    Load();
    CarryFromTheStation(5, Dt);
    int riseFrames = 0;
    // The cap of 640 frames, ten seconds, ends the loop even if the gaze never rises.
    while (Gaze().Weight < 0.9f && riseFrames < 640)
    {
        Step(1, Dt);
        ++riseFrames;
    }
    Step(192, Dt); // settled
    // Taken by value, since the loop below compares the live state with it.
    const platform::LookAtState carrying = Gaze();
    ASSERT_NEAR(carrying.Weight, 1.0f, 1e-3f);

    GetPlayer().TrashStack(&Object("/Camera").GetTransform());
    // Frames count from 1, so 0 means the threshold has not been reached.
    int armFrames = 0;
    int fadeFrames = 0;
    for (int frame = 1; frame <= 64; ++frame)
    {
        Step(1, Dt);
        if (armFrames == 0 && Arms() < 0.1f)
            armFrames = frame;
        if (fadeFrames == 0 && Gaze().Weight < 0.1f)
            fadeFrames = frame;
        EXPECT_EQ(Gaze().BodyWeight, carrying.BodyWeight) << "only the overall weight fades";
        EXPECT_EQ(Gaze().HeadWeight, carrying.HeadWeight);
        EXPECT_EQ(Gaze().Position, carrying.Position);
    }
    // Smoothing over 0.5 s takes about a second to cover 90%; over 0.1 s, about a fifth of that.
    EXPECT_GT(riseFrames, 48);
    // Without this check a weight that never dropped would leave 0 and pass the upper bound below.
    EXPECT_GT(armFrames, 0);
    EXPECT_LE(armFrames, 16) << "the arms are down within a quarter second";
    EXPECT_GT(fadeFrames, 0);
    EXPECT_LE(fadeFrames, 16);
    EXPECT_LT(4 * fadeFrames, riseFrames);
    EXPECT_NEAR(Gaze().Weight, 0.0f, 1e-3f);
    EXPECT_NEAR(Arms(), 0.0f, 1e-3f);
}

TEST_F(PlayerPresentationTest, EachPuffRisesShrinksAlongItsCurveAndGoesBackOnTheFirstFrameAfterItsLifetime)
{
    constexpr float Dt = 1.0f / 64.0f;
    Load();
    GetPlayer().GetTransform().SetPosition({3, 0.125f, 4});
    GetPlayer().CreateRunSmoke(0);
    EXPECT_TRUE(Smoke().EnabledList.empty());

    // Seeded only after the empty burst, so that both sources begin level with the first puff's
    // draws.
    GetScene().GetRandom().Seed(77);
    platform::RandomSource expected(77);
    GetPlayer().CreateRunSmoke(2);
    ASSERT_EQ(Smoke().EnabledList.size(), 2u);
    struct Puff
    {
        platform::GameObject* Object;
        float Scale, Lifetime;
        glm::vec3 Start;
    };
    std::vector<Puff> puffs;
    // The predictions hold only if the list keeps the puffs in the order they were made.
    for (platform::GameObject* object : Smoke().EnabledList)
    {
        // Its size and lifetime as it wakes, then where it is put.
        const float scale = expected.Range(0.25f, 1.0f);
        const float lifetime = expected.Range(0.75f, 1.5f);
        const float dx = expected.Range(-0.15f, 0.15f);
        const float dz = expected.Range(-0.15f, 0.15f);
        EXPECT_EQ(object->GetTransform().Position(), glm::vec3(3 + dx, 0.125f, 4 + dz));
        EXPECT_EQ(object->GetTransform().LocalScale(), glm::vec3(scale));
        EXPECT_EQ(object->GetComponent<game::PlayerSmoke>()->Pool, &Smoke());
        puffs.push_back({object, scale, lifetime, object->GetTransform().Position()});
    }

    // Both puffs are checked against the first one's curve. The reference outlives that puff's run
    // because the pool keeps the object, merely disabled.
    const platform::AnimationCurve& curve =
        puffs[0].Object->GetComponent<game::PlayerSmoke>()->ScaleAnimationCurve;
    // 100 frames are 1.5625 s, just past the longest lifetime of 1.5 s, so both puffs end within
    // the loop.
    for (int frame = 1; frame <= 100; ++frame)
    {
        Step(1, Dt);
        const float lived = static_cast<float>(frame) * Dt;
        for (const Puff& puff : puffs)
        {
            // Strictly greater: with a lifetime of 0.76 s a puff is still active at frame 48 (0.75
            // s) and gone at frame 49 (about 0.766 s).
            const bool due = lived > puff.Lifetime;
            ASSERT_EQ(puff.Object->ActiveSelf(), !due) << "frame " << frame << ", lifetime " << puff.Lifetime;
            if (due)
                continue;
            const glm::vec3 p = puff.Object->GetTransform().Position();
            EXPECT_NEAR(p.y, puff.Start.y + lived, 1e-4f);
            // The curve gives the share of size lost: a puff that began at 0.8 measures 0.6 when
            // the curve reads 0.25.
            const float k = std::clamp(curve.Evaluate(lived / puff.Lifetime), 0.0f, 1.0f);
            EXPECT_NEAR(puff.Object->GetTransform().LocalScale().x, puff.Scale * (1.0f - k), 1e-5f);
        }
    }
    EXPECT_TRUE(Smoke().EnabledList.empty());
    EXPECT_EQ(Smoke().DisabledList.size(), 2u);
}

TEST_F(PlayerPresentationTest, RunningPuffsSmokeEveryThirdFrameOfAnEighthButRidingNever)
{
    Load();
    // The press frame has no drag, so it adds no running time; otherwise the first burst would
    // come a frame early.
    Hold(StickCentre.x, StickCentre.y);
    GetScene().GetRandom().Seed(5);
    platform::RandomSource expected(5);
    std::vector<std::size_t> counts;
    std::vector<std::size_t> expectedCounts;
    for (int frame = 1; frame <= 9; ++frame)
    {
        // More than 0.25 s on foot has gathered in frames 3, 6 and 9: a burst of 0 to 5 puffs, each
        // drawing its size, lifetime and two offsets.
        std::size_t burst = 0;
        // Two frames make exactly 0.25 s, which is not yet more, so the third one fires. The time
        // then starts again from zero: carrying over the spare 0.125 s would bring the next burst
        // at frame 5.
        if (frame % 3 == 0)
        {
            // The integer range leaves out its upper end, hence 0 to 5.
            burst = static_cast<std::size_t>(expected.Range(0, 6));
            // The values are thrown away; drawing them keeps this source in step with the scene's.
            // A burst of 3 skips 12 draws.
            for (std::size_t i = 0; i < 4 * burst; ++i)
                expected.Value();
        }
        expectedCounts.push_back((expectedCounts.empty() ? 0 : expectedCounts.back()) + burst);
        Hold(StickCentre.x + 50.0f, StickCentre.y);
        counts.push_back(Smoke().EnabledList.size()); // none has lived 0.75 s yet
    }
    ASSERT_GT(expectedCounts.back(), 0u) << "a seed that makes smoke";
    EXPECT_EQ(counts, expectedCounts);

    GetPlayer().SetHoverboardMode(true);
    for (int frame = 1; frame <= 16; ++frame)
    {
        // Puffs from the run are still expiring, so the count may fall from frame to frame but
        // must not grow.
        const std::size_t before = Smoke().EnabledList.size();
        Hold(StickCentre.x, StickCentre.y - 50.0f);
        EXPECT_LE(Smoke().EnabledList.size(), before) << "frame " << frame;
    }
}

} // namespace
} // namespace tidewood::test
