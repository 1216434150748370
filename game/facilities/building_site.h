#pragma once
// A plot where a house or a table will stand. The player pours wood into it; every piece that lands
// counts the missing wood down and is saved; when the bar is full a facility of the site's type
// comes from its pool, the site hides itself and `BuildingBuilt` tells the player and the tutorial.
// A site saved as built puts its facility back when the record is loaded.

#include "game/core/player_place.h"
#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>

namespace platform
{
class Clip;
class ClipAnimation;
class WorldText;
} // namespace platform

namespace game
{

class Facility;
class GameObjectPool;
class ProgressBar;

class BuildingSite final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(BuildingSite)

    /// Raised when a site builds, with the site's object identity and the new facility.
    static inline platform::ClassEvent<std::int32_t, Facility*> BuildingBuilt;
    /// Raised as each piece of wood lands in the plot.
    static inline platform::ClassEvent<BuildingSite*> WoodAdded;

    FacilityTypes BuildingType = FacilityTypes::HouseForest; ///< what will stand here
    std::uint16_t RequiredWood = 10;                         ///< wood needed in all [>= 1]
    ProgressBar* Bar = nullptr;                              ///< the site's fill bar
    platform::WorldText* RemainingWoodText = nullptr;        ///< wood still missing
    platform::Transform* ExitPointWhenBuilt = nullptr; ///< where a player standing here is put when it builds
    platform::ClipAnimation* ScaleAnimation = nullptr; ///< plays the two clips below
    const platform::Clip* ScaleUpClip = nullptr;       ///< played when the player enters
    const platform::Clip* ScaleDownClip = nullptr;     ///< played when the player leaves
    std::uint16_t TotalAddedWood = 0; ///< wood sent so far, in flight included; raised by the player
    bool IsBuilt = false;             ///< the facility stands here and the site is hidden
    std::uint8_t Level = 0;           ///< level of the facility standing here; raised by house purchases

    std::uint16_t RemainingWood() const { return _remainingWood; }
    /// Stores the missing wood, updates the bar's target and the label.
    void SetRemainingWood(std::uint16_t value);
    float Progress() const { return _progress; }

    /// One piece of wood has landed (a finish callback of its flight).
    void AddWood();
    /// Puts the facility on the plot and announces it.
    void Build();
    void PlayScaleUp();
    void PlayScaleDown();

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnValidate() override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    GameObjectPool* PoolFor(std::uint8_t level) const;
    std::uint8_t MaxLevel() const;
    [[nodiscard]] bool TryFindState(BuildingSiteState*& state) const;

    std::uint16_t _remainingWood = 0;
    float _progress = 0.0f;
    GameObjectPool* _pool = nullptr;
};

} // namespace game
