/*
 * Opens a purchase panel once the player has stood in the zone long enough, and keeps it in step
 * with the wallet while it is open. Entering and leaving feed the timer, Update advances it, and a
 * filled timer picks the panel by zone type, fills it, binds its buttons and freezes the joystick.
 * Start must have run before that, since it caches the tuning that the panels read. Many panels
 * and buttons are shared between zones, so _openedBy marks the one zone whose panel is showing.
 */
#include "game/zones/upgrade_zone.h"

#include "game/core/gameplay_events.h"
#include "game/core/helper_hiring.h"
#include "game/facilities/facility.h"
#include "game/player/player.h"
#include "game/production/progress_bar.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/world/station_kinds.h"
#include "game/zones/upgrade_widgets.h"
#include "platform/assets/component_needs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/button.h"

#include <cassert>

namespace game
{
namespace
{
// The station kinds need ResourceProducerReference; CheckContent relies on this grouping to demand
// it and to compare the resource made.
bool IsStationKind(UpgradeZoneTypes type)
{
    return type == UpgradeZoneTypes::Chef || type == UpgradeZoneTypes::Barrista ||
           type == UpgradeZoneTypes::ForestWoodcutter || type == UpgradeZoneTypes::BeachWoodcutter;
}

bool IsHouseKind(UpgradeZoneTypes type)
{
    return type == UpgradeZoneTypes::ForestHouse || type == UpgradeZoneTypes::BeachHouse;
}

// These zones have two panels, one to hire the helper and one to upgrade it, and are the ones
// whose call-out follows the save.
bool IsHelperKind(UpgradeZoneTypes type)
{
    return type == UpgradeZoneTypes::ForestHelper || type == UpgradeZoneTypes::BeachHelper;
}

/// Replaces whatever a shared button ran before: the click belongs to the zone whose panel is open.
template <class F> void Rebind(platform::Button* button, F&& purchase)
{
    if (!button)
        return;
    // Both woodcutter zones resolve to the wood station's rows, so without the removal a click in
    // one zone's panel would also upgrade the station of a zone opened earlier.
    button->OnClick.RemoveAllListeners();
    button->OnClick.AddListener(std::forward<F>(purchase));
}

/// A panel the locator lacks is a scene set-up error: said once per opening, and nothing opens.
platform::GameObject* Required(platform::GameObject* panel, std::string_view field)
{
    // Only logs; the null is handed back, and each caller skips filling the panel when it gets
    // one.
    if (!panel)
        platform::Log::Error("The locator has no " + std::string(field) +
                             "; the upgrade zone cannot open its panel");
    return panel;
}

/// The name of a zone's panel field in the locator: "UI", the zone, then what it is
/// ("UIBeachHelperPurchasePanel").
std::string ZoneField(ZoneTypes zone, std::string_view what)
{
    return "UI" + std::string(platform::EnumName(zone)) + std::string(what);
}
} // namespace

void UpgradeZone::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this); // the player walks into it
    Field(v, "Type", Type);
    Field(v, "HouseReference", HouseReference);
    Field(v, "ResourceProducerReference", ResourceProducerReference);
    Field(v, "ProgressBarReference", ProgressBarReference, platform::Required);
    Field(v, "HireMeCalloutReference", HireMeCalloutReference);

    // Shows the timer's values under State rather than Field, since they come from running and are
    // not set up in the scene.
    State(v, "PlayerIsInsideTheZone", _timer.PlayerInside());
    State(v, "TimerEnabled", _timer.Enabled());
    State(v, "TimerElapsed", _timer.Elapsed());
}

// Returns the first problem found, or an empty one when the set-up holds. Later code leans on it:
// the panel methods dereference the station and the house without testing them.
platform::ContentProblem UpgradeZone::CheckContent() const
{
    if (IsStationKind(Type) && !ResourceProducerReference)
        return {"ResourceProducerReference", "a station's zone needs the station it upgrades"};
    if (IsHouseKind(Type) && !HouseReference)
        return {"HouseReference", "a house's zone needs the house it upgrades"};
    if (ResourceProducerReference)
    {
        const ResourceTypes made = ResourceProducerReference->ResourceType;
        // Wood is the fallback for both woodcutters, but also for types that are no station at
        // all, which is why the comparison below asks IsStationKind first.
        const ResourceTypes sold = Type == UpgradeZoneTypes::Chef       ? ResourceTypes::Burger
                                   : Type == UpgradeZoneTypes::Barrista ? ResourceTypes::Cocktail
                                                                        : ResourceTypes::Wood;
        if (IsStationKind(Type) && made != sold)
            return {"ResourceProducerReference",
                    "the station makes " + std::string(platform::EnumName(made)) + ", not what a " +
                        std::string(platform::EnumName(Type)) + " zone upgrades"};
    }
    return {};
}

void UpgradeZone::OnEnable()
{
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& data, bool found) { OnSaveLoaded(data, found); }));
}

void UpgradeZone::OnDisable()
{
    // A house's zone goes back to its pool with the house; handed out again, it starts empty.
    _timer.StopAndReset();
    // Only the owner clears the mark, so disabling one zone does not stop another zone's open
    // panel from following the wallet.
    if (_openedBy == this)
        _openedBy = nullptr;
}

void UpgradeZone::SetPlayerIsInsideTheZone(bool value)
{
    _timer.SetPlayerInside(value);
}

void UpgradeZone::StopAndResetTimer()
{
    _timer.StopAndReset();
}

void UpgradeZone::Update()
{
    // Money can come and go while a panel is open (banknotes still landing, a teleporter being
    // paid): its buttons follow, so what is offered is what the wallet covers now.
    if (_openedBy == this && _uiUpgradePanel && _uiUpgradePanel->ActiveInHierarchy() &&
        Locator::Instance()->PlayerInstance->Money() != _moneyShown)
        RefillOpenPanel();

    // Runs every frame, open panel or not; only the frame in which the timer reports Filled goes
    // on to open a panel.
    if (_timer.Advance(platform::Time::DeltaTime()) != ZoneTimerOutcome::Filled)
        return;
    // Emptied before the panel opens, so the same stay does not carry a full timer into the
    // following frames.
    StopAndResetTimer();
    InitializeAndShowUpgradePanel();
    // Frozen only under a panel that opened: nothing else would give the joystick back.
    if (_uiUpgradePanel)
        Locator::Instance()->SetJoystickEnabled(false);
}

bool UpgradeZone::HelperPurchased() const
{
    // Read from the save on each call and not cached, so the opening after a purchase already
    // picks the upgrade panel.
    return HelperRecord::Of(SaveLoad::Data(), HelperZone()).Purchased;
}

void UpgradeZone::Start()
{
    const Locator& locator = *Locator::Instance();
    // Every zone caches its tuning here, whatever its type; the helper and house panels and
    // purchases read it without a null check.
    _associatedZoneData = locator.Zone(ZoneOf(Type)).Data;

    switch (Type)
    {
    case UpgradeZoneTypes::Player:
        // The flag is shared by the player zones: with two of them and no flag, each would add a
        // listener and one click would buy two levels.
        if (!PlayerUpgradeUISetup)
        {
            // These purchases use no state of the zone, so one binding serves every player zone.
            if (locator.PlayerMovementSpeed)
                locator.PlayerMovementSpeed->BuyButton->OnClick.AddListener(
                    [this] { OnPurchasePlayerMovementSpeedUpgradeButton(); });
            if (locator.PlayerCarryLimit)
                locator.PlayerCarryLimit->BuyButton->OnClick.AddListener(
                    [this] { OnPurchasePlayerCarryLimitUpgradeButton(); });
            PlayerUpgradeUISetup = true;
        }
        break;
    case UpgradeZoneTypes::ForestHelper:
    case UpgradeZoneTypes::BeachHelper:
        // Each helper zone has its own buy button in the locator, so it is bound once here, while
        // the shared upgrade rows are rebound at each opening.
        if (platform::Button* buy = locator.Zone(HelperZone()).HelperBuyButton)
            buy->OnClick.AddListener([this] { OnPurchaseHelperButton(); });
        break;
    case UpgradeZoneTypes::ForestHouse:
    case UpgradeZoneTypes::BeachHouse:
    {
        platform::ClassValue<bool>& done = HouseUISetupOf(ZoneOf(Type));
        // Only the card texts are set up once per zone. The card buttons depend on the particular
        // house, so InitializeHouseUpgradePanel binds them each time.
        if (done)
            break;
        const ZoneRecord zone = locator.Zone(ZoneOf(Type));
        HouseCard* card1 = zone.House1Card;
        HouseCard* card2 = zone.House2Card;
        const std::vector<FacilityData>& levels = _associatedZoneData->HouseData;
        // Entry 0 is the house as first built and has no card. With two entries only card 1 is
        // written; card 2 needs a third.
        if (card1 && levels.size() > 1)
            card1->ShowLevel(levels[1]);
        if (card2 && levels.size() > 2)
            card2->ShowLevel(levels[2]);
        done = true;
        break;
    }
    case UpgradeZoneTypes::Chef:
    case UpgradeZoneTypes::Barrista:
    case UpgradeZoneTypes::ForestWoodcutter:
    case UpgradeZoneTypes::BeachWoodcutter:
        break; // bound at each opening (BindStationButtons)
    }
}

// Hands out a reference, so Start can both test the flag and set it for all house zones of that
// zone.
platform::ClassValue<bool>& UpgradeZone::HouseUISetupOf(ZoneTypes zone)
{
    // The zones' flags, each beside its zone: the one place here that tells them apart.
    struct Row
    {
        ZoneTypes Zone;
        platform::ClassValue<bool>* Flag;
    };
    static const Row rows[] = {{ZoneTypes::Forest, &ForestHouseUISetup},
                               {ZoneTypes::Beach, &BeachHouseUISetup}};
    for (const Row& row : rows)
        if (row.Zone == zone)
            return *row.Flag;
    // Reached only for a zone without a row above. Where asserts are compiled out, the forest flag
    // is returned so that the caller still gets a valid reference.
    assert(false && "a house zone of a zone without its UI flag: add the zone's row here");
    return ForestHouseUISetup;
}

void UpgradeZone::BindStationButtons(UpgradeRow* speedRow, UpgradeRow* capacityRow)
{
    // Bound to this zone because the purchase changes this zone's station and uses the prices this
    // zone remembered.
    if (speedRow)
        Rebind(speedRow->BuyButton, [this] { OnPurchaseStationSpeedUpgradeButton(); });
    if (capacityRow)
        Rebind(capacityRow->BuyButton, [this] { OnPurchaseStationCapacityUpgradeButton(); });
}

// Fills the panel before activating it, so the player never sees the previous zone's values. The
// fills pass false for interpolation, which puts the bars in place at once instead of sweeping
// from another ladder's level.
void UpgradeZone::InitializeAndShowUpgradePanel()
{
    GameplayEvents::PanelOpened.Raise();
    const Locator& locator = *Locator::Instance();
    platform::GameObject* panel = nullptr;
    switch (Type)
    {
    case UpgradeZoneTypes::Player:
        panel = Required(locator.UIPlayerUpgradePanel, "UIPlayerUpgradePanel");
        if (panel)
            InitializePlayerUpgradePanel(false);
        break;
    case UpgradeZoneTypes::Chef:
    case UpgradeZoneTypes::Barrista:
    case UpgradeZoneTypes::ForestWoodcutter:
    case UpgradeZoneTypes::BeachWoodcutter:
    {
        // The content checks make sure the station makes what the zone upgrades, so it has a kind.
        const StationKind& kind = *StationKindOf(ResourceProducerReference->ResourceType);
        // The kind supplies both the panel's pointer and its field name, so the error names the
        // very field that is empty.
        panel = Required(locator.*kind.Panel, kind.PanelField);
        if (!panel)
            break;
        InitializeStationPanel(false);
        BindStationButtons(locator.*kind.SpeedRow, locator.*kind.CapacityRow);
        break;
    }
    case UpgradeZoneTypes::ForestHelper:
    case UpgradeZoneTypes::BeachHelper:
        // The saved flag decides at each opening: before hiring the zone offers the helper,
        // afterwards its upgrades.
        if (HelperPurchased())
        {
            panel = Required(locator.UIHelperUpgradePanel, "UIHelperUpgradePanel");
            if (!panel)
                break;
            InitializeHelperUpgradePanel(false);
            if (locator.HelperMovementSpeed)
                Rebind(locator.HelperMovementSpeed->BuyButton,
                       [this] { OnPurchaseHelperMovementSpeedUpgradeButton(); });
            if (locator.HelperCarryLimit)
                Rebind(locator.HelperCarryLimit->BuyButton,
                       [this] { OnPurchaseHelperCarryLimitUpgradeButton(); });
        }
        else
        {
            panel = Required(locator.Zone(HelperZone()).HelperPurchasePanel,
                             ZoneField(HelperZone(), "HelperPurchasePanel"));
            if (panel)
                InitializeHelperPurchasePanel(HelperZone());
        }
        break;
    case UpgradeZoneTypes::ForestHouse:
    case UpgradeZoneTypes::BeachHouse:
        panel = Required(locator.Zone(ZoneOf(Type)).HouseUpgradePanel,
                         ZoneField(ZoneOf(Type), "HouseUpgradePanel"));
        if (panel)
            InitializeHouseUpgradePanel();
        break;
    }
    // Stored even when null, so that Update leaves the joystick alone and no pointer from an
    // earlier opening is taken for the current panel.
    _uiUpgradePanel = panel;
    if (!panel)
        return;
    // Takes the panel over from whichever zone opened one before; from here on only this zone
    // refills it.
    _openedBy = this;
    // The balance the panel was just filled with; Update refills as soon as the wallet differs
    // from it.
    _moneyShown = Locator::Instance()->PlayerInstance->Money();
    panel->SetActive(true);
}

void UpgradeZone::RefillOpenPanel()
{
    // Noted first, so one change causes one refill. Purchases do not update it, so after buying an
    // upgrade the next Update comes through here once more, with the fill target unchanged.
    _moneyShown = Locator::Instance()->PlayerInstance->Money();
    // Rows animate from where they stand to where they are: a fill at rest does not move.
    switch (Type)
    {
    case UpgradeZoneTypes::Player:
        InitializePlayerUpgradePanel(true);
        break;
    case UpgradeZoneTypes::Chef:
    case UpgradeZoneTypes::Barrista:
    case UpgradeZoneTypes::ForestWoodcutter:
    case UpgradeZoneTypes::BeachWoodcutter:
        InitializeStationPanel(true);
        break;
    case UpgradeZoneTypes::ForestHelper:
    case UpgradeZoneTypes::BeachHelper:
        // Goes by the panel that was opened and not by the purchase flag, because the widgets to
        // refill are those of the panel on screen.
        if (_uiUpgradePanel == Locator::Instance()->UIHelperUpgradePanel)
            InitializeHelperUpgradePanel(true);
        else
            InitializeHelperPurchasePanel(HelperZone());
        break;
    case UpgradeZoneTypes::ForestHouse:
    case UpgradeZoneTypes::BeachHouse:
        InitializeHouseUpgradePanel();
        break;
    }
}

void UpgradeZone::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    // Without a save file the call-out keeps the state it was placed with.
    if (!saveFileFound || !IsHelperKind(Type) || !HireMeCalloutReference)
        return;
    // Uses the data handed over by the event: a saved game with the helper hired hides the
    // call-out, one without shows it.
    HireMeCalloutReference->SetActive(!HelperRecord::Of(data, HelperZone()).Purchased);
}

void UpgradeZone::OnPlayerEnter(PlayerContact&)
{
    // Only tells the timer; the panel itself opens from Update once the stay is long enough.
    SetPlayerIsInsideTheZone(true);
}

void UpgradeZone::OnPlayerExit(PlayerContact&)
{
    // Leaving affects the timer alone and does not close a panel that is already open.
    SetPlayerIsInsideTheZone(false);
}

} // namespace game
