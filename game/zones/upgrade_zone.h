#pragma once
// A marked area next to what it sells (the player's own upgrades, a station, a helper, a house):
// standing in it for a second opens its purchase panel and freezes the joystick until the panel
// closes. The timer is the shared zone timer (zone_timer.h): it fills while the player is inside,
// drains at the same rate once they leave, and opens the panel on the frame it reaches one second.
//
// The panels and their widgets belong to the scene and are reached through the locator; a zone
// only fills the panel it opens and runs the purchases of its buttons (upgrade_purchases.cpp):
//   - Player, Chef and Barrista rows are bound once per run, by the first zone of the kind to start;
//   - the woodcutter and helper upgrade panels serve both the Forest's and the Beach's zones, so
//     the zone that opens one binds its buttons to itself each time; a house panel does the same.
// A purchase re-checks the price against the wallet at the click: money can go while a panel is
// open, and a refused purchase changes and saves nothing.
//
// Hiring and upgrading a helper writes the zone's helper fields of the save record and raises
// HelperHiring's events (helper_hiring.h); the helper takes its state from there.

#include "game/core/facility_upgrades.h"
#include "game/core/player_place.h"
#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/zones/zone_timer.h"
#include "platform/core/class_state.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform
{
class Button;
class Text;
} // namespace platform

namespace game
{

class Facility;
class ProgressBar;
class ResourceProducer;
class UpgradeRow;

class UpgradeZone final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(UpgradeZone)

    static constexpr float TimerDuration = 1.0f; ///< seconds the player must stand in the zone

    /// Raised by a house purchase with the house being replaced; visitors walking to it give up.
    static inline platform::ClassEvent<Facility*>& FacilityUpgraded = FacilityUpgrades::FacilityUpgraded;

    // Each guarded one-time set-up runs once per run, by the first zone of its kind to start.
    static inline platform::ClassValue<bool> PlayerUpgradeUISetup{false};
    static inline platform::ClassValue<bool> ForestHouseUISetup{false};
    static inline platform::ClassValue<bool> BeachHouseUISetup{false};

    UpgradeZoneTypes Type = UpgradeZoneTypes::Player; ///< which panel opens and what it sells
    Facility* HouseReference = nullptr; ///< house kinds: the house; the new one after a purchase
    ResourceProducer* ResourceProducerReference = nullptr; ///< station kinds: the station upgraded
    ProgressBar* ProgressBarReference = nullptr;           ///< the world-space bar showing the timer
    platform::GameObject* HireMeCalloutReference =
        nullptr; ///< helper kinds: shown over a helper not hired yet

    // --- Zone timer ------------------------------------------------------------------------------
    /// The player's trigger handling: true on entering the zone's volume, false on leaving it.
    void SetPlayerIsInsideTheZone(bool value);
    void StopAndResetTimer();
    bool TimerEnabled() const { return _timer.Enabled(); }
    float TimerElapsed() const { return _timer.Elapsed(); }
    /// Plays the selection haptic, fills the zone's panel and shows it.
    void InitializeAndShowUpgradePanel();
    /// The panel this zone opened last; null before the first opening.
    platform::GameObject* OpenedPanel() const { return _uiUpgradePanel; }
    /// The zone whose helper a helper kind hires and upgrades.
    ZoneTypes HelperZone() const { return ZoneOf(Type); }
    /// A helper kind's helper has been hired (its save-record flag).
    bool HelperPurchased() const;

    // --- Panel fillers (`interpolation`: animate the fill bars, after a purchase) -----------------
    void InitializePlayerUpgradePanel(bool interpolation);
    /// Any station kind's panel: the rows of its kind (StationKindOf) from its ladders and levels,
    /// remembering both prices.
    void InitializeStationPanel(bool interpolation);
    void InitializeHelperUpgradePanel(bool interpolation);
    void InitializeForestHelperPurchasePanel();
    void InitializeBeachHelperPurchasePanel();
    void InitializeHouseUpgradePanel();

    // --- Purchases, run by the buy buttons -------------------------------------------------------
    void OnPurchasePlayerMovementSpeedUpgradeButton();
    void OnPurchasePlayerCarryLimitUpgradeButton();
    /// A station kind's two rows: the station this zone upgrades, whichever kind it is.
    void OnPurchaseStationSpeedUpgradeButton();
    void OnPurchaseStationCapacityUpgradeButton();
    void OnPurchaseHelperButton();
    void OnPurchaseHelperMovementSpeedUpgradeButton();
    void OnPurchaseHelperCarryLimitUpgradeButton();
    /// Replaces the house by one of `levelBeingPurchased` [1 or 2] from that level's pool.
    void OnPurchaseHouseButton(std::uint8_t levelBeingPurchased);

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    /// The common station purchase: charges `price` (when it is still the next level's and the
    /// wallet covers it), raises the chosen level, stores both levels and saves, then refills.
    void PurchaseResourceProducerUpgrade(std::uint32_t price, bool purchaseInterval, bool purchaseCapacity,
                                         void (UpgradeZone::*refill)(bool));
    void InitializeHelperPurchasePanel(platform::Text* priceText, platform::Button* buyButton);
    /// The hiring panel of `zone`'s helper, from the zone's record.
    void InitializeHelperPurchasePanel(ZoneTypes zone);
    /// The class-wide flag saying `zone`'s house panel texts are filled.
    static platform::ClassValue<bool>& HouseUISetupOf(ZoneTypes zone);
    /// The station kind's rows run this zone's purchases: bound at each opening, since zones of
    /// one kind share its panel (the two woodcutters').
    void BindStationButtons(UpgradeRow* speedRow, UpgradeRow* capacityRow);
    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    /// A house card's button runs this zone's purchase of `level`, affordable by `money`.
    void BindHouseCard(platform::Button* button, std::uint8_t level, std::uint32_t money,
                       const std::vector<FacilityData>& levels);
    /// A purchase was refused (its warning said why): shows the panel as things stand now.
    void RefusePurchase(void (UpgradeZone::*refill)(bool));

    /// The open panel again, as the wallet stands now (its buy buttons follow the money).
    void RefillOpenPanel();

    /// The zone whose panel is open: shared panels are filled by the zone that opened them last.
    static inline platform::ClassValue<UpgradeZone*> _openedBy{nullptr};

    const ZoneData* _associatedZoneData = nullptr;
    std::uint32_t _moneyShown = 0; ///< the balance the open panel's buttons were set for
    platform::GameObject* _uiUpgradePanel = nullptr;
    // Station prices remembered when the panel was filled; none at the top of a ladder.
    std::optional<std::uint32_t> _intervalPrice;
    std::optional<std::uint32_t> _capacityPrice;
    ZoneTimer _timer{ProgressBarReference, TimerDuration};
};

} // namespace game
