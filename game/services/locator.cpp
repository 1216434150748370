/*
 * Gives the rest of the game one place to find shared objects: the player, the camera, the pools,
 * the zone data and parts of the interface. Content checks look in the scene of the component
 * being checked, while running code calls Instance, which searches the current scene and remembers
 * what it found. Reflect exposes the references that those callers read.
 */
#include "game/services/locator.h"

#include "game/agents/ai_visitor.h"
#include "game/facilities/facility.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/player/player_smoke.h"
#include "game/production/resource.h"
#include "game/player/follow_camera.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/services/game_object_pool.h"
#include "game/services/save_load.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace game
{

// Searches the user's own scene, which need not be the current one that Instance looks in.
const Locator* Locator::OfSceneBeingLoaded(const platform::Component& user)
{
    return user.GetScene().FindObjectOfType<Locator>(true);
}

platform::ContentProblem Locator::CheckInScene(const platform::Component& user, const Locator*& locator)
{
    // Written in every case, so the caller must test the pointer as well as the result: for a
    // prefab on its own it is null although no problem is returned.
    locator = OfSceneBeingLoaded(user);
    // A prefab is tried out on its own, in a scene of its own with nothing around it; the scenes
    // it is used in are checked when they load.
    if (!locator && platform::AssetDatabase::Of(user.GetScene()) != nullptr)
        return {"", "needs a Locator in the scene (the objects it works with are found through it)"};
    return {};
}

Locator* Locator::Instance()
{
    // The flag is set only after a successful search. From then on no search is made, while a
    // failed one is repeated, and its error logged again, at the next call.
    if (_instanceSet)
        return _instance;
    // With no current scene the result is null as well and ends in the same error.
    _instance = platform::Scene::HasCurrent() ? platform::Scene::Current().FindObjectOfType<Locator>() : nullptr;
    if (!_instance.Get())
    {
        platform::Log::Error(
            "No instance of component `Locator` is present in the scene, it must be placed and set-up to be used");
        return nullptr;
    }
    _instanceSet = true;
    return _instance;
}

const ZoneData* Locator::DataOf(ZoneTypes zone) const
{
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // zone that lacks a case.
    switch (zone)
    {
    case ZoneTypes::Forest:
        return ForestData;
    case ZoneTypes::Beach:
        return BeachData;
    }
    // Reached only by a value without a case above; the caller then gets null.
    platform::Log::Error("Unknown zone type");
    return nullptr;
}

void Locator::Reflect(platform::FieldVisitor& v)
{
    Field(v, "SaveLoadInstance", SaveLoadInstance);
    Field(v, "PlayerInstance", PlayerInstance);
    Field(v, "FollowCameraInstance", FollowCameraInstance);
    Field(v, "UICanvas", UICanvas);
    Field(v, "JoystickInstance", JoystickInstance);
    Field(v, "BeachVisitorExitPoint", BeachVisitorExitPoint);
    Field(v, "ForestVisitorExitPoint", ForestVisitorExitPoint);
    Field(v, "BeachResourceExpectingFacilityList", BeachResourceExpectingFacilityList);
    Field(v, "ForestResourceExpectingFacilityList", ForestResourceExpectingFacilityList);
    Field(v, "PlayerDataInstance", PlayerDataInstance);
    Field(v, "ForestData", ForestData);
    Field(v, "BeachData", BeachData);
    // A pool's user works with its copies: each reference names what the copies must carry.
    Field(v, "PoolWood", PoolWood, platform::Providing<Resource>());
    // AddResourceToStack uses the Resource of a pooled copy straight away, for its size and its
    // flight, so copies without one would fail there.
    Field(v, "PoolBurger", PoolBurger, platform::Providing<Resource>());
    Field(v, "PoolCocktail", PoolCocktail, platform::Providing<Resource>());
    Field(v, "PoolMoney", PoolMoney, platform::Providing<Resource>());
    Field(v, "PoolHouseBeach", PoolHouseBeach, platform::Providing<Facility>());
    Field(v, "PoolHouseForest", PoolHouseForest, platform::Providing<Facility>());
    Field(v, "PoolTableBeach", PoolTableBeach, platform::Providing<Facility>());
    Field(v, "PoolTableForest", PoolTableForest, platform::Providing<Facility>());
    // Visitors have a pool for each zone, as houses and tables do, whereas the item pools above
    // are divided by kind of item.
    Field(v, "BeachVisitorPool", BeachVisitorPool, platform::Providing<AIVisitor>());
    Field(v, "ForestVisitorPool", ForestVisitorPool, platform::Providing<AIVisitor>());
    Field(v, "UIBuyHoverboardPanel", UIBuyHoverboardPanel);
    Field(v, "MoneyText", MoneyText);
    Field(v, "PurchaseHoverboardButton", PurchaseHoverboardButton);
    Field(v, "HoverboardPriceText", HoverboardPriceText);
}

} // namespace game
