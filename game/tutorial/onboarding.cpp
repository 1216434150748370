/*
 * Turns game events into the steps of a lesson. The handlers subscribed in OnEnable decide when to
 * move on, and SetStage is the one place that changes _stage, shows that stage's objects and picks
 * the arrow's target. UpdateArrow then works each frame from _arrowTargetPosition and
 * _arrowVisible. The arrow is not driven until a SaveLoaded with the tutorial unfinished sets
 * _running. OnBuildingBuilt supplies _builtHouse, on which the targets of the later stages and the
 * handling of the house's upgrade zone depend.
 */
#include "game/tutorial/onboarding.h"

#include "game/core/gameplay_events.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"

#include <glm/geometric.hpp>

namespace game
{
namespace
{
/// The player the lesson follows; null in a scene without a locator (that is logged) or a player.
Player* LessonPlayer()
{
    const Locator* locator = Locator::Instance();
    return locator ? locator->PlayerInstance : nullptr;
}
} // namespace

void Onboarding::Reflect(platform::FieldVisitor& v)
{
    // The upgrade zones may stay unset (a station without one); everything else the lesson points
    // at or shows must be there, or a stage would point at nothing.
    Field(v, "Arrow", Arrow, platform::Required);
    Field(v, "ArrowAnimation", ArrowAnimation, platform::Required);
    Field(v, "ArrowAppearClip", ArrowAppearClip, platform::Required);
    Field(v, "ArrowDisappearClip", ArrowDisappearClip, platform::Required);
    Field(v, "WoodcutterTarget", WoodcutterTarget, platform::Required);
    Field(v, "HouseTarget", HouseTarget, platform::Required);
    Field(v, "BurgerStallTarget", BurgerStallTarget, platform::Required);
    Field(v, "BuildingSiteAnimation", BuildingSiteAnimation, platform::Required);
    Field(v, "BurgerStallAnimation", BurgerStallAnimation, platform::Required);
    Field(v, "TrashAnimation", TrashAnimation, platform::Required);
    Field(v, "BurgerStallUpgradeZone", BurgerStallUpgradeZone);
    Field(v, "WoodcutterUpgradeZone", WoodcutterUpgradeZone);
    Field(v, "HiddenObjects", HiddenObjects, platform::Required);

    State(v, "ArrowTargetPosition", _arrowTargetPosition);
    State(v, "ArrowVisible", _arrowVisible);
    State(v, "Stage", _stage);
}

// SaveLoad raises SaveLoaded from its Start, so this component has to be enabled by then or the
// lesson does not begin. Without a player at this moment the stack is not listened to, and picking
// things up moves no stage on.
void Onboarding::OnEnable()
{
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
    KeepWhileEnabled(BuildingSite::BuildingBuilt.Subscribe([this](std::int32_t, Facility* facility)
                                                           { OnBuildingBuilt(facility); }));
    KeepWhileEnabled(
        Facility::BecameReadyForVisitor.Subscribe([this](Facility*) { OnFacilityBecameReadyForVisitor(); }));
    KeepWhileEnabled(MoneyStack::MoneyAdded.Subscribe([this] { OnMoneyAddedToStack(); }));
    KeepWhileEnabled(Player::PlayerMoneyIncreased.Subscribe([this] { OnPlayerMoneyIncreased(); }));
    // The player's stack is a member of the player, so it exists however the two were ordered.
    if (Player* player = LessonPlayer())
        KeepWhileEnabled(player->CollectedResources.CollectionChanged.Subscribe(
            [this](const platform::CollectionChange& c) { OnPlayerStackChanged(c); }));
}

void Onboarding::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    // An unfinished tutorial is not resumed midway: whatever else the save holds, the lesson
    // begins again at GetWood.
    if (saveFileFound && data.OnboardingCompleted)
    {
        DestroyTutorial(); // the scene stays as authored
        return;
    }
    _running = true;
    // No clip is played here; the arrow is taken to be showing already, and UpdateArrow fades it
    // out if the target is near.
    _arrowVisible = true;
    if (WoodcutterUpgradeZone)
        WoodcutterUpgradeZone->SetActive(false);
    // UpdateArrow measures from where the arrow stands, so without this its first direction and
    // distance would start from the arrow's place in the scene file.
    if (Player* player = LessonPlayer())
        Arrow->SetPosition(player->GetTransform().Position());
    GetScene().StartCoroutine(*this, DisableHiddenObjectsNextFrame());
    SetStage(OnboardingStages::GetWood);
}

platform::Coroutine Onboarding::DisableHiddenObjectsNextFrame()
{
    // A frame late so the hidden objects have taken their saved state and started first.
    co_await platform::NextFrame{};
    for (platform::ClipAnimation* hidden : HiddenObjects)
        hidden->GetGameObject().SetActive(false);
}

// Copies the position once, so a target that moves later is not followed. A null target leaves the
// arrow on the previous one.
void Onboarding::PointAt(const platform::Transform* target)
{
    if (target)
        _arrowTargetPosition = target->Position();
}

void Onboarding::SetStage(OnboardingStages stage)
{
    const OnboardingStages previous = _stage;
    _stage = stage;
    // Raised after _stage is set but before the stage's objects appear and the arrow is
    // redirected, so a listener reads the new stage while the scene still shows the old one.
    StageChanged.Raise(stage);
    switch (stage)
    {
    case OnboardingStages::GetWood:
        PointAt(WoodcutterTarget);
        break;
    case OnboardingStages::BuildHouse:
        BuildingSiteAnimation->GetGameObject().SetActive(true);
        BuildingSiteAnimation->Play();
        PointAt(HouseTarget);
        break;
    case OnboardingStages::GetFood:
        // Coming back from StockUpHouse (the stack was trashed) brings nothing in again.
        if (previous == OnboardingStages::GetWood || previous == OnboardingStages::BuildHouse)
        {
            BurgerStallAnimation->GetGameObject().SetActive(true);
            if (BurgerStallUpgradeZone)
                BurgerStallUpgradeZone->SetActive(false);
            BurgerStallAnimation->Play();
            TrashAnimation->GetGameObject().SetActive(true);
            TrashAnimation->Play();
        }
        PointAt(BurgerStallTarget);
        break;
    case OnboardingStages::StockUpHouse:
        if (_builtHouse)
            PointAt(_builtHouse->PathfindingTarget);
        break;
    case OnboardingStages::WaitForMoney:
        // UpdateArrow does no fading during this stage, so the arrow has to be put away here.
        PlayArrowClip(ArrowDisappearClip);
        _arrowVisible = false;
        break;
    case OnboardingStages::GetMoney:
        // The arrow is still hidden from the wait. With _arrowVisible false, the next UpdateArrow
        // fades it in if the player is far enough from the pile.
        if (_builtHouse && _builtHouse->MoneyStackReference)
            PointAt(&_builtHouse->MoneyStackReference->GetTransform());
        break;
    }
}

void Onboarding::OnPlayerStackChanged(const platform::CollectionChange& change)
{
    const bool added = change.NewIndex >= 0;
    switch (_stage)
    {
    case OnboardingStages::GetWood:
        // Indices count from 0, so items landing at 0 to 3 change nothing and the one at 4, the
        // fifth, ends the stage.
        if (change.NewIndex == BuildHouseItemIndex)
            SetStage(OnboardingStages::BuildHouse);
        break;
    case OnboardingStages::GetFood:
        // A removal carries a negative NewIndex, which must not reach the cast to an unsigned
        // index below.
        if (added)
        {
            const Player* player = LessonPlayer();
            const Resource* item =
                player ? player->CollectedResources[static_cast<std::size_t>(change.NewIndex)] : nullptr;
            // Leftover wood does not count: the lesson waits for the first burger.
            if (item && item->ResourceType == ResourceTypes::Burger)
                SetStage(OnboardingStages::StockUpHouse);
        }
        break;
    case OnboardingStages::StockUpHouse:
        // Both indices at -1 mean the stack changed as a whole, as when it is emptied. Handing
        // over a single item names its old index and keeps the stage.
        if (change.NewIndex == -1 && change.OldIndex == -1)
            SetStage(OnboardingStages::GetFood);
        break;
    default:
        break;
    }
}

void Onboarding::OnBuildingBuilt(Facility* facility)
{
    // Stored first, because the upgrade zone is looked up through it on the next line and the
    // later stages point at it.
    _builtHouse = facility;
    SetHouseUpgradeZoneActive(false);
    SetStage(OnboardingStages::GetFood);
}

void Onboarding::OnFacilityBecameReadyForVisitor()
{
    SetStage(OnboardingStages::WaitForMoney);
}

void Onboarding::OnMoneyAddedToStack()
{
    SetStage(OnboardingStages::GetMoney);
}

// The stage is not consulted: the first increase ends the lesson wherever it stands.
void Onboarding::OnPlayerMoneyIncreased()
{
    Complete();
}

// Finds the zone by its child name at each call. With no house built yet, or a house without such
// a child, nothing happens.
void Onboarding::SetHouseUpgradeZoneActive(bool active) const
{
    if (!_builtHouse)
        return;
    if (platform::Transform* zone = _builtHouse->GetTransform().Find(HouseUpgradeZoneName))
        zone->GetGameObject().SetActive(active);
}

void Onboarding::Complete()
{
    // Marked before anything asks for a save, since SaveLoad::Save refuses to write while this is
    // false.
    SaveLoad::Data().OnboardingCompleted = true;
    SaveLoad::MarkChanged();

    for (platform::ClipAnimation* hidden : HiddenObjects)
    {
        platform::GameObject& object = hidden->GetGameObject();
        // Objects a stage has already brought in are left alone, or their entrance would play a
        // second time.
        if (object.ActiveSelf())
            continue;
        // A built plot stays hidden: its facility stands where it was.
        if (const BuildingSite* site = object.GetComponent<BuildingSite>(); site && site->IsBuilt)
            continue;
        object.SetActive(true);
        hidden->Play();
    }
    if (BurgerStallUpgradeZone)
        BurgerStallUpgradeZone->SetActive(true);
    if (WoodcutterUpgradeZone)
        WoodcutterUpgradeZone->SetActive(true);
    SetHouseUpgradeZoneActive(true);

    // Cleared before the arrow goes, so a LateUpdate that still comes does not touch a destroyed
    // transform.
    _running = false;
    DestroyTutorial();
    // Raised last, when the record is marked and the hidden objects are back, so listeners see the
    // finished state.
    GameplayEvents::TutorialCompleted.Raise();
}

void Onboarding::DestroyTutorial()
{
    // The arrow is an object of its own and would outlast the tutorial if it were not destroyed
    // separately.
    if (Arrow)
        GetScene().Destroy(Arrow->GetGameObject());
    GetScene().Destroy(GetGameObject());
}

// Leaves _arrowVisible alone; the caller must set it to match the clip, or the next fade is
// skipped or repeated.
void Onboarding::PlayArrowClip(const platform::Clip* clip)
{
    ArrowAnimation->Play(clip->StateName());
}

void Onboarding::LateUpdate()
{
    if (_running)
        UpdateArrow();
}

void Onboarding::UpdateArrow()
{
    const Player* player = LessonPlayer();
    if (!player)
        return;
    const glm::vec3 playerPosition = player->GetTransform().Position();
    const glm::vec3 arrowPosition = Arrow->Position();
    // Levelling the target with the arrow keeps the turn about the vertical axis and leaves height
    // out of the distance, so a tall target does not tilt the arrow.
    _arrowTargetPosition.y = arrowPosition.y;
    const glm::vec3 toTarget = _arrowTargetPosition - arrowPosition; // horizontal: same height
    const glm::quat look = platform::LookRotation(toTarget, platform::WorldUp);
    // The limit scales with the frame time: at 360 degrees a second, a frame of 0.02 seconds turns
    // the arrow by at most 7.2 degrees.
    const glm::quat turned =
        platform::RotateTowards(Arrow->Rotation(), look, ArrowTurnRate * platform::Time::DeltaTime());
    Arrow->SetPositionAndRotation(playerPosition, turned);

    // Waiting for the guests the arrow stays out until the money shows up.
    if (_stage == OnboardingStages::WaitForMoney)
        return;
    // Measured from where the arrow stood, that is where the player was a frame ago.
    const float distanceSquared = glm::dot(toTarget, toTarget);
    // Compared squared, which saves a root. A target 1 away on x and 1 on z gives 2 and hides the
    // arrow; 1 and 2 give exactly 5, which counts as far. Checking _arrowVisible as well plays a
    // clip once per crossing instead of every frame.
    if (_arrowVisible && distanceSquared < ArrowHideDistanceSquared)
    {
        PlayArrowClip(ArrowDisappearClip);
        _arrowVisible = false;
    }
    else if (!_arrowVisible && distanceSquared >= ArrowHideDistanceSquared)
    {
        PlayArrowClip(ArrowAppearClip);
        _arrowVisible = true;
    }
}

} // namespace game
