// The locator's declarations that need the complete types of gameplay (its fields, which name what
// each referenced pool must make, and its content checks, which look for the scene's users of each
// zone and each panel), and the player seen as a contact. Defined here, above gameplay, so that
// locator.h, which every piece of gameplay includes, and its look-ups stay below it.

#include "game/core/game_object_pool.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/facilities/visitor_queue.h"
#include "game/player/follow_camera.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/world/station_kinds.h"
#include "game/world/zone_table.h"
#include "game/zones/upgrade_widgets.h"
#include "game/zones/upgrade_zone.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

#include <array>
#include <optional>
#include <string>

namespace game
{
using zone_table::RowOf;
using zone_table::ZoneFields;
using zone_table::ZoneTable;

namespace
{
// What the scene's objects need of their zone, each need with its first user (for the message).
struct ZoneNeeds
{
    const platform::Component* Data = nullptr;       ///< sites and facilities read the level ladders
    const platform::Component* HousePools = nullptr; ///< house sites build from them
    const platform::Component* TablePool = nullptr;  ///< table sites build from it
    const platform::Component* Visitors = nullptr;   ///< queues and visitors: the pool and the exit
};

// Keeps the first user and ignores later ones, so a message names one definite object. The pointer
// is taken by reference because the caller's own field has to be filled.
void Note(const platform::Component*& need, const platform::Component& user)
{
    if (!need)
        need = &user;
}

// Goes through the scene's sites, facilities, queues and visitors and files each need under the
// ZoneTable row of its zone, so needs[i] speaks of ZoneTable[i]. CheckContent relies on that
// shared index. A row that nothing in the scene uses keeps its null pointers and so demands
// nothing.
std::array<ZoneNeeds, ZoneTable.size()> NeedsOf(const platform::Scene& scene)
{
    // The default member initialisers null the pointers, which Note reads as not yet claimed.
    std::array<ZoneNeeds, ZoneTable.size()> needs;
    // Gives null for a zone without a row in the table, and the loops below then skip that object
    // instead of indexing with an empty optional. The pointers it hands out lead into the local
    // array, so they must not outlive this function.
    auto of = [&needs](ZoneTypes zone) -> ZoneNeeds*
    {
        const std::optional<std::size_t> row = RowOf(zone);
        return row ? &needs[*row] : nullptr;
    };
    // Sites and facilities carry a building type, which ZoneOf turns into a zone first; queues and
    // visitors hold their zone directly.
    for (const BuildingSite* site : scene.FindObjectsOfType<BuildingSite>(true))
        if (ZoneNeeds* n = of(ZoneOf(site->BuildingType)))
        {
            Note(n->Data, *site);
            // A site asks for the house pools or for the table pool, not both: whatever IsHouse
            // rejects counts as a table. Both branches are lvalues of one type, so the conditional
            // yields the field itself and Note can fill it.
            Note(IsHouse(site->BuildingType) ? n->HousePools : n->TablePool, *site);
        }
    // A facility that already stands asks for the tuning data alone; the pools are demanded by the
    // sites that build from them.
    for (const Facility* facility : scene.FindObjectsOfType<Facility>(true))
        if (ZoneNeeds* n = of(ZoneOf(facility->Type)))
            Note(n->Data, *facility);
    for (const VisitorQueue* queue : scene.FindObjectsOfType<VisitorQueue>(true))
        if (ZoneNeeds* n = of(queue->ZoneType))
            Note(n->Visitors, *queue);
    for (const AIVisitor* visitor : scene.FindObjectsOfType<AIVisitor>(true))
        if (ZoneNeeds* n = of(visitor->ZoneType))
            Note(n->Visitors, *visitor);
    return needs;
}

// Builds the shared opening of the zone messages. It ends in a space, so the caller appends the
// thing needed directly, as in "and needs its table pool".
std::string UsedBy(ZoneTypes zone, const platform::Component& user)
{
    return "the " + std::string(platform::EnumName(zone)) + " zone is used by " +
           std::string(user.GetTypeName()) + " at " + user.GetGameObject().Path() + " and needs ";
}

// The scene objects a zone's record names, each with the field that names it.
std::vector<std::pair<const platform::GameObject*, std::string>> ObjectsOf(const Locator& locator,
                                                                           const ZoneFields& f)
{
    // The row holds pointers to members, so one body serves each zone: locator.*f.TablePool.Member
    // reads as locator.*(f.TablePool.Member), because the dot binds tighter than .* does. Tuning
    // data is not listed here, which is what lets two zones share it without a complaint from
    // CheckContent.
    std::vector<std::pair<const platform::GameObject*, std::string>> out;
    // Empty fields are left out; otherwise two zones that both leave a field unset would match as
    // null and be reported as sharing. Each component is reduced to its game object, so two
    // different components on one object count as the same thing.
    auto add = [&out](const platform::Component* c, std::string name)
    {
        if (c)
            out.emplace_back(&c->GetGameObject(), std::move(name));
    };
    const std::vector<GameObjectPool*>& houses = locator.*f.HousePools.Member;
    // Each house pool is named with its position, so a clash on the second one is reported as the
    // field's name followed by [1].
    for (std::size_t i = 0; i < houses.size(); ++i)
        add(houses[i], std::string(f.HousePools.Name) + "[" + std::to_string(i) + "]");
    add(locator.*f.TablePool.Member, std::string(f.TablePool.Name));
    add(locator.*f.VisitorPool.Member, std::string(f.VisitorPool.Name));
    add(locator.*f.ExpectingList.Member, std::string(f.ExpectingList.Name));
    // The exit is reduced to its object like the pools, so an exit placed on another zone's pool
    // object is a clash as well.
    if (const platform::Transform* exit = locator.*f.VisitorExitPoint.Member)
        out.emplace_back(&exit->GetGameObject(), std::string(f.VisitorExitPoint.Name));
    // CheckContent compares these lists for each pair of rows once, the later against the earlier:
    // three rows would give 1 with 0, 2 with 0 and 2 with 1. The later row's field is the one
    // reported, so the table's order decides which zone is named. Two fields of the same zone that
    // name one object are not compared.
    return out;
}
} // namespace

namespace
{
/// The first locator field `zone` opens or fills that the scene left empty.
std::optional<std::string_view> MissingPanelField(const Locator& l, const UpgradeZone& zone)
{
    // Pairs the state of a field with its name. The name is only a view, so the text behind it
    // must outlive the result that MissingPanelField returns; string literals do.
    struct Need
    {
        bool Set;
        std::string_view Name;
    };
    // The order of the list is the order of reporting: with the second and third fields empty, the
    // second is named, and the third comes up only once the second is filled.
    auto first = [](std::initializer_list<Need> needs) -> std::optional<std::string_view>
    {
        for (const Need& n : needs)
            if (!n.Set)
                return n.Name;
        return std::nullopt;
    };
    // There is no default case: a type not listed here falls through to the empty result and
    // passes unchecked. A new zone type that opens a panel needs a case of its own.
    switch (zone.Type)
    {
    case UpgradeZoneTypes::Player:
        return first({{l.UIPlayerUpgradePanel != nullptr, "UIPlayerUpgradePanel"},
                      {l.PlayerMovementSpeed != nullptr, "PlayerMovementSpeed"},
                      {l.PlayerCarryLimit != nullptr, "PlayerCarryLimit"}});
    // These four share one body because the fields they need follow from the resource their
    // producer makes, not from the zone type. StationKindOf gives the record whose pointers to
    // members select the panel and its two rows.
    case UpgradeZoneTypes::Chef:
    case UpgradeZoneTypes::Barrista:
    case UpgradeZoneTypes::ForestWoodcutter:
    case UpgradeZoneTypes::BeachWoodcutter:
    {
        // Without its station the zone's own check speaks.
        const StationKind* kind = zone.ResourceProducerReference
                                      ? StationKindOf(zone.ResourceProducerReference->ResourceType)
                                      : nullptr;
        // Null covers two situations: the zone references no producer, or its producer's resource
        // has no station kind. In both there is no panel to ask for.
        if (!kind)
            return std::nullopt;
        // The arrow binds tighter than .* does, so l.*kind->Panel reads the locator field that
        // kind->Panel designates. The names come from the same record as the pointers, which keeps
        // a reported name in step with the field tested.
        return first({{l.*kind->Panel != nullptr, kind->PanelField},
                      {l.*kind->SpeedRow != nullptr, kind->SpeedRowField},
                      {l.*kind->CapacityRow != nullptr, kind->CapacityRowField}});
    }
    // A helper zone needs two sets of fields: its own purchase panel with price text and buy
    // button, and the upgrade panel with its rows. The second set is the same for forest and
    // beach, so a gap there is reported for whichever helper zone is looked at first.
    case UpgradeZoneTypes::ForestHelper:
        return first({{l.UIForestHelperPurchasePanel != nullptr, "UIForestHelperPurchasePanel"},
                      {l.ForestHelperPriceText != nullptr, "ForestHelperPriceText"},
                      {l.ForestHelperBuyButton != nullptr, "ForestHelperBuyButton"},
                      {l.UIHelperUpgradePanel != nullptr, "UIHelperUpgradePanel"},
                      {l.HelperMovementSpeed != nullptr, "HelperMovementSpeed"},
                      {l.HelperCarryLimit != nullptr, "HelperCarryLimit"}});
    case UpgradeZoneTypes::BeachHelper:
        return first({{l.UIBeachHelperPurchasePanel != nullptr, "UIBeachHelperPurchasePanel"},
                      {l.BeachHelperPriceText != nullptr, "BeachHelperPriceText"},
                      {l.BeachHelperBuyButton != nullptr, "BeachHelperBuyButton"},
                      {l.UIHelperUpgradePanel != nullptr, "UIHelperUpgradePanel"},
                      {l.HelperMovementSpeed != nullptr, "HelperMovementSpeed"},
                      {l.HelperCarryLimit != nullptr, "HelperCarryLimit"}});
    // Both cards are required together with the panel, whatever houses have been built.
    case UpgradeZoneTypes::ForestHouse:
        return first({{l.UIForestHouseUpgradePanel != nullptr, "UIForestHouseUpgradePanel"},
                      {l.ForestHouse1Card != nullptr, "ForestHouse1Card"},
                      {l.ForestHouse2Card != nullptr, "ForestHouse2Card"}});
    case UpgradeZoneTypes::BeachHouse:
        return first({{l.UIBeachHouseUpgradePanel != nullptr, "UIBeachHouseUpgradePanel"},
                      {l.BeachHouse1Card != nullptr, "BeachHouse1Card"},
                      {l.BeachHouse2Card != nullptr, "BeachHouse2Card"}});
    }
    return std::nullopt;
}
} // namespace

// Goes from single references to whole zones and stops at the first problem, so a later one
// surfaces only after the earlier is mended. A problem carries the name of the field and a
// sentence with the path of a scene object that depends on it; an empty one means that nothing was
// found. Fields are asked for only where the scene uses them: a locator without PoolMoney passes
// as long as the scene has no money pile.
platform::ContentProblem Locator::CheckContent() const
{
    const platform::Scene& scene = GetGameObject().GetScene();
    // A scene that loads a save record hands it out through its controller: stations and plots
    // find their entries there when the record arrives.
    if (!SaveLoadInstance && !scene.FindObjectsOfType<SaveLoad>(true).empty())
        return {"SaveLoadInstance",
                "the scene's save controller " +
                    scene.FindObjectsOfType<SaveLoad>(true).front()->GetGameObject().Path() +
                    " is reached through it"};

    // A pile lays each banknote it is paid from the money pool, so one without it fails at the first
    // payment, long after the load.
    if (!PoolMoney)
        if (const std::vector<MoneyStack*> piles = scene.FindObjectsOfType<MoneyStack>(true); !piles.empty())
            return {"PoolMoney", "the money pile " + piles.front()->GetGameObject().Path() +
                                     " lays its banknotes from it"};

    // A joystick without the canvas cannot read the finger: the player would never move.
    if (!UICanvas)
        if (const std::vector<Joystick*> sticks = scene.FindObjectsOfType<Joystick>(true); !sticks.empty())
            return {"UICanvas",
                    "the joystick " + sticks.front()->GetGameObject().Path() + " measures the finger on it"};

    // The hoverboard's buttons open its panel and sell through it.
    for (const platform::Button* button : scene.FindObjectsOfType<platform::Button>(true))
        for (const platform::PersistentCall& call : button->OnClick.Calls)
            if ((call.Method == "OnHoverboardButton" || call.Method == "OnPurchaseHoverboardButton") &&
                call.Target && call.Target->GetComponent<Player>())
            {
                // The panel is tested before the button, so with both empty only the panel is
                // named. A click handler counts only if its method name is one of the two and its
                // target carries a Player, so the same name on another object asks for nothing.
                const char* missing = !UIBuyHoverboardPanel       ? "UIBuyHoverboardPanel"
                                      : !PurchaseHoverboardButton ? "PurchaseHoverboardButton"
                                                                  : nullptr;
                if (missing)
                    return {missing, "the button " + button->GetGameObject().Path() + " calls " +
                                         call.Method +
                                         " on the player, who opens the hoverboard's panel through it"};
            }

    // Every upgrade zone placed in the scene opens its panel and fills its rows through here.
    for (const UpgradeZone* zone : GetGameObject().GetScene().FindObjectsOfType<UpgradeZone>(true))
        if (const std::optional<std::string_view> missing = MissingPanelField(*this, *zone))
            return {std::string(*missing), "the " + std::string(platform::EnumName(zone->Type)) +
                                               " upgrade zone " + zone->GetGameObject().Path() +
                                               " opens its panel through it"};

    // A zone that borrows another's pool or exit sends its visitors and buildings into that zone.
    // Tuning may be shared: it is read-only.
    for (std::size_t later = 1; later < ZoneTable.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier)
            for (const auto& [object, field] : ObjectsOf(*this, ZoneTable[later]))
                for (const auto& [other, otherField] : ObjectsOf(*this, ZoneTable[earlier]))
                    if (object == other)
                        return {field, "names " + object->Path() + ", which is the " +
                                           std::string(platform::EnumName(ZoneTable[earlier].Zone)) +
                                           " zone's (" + otherField + "); each zone needs its own"};

    const std::array<ZoneNeeds, ZoneTable.size()> needs = NeedsOf(GetGameObject().GetScene());
    for (std::size_t row = 0; row < ZoneTable.size(); ++row)
    {
        const ZoneFields& f = ZoneTable[row];
        const ZoneNeeds& n = needs[row];
        // The three work together: n says whether a reference is required, the record holds its
        // value, and f supplies the field name for the report.
        const ZoneRecord zone = Zone(f.Zone);
        if (n.Data && !zone.Data)
            return {std::string(f.Data.Name), UsedBy(f.Zone, *n.Data) + "its tuning data"};
        // An empty list has to be caught on its own, because the loop below finds no gap in a list
        // of length zero.
        if (n.HousePools && zone.HousePools.empty())
            return {std::string(f.HousePools.Name),
                    UsedBy(f.Zone, *n.HousePools) + "a pool for each house level"};
        // With three pools of which the second is null, the report names the field followed by
        // [1].
        if (n.HousePools)
            for (std::size_t i = 0; i < zone.HousePools.size(); ++i)
                if (!zone.HousePools[i])
                    return {std::string(f.HousePools.Name) + "[" + std::to_string(i) + "]",
                            UsedBy(f.Zone, *n.HousePools) + "a pool for each house level"};
        if (n.TablePool && !zone.TablePool)
            return {std::string(f.TablePool.Name), UsedBy(f.Zone, *n.TablePool) + "its table pool"};
        // A queue or a visitor asks for two references, the pool first and then the exit, so a
        // zone lacking both is told of the pool.
        if (n.Visitors && !zone.VisitorPool)
            return {std::string(f.VisitorPool.Name), UsedBy(f.Zone, *n.Visitors) + "its own visitor pool"};
        if (n.Visitors && !zone.VisitorExitPoint)
            return {std::string(f.VisitorExitPoint.Name),
                    UsedBy(f.Zone, *n.Visitors) + "its own visitor exit"};
    }
    return {};
}

// CheckContent reports missing fields by these same names, so renaming one here means changing the
// literals in CheckContent and MissingPanelField too. None of them is marked Required, unlike the
// references of PriceTag: whether a reference is needed depends on what the scene contains, and
// CheckContent decides that.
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
    Field(v, "PoolBurger", PoolBurger, platform::Providing<Resource>());
    Field(v, "PoolCocktail", PoolCocktail, platform::Providing<Resource>());
    Field(v, "PoolMoney", PoolMoney, platform::Providing<Resource>());
    Field(v, "PoolHouseBeach", PoolHouseBeach, platform::Providing<Facility>());
    Field(v, "PoolHouseForest", PoolHouseForest, platform::Providing<Facility>());
    Field(v, "PoolTableBeach", PoolTableBeach, platform::Providing<Facility>());
    Field(v, "PoolTableForest", PoolTableForest, platform::Providing<Facility>());
    Field(v, "BeachVisitorPool", BeachVisitorPool, platform::Providing<AIVisitor>());
    Field(v, "ForestVisitorPool", ForestVisitorPool, platform::Providing<AIVisitor>());
    Field(v, "UIBuyHoverboardPanel", UIBuyHoverboardPanel);
    Field(v, "UIPlayerUpgradePanel", UIPlayerUpgradePanel);
    Field(v, "UIChefUpgradePanel", UIChefUpgradePanel);
    Field(v, "UIBarristaUpgradePanel", UIBarristaUpgradePanel);
    Field(v, "UIWoodcutterUpgradePanel", UIWoodcutterUpgradePanel);
    Field(v, "UIHelperUpgradePanel", UIHelperUpgradePanel);
    Field(v, "UIForestHelperPurchasePanel", UIForestHelperPurchasePanel);
    Field(v, "UIBeachHelperPurchasePanel", UIBeachHelperPurchasePanel);
    Field(v, "UIForestHouseUpgradePanel", UIForestHouseUpgradePanel);
    Field(v, "UIBeachHouseUpgradePanel", UIBeachHouseUpgradePanel);
    Field(v, "MoneyText", MoneyText);
    Field(v, "PurchaseHoverboardButton", PurchaseHoverboardButton);
    Field(v, "HoverboardPriceText", HoverboardPriceText);
    Field(v, "PlayerMovementSpeed", PlayerMovementSpeed);
    Field(v, "PlayerCarryLimit", PlayerCarryLimit);
    Field(v, "ChefSpeed", ChefSpeed);
    Field(v, "ChefCapacity", ChefCapacity);
    Field(v, "BarristaSpeed", BarristaSpeed);
    Field(v, "BarristaCapacity", BarristaCapacity);
    Field(v, "WoodcutterSpeed", WoodcutterSpeed);
    Field(v, "WoodcutterCapacity", WoodcutterCapacity);
    Field(v, "HelperMovementSpeed", HelperMovementSpeed);
    Field(v, "HelperCarryLimit", HelperCarryLimit);
    Field(v, "ForestHelperPriceText", ForestHelperPriceText);
    Field(v, "ForestHelperBuyButton", ForestHelperBuyButton);
    Field(v, "BeachHelperPriceText", BeachHelperPriceText);
    Field(v, "BeachHelperBuyButton", BeachHelperBuyButton);
    Field(v, "ForestHouse1Card", ForestHouse1Card);
    Field(v, "ForestHouse2Card", ForestHouse2Card);
    Field(v, "BeachHouse1Card", BeachHouse1Card);
    Field(v, "BeachHouse2Card", BeachHouse2Card);
}

// The implicit conversion to the base compiles only where Player is a complete type. Without a
// player the result is null, so callers have to allow for that.
PlayerContact* Locator::PlayerAsContact() const
{
    return PlayerInstance;
}

// Can be const because the change is made to the joystick behind the pointer and not to the
// locator's own fields. Without a joystick it does nothing.
void Locator::SetJoystickEnabled(bool enabled) const
{
    if (JoystickInstance)
        JoystickInstance->Enabled = enabled;
}

} // namespace game
