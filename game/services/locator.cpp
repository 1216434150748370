#include "game/services/locator.h"

#include "game/facilities/resource_expecting_facility_list.h"
#include "game/player/follow_camera.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/services/game_object_pool.h"
#include "game/services/save_load.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace game
{

Locator* Locator::Instance()
{
    if (_instanceSet)
        return _instance;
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
    switch (zone)
    {
    case ZoneTypes::Forest:
        return ForestData;
    case ZoneTypes::Beach:
        return BeachData;
    }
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
    Field(v, "PoolWood", PoolWood);
    Field(v, "PoolBurger", PoolBurger);
    Field(v, "PoolCocktail", PoolCocktail);
    Field(v, "PoolMoney", PoolMoney);
    Field(v, "PoolHouseBeach", PoolHouseBeach);
    Field(v, "PoolHouseForest", PoolHouseForest);
    Field(v, "PoolTableBeach", PoolTableBeach);
    Field(v, "PoolTableForest", PoolTableForest);
    Field(v, "BeachVisitorPool", BeachVisitorPool);
    Field(v, "ForestVisitorPool", ForestVisitorPool);
    Field(v, "UIBuyHoverboardPanel", UIBuyHoverboardPanel);
    Field(v, "MoneyText", MoneyText);
    Field(v, "PurchaseHoverboardButton", PurchaseHoverboardButton);
    Field(v, "HoverboardPriceText", HoverboardPriceText);
}

} // namespace game
