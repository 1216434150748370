/*
 * Pins down the rules of the tuning data: the numbers and names of its enumerations, the zone
 * behind each facility and upgrade zone kind, the reading of a ladder of levels, and which content
 * loads. The enumeration and ladder tests work on values in memory. The loading tests register the
 * game's components, write JSON into temporary content and load it through that content's
 * database. Refused ladders and house lists are compared by their whole message, so rewording the
 * loader breaks these tests just as changing a rule does.
 */
#include "game/data/tuning.h"
#include "game/register.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>

namespace
{
using namespace game;

// Content files spell enumerators by name, as in "RequiredResourceType": "Burger", so a rename
// breaks data as well as code. Inserting or reordering enumerators shifts the numbers and fails
// here.
TEST(EnumerationsTest, ValuesAndNamesAreTheStoredOnes)
{
    EXPECT_EQ(static_cast<int>(ZoneTypes::Beach), 1);
    EXPECT_EQ(static_cast<int>(FacilityTypes::HouseBeach), 0);
    EXPECT_EQ(static_cast<int>(FacilityTypes::TableForest), 3);
    EXPECT_EQ(static_cast<int>(UpgradeZoneTypes::BeachWoodcutter), 8);
    EXPECT_EQ(static_cast<int>(AIHelperStates::GoingToIdle), 5);
    EXPECT_EQ(static_cast<int>(OnboardingStages::GetMoney), 5);
    EXPECT_EQ(platform::EnumName(UpgradeZoneTypes::Barrista), "Barrista");
    EXPECT_EQ(platform::EnumName(FacilityTypes::HouseForest), "HouseForest");
    EXPECT_EQ(platform::EnumName(ResourceTypes::Cocktail), "Cocktail");
    EXPECT_TRUE(IsHouse(FacilityTypes::HouseForest));
    EXPECT_FALSE(IsHouse(FacilityTypes::TableBeach));
}

TEST(EnumerationsTest, EachFacilityAndUpgradeZoneKindBelongsToItsZone)
{
    // Each row is an expectation of its own that prints the kind's name, so one wrong mapping does
    // not hide the rest. Nothing walks the enumeration itself: a new kind needs a new row.
    for (const auto& [type, zone] : std::initializer_list<std::pair<FacilityTypes, ZoneTypes>>{
             {FacilityTypes::HouseBeach, ZoneTypes::Beach},
             {FacilityTypes::HouseForest, ZoneTypes::Forest},
             {FacilityTypes::TableBeach, ZoneTypes::Beach},
             {FacilityTypes::TableForest, ZoneTypes::Forest}})
        EXPECT_EQ(ZoneOf(type), zone) << platform::EnumName(type);
    // The player's, chef's and barista's upgrade zones read the Forest's tuning.
    for (const auto& [type, zone] : std::initializer_list<std::pair<UpgradeZoneTypes, ZoneTypes>>{
             {UpgradeZoneTypes::Player, ZoneTypes::Forest},
             {UpgradeZoneTypes::Chef, ZoneTypes::Forest},
             {UpgradeZoneTypes::Barrista, ZoneTypes::Forest},
             {UpgradeZoneTypes::ForestHelper, ZoneTypes::Forest},
             {UpgradeZoneTypes::BeachHelper, ZoneTypes::Beach},
             {UpgradeZoneTypes::ForestHouse, ZoneTypes::Forest},
             {UpgradeZoneTypes::BeachHouse, ZoneTypes::Beach},
             {UpgradeZoneTypes::ForestWoodcutter, ZoneTypes::Forest},
             {UpgradeZoneTypes::BeachWoodcutter, ZoneTypes::Beach}})
        EXPECT_EQ(ZoneOf(type), zone) << platform::EnumName(type);
}

TEST(LadderTest, LevelReadsItsValueAndTheNextLevelsPrice)
{
    // An entry holds its level's value and the price of reaching that level. The first price, 999,
    // is never an expected result, so reading the current entry instead of the next one would
    // show: level 0 must answer 50.
    const std::vector<UpgradeData<float>> ladder{{3.0f, 999}, {4.0f, 50}, {5.5f, 120}};
    using L = Ladder<float>;
    EXPECT_EQ(L::ValueAt(ladder, 0), 3.0f);
    EXPECT_EQ(L::NextPrice(ladder, 0), 50u);
    EXPECT_EQ(L::NextPrice(ladder, 1), 120u);
    EXPECT_FALSE(L::IsMax(ladder, 1));
    EXPECT_TRUE(L::IsMax(ladder, 2));
    // The last level is 2, so level 1 is half way: 1 / 2.
    EXPECT_FLOAT_EQ(L::Progress(ladder, 1), 0.5f);

    const std::vector<UpgradeData<float>> single{{1.0f, 0}};
    EXPECT_TRUE(L::IsMax(single, 0)); // no price is ever read
}

TEST(TuningAssetsTest, LoadFromFilesAndRejectLaddersTheGameCannotRead)
{
    RegisterGameComponents();
    tidewood::test::TempContent content;
    // The first speed level leaves out its price and the file still has to load, so a price is
    // optional.
    content.Write("player.data.json", R"({ "type": "PlayerData",
        "MovementSpeed": [ { "Value": 4.5 }, { "Value": 5.5, "Price": 40 } ],
        "SkateExtraSpeed": 3, "CarryLimit": [ { "Value": 5 } ], "HoverboardPrice": 250 })");
    // MovementSpeed is missing altogether, not given as an empty array, and is still reported as a
    // ladder without levels.
    content.Write("empty.data.json", R"({ "type": "PlayerData", "CarryLimit": [ { "Value": 5 } ] })");
    // Every ladder here has a usable level, which leaves the single house entry as the one thing
    // to refuse.
    content.Write("zone.data.json", R"({ "type": "ZoneData",
        "WoodProductionInterval": [ { "Value": 1 } ], "WoodProductionLimit": [ { "Value": 8 } ],
        "BurgerProductionInterval": [ { "Value": 1 } ], "BurgerProductionLimit": [ { "Value": 8 } ],
        "CocktailProductionInterval": [ { "Value": 1 } ], "CocktailProductionLimit": [ { "Value": 8 } ],
        "HelperMovementSpeed": [ { "Value": 3 } ], "HelperCarryLimit": [ { "Value": 3 } ],
        "HouseData": [ { "Capacity": 2, "RequiredResourceType": "Burger" } ],
        "TableData": [ { "Capacity": 4 } ] })");
    auto& db = content.Database();

    const PlayerData* player = nullptr;
    ASSERT_TRUE(db.Load("player.data.json", player).Ok());
    EXPECT_EQ(player->MovementSpeed[1].Price, 40u);
    EXPECT_EQ(player->HoverboardPrice, 250u);

    const PlayerData* empty = nullptr;
    auto status = db.Load("empty.data.json", empty);
    EXPECT_EQ(status.Message(), "empty.data.json: PlayerData.MovementSpeed: needs at least one level");

    const ZoneData* zone = nullptr;
    status = db.Load("zone.data.json", zone);
    EXPECT_EQ(status.Message(), "zone.data.json: ZoneData.HouseData: needs at least three house levels");

    const ZoneData* wrong = nullptr;
    // This file loaded above as PlayerData; asking for it through a ZoneData pointer has to fail.
    status = db.Load("player.data.json", wrong);
    EXPECT_FALSE(status.Ok());
}

/// A helper ladder the game cannot work with, and the message that names its bad level.
struct HelperLadderCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    const char* Speeds;
    const char* Limits;
    // Empty when the zone is expected to load.
    const char* Message;
};

class HelperLadders : public ::testing::TestWithParam<HelperLadderCase>
{
};

TEST_P(HelperLadders, AHelperThatCouldNotMoveOrCarryIsRefusedNamingTheLevel)
{
    RegisterGameComponents();
    const HelperLadderCase c = GetParam();
    tidewood::test::TempContent content;
    // Used three times to meet the minimum of three house levels, so that rule cannot answer
    // before the helper ladders do.
    const std::string house = R"({ "Capacity": 1 })";
    content.Write("zone.data.json", std::string(R"({ "type": "ZoneData",
        "WoodProductionInterval": [ { "Value": 1 } ], "WoodProductionLimit": [ { "Value": 8 } ],
        "BurgerProductionInterval": [ { "Value": 1 } ], "BurgerProductionLimit": [ { "Value": 8 } ],
        "CocktailProductionInterval": [ { "Value": 1 } ], "CocktailProductionLimit": [ { "Value": 8 } ],
        "HelperMovementSpeed": )") + c.Speeds +
                                        R"(, "HelperCarryLimit": )" + c.Limits + R"(, "HouseData": [)" +
                                        house + ", " + house + ", " + house +
                                        R"(], "TableData": [ { "Capacity": 4 } ] })");
    const ZoneData* zone = nullptr;
    const auto status = content.Database().Load("zone.data.json", zone);
    EXPECT_EQ(status.Message(), c.Message);
}

// SpeedZero puts its zero at the second level to show that the index in the message follows the
// bad entry. Sound carries exactly 1, the lowest limit still accepted.
INSTANTIATE_TEST_SUITE_P(
    Ladders, HelperLadders,
    ::testing::Values(
        HelperLadderCase{"SpeedZero", R"([{ "Value": 3 }, { "Value": 0 }])", R"([{ "Value": 3 }])",
                         "zone.data.json: ZoneData.HelperMovementSpeed[1].Value: 0 is outside its limit > 0"},
        HelperLadderCase{"CarryZero", R"([{ "Value": 3 }])", R"([{ "Value": 0 }])",
                         "zone.data.json: ZoneData.HelperCarryLimit[0].Value: 0 is outside its limit >= 1"},
        HelperLadderCase{"Sound", R"([{ "Value": 3 }])", R"([{ "Value": 1 }])", ""}),
    [](const ::testing::TestParamInfo<HelperLadderCase>& p) { return p.param.Name; });

} // namespace
