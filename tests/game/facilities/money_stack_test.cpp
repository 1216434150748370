#include "facility_fixture.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/scale_animator.h"
#include "platform/math/conventions.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using game::MoneyStack;

// A pile at (10, 0, 4), 3 banknotes a row and 2 rows a layer; banknotes are 2 x 0.2 x 1 boxes.
class MoneyStackTest : public tidewood::test::FacilityFixture
{
protected:
    MoneyStackTest() { Load(Pile("Pile", "[10, 0, 4]")); }

    MoneyStack& ThePile() { return PileAt("/Pile"); }
    game::Player& ThePlayer() { return *Services().PlayerInstance; }
    platform::GameObject& Glow() { return ThePile().GlowRenderer->GetGameObject(); }
    float GlowAlpha() { return ThePile().GlowRenderer->GetMaterial().GetFloat("_Alpha"); }

    static glm::vec3 HalfExtents(const platform::GameObject& banknote)
    {
        return banknote.GetComponent<game::Resource>()->RendererInstance->Bounds().Extents;
    }
};

TEST_F(MoneyStackTest, BanknotesAreLaidRowByRowThenLayerByLayerAlongTheWorldAxes)
{
    ThePile().AddMoneyToStack(7);
    const std::vector<platform::GameObject*>& pile = ThePile().MoneyList;
    ASSERT_EQ(pile.size(), 7u);
    const glm::vec3 origin{10.0f, 0.0f, 4.0f};
    auto at = [&](std::size_t k) { return pile[k]->GetTransform().Position() - origin; };

    for (platform::GameObject* banknote : pile)
    {
        // Turned about the vertical only, by at most 20 degrees either way.
        const glm::vec3 euler = platform::QuatToEuler(banknote->GetTransform().Rotation());
        const float yaw = euler.y > 180.0f ? euler.y - 360.0f : euler.y;
        EXPECT_LE(std::abs(yaw), 20.0f + 1e-3f);
        EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
        EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
    }
    // The grid is centred from the template's size (1, 0.1, 0.5) and spaced by each banknote's own
    // turned size: the first column and row stand where they would unturned.
    const float e = 1e-5f;
    EXPECT_NEAR(at(0).x, -2.0f, e);
    EXPECT_NEAR(at(0).y, 0.1f, e);
    EXPECT_NEAR(at(0).z, -0.5f, e);
    EXPECT_NEAR(at(2).x, 4.0f * HalfExtents(*pile[2]).x - 2.0f, e); // third in the first row
    EXPECT_GT(at(2).x, 2.0f - e);
    EXPECT_NEAR(at(2).z, -0.5f, e);
    EXPECT_NEAR(at(3).x, -2.0f, e); // first of the second row
    EXPECT_NEAR(at(3).z, 2.0f * HalfExtents(*pile[3]).z - 0.5f, e);
    EXPECT_GT(at(3).z, 0.5f - e);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(at(k).y, 0.1f, e) << k;
    EXPECT_NEAR(at(6).x, -2.0f, e); // the second layer starts over the first banknote
    EXPECT_NEAR(at(6).y, 0.3f, e);
    EXPECT_NEAR(at(6).z, -0.5f, e);

    // The volume reaches a unit beyond the grid on each side and two units up.
    const auto* collider = GetScene().Find("/Pile")->GetComponent<platform::BoxCollider>();
    EXPECT_EQ(collider->Size, glm::vec3(8.0f, 2.0f, 4.0f));
    EXPECT_EQ(collider->Center, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(MoneyStackTest, AddingNoBanknotesChangesNothing)
{
    int added = 0;
    platform::Connection c = MoneyStack::MoneyAdded.Subscribe([&] { ++added; });
    ThePile().AddMoneyToStack(0);
    Step(2, 0.25f);
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(ThePile().MoneyList.empty());
    EXPECT_FALSE(Glow().ActiveSelf());
    EXPECT_EQ(GlowAlpha(), 0.0f);
}

TEST_F(MoneyStackTest, EachBanknoteIsAnnouncedAndEveryBanknoteOnThePilePunchesAgain)
{
    int added = 0;
    platform::Connection c = MoneyStack::MoneyAdded.Subscribe([&] { ++added; });
    auto punching = [&]
    {
        int n = 0;
        for (platform::GameObject* banknote : ThePile().MoneyList)
            n += banknote->GetComponent<game::ScaleAnimator>()->Scaling();
        return n;
    };
    ThePile().AddMoneyToStack(5);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(punching(), 5);
    Step(4, 0.25f); // the punches are over
    ASSERT_EQ(punching(), 0);

    ThePile().AddMoneyToStack(1);
    EXPECT_EQ(added, 6);
    EXPECT_EQ(punching(), 6);
}

class CollectionPaceTest : public MoneyStackTest, public ::testing::WithParamInterface<std::pair<float, int>>
{
};

TEST_P(CollectionPaceTest, TheStandingPlayerTakesOneBanknoteAtATimeAndIsPaidTwoWhenItLands)
{
    const auto [dt, framesPerBanknote] = GetParam();
    ThePile().AddMoneyToStack(4);
    std::vector<platform::GameObject*> banknotes = ThePile().MoneyList;
    ThePile().StartGettingMoneyFromStack();

    std::vector<int> taken;
    for (int frame = 1; frame <= 60; ++frame)
    {
        const std::size_t before = ThePile().MoneyList.size();
        Step(1, dt);
        const std::size_t after = ThePile().MoneyList.size();
        ASSERT_LE(before - after, 1u) << "frame " << frame;
        if (after < before)
            taken.push_back(frame);
        // Paid on arrival: 2 for every banknote whose flight has ended (it went back to its pool).
        std::uint32_t landed = 0;
        for (platform::GameObject* banknote : banknotes)
            landed += !banknote->ActiveSelf();
        ASSERT_EQ(ThePlayer().Money(), 2 * landed) << "frame " << frame;
    }
    std::vector<int> expected;
    for (int i = 1; i <= 4; ++i)
        expected.push_back(i * framesPerBanknote);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(ThePlayer().Money(), 8u);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, CollectionPaceTest,
                         ::testing::Values(std::pair<float, int>{1.0f / 64.0f, 2},
                                           std::pair<float, int>{1.0f / 32.0f, 1},
                                           std::pair<float, int>{0.25f, 1}));

TEST_F(MoneyStackTest, LeavingStopsTheNextBanknoteAtOnceWhileThoseFlyingStillPay)
{
    ThePile().AddMoneyToStack(6);
    ThePile().StartGettingMoneyFromStack();
    Step(3, 1.0f / 32.0f);
    ASSERT_EQ(ThePile().MoneyList.size(), 3u);
    ThePile().StopGettingMoneyFromStack();
    Step(20, 1.0f / 32.0f);
    EXPECT_EQ(ThePile().MoneyList.size(), 3u);
    EXPECT_EQ(ThePlayer().Money(), 6u);

    // Coming back starts the wait afresh.
    ThePile().StartGettingMoneyFromStack();
    Step(1, 1.0f / 64.0f);
    EXPECT_EQ(ThePile().MoneyList.size(), 3u);
    Step(1, 1.0f / 64.0f);
    EXPECT_EQ(ThePile().MoneyList.size(), 2u);
}

TEST_F(MoneyStackTest, TheGlowFadesInWhileThePileHoldsMoneyAndOutAndHidesWhenItIsEmpty)
{
    ThePile().AddMoneyToStack(2);
    EXPECT_TRUE(Glow().ActiveSelf());
    const float in[] = {0.2f, 0.4f, 0.4f};
    for (float alpha : in)
    {
        Step(1, 0.125f);
        EXPECT_FLOAT_EQ(GlowAlpha(), alpha);
    }
    // Ended: a stray write stays.
    ThePile().GlowRenderer->GetMaterial().SetFloat("_Alpha", 0.3f);
    Step(1, 0.125f);
    EXPECT_FLOAT_EQ(GlowAlpha(), 0.3f);
    ThePile().GlowRenderer->GetMaterial().SetFloat("_Alpha", 0.4f);

    // More money while it glows: the glow is already there, no fade.
    ThePile().AddMoneyToStack(1);
    ThePile().GlowRenderer->GetMaterial().SetFloat("_Alpha", 0.395f);
    Step(1, 0.125f);
    EXPECT_FLOAT_EQ(GlowAlpha(), 0.395f);

    ThePile().StartGettingMoneyFromStack();
    Step(3, 0.125f); // the last banknote leaves in the third frame and the fade out begins
    ASSERT_TRUE(ThePile().MoneyList.empty());
    EXPECT_TRUE(Glow().ActiveSelf());
    Step(1, 0.125f); // 0.25 s of fade: at 0, but hidden only once more than 0.25 s has passed
    EXPECT_TRUE(Glow().ActiveSelf());
    EXPECT_EQ(GlowAlpha(), 0.0f);
    Step(1, 0.125f);
    EXPECT_EQ(GlowAlpha(), 0.0f);
    EXPECT_FALSE(Glow().ActiveSelf());
}

TEST_F(MoneyStackTest, AGlowFadeAskedForBeforeThePilesFirstFrameStillFades)
{
    // It starts from the glow's current strength, read by the property's real id.
    ThePile().GlowRenderer->GetMaterial().SetFloat("_Alpha", 0.8f);
    ThePile().LerpGlowAlpha(MoneyStack::ActiveGlowAlpha);
    EXPECT_TRUE(Glow().ActiveSelf());
    Step(1, 0.125f);
    EXPECT_FLOAT_EQ(GlowAlpha(), 0.6f);
    Step(2, 0.125f);
    EXPECT_FLOAT_EQ(GlowAlpha(), 0.4f);
}

TEST_F(MoneyStackTest, EmptyingGivesEveryBanknoteBackUnpaidAndFadesTheGlowOut)
{
    ThePile().AddMoneyToStack(3);
    std::vector<platform::GameObject*> banknotes = ThePile().MoneyList;
    Step(3, 0.125f);
    ThePile().EmptyStack();
    EXPECT_TRUE(ThePile().MoneyList.empty());
    for (platform::GameObject* banknote : banknotes)
        EXPECT_FALSE(banknote->ActiveSelf());
    EXPECT_EQ(Services().PoolMoney->DisabledList.size(), 3u);
    Step(3, 0.125f);
    EXPECT_EQ(ThePlayer().Money(), 0u);
    EXPECT_EQ(GlowAlpha(), 0.0f);
    EXPECT_FALSE(Glow().ActiveSelf());

    // Emptying again with the glow already out shows the glow's object at strength 0.
    ThePile().EmptyStack();
    EXPECT_TRUE(Glow().ActiveSelf());
    EXPECT_EQ(GlowAlpha(), 0.0f);
}

} // namespace

namespace
{
TEST_F(MoneyStackTest, APileHoldsItsValueAsANumberAndLaysNoMoreThanItsGrid)
{
    MoneyStack& pile = ThePile();
    const std::size_t grid = pile.GridCapacity();
    ASSERT_EQ(grid, 3u * 2u * pile.MaxLayers);
    int announced = 0;
    auto counting = MoneyStack::MoneyAdded.Subscribe([&] { ++announced; });

    for (int use = 0; use < 2000; ++use)
        pile.AddMoneyToStack(21); // a night of uses nobody collects
    EXPECT_EQ(pile.BanknoteCount(), 42'000u);
    EXPECT_EQ(pile.MoneyList.size(), grid) << "the grid fills and stays";
    EXPECT_EQ(Services().PoolMoney->EnabledList.size(), grid) << "no banknote objects beyond the grid";
    const int usesThatLaid = static_cast<int>((grid + 20) / 21);
    EXPECT_EQ(announced, static_cast<int>(grid) + 2000 - usesThatLaid)
        << "once per banknote laid, once for each use laid above the grid";

    // Collected at the designed pace, each flight carrying an equal share of what is above the grid;
    // at most a grid's worth of flights, and never more banknotes in the air than one interval a
    // flight allows.
    pile.StartGettingMoneyFromStack();
    std::size_t mostFlying = 0;
    int frames = 0;
    while (pile.BanknoteCount() > 0 && frames < 10'000)
    {
        Step(1, 1.0f / 32.0f);
        ++frames;
        mostFlying = std::max(mostFlying, Services().PoolMoney->EnabledList.size() - pile.MoneyList.size());
        EXPECT_LE(Services().PoolMoney->EnabledList.size(), grid + 9);
    }
    Step(20, 1.0f / 32.0f);
    EXPECT_EQ(ThePlayer().Money(), 84'000u) << "every banknote paid, those above the grid included";
    EXPECT_TRUE(pile.MoneyList.empty());
    EXPECT_EQ(pile.BanknotesInFlight(), 0u);
    EXPECT_LE(frames, static_cast<int>(grid) + 1) << "a big pile pays faster, not for ever";
    EXPECT_LE(mostFlying, 9u) << "0.25 s flights, one leaving per 1/32 s frame";
}

TEST_F(MoneyStackTest, APileWithinItsGridPaysOneBanknoteAtATimeAsDesigned)
{
    ThePile().AddMoneyToStack(5);
    ThePile().StartGettingMoneyFromStack();
    Step(1, 1.0f / 32.0f);
    EXPECT_EQ(ThePile().BanknoteCount(), 4u);
    EXPECT_EQ(ThePile().BanknotesInFlight(), 1u);
    EXPECT_EQ(ThePile().MoneyList.size(), 4u);
    Step(4, 1.0f / 32.0f);
    EXPECT_EQ(ThePile().BanknotesInFlight(), 5u) << "one a frame, each flying 0.25 s";
    Step(8, 1.0f / 32.0f);
    EXPECT_EQ(ThePlayer().Money(), 10u) << "all five landed, 2 each";
    EXPECT_EQ(ThePile().BanknotesInFlight(), 0u);
}

// A banknote prefab with no renderer is content the loader accepts: it has nothing to show.
class UnseenBanknoteTest : public tidewood::test::FacilityFixture
{
protected:
    UnseenBanknoteTest()
    {
        Content.Write("prefabs/money.prefab.json", R"({ "name": "Money", "components": [
            { "type": "Resource", "ResourceType": "Money", "MovementCurve": [[0, 0], [1, 1]] } ] })");
        Load(Pile("Pile", "[10, 0, 4]"));
    }
};

TEST_F(UnseenBanknoteTest, IsLaidAtThePilesOriginAndPaysLikeAnyOther)
{
    MoneyStack& pile = PileAt("/Pile");
    pile.AddMoneyToStack(3);
    ASSERT_EQ(pile.MoneyList.size(), 3u);
    for (const platform::GameObject* banknote : pile.MoneyList)
        EXPECT_EQ(banknote->GetTransform().Position(), glm::vec3(10.0f, 0.0f, 4.0f));
    pile.StartGettingMoneyFromStack();
    Step(16, 1.0f / 32.0f);
    EXPECT_EQ(Services().PlayerInstance->Money(), 6u);
    EXPECT_TRUE(pile.MoneyList.empty());
}
} // namespace
