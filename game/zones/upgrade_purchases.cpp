// The upgrade zone's panels and purchases: what each panel shows and what each buy button does.
// Every purchase charges the price from the tuning, changes the bought thing, stores it in the save
// record, saves and sends its design event. A click whose price the wallet no longer covers, or
// that aims past the top of a ladder (a stale panel), is refused and changes nothing.

#include "game/core/facility_upgrades.h"
#include "game/core/game_object_pool.h"
#include "game/core/gameplay_events.h"
#include "game/core/helper_hiring.h"
#include "game/data/design_words.h"
#include "game/data/money.h"
#include "game/data/tuning.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/production/resource_producer.h"
#include "game/widgets/price_tag.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/world/station_kinds.h"
#include "game/zones/upgrade_widgets.h"
#include "game/zones/upgrade_zone.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

#include <cctype>
#include <string>

namespace game
{
namespace
{
// Dereferences without a null check, so the locator and its player must both be in place before a
// panel is filled or a purchase runs.
Player& ThePlayer()
{
    return *Locator::Instance()->PlayerInstance;
}

// Shared by AffordableNextPrice and the station purchase, which checks its own remembered price,
// so both paths log the same reason.
constexpr const char* AtTheTop = "Already at the top of its ladder";
constexpr const char* NotEnoughMoney = "Not enough money";

/// The next level's price of `ladder` at `level` when the wallet covers it; none, with a warning
/// that says why, at the top of the ladder or when the money is short.
template <class T>
std::optional<std::uint32_t> AffordableNextPrice(const std::vector<UpgradeData<T>>& ladder,
                                                 std::uint8_t level)
{
    // The top is tested first because there is no next level to price there. Callers get an empty
    // result for both refusals; only the log tells them apart.
    if (Ladder<T>::IsMax(ladder, level))
    {
        platform::Log::Warning(AtTheTop);
        return std::nullopt;
    }
    const std::uint32_t price = Ladder<T>::NextPrice(ladder, level);
    // The wallet is read at the click, not taken from the panel, so a button left interactable
    // after the money was spent elsewhere still ends in a refusal.
    if (!ThePlayer().CanAfford(price))
    {
        platform::Log::Warning(NotEnoughMoney);
        return std::nullopt;
    }
    return price;
}

} // namespace

// --- Panels ----------------------------------------------------------------------------------------

void UpgradeZone::InitializePlayerUpgradePanel(bool interpolation)
{
    const Locator& locator = *Locator::Instance();
    const Player& player = ThePlayer();
    const PlayerData& tuning = *locator.PlayerDataInstance;
    // Each row is optional and is skipped when the locator has none. The price that Show returns
    // is dropped here, because the player purchases work it out again with AffordableNextPrice.
    if (locator.PlayerMovementSpeed)
        locator.PlayerMovementSpeed->Show(tuning.MovementSpeed, player.MovementSpeedLevel, player.Money(),
                                          interpolation);
    if (locator.PlayerCarryLimit)
        locator.PlayerCarryLimit->Show(tuning.CarryLimit, player.CarryLimitLevel, player.Money(),
                                       interpolation);
}

// Besides filling the two rows, this remembers their next prices in _intervalPrice and
// _capacityPrice. The station purchases charge those remembered prices, so this must run before a
// station button is clicked and again after each level change.
void UpgradeZone::InitializeStationPanel(bool interpolation)
{
    const ResourceProducer& station = *ResourceProducerReference;
    const Locator& locator = *Locator::Instance();
    const ZoneData& tuning = *station.ZoneDataReference;
    const std::uint32_t money = ThePlayer().Money();
    // The ladder parameter is generic so that one lambda serves both the interval and the capacity
    // ladder, whatever value type each holds.
    auto show = [&](UpgradeRow* row, const auto& ladder, std::uint8_t level) -> std::optional<std::uint32_t>
    {
        // A missing row yields no price, which the purchase later treats like the top of the
        // ladder: it refuses and charges nothing.
        if (!row)
            return std::nullopt;
        return row->Show(ladder, level, money, interpolation);
    };
    // The content checks make sure the station makes what the zone upgrades, so it has a kind.
    const StationKind& kind = *StationKindOf(station.ResourceType);
    // The kind holds pointers to locator members, so the resource the station makes picks the row,
    // and the same kind picks the ladder out of the zone's tuning. Row and ladder therefore cannot
    // come from different kinds.
    _intervalPrice = show(locator.*kind.SpeedRow, kind.Intervals(tuning), station.IntervalLevel());
    _capacityPrice = show(locator.*kind.CapacityRow, kind.Limits(tuning), station.CapacityLevel());
}

// The helper's levels are read from the save record rather than from a helper object, so the panel
// can be filled without looking one up.
void UpgradeZone::InitializeHelperUpgradePanel(bool interpolation)
{
    const Locator& locator = *Locator::Instance();
    const HelperRecord helper = HelperRecord::Of(SaveLoad::Data(), HelperZone());
    const std::uint32_t money = ThePlayer().Money();
    if (locator.HelperMovementSpeed)
        locator.HelperMovementSpeed->Show(_associatedZoneData->HelperMovementSpeed, helper.MovementSpeedLevel,
                                          money, interpolation);
    if (locator.HelperCarryLimit)
        locator.HelperCarryLimit->Show(_associatedZoneData->HelperCarryLimit, helper.CarryLimitLevel, money,
                                       interpolation);
}

void UpgradeZone::InitializeHelperPurchasePanel(platform::Text* priceText, platform::Button* buyButton)
{
    // A helper is bought once for a flat price, so there is no ladder, level or fill to show.
    const std::uint32_t price = _associatedZoneData->HelperPurchasePrice;
    if (priceText)
        priceText->Value = std::to_string(price);
    // This only reflects the balance at the moment of filling; OnPurchaseHelperButton checks the
    // wallet again on the click.
    if (buyButton)
        buyButton->SetInteractable(ThePlayer().CanAfford(price));
    ShowPriceAffordability(buyButton, price, ThePlayer().Money());
}

void UpgradeZone::InitializeHelperPurchasePanel(ZoneTypes zone)
{
    // Picks the text and the button belonging to the given zone, while the price comes from this
    // zone's own tuning in the overload above.
    const ZoneRecord record = Locator::Instance()->Zone(zone);
    InitializeHelperPurchasePanel(record.HelperPriceText, record.HelperBuyButton);
}

void UpgradeZone::InitializeForestHelperPurchasePanel()
{
    InitializeHelperPurchasePanel(ZoneTypes::Forest);
}

void UpgradeZone::InitializeBeachHelperPurchasePanel()
{
    InitializeHelperPurchasePanel(ZoneTypes::Beach);
}

// Needs HouseReference and the tuning cached by Start. It runs at opening, after a refused
// purchase and whenever the balance changes under the open panel, so everything it does has to
// bear repeating.
void UpgradeZone::InitializeHouseUpgradePanel()
{
    const Locator& locator = *Locator::Instance();
    const ZoneRecord zone = locator.Zone(ZoneOf(Type));
    HouseCard* card1 = zone.House1Card;
    HouseCard* card2 = zone.House2Card;
    const std::vector<FacilityData>& levels = _associatedZoneData->HouseData;
    const std::uint32_t money = ThePlayer().Money();

    // Level 0 offers both levels (level 2 straight away at its full price); level 1 only level 2.
    const std::uint8_t level = HouseReference->Level;
    // For a house at level 2 or above the cards' visibility is left as it stands. A click there
    // buys nothing, since OnPurchaseHouseButton only accepts a level above the current one.
    if (level <= 1)
    {
        if (card1)
            card1->GetGameObject().SetActive(level == 0);
        if (card2)
            card2->GetGameObject().SetActive(true);
    }
    // Card 1 is bound even while hidden at level 1. That costs nothing, and its button then never
    // keeps a listener of another house's zone.
    if (card1)
        BindHouseCard(card1->BuyButton, 1, money, levels);
    if (card2)
        BindHouseCard(card2->BuyButton, 2, money, levels);
}

// Ties one card's button to this zone and one house level. The level is captured by value, so the
// listener stays valid after this call returns.
void UpgradeZone::BindHouseCard(platform::Button* button, std::uint8_t level, std::uint32_t money,
                                const std::vector<FacilityData>& levels)
{
    // Without the removal each refill would add one more listener, and one click would run the
    // purchase several times or for a house whose panel was opened earlier.
    button->OnClick.RemoveAllListeners();
    button->OnClick.AddListener([this, level] { OnPurchaseHouseButton(level); });
    // The size test comes first and guards the index. With two entries in the tuning (levels 0 and
    // 1), card 2 asks for level 2, fails 2 < 2 and is disabled without reading past the end.
    button->SetInteractable(level < levels.size() && money >= levels[level].Price);
    // A level missing from the tuning is passed as no price, the same form the ladder rows use at
    // their top.
    ShowPriceAffordability(
        button, level < levels.size() ? std::optional<std::uint32_t>(levels[level].Price) : std::nullopt,
        money);
}

// --- Purchases -------------------------------------------------------------------------------------

void UpgradeZone::RefusePurchase(void (UpgradeZone::*refill)(bool))
{
    (this->*refill)(false);
}

void UpgradeZone::OnPurchasePlayerMovementSpeedUpgradeButton()
{
    // The price is looked up from the current level on each click and nothing is remembered from
    // the panel, so this works for whichever player zone the button was bound by.
    Player& player = ThePlayer();
    const auto price = AffordableNextPrice(Locator::Instance()->PlayerDataInstance->MovementSpeed,
                                           player.MovementSpeedLevel);
    // A refusal refills the rows without animation, which brings a stale button back in line with
    // the wallet and the level.
    if (!price)
        return RefusePurchase(&UpgradeZone::InitializePlayerUpgradePanel);
    // The price is already held in a local, so raising the level below cannot change what is
    // charged. Going from level 0 to 1 costs the price found while the level was still 0.
    player.RemoveMoney(*price);
    player.MovementSpeedLevel = static_cast<std::uint8_t>(player.MovementSpeedLevel + 1);
    SaveLoad::Data().PlayerMovementSpeedLevel = player.MovementSpeedLevel;
    SaveLoad::MarkChanged();
    // Comes after both the payment and the level change, because the panel reads its level and
    // money from the player. The bar animates to the new fill.
    InitializePlayerUpgradePanel(true);
    GameplayEvents::Purchased.Raise("purchase:player:movement_speed_upgrade", player.MovementSpeedLevel);
}

void UpgradeZone::OnPurchasePlayerCarryLimitUpgradeButton()
{
    Player& player = ThePlayer();
    // Follows the same steps as the movement speed purchase, on the carry limit ladder and with
    // its own saved level.
    const auto price =
        AffordableNextPrice(Locator::Instance()->PlayerDataInstance->CarryLimit, player.CarryLimitLevel);
    if (!price)
        return RefusePurchase(&UpgradeZone::InitializePlayerUpgradePanel);
    player.RemoveMoney(*price);
    player.CarryLimitLevel = static_cast<std::uint8_t>(player.CarryLimitLevel + 1);
    SaveLoad::Data().PlayerCarryCapacityLevel = player.CarryLimitLevel;
    SaveLoad::MarkChanged();
    InitializePlayerUpgradePanel(true);
    GameplayEvents::Purchased.Raise("purchase:player:carry_limit_upgrade", player.CarryLimitLevel);
}

void UpgradeZone::OnPurchaseStationSpeedUpgradeButton()
{
    // The 0 given for a missing price is never charged: PurchaseResourceProducerUpgrade tests the
    // remembered optional itself and refuses when it is empty.
    PurchaseResourceProducerUpgrade(_intervalPrice.value_or(0), true, false,
                                    &UpgradeZone::InitializeStationPanel);
}

void UpgradeZone::OnPurchaseStationCapacityUpgradeButton()
{
    PurchaseResourceProducerUpgrade(_capacityPrice.value_or(0), false, true,
                                    &UpgradeZone::InitializeStationPanel);
}

// Common path of both station upgrades. The flags choose which level rises and which remembered
// price is tested, and price must be the value of that same optional. The refill method runs after
// a refusal as well as after a purchase.
void UpgradeZone::PurchaseResourceProducerUpgrade(std::uint32_t price, bool purchaseInterval,
                                                  bool purchaseCapacity, void (UpgradeZone::*refill)(bool))
{
    // The remembered price is gone at the top of the ladder; the wallet may have emptied since.
    const std::optional<std::uint32_t>& remembered = purchaseInterval ? _intervalPrice : _capacityPrice;
    Player& player = ThePlayer();
    // Testing only the price would let a click at the top through, since a missing price arrives
    // as 0 and a price of 0 fits any wallet.
    if (!remembered || !player.CanAfford(price))
    {
        platform::Log::Warning(remembered ? NotEnoughMoney : AtTheTop);
        return RefusePurchase(refill);
    }

    ResourceProducer& station = *ResourceProducerReference;
    player.RemoveMoney(price);
    const std::string kind = "purchase:" + DesignWord(Type);
    if (purchaseInterval)
    {
        // The level is raised before the event, so the event carries the new one: a station at
        // interval level 1 reports 2.
        station.SetIntervalLevel(static_cast<std::uint8_t>(station.IntervalLevel() + 1));
        GameplayEvents::Purchased.Raise(kind + ":speed_upgrade", station.IntervalLevel());
    }
    if (purchaseCapacity)
    {
        station.SetCapacityLevel(static_cast<std::uint8_t>(station.CapacityLevel() + 1));
        GameplayEvents::Purchased.Raise(kind + ":capacity_upgrade", station.CapacityLevel());
    }
    // Both levels are copied whichever was bought, so the saved pair matches the station. The
    // change is marked only when the station has an entry to write to.
    ResourceProducerUpgradeState* state = nullptr;
    if (Locator::Instance()->SaveLoadInstance->TryFindResourceProducerUpgradeStateFromSaveData(station,
                                                                                               state))
    {
        state->IntervalLevel = station.IntervalLevel();
        state->CapacityLevel = station.CapacityLevel();
        SaveLoad::MarkChanged();
    }
    else
    {
        platform::Log::Error(
            "This resource producer upgrade state is not added to the save data, could not be found");
    }
    // Besides redrawing, the refill replaces the remembered prices with those of the next level;
    // without it a second click would charge the old price again.
    if (refill)
        (this->*refill)(true);
}

void UpgradeZone::OnPurchaseHelperButton()
{
    const std::uint32_t price = _associatedZoneData->HelperPurchasePrice;
    // The record is not written back anywhere below: setting its fields is the whole of storing
    // them, followed by MarkChanged.
    HelperRecord helper = HelperRecord::Of(SaveLoad::Data(), HelperZone());
    Player& player = ThePlayer();
    // A second click on a stale panel must not charge twice for one helper.
    if (helper.Purchased || !player.CanAfford(price))
    {
        platform::Log::Warning(helper.Purchased ? "The helper is already hired" : NotEnoughMoney);
        // Refreshes the button for the current balance and leaves the panel open, so the player
        // can still close it.
        InitializeHelperPurchasePanel(HelperZone());
        return;
    }
    // Set before the events are raised, so a listener that looks at the record already finds the
    // helper hired.
    helper.Purchased = true;
    player.RemoveMoney(price);
    if (_uiUpgradePanel)
        _uiUpgradePanel->SetActive(false);
    // Update froze the joystick when the panel opened. Hiding the panel here bypasses
    // UpgradePanel::Close, so the joystick has to be given back by hand.
    Locator::Instance()->SetJoystickEnabled(true);
    // The call-out advertises a helper for hire and has no purpose once one is hired; after a
    // restart OnSaveLoaded hides it from the saved flag.
    if (HireMeCalloutReference)
        HireMeCalloutReference->SetActive(false);
    GameplayEvents::Purchased.Raise(std::string("purchase:helper:") + DesignWord(HelperZone()), 1.0f);
    SaveLoad::MarkChanged();
    // Raised last, when the payment, the flag and the save mark are all done, so listeners act on
    // a finished purchase.
    HelperHiring::HelperHired.Raise(HelperZone());
}

void UpgradeZone::OnPurchaseHelperMovementSpeedUpgradeButton()
{
    // Works on the saved record of the helper's zone, so the level read for the price and the
    // level raised below are the same field.
    HelperRecord helper = HelperRecord::Of(SaveLoad::Data(), HelperZone());
    const auto price =
        AffordableNextPrice(_associatedZoneData->HelperMovementSpeed, helper.MovementSpeedLevel);
    if (!price)
        return RefusePurchase(&UpgradeZone::InitializeHelperUpgradePanel);
    ThePlayer().RemoveMoney(*price);
    helper.MovementSpeedLevel = static_cast<std::uint8_t>(helper.MovementSpeedLevel + 1);
    GameplayEvents::Purchased.Raise(std::string("purchase:") + DesignWord(HelperZone()) +
                                        "_helper:movement_speed_upgrade",
                                    helper.MovementSpeedLevel);
    SaveLoad::MarkChanged();
    // Announced after the new level is stored, so a listener reading the record sees the level
    // just bought.
    HelperHiring::HelperUpgraded.Raise(HelperZone());
    // The panel stays open after an upgrade, unlike after hiring, so its rows must show the new
    // level and the next price.
    InitializeHelperUpgradePanel(true);
}

void UpgradeZone::OnPurchaseHelperCarryLimitUpgradeButton()
{
    HelperRecord helper = HelperRecord::Of(SaveLoad::Data(), HelperZone());
    // The same sequence as the helper's movement speed purchase, on the carry limit ladder.
    const auto price = AffordableNextPrice(_associatedZoneData->HelperCarryLimit, helper.CarryLimitLevel);
    if (!price)
        return RefusePurchase(&UpgradeZone::InitializeHelperUpgradePanel);
    ThePlayer().RemoveMoney(*price);
    helper.CarryLimitLevel = static_cast<std::uint8_t>(helper.CarryLimitLevel + 1);
    GameplayEvents::Purchased.Raise(std::string("purchase:") + DesignWord(HelperZone()) +
                                        "_helper:carry_limit_upgrade",
                                    helper.CarryLimitLevel);
    SaveLoad::MarkChanged();
    HelperHiring::HelperUpgraded.Raise(HelperZone());
    InitializeHelperUpgradePanel(true);
}

// Replaces the house instead of changing it: what must survive is read off the old one, the old
// one is recycled, and a house from the level's pool takes over its place, site and money. All
// checks come first, so a refusal leaves everything as it was.
void UpgradeZone::OnPurchaseHouseButton(std::uint8_t levelBeingPurchased)
{
    const ZoneTypes zone = ZoneOf(Type);
    const Locator& locator = *Locator::Instance();
    const std::vector<FacilityData>& levels = _associatedZoneData->HouseData;
    const ZoneRecord record = locator.Zone(zone);
    Facility* house = HouseReference;
    Player& player = ThePlayer();
    // A stale panel may offer a level the house already has, one past the pools, or one the
    // wallet no longer covers: nothing is replaced and nothing charged.
    const bool onOffer = house && house->IsActiveAndEnabled() && levelBeingPurchased > house->Level &&
                         levelBeingPurchased < levels.size() &&
                         levelBeingPurchased < record.HousePools.size();
    // The offer is tested before the price because it also proves the index in range. With a house
    // at level 1 and three levels and pools, a click for 1 fails (1 > 1), while 2 passes and its
    // price is read.
    if (!onOffer || !player.CanAfford(levels[levelBeingPurchased].Price))
    {
        platform::Log::Warning(onOffer ? NotEnoughMoney : "This house level is not on offer here");
        if (house)
            InitializeHouseUpgradePanel();
        return;
    }

    // 1. What lies on the old house goes over to the new one. A use that is running (visitors
    //    inside, or coming out) is paid now: the replaced house would never finish it. Its visitors
    //    come out and leave.
    const glm::vec3 position = house->GetTransform().Position();
    // Position and rotation are copied by value before Recycle, because the pool may move or reuse
    // the old object afterwards.
    const glm::quat rotation = house->GetTransform().Rotation();
    MoneyStack* oldStack = house->MoneyStackReference;
    // Counted in banknotes, not in money, because the new stack is filled by banknote count. A
    // house without a stack starts from 0.
    std::uint32_t moneyCount = oldStack ? oldStack->BanknoteCount() : 0u;
    if (house->BeingUsed() || house->BeingEvacuated())
    {
        // Income is divided by a note's worth to get notes: an income of 100 with notes worth 10
        // would add 10. It joins the old stack's count and lands on the new house.
        moneyCount += house->GetCurrentLevelData().IncomePerUsage / BanknoteWorth;
        // Visitors are only brought out when there is a pool to take them from, a place to put
        // them and an exit to send them to; if one is missing, the loop does not run.
        const bool canLeave = record.VisitorPool && record.VisitorExitPoint && house->PathfindingTarget;
        for (int i = 0; canLeave && i < house->CurrentVisitorCount; ++i)
        {
            // The visitors inside are held only as a count, so each one is taken from the visitor
            // pool, put at the house's target point and sent off.
            platform::GameObject* visitor = record.VisitorPool->EnableOrCreateObject();
            visitor->GetTransform().SetPosition(house->PathfindingTarget->Position());
            visitor->GetComponent<AIVisitor>()->GoToExit();
        }
    }
    // Emptied only after its count was taken, so the recycled house does not carry the same money
    // into its next use.
    if (oldStack)
        oldStack->EmptyStack();

    // 2.-3. The old house goes back to its pool; visitors on their way to it turn to the exit.
    BuildingSite* site = house->BuiltFrom;
    house->Recycle();
    // Raised with the old house, not the new one, since listeners need to recognise the house they
    // were heading for.
    FacilityUpgraded.Raise(house);

    // 4.-5.
    GameObjectPool* pool = record.HousePools[levelBeingPurchased];
    // Charged once, after every check has passed; the level and its price were verified against
    // the current wallet above.
    player.RemoveMoney(levels[levelBeingPurchased].Price);

    // 6. The new house stands where the old one stood, on the same site.
    platform::GameObject* built = pool->EnableOrCreateObject();
    // The pool hands out a bare object, and the fields set below tie it to this plot; values from
    // an earlier use must not remain.
    Facility* newHouse = built->GetComponent<Facility>();
    // A zone that is part of the house it sold stays with it: handed out again from its pool, that
    // house must open its own panel, not the new one's. The new house brings its own zone.
    if (!GetTransform().IsChildOf(house->GetTransform()))
        HouseReference = newHouse;
    // The site passes from house to house, so the next upgrade can find its save entry through the
    // new house just as this one does.
    newHouse->BuiltFrom = site;
    newHouse->Level = levelBeingPurchased;
    // The house remembers the pool it came from, which differs for each level, so that it can
    // later go back to the right one.
    newHouse->Pool = pool;
    built->GetTransform().SetPosition(position);
    built->GetTransform().SetRotation(rotation);
    if (site)
        site->Level = levelBeingPurchased;

    // 7.
    if (newHouse->MoneyStackReference)
        newHouse->MoneyStackReference->AddMoneyToStack(moneyCount);

    // 8.
    BuildingSiteState* state = nullptr;
    // The site identifies the entry in the save data, so a house without one has nowhere to record
    // its level.
    if (site && locator.SaveLoadInstance->TryFindBuildingSiteStateFromSaveData(*site, state))
    {
        state->Level = levelBeingPurchased;
        state->IsBuilt = true;
        SaveLoad::MarkChanged();
    }
    else
    {
        platform::Log::Error("This building site is not added to the save data, could not be found");
    }

    // 9.-10.
    if (_uiUpgradePanel)
        _uiUpgradePanel->SetActive(false);
    // Balances the freeze from the opening in Update; the panel was hidden directly and not
    // through its close control.
    Locator::Instance()->SetJoystickEnabled(true);
    GameplayEvents::Purchased.Raise(std::string("purchase:house_upgrade:") + DesignWord(zone),
                                    levelBeingPurchased);
}

} // namespace game
