#pragma once
// The tutorial: leads a new player once through the first loop in six stages (fetch wood, build
// the house, fetch burgers, stock the house, wait for the guests to pay, collect the money). It
// only listens, points and shows or hides scene objects: other components' events move it on.
//
// Lifetime: it acts on `SaveLoaded`. A save that records the tutorial as done destroys it and its
// arrow before anything is hidden. Otherwise it hides what the lesson has not come to yet (the
// woodcutter's upgrade zone at once, `HiddenObjects` one frame later, so they have taken their own
// saved state first), and brings each object back, playing its clip, as the lesson reaches it. The
// first money the player receives completes it: the record is marked, the first save is written,
// everything hidden comes back, "onboarding_completed" is sent and the tutorial destroys itself.
//
// Per frame (LateUpdate, so the arrow stands where the player moved to this frame): the arrow stands on the
// player, turns toward the stage's target at most `ArrowTurnRate` degrees a second about the vertical axis,
// and fades out within sqrt(`ArrowHideDistanceSquared`) of the target (measured horizontally) and in again
// farther away.

#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "platform/core/coroutine.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace platform
{
class Clip;
class ClipAnimation;
struct CollectionChange;
} // namespace platform

namespace game
{

class Facility;

class Onboarding final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Onboarding)

    static constexpr float ArrowTurnRate = 360.0f;           ///< degrees per second the arrow turns at most
    static constexpr float ArrowHideDistanceSquared = 5.0f;  ///< square metres; nearer than this hides it
    static constexpr std::ptrdiff_t BuildHouseItemIndex = 4; ///< the fifth item picked up ends GetWood
    static constexpr std::string_view CompletedEvent = "onboarding_completed";
    /// A built house's child that is hidden until the tutorial is over.
    static constexpr std::string_view HouseUpgradeZoneName = "upgrade_zone";

    platform::Transform* Arrow = nullptr;               ///< the arrow object; destroyed with the tutorial
    platform::ClipAnimation* ArrowAnimation = nullptr;  ///< plays the two fade clips by name
    const platform::Clip* ArrowAppearClip = nullptr;    ///< fades the arrow in
    const platform::Clip* ArrowDisappearClip = nullptr; ///< fades the arrow out
    platform::Transform* WoodcutterTarget = nullptr;    ///< where GetWood points
    platform::Transform* HouseTarget = nullptr;         ///< where BuildHouse points
    platform::Transform* BurgerStallTarget = nullptr;   ///< where GetFood points
    platform::ClipAnimation* BuildingSiteAnimation = nullptr; ///< first house's plot; shown at BuildHouse
    platform::ClipAnimation* BurgerStallAnimation = nullptr;  ///< the burger stall; shown at GetFood
    platform::ClipAnimation* TrashAnimation = nullptr;        ///< the trash can; shown at GetFood
    /// Hidden at GetFood, shown at completion; may be unset while the stall has no upgrade zone.
    platform::GameObject* BurgerStallUpgradeZone = nullptr;
    /// Hidden at the start, shown at completion; may be unset while the woodcutter has none.
    platform::GameObject* WoodcutterUpgradeZone = nullptr;
    /// Hidden one frame after the start, shown with their default clip at completion (a built
    /// building site stays hidden: its facility stands in its place).
    std::vector<platform::ClipAnimation*> HiddenObjects;

    /// Raised as the tutorial moves on to `stage`.
    static inline platform::ClassEvent<OnboardingStages> StageChanged;

    OnboardingStages Stage() const { return _stage; }
    bool ArrowVisible() const { return _arrowVisible; }
    const glm::vec3& ArrowTargetPosition() const { return _arrowTargetPosition; }
    Facility* BuiltHouse() const { return _builtHouse; }

    void SetStage(OnboardingStages stage);
    /// Puts the arrow on the player, turns it toward the target and fades it by the distance.
    void UpdateArrow();

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    void OnBuildingBuilt(Facility* facility);
    void OnPlayerStackChanged(const platform::CollectionChange& change);
    void OnFacilityBecameReadyForVisitor();
    void OnMoneyAddedToStack();
    void OnPlayerMoneyIncreased();
    void Complete();
    platform::Coroutine DisableHiddenObjectsNextFrame();
    void PlayArrowClip(const platform::Clip* clip);
    void PointAt(const platform::Transform* target);
    void SetHouseUpgradeZoneActive(bool active) const;
    void DestroyTutorial();

    glm::vec3 _arrowTargetPosition{0.0f}; ///< its height follows the arrow's every frame
    bool _arrowVisible = false;           ///< flipped whenever a fade clip is played
    OnboardingStages _stage = OnboardingStages::GetWood;
    Facility* _builtHouse = nullptr; ///< the facility whose building started GetFood
    bool _running = false;           ///< between a start and completion: the arrow is driven
};

} // namespace game
