#include "facility_fixture.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/production/resource.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/world_text.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using game::Facility;
using Log = std::vector<std::string>;

class FacilityTest : public tidewood::test::FacilityFixture
{
protected:
    static std::string Label(const Facility& f) { return f.ResourceCalloutText->Value; }

    static float Saturation(const Facility& f, std::size_t renderer)
    {
        return f.FacilityRenderers.at(renderer)->GetMaterial().GetFloat("_Saturation");
    }

    /// Lands one item (as a flight's finish callback does), notes the clip it played, then one frame.
    void LandAndPoll(Facility& f, tidewood::test::CycleRecorder& rec, Log& labels)
    {
        f.SentResourceCount = static_cast<std::uint8_t>(f.SentResourceCount + 1);
        f.ReceiveResource();
        rec.Poll();
        labels.push_back(Label(f));
        Step(1, 0.25f);
    }
};

TEST_F(FacilityTest, AHouseStartsAcceptingInTheFrameAfterItsAppearClipHasFullyPassed)
{
    // The clip's length comes from its keys when the file sets none, and from the field when it does.
    Content.Write("clips/appear_long.clip.json", R"({ "type": "Clip", "Length": 1.0 })");
    Load(House("FromKeys", "[6, 0, 0]") + ",\n" +
         House("FromLength", "[-6, 0, 0]", "HouseForest", 0,
               R"(, "AppearClip": "clips/appear_long.clip.json")"));
    for (const char* path : {"/FromKeys", "/FromLength"})
        ASSERT_FLOAT_EQ(FacilityAt(path).AppearClip->Duration(), 1.0f) << path;

    Step(4, 0.25f); // 1.0 s gathered is not more than the clip
    EXPECT_FALSE(FacilityAt("/FromKeys").AcceptingResources());
    EXPECT_FALSE(FacilityAt("/FromLength").AcceptingResources());
    Step(1, 0.25f);
    EXPECT_TRUE(FacilityAt("/FromKeys").AcceptingResources());
    EXPECT_TRUE(FacilityAt("/FromLength").AcceptingResources());
}

TEST_F(FacilityTest, ZoneAndLevelsFollowTheKindAndAnUnknownKindIsReported)
{
    Load(House("House", "[6, 0, 0]") + ",\n" + Table("Table", "[-6, 0, 0]", "TableBeach"));
    Facility& house = FacilityAt("/House");
    Facility& table = FacilityAt("/Table");
    EXPECT_EQ(house.GetZoneType(), game::ZoneTypes::Forest);
    EXPECT_EQ(house.GetZoneFacilityDataArray(), &Services().ForestData->HouseData);
    EXPECT_EQ(table.GetZoneType(), game::ZoneTypes::Beach);
    EXPECT_EQ(table.GetZoneFacilityDataArray(), &Services().BeachData->TableData);
    EXPECT_TRUE(table.IsTable());
    EXPECT_FALSE(table.IsHouse());

    house.Type = static_cast<game::FacilityTypes>(7);
    EXPECT_EQ(house.GetZoneType(), game::ZoneTypes::Forest);
    EXPECT_EQ(house.GetZoneFacilityDataArray(), nullptr);
    EXPECT_EQ(Logs.Count(platform::LogType::Error, "Unknown zone type"), 1);
    EXPECT_EQ(Logs.Count(platform::LogType::Error, "Unknown facility type"), 1);
}

TEST_F(FacilityTest, AHouseIsStockedThenFilledThenUsedThenPaysAndAsksForGoodsAgain)
{
    Load(House("House", "[6, 0, 0]"));
    Facility& house = FacilityAt("/House");
    tidewood::test::CycleRecorder rec(house);
    EXPECT_EQ(Label(house), "0/3");

    Step(5, 0.25f);
    EXPECT_EQ(rec.Take(), (Log{"clip callout_appear", "Expecting"}));

    Log labels;
    for (int i = 0; i < 3; ++i)
        LandAndPoll(house, rec, labels);
    EXPECT_EQ(labels, (Log{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(rec.Take(), (Log{"clip callout_changed", "clip callout_changed", "clip callout_disappear",
                               "Satisfied", "Ready"}));
    EXPECT_FALSE(house.AcceptingResources());

    for (int i = 0; i < 3; ++i)
    {
        house.AddVisitor();
        Step(1, 0.25f);
    }
    // The third visitor starts the use: not accepting again, raised again, with no clip this time.
    EXPECT_EQ(rec.Take(), (Log{"accept", "accept", "Satisfied", "accept"}));
    EXPECT_TRUE(house.BeingUsed());

    Step(25, 0.25f);
    EXPECT_EQ(rec.Take(), (Log{"accept", "accept", "clip callout_appear", "Expecting", "accept"}));
    EXPECT_EQ(house.MoneyStackReference->MoneyList.size(), 12u);
    EXPECT_EQ(Label(house), "0/3");
    EXPECT_EQ(house.SentResourceCount, 0);
    EXPECT_TRUE(house.AcceptingResources());

    // Back to stocking.
    LandAndPoll(house, rec, labels);
    EXPECT_EQ(rec.Take(), (Log{"clip callout_changed"}));
    EXPECT_EQ(labels.back(), "1/3");
}

TEST_F(FacilityTest, ATableSeatsItsVisitorsThenAsksForFoodThenIsUsedAndCallsTheNextGroup)
{
    Load(Table("Table", "[-6, 0, 0]"));
    Facility& table = FacilityAt("/Table");
    tidewood::test::CycleRecorder rec(table);

    Step(5, 0.25f);
    // Ready before not-accepting, and no clip: the flag was already false.
    EXPECT_EQ(rec.Take(), (Log{"Ready", "Satisfied"}));
    ASSERT_EQ(table.TableVisitors.size(), 2u);

    // Two visitors walk to their seats, the second from farther away so that they arrive apart.
    game::GameObjectPool& pool = *Services().ForestVisitorPool;
    for (int i = 0; i < 2; ++i)
    {
        platform::GameObject* go = pool.EnableOrCreateObject();
        go->GetTransform().SetPosition(table.VisitorAnchors[i]->Position() +
                                       glm::vec3(0.0f, 0.0f, -1.0f - 4.0f * i));
        go->GetComponent<game::AIVisitor>()->GoTo(table.VisitorAnchors[i]->Position(), true, &table, false,
                                                  i);
    }
    for (int frame = 0; frame < 80 && table.CurrentVisitorCount < 2; ++frame)
        Step(1, 0.25f);
    ASSERT_EQ(table.CurrentVisitorCount, 2);
    Step(1, 0.25f);
    EXPECT_EQ(rec.Take(), (Log{"accept", "clip callout_appear", "Expecting", "accept"}));
    game::AIVisitor* first = table.TableVisitors[0];
    game::AIVisitor* second = table.TableVisitors[1];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->PathfindingComponent()->IsStopped());

    Log labels;
    LandAndPoll(table, rec, labels);
    LandAndPoll(table, rec, labels);
    EXPECT_EQ(labels, (Log{"1/2", "2/2"}));
    EXPECT_EQ(rec.Take(), (Log{"clip callout_changed", "clip callout_disappear", "Satisfied"}));
    ASSERT_TRUE(table.BeingUsed());

    // Use of 1 s: it ends in the 5th update after it began (one has run), the last seated leaves in
    // the 8th and the first seated in the 11th.
    Step(7, 0.25f);
    EXPECT_EQ(table.CurrentVisitorCount, 1);
    EXPECT_FALSE(second->PathfindingComponent()->IsStopped());
    EXPECT_TRUE(second->ExitSet());
    EXPECT_TRUE(first->PathfindingComponent()->IsStopped());
    Step(3, 0.25f);
    EXPECT_EQ(table.CurrentVisitorCount, 0);
    EXPECT_FALSE(first->PathfindingComponent()->IsStopped());
    EXPECT_TRUE(first->ExitSet());
    EXPECT_EQ(rec.Take(), (Log{"accept", "Ready", "accept"}));
    EXPECT_EQ(table.MoneyStackReference->MoneyList.size(), 3u);
    EXPECT_EQ(Label(table), "0/2");
    EXPECT_FALSE(table.AcceptingResources());
}

TEST_F(FacilityTest, UseAndEvacuationEndOnExactUpdatesAtAQuarterSecondAFrame)
{
    Load(House("House", "[6, 0, 0]"));
    Facility& house = FacilityAt("/House");
    Step(5, 0.25f);
    house.SentResourceCount = 3;
    house.ReceiveResource();
    house.ReceiveResource();
    house.ReceiveResource();
    for (int i = 0; i < 3; ++i)
        house.AddVisitor();
    ASSERT_TRUE(house.BeingUsed());

    game::GameObjectPool& visitors = *Services().ForestVisitorPool;
    const glm::vec3 door = house.PathfindingTarget->Position();
    int usedUntil = 0;
    std::vector<int> leaves;
    int moneyAt = 0;
    for (int update = 1; update <= 30; ++update)
    {
        const std::uint8_t before = house.CurrentVisitorCount;
        Step(1, 0.25f);
        if (house.BeingUsed())
            usedUntil = update;
        if (house.CurrentVisitorCount != before)
        {
            leaves.push_back(update);
            // Each one comes out at the door from the zone's pool and heads for the exit.
            ASSERT_EQ(visitors.EnabledList.size(), leaves.size());
            const platform::GameObject* out = visitors.EnabledList.back();
            EXPECT_LT(glm::distance(out->GetTransform().Position(), door), 1.0f);
            EXPECT_TRUE(out->GetComponent<game::AIVisitor>()->ExitSet());
        }
        if (moneyAt == 0 && !house.MoneyStackReference->MoneyList.empty())
            moneyAt = update;
    }
    EXPECT_EQ(usedUntil, 16); // 4.0 s is not enough; the use ends in update 17
    EXPECT_EQ(leaves, (std::vector<int>{20, 23, 26}));
    EXPECT_EQ(moneyAt, 26);
}

class IncomeTest : public FacilityTest, public ::testing::WithParamInterface<std::pair<int, std::size_t>>
{
};

TEST_P(IncomeTest, AUsePutsHalfItsIncomeRoundedDownAsBanknotesOnThePile)
{
    const auto [level, banknotes] = GetParam();
    Load(House("House", "[6, 0, 0]", "HouseForest", level));
    Facility& house = FacilityAt("/House");
    int added = 0;
    platform::Connection c = game::MoneyStack::MoneyAdded.Subscribe([&] { ++added; });
    Step(5, 0.25f);
    RunHouseCycle(house);
    EXPECT_EQ(house.MoneyStackReference->MoneyList.size(), banknotes);
    EXPECT_EQ(added, static_cast<int>(banknotes));
    // Nothing laid, nothing shown.
    EXPECT_EQ(house.MoneyStackReference->GlowRenderer->GetGameObject().ActiveSelf(), banknotes > 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, IncomeTest,
                         ::testing::Values(std::pair<int, std::size_t>{0, 12},
                                           std::pair<int, std::size_t>{1, 0},
                                           std::pair<int, std::size_t>{2, 12}));

TEST_F(FacilityTest, AColourFadeWritesEveryRendererAndEndsOnItsExactTarget)
{
    Load(House("House", "[6, 0, 0]"));
    Facility& house = FacilityAt("/House");
    Step(12, 0.1f); // appeared, and the fade to grey from enabling has ended
    ASSERT_TRUE(house.AcceptingResources());
    ASSERT_EQ(Saturation(house, 0), 0.0f);
    ASSERT_EQ(Saturation(house, 1), 0.0f);

    house.SentResourceCount = 3;
    for (int i = 0; i < 3; ++i)
        house.ReceiveResource(); // stocked: fade to full colour
    const float expected[] = {0.4f, 0.8f, 1.0f, 1.0f};
    for (float value : expected)
    {
        Step(1, 0.1f);
        EXPECT_FLOAT_EQ(Saturation(house, 0), value);
        EXPECT_FLOAT_EQ(Saturation(house, 1), value);
    }
    EXPECT_EQ(Saturation(house, 0), 1.0f);
    // Ended: nothing writes any more.
    house.FacilityRenderers[0]->GetMaterial().SetFloat("_Saturation", 0.5f);
    Step(1, 0.1f);
    EXPECT_EQ(Saturation(house, 0), 0.5f);

    // A fade started while another runs goes on from where the colour stands.
    house.StartSaturationChange(1.0f);
    Step(2, 0.1f);
    ASSERT_FLOAT_EQ(Saturation(house, 0), 0.9f);
    house.StartSaturationChange(0.0f);
    const float back[] = {0.54f, 0.18f, 0.0f, 0.0f};
    for (float value : back)
    {
        Step(1, 0.1f);
        EXPECT_NEAR(Saturation(house, 0), value, 1e-6f);
    }
    EXPECT_EQ(Saturation(house, 0), 0.0f);
}

TEST_F(FacilityTest, ItemsInFlightCountTowardsTheGoodsAHouseStillNeeds)
{
    Load(House("House", "[6, 0, 0]"));
    Facility& house = FacilityAt("/House");
    Step(5, 0.25f);
    game::GameObjectPool& burgers = *Services().PoolBurger;

    // Carriers send only while the house accepts and needs more, and count each item they send.
    int sent = 0;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (!(house.AcceptingResources() && house.NeedsMoreResources()))
            continue;
        auto* item = burgers.EnableOrCreateObject()->GetComponent<game::Resource>();
        item->Pool = &burgers;
        house.SentResourceCount = static_cast<std::uint8_t>(house.SentResourceCount + 1);
        item->StartMoveToTarget(&house.GetTransform(), false, glm::vec3(0.0f), 0.5f,
                                {[item] { item->Recycle(); }, [&house] { house.ReceiveResource(); }});
        ++sent;
    }
    EXPECT_EQ(sent, 3);
    EXPECT_TRUE(house.AcceptingResources()); // nothing has landed yet
    EXPECT_EQ(house.ReceivedResourceCount(), 0);

    Step(2, 0.25f); // 0.5 s is not more than the flight
    EXPECT_EQ(house.ReceivedResourceCount(), 0);
    Step(1, 0.25f);
    EXPECT_EQ(house.ReceivedResourceCount(), 3);
    EXPECT_FALSE(house.AcceptingResources());
    EXPECT_EQ(burgers.DisabledList.size(), 3u);
}

TEST_F(FacilityTest, AHouseTakenBackWhileItWaitsForGoodsLeavesItsListAndAppearsAnewWhenHandedOut)
{
    Load();
    game::GameObjectPool& houses = *Services().PoolHouseForest.at(0);
    game::ResourceExpectingFacilityList& list = *Services().ForestResourceExpectingFacilityList;
    std::vector<Facility*> removed;
    platform::Connection c = game::ResourceExpectingFacilityList::FacilityRemoved.Subscribe(
        [&](Facility* f) { removed.push_back(f); });

    platform::GameObject* go = houses.EnableOrCreateObject();
    go->GetTransform().SetPosition({6.0f, 0.0f, 0.0f});
    Facility& house = *go->GetComponent<Facility>();
    house.Pool = &houses;
    Step(5, 0.25f);
    ASSERT_EQ(list.FacilityList, (std::vector<Facility*>{&house}));

    house.Recycle();
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_TRUE(list.FacilityList.empty());
    EXPECT_EQ(removed, (std::vector<Facility*>{&house}));
    EXPECT_FALSE(house.AcceptingResources());

    // Handed out again (another site of the same level): a fresh cycle, appear wait included.
    ASSERT_EQ(houses.EnableOrCreateObject(), go);
    Step(4, 0.25f);
    EXPECT_FALSE(house.AcceptingResources());
    Step(1, 0.25f);
    EXPECT_TRUE(house.AcceptingResources());
    EXPECT_EQ(list.FacilityList, (std::vector<Facility*>{&house}));

    // Taken back while full of visitors (not accepting): nothing more to tell the list.
    house.SentResourceCount = 3;
    for (int i = 0; i < 3; ++i)
        house.ReceiveResource();
    for (int i = 0; i < 3; ++i)
        house.AddVisitor();
    removed.clear();
    house.Recycle();
    EXPECT_TRUE(removed.empty());

    // And it comes back empty, not half-way through the use it was taken from.
    houses.EnableOrCreateObject();
    EXPECT_EQ(house.CurrentVisitorCount, 0);
    EXPECT_FALSE(house.BeingUsed());
    Step(5, 0.25f);
    EXPECT_TRUE(house.AcceptingResources());
    EXPECT_EQ(house.ReceivedResourceCount(), 0);
}

} // namespace
