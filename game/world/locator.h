#pragma once
// The one place through which components reach the objects they share. One Locator is placed in
// the scene and wired there; code never assigns its references.
//
// Per-zone objects keep the design's field names (ForestVisitorPool, BeachVisitorPool, ...), but
// code reaches them by zone through `Zone(zone)`, the one place that knows which field belongs to
// which zone. A zone the scene uses must have its own objects: the load stops with a located error
// when one it needs is missing or is the other zone's.

#include "game/data/tuning.h"
#include "platform/core/class_state.h"
#include "platform/core/game_object.h"

#include <cstddef>
#include <span>
#include <vector>

namespace platform
{
class Button;
class Canvas;
class Text;
} // namespace platform

namespace game
{

class FollowCamera;
class GameObjectPool;
class Joystick;
class Player;
class PlayerContact;
class ResourceExpectingFacilityList;
class SaveLoad;
class HouseCard;
class UpgradeRow;

/// One zone's share of the locator: what the game looks up by zone. A view of the locator's
/// fields, valid while the locator lives; made on each call, so it never goes stale.
struct ZoneRecord
{
    ZoneTypes Type = ZoneTypes::Forest;
    const ZoneData* Data = nullptr;                         ///< the zone's tuning
    std::span<GameObjectPool* const> HousePools;            ///< one per house level, indexed by level
    GameObjectPool* TablePool = nullptr;                    ///< the zone's table kind
    GameObjectPool* VisitorPool = nullptr;                  ///< the zone's visitors
    platform::Transform* VisitorExitPoint = nullptr;        ///< the zone's visitors walk there to leave
    ResourceExpectingFacilityList* ExpectingList = nullptr; ///< the zone's facilities waiting for goods
    // The zone's purchase panels: its house panel with the cards for house levels 1 and 2, and its
    // helper's hiring panel with its price and buy button (the helper's upgrade panel is shared).
    platform::GameObject* HouseUpgradePanel = nullptr;
    HouseCard* House1Card = nullptr;
    HouseCard* House2Card = nullptr;
    platform::GameObject* HelperPurchasePanel = nullptr;
    platform::Text* HelperPriceText = nullptr;
    platform::Button* HelperBuyButton = nullptr;

    /// The level ladder of facilities of `type` (a kind of this zone); null without tuning.
    const std::vector<FacilityData>* FacilityLadder(FacilityTypes type) const;
    /// The pool that makes facilities of `type` at `level`. Valid for a house level below
    /// `HousePools.size()`; the loader makes sure a zone with house sites has at least one.
    GameObjectPool* FacilityPool(FacilityTypes type, std::size_t level) const;
};

class Locator final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Locator)

    // Core objects.
    SaveLoad* SaveLoadInstance = nullptr;
    Player* PlayerInstance = nullptr;
    FollowCamera* FollowCameraInstance = nullptr;
    platform::Canvas* UICanvas = nullptr; ///< the joystick measures on this canvas's plane
    Joystick* JoystickInstance = nullptr;

    // Per-zone objects.
    platform::Transform* BeachVisitorExitPoint = nullptr;  ///< Beach visitors walk there to leave
    platform::Transform* ForestVisitorExitPoint = nullptr; ///< Forest visitors walk there to leave
    ResourceExpectingFacilityList* BeachResourceExpectingFacilityList = nullptr;
    ResourceExpectingFacilityList* ForestResourceExpectingFacilityList = nullptr;

    // Tuning data.
    const PlayerData* PlayerDataInstance = nullptr;
    const ZoneData* ForestData = nullptr;
    const ZoneData* BeachData = nullptr;

    // Object pools.
    GameObjectPool* PoolWood = nullptr;
    GameObjectPool* PoolBurger = nullptr;
    GameObjectPool* PoolCocktail = nullptr;
    GameObjectPool* PoolMoney = nullptr;
    std::vector<GameObjectPool*> PoolHouseBeach;  ///< one pool per house level, indexed by level
    std::vector<GameObjectPool*> PoolHouseForest; ///< one pool per house level, indexed by level
    GameObjectPool* PoolTableBeach = nullptr;
    GameObjectPool* PoolTableForest = nullptr;
    GameObjectPool* BeachVisitorPool = nullptr;
    GameObjectPool* ForestVisitorPool = nullptr;

    // Panels.
    platform::GameObject* UIBuyHoverboardPanel = nullptr; ///< shown by the hoverboard button
    // The purchase panels the upgrade zones open, each shown by the zone kinds that sell its rows.
    platform::GameObject* UIPlayerUpgradePanel = nullptr;
    platform::GameObject* UIChefUpgradePanel = nullptr;
    platform::GameObject* UIBarristaUpgradePanel = nullptr;
    platform::GameObject* UIWoodcutterUpgradePanel = nullptr; ///< shared by both zones' woodcutters
    platform::GameObject* UIHelperUpgradePanel = nullptr;     ///< shared by both zones' hired helpers
    platform::GameObject* UIForestHelperPurchasePanel = nullptr;
    platform::GameObject* UIBeachHelperPurchasePanel = nullptr;
    platform::GameObject* UIForestHouseUpgradePanel = nullptr;
    platform::GameObject* UIBeachHouseUpgradePanel = nullptr;

    // Widgets.
    platform::Text* MoneyText = nullptr; ///< the player's money
    platform::Button* PurchaseHoverboardButton = nullptr;
    platform::Text* HoverboardPriceText = nullptr;
    // Upgrade rows: each row prefab wires its own fill bar, level and price texts and buy button.
    UpgradeRow* PlayerMovementSpeed = nullptr;
    UpgradeRow* PlayerCarryLimit = nullptr;
    UpgradeRow* ChefSpeed = nullptr;
    UpgradeRow* ChefCapacity = nullptr;
    UpgradeRow* BarristaSpeed = nullptr;
    UpgradeRow* BarristaCapacity = nullptr;
    UpgradeRow* WoodcutterSpeed = nullptr;
    UpgradeRow* WoodcutterCapacity = nullptr;
    UpgradeRow* HelperMovementSpeed = nullptr;
    UpgradeRow* HelperCarryLimit = nullptr;
    platform::Text* ForestHelperPriceText = nullptr;
    platform::Button* ForestHelperBuyButton = nullptr;
    platform::Text* BeachHelperPriceText = nullptr;
    platform::Button* BeachHelperBuyButton = nullptr;
    // House cards: card 1 offers house level 1, card 2 level 2.
    HouseCard* ForestHouse1Card = nullptr;
    HouseCard* ForestHouse2Card = nullptr;
    HouseCard* BeachHouse1Card = nullptr;
    HouseCard* BeachHouse2Card = nullptr;

    /// The scene's locator, found on first use among active objects and cached until the next
    /// scene load. Null (with an error logged) while the scene has none; the next call searches again.
    static Locator* Instance();
    /// For content checks, which run before anything wakes: the locator of the scene `user` is being
    /// loaded into, dormant or not; null when there is none.
    static const Locator* OfSceneBeingLoaded(const platform::Component& user);
    /// The rule every component that works through the locator keeps: a scene that holds it holds a
    /// locator. Sets `locator` (null in a prefab's own trial build, where the rule does not apply).
    static platform::ContentProblem CheckInScene(const platform::Component& user, const Locator*& locator);

    /// The objects of `zone`. For a value outside ZoneTypes: logs "Unknown zone type" and returns
    /// an empty record.
    ZoneRecord Zone(ZoneTypes zone) const;
    /// The player, as the places it walks into see it; null while PlayerInstance is.
    PlayerContact* PlayerAsContact() const;
    /// Freezes the joystick under a panel over the game, or frees it again; nothing without one.
    void SetJoystickEnabled(bool enabled) const;

    void Reflect(platform::FieldVisitor& v) override;
    /// Each zone the scene uses has the objects its users need, and no zone's objects are another's.
    platform::ContentProblem CheckContent() const override;

private:
    static inline platform::ClassValue<Locator*> _instance{nullptr};
    static inline platform::ClassValue<bool> _instanceSet{false};
};

} // namespace game
