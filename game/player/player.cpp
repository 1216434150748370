/*
 * Runs the player's frame: it reads the stick, moves or straightens the character, then hands the
 * same input to the collecting, building and drop-off steps and advances the animator layer blend.
 * _hoverboardActive picks between running and riding for speed, turn rate, smoke and lean.
 * _leanRoll is shared by Lean, Straighten and SetHoverboardMode, so a lean carries on smoothly
 * from whichever of them last set it. OnEnable has to run before the first Update, because it
 * fills in the animator parameter hashes.
 */
#include "game/player/player.h"

#include "game/core/game_object_pool.h"
#include "game/facilities/building_site.h"
#include "game/player/joystick.h"
#include "game/player/player_smoke.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"
#include "platform/physics/character_mover.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace game
{

void Player::Reflect(platform::FieldVisitor& v)
{
    Field(v, "JoystickInstance", JoystickInstance);
    // Every frame moves, turns and animates through these; the board is shown and hidden with its
    // mode, and the hands and the gaze follow the IK targets.
    Field(v, "ControllerInstance", ControllerInstance, platform::Required);
    Field(v, "AnimatorInstance", AnimatorInstance, platform::Required);
    Field(v, "GraphicsTransform", GraphicsTransform, platform::Required);
    Field(v, "SkateboardInstance", SkateboardInstance, platform::Required);
    Field(v, "PlayerSmokePool", PlayerSmokePool, platform::Providing<PlayerSmoke>());
    Field(v, "LeftHandIKTarget", LeftHandIKTarget, platform::Required);
    Field(v, "RightHandIKTarget", RightHandIKTarget, platform::Required);
    Field(v, "StackLookatIKTarget", StackLookatIKTarget, platform::Required);
    Field(v, "SkateTiltIntensity", SkateTiltIntensity, platform::AtLeast(0));
    Field(v, "RunRotationPerSecond", RunRotationPerSecond, platform::Above(0));
    Field(v, "SkateRotationPerSecond", SkateRotationPerSecond, platform::Above(0));
    Field(v, "SkateMaxLean", SkateMaxLean, platform::Between(0, MaxLeanDegrees));
    Field(v, "SkateLeanSmoothTime", SkateLeanSmoothTime, platform::AtLeast(0));
    Field(v, "ResourceStackPivot", ResourceStackPivot, platform::Required);
    Field(v, "ResourceCollectionInterval", ResourceCollectionInterval);
    Field(v, "ResourceDropInterval", ResourceDropInterval);
    Field(v, "StandStillDurationToStartBuilding", StandStillDurationToStartBuilding);
    Field(v, "BuildProgressInterval", BuildProgressInterval);
    Field(v, "MovementSpeedLevel", MovementSpeedLevel);
    Field(v, "CarryLimitLevel", CarryLimitLevel);
    Operation(v, "OnHoverboardButton", [this] { OnHoverboardButton(); });
    Operation(v, "OnPurchaseHoverboardButton", [this] { OnPurchaseHoverboardButton(); });

    State(v, "Money", _wallet.Balance());
    State(v, "HoverboardPurchased", _hoverboardPurchased);
    State(v, "HoverboardActive", _hoverboardActive);
    std::vector<ResourceTypes> carried;
    for (const Resource* item : CollectedResources)
        carried.push_back(item->ResourceType);
    State(v, "Carried", carried); // bottom first, items still flying to the stack included
    // The flag decides, not the pointer: a station or site is reported only while the player is
    // inside it.
    State(v, "AtStation", _insideResourceProducerTrigger ? _triggeredResourceProducer : nullptr);
    State(v, "CollectElapsed", _elapsedSinceResourceProducerTriggered);
    State(v, "AtSite", _insideBuildingSite ? _triggeredBuildingSite : nullptr);
    State(v, "StandStillElapsed", _buildingSiteTimeElapsedStandingStill);
    State(v, "BuildProgressElapsed", _buildProgressElapsed);
    State(v, "DropOffZoneCount", static_cast<std::uint32_t>(_triggeredResourceDropoffZones.size()));
    State(v, "DropElapsed", _resourceDroppedElapsed);
    State(v, "ArmWeight", _currentArmWeight);
    State(v, "LookAtWeight", _currentLookAtWeight);
    State(v, "RunSmokeElapsed", _createRunSmokeElapsed);
}

platform::ContentProblem Player::CheckContent() const
{
    const Locator* locator = nullptr;
    // Also stops when no problem is reported but no locator was found, since the checks below read
    // from it.
    if (platform::ContentProblem problem = Locator::CheckInScene(*this, locator); problem || !locator)
        return problem;
    // The scene sets the joystick and the smoke pool on its copy of the player prefab, so they are
    // asked for here, in the scene, and not of the prefab on its own.
    if (!JoystickInstance)
        return {"JoystickInstance", "must be set: the player is steered by it"};
    if (!PlayerSmokePool)
        return {"PlayerSmokePool", "must be set: running puffs smoke from it"};
    const PlayerData* data = locator->PlayerDataInstance;
    if (!data)
        return {"", "the Locator has no PlayerDataInstance to tune the player by"};
    // Levels are indices, so a level equal to the size is already out of range: a ladder of three
    // rungs allows 0 to 2. Move reads the ladder with at(), which would throw on such a level.
    if (MovementSpeedLevel >= data->MovementSpeed.size())
        return {"MovementSpeedLevel", "is past the top of " + data->AssetPath() + "'s MovementSpeed ladder"};
    if (CarryLimitLevel >= data->CarryLimit.size())
        return {"CarryLimitLevel", "is past the top of " + data->AssetPath() + "'s CarryLimit ladder"};
    return {};
}

void Player::OnEnable()
{
    // The hashes and the price label are needed once, while the subscriptions below are made again
    // on each enable.
    if (!_initialized)
    {
        _animParamJoystickMagnitude = platform::Animator::StringToHash("joystick_magnitude");
        _animParamSkateActive = platform::Animator::StringToHash("skate_active");
        const Locator* locator = Locator::Instance();
        if (locator->HoverboardPriceText)
            locator->HoverboardPriceText->Value =
                std::to_string(locator->PlayerDataInstance->HoverboardPrice);
        _initialized = true;
    }
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
    KeepWhileEnabled(BuildingSite::BuildingBuilt.Subscribe([this](std::int32_t id, Facility* f)
                                                           { OnBuildingBuilt(id, f); }));
    KeepWhileEnabled(CollectedResources.CollectionChanged.Subscribe(
        [this](const platform::CollectionChange& c) { OnCollectionChanged(c); }));
}

void Player::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    // Without a save file the levels set in the scene and the current balance stay as they are.
    if (!saveFileFound)
        return;
    // Held to the ladders' tops: a save from a build with longer ladders must still load.
    const PlayerData& tuning = *Locator::Instance()->PlayerDataInstance;
    MovementSpeedLevel = Ladder<float>::ClampLevel(tuning.MovementSpeed, data.PlayerMovementSpeedLevel);
    CarryLimitLevel = Ladder<std::int32_t>::ClampLevel(tuning.CarryLimit, data.PlayerCarryCapacityLevel);
    SetMoney(data.PlayerMoney);
    _hoverboardPurchased = data.HoverboardBought;
}

void Player::Update()
{
    const float dt = platform::Time::DeltaTime();
    // A player copied into the scene without its stick (the scene wires it to the one player) stands still.
    const glm::vec2 input = JoystickInstance ? JoystickInstance->Value : glm::vec2(0.0f);
    // Squared length, which is enough to tell a resting stick from a pushed one. The animator and
    // Build receive it squared too: a stick pushed halfway gives 0.25, not 0.5.
    const float m = input.x * input.x + input.y * input.y;
    if (m > 0.0f)
        Move(input.x, input.y, dt);
    else if (_hoverboardActive)
        Straighten(dt);
    if (AnimatorInstance)
        AnimatorInstance->SetFloat(_animParamJoystickMagnitude, m);
    CollectFromProducer(input, dt);
    Build(m, dt);
    DropOff(dt);
    // Last, so that a blend started by one of the steps above already advances in this frame.
    AdvanceLayerBlend(dt);
}

// Moves along the ground with the stick's x and y as world x and z, then turns toward that
// direction. Called only with a stick that is not zero, so the look direction below exists.
void Player::Move(float x, float y, float dt)
{
    const PlayerData& data = *Locator::Instance()->PlayerDataInstance;
    const float speed =
        data.MovementSpeed.at(MovementSpeedLevel).Value + (_hoverboardActive ? data.SkateExtraSpeed : 0.0f);
    // The stick scales the speed, so half a push moves at half speed.
    ControllerInstance->Move({x * speed * dt, 0.0f, y * speed * dt});

    platform::Transform& t = GetTransform();
    const glm::vec3 p = t.Position();
    // Keeps x and z from the collision move but pins the height, so whatever the move did
    // vertically is dropped. This must follow the move.
    t.SetPosition({p.x, ControllerInstance->SkinWidth, p.z});

    const float rate = _hoverboardActive ? SkateRotationPerSecond : RunRotationPerSecond;
    // Turns by at most rate * dt: at 720 degrees per second, a frame of 0.02 s turns up to 14.4
    // degrees.
    t.SetRotation(platform::RotateTowards(t.Rotation(), platform::LookRotation({x, 0.0f, y}), rate * dt));

    if (_hoverboardActive)
    {
        Lean(x, y, dt);
    }
    else
    {
        // Counts only time spent running and is not cleared on stopping, so short runs add up to
        // the next burst.
        _createRunSmokeElapsed += dt;
        if (_createRunSmokeElapsed > RunSmokeCreateInterval)
        {
            CreateRunSmoke(platform::Random::Range(0, 6));
            _createRunSmokeElapsed = 0.0f;
        }
    }
}

// Tilts the model into the turn. Move has already rotated the player this frame, so the angle
// measured here is the turn still left to make, and the lean fades as the heading catches up with
// the stick. The easing uses an exponential of dt, so two steps of 0.05 s close the same share of
// the gap as one of 0.1 s.
void Player::Lean(float x, float y, float dt)
{
    constexpr float DegreesPerRadian = 57.29578f;
    constexpr float ParallelEpsilon = 1e-15f; ///< below this, stick or heading has no direction
    const glm::vec3 forward = GetTransform().Forward();
    const glm::vec3 stick{x, 0.0f, y};
    const float lengths = std::sqrt(glm::dot(stick, stick) * glm::dot(forward, forward));
    // Rounding can push the cosine slightly past 1, where acos has no result; the clamp prevents
    // that.
    const float turn =
        lengths < ParallelEpsilon
            ? 0.0f
            : std::acos(std::clamp(glm::dot(forward, stick) / lengths, -1.0f, 1.0f)) * DegreesPerRadian;
    // The angle has no sign, so the cross product supplies the side. Heading along +z with the
    // stick along +x, it points up and side is 1; at intensity 1 the 90 degree turn asks for a
    // roll of -90, which a limit of 45 holds to -45.
    const float side = glm::dot(glm::cross(forward, stick), platform::WorldUp) >= 0.0f ? 1.0f : -1.0f;
    // The constant caps the lean even if SkateMaxLean is set higher from code.
    const float limit = std::min(SkateMaxLean, MaxLeanDegrees);
    const float wanted = std::clamp(-side * turn * SkateTiltIntensity, -limit, limit);
    // Eased toward what the turn asks for: the ask jumps with the stick, the lean should not.
    _leanRoll = SkateLeanSmoothTime > 0.0f
                    ? _leanRoll + (wanted - _leanRoll) * (1.0f - std::exp(-dt / SkateLeanSmoothTime))
                    : wanted;
    // Pitch and yaw come from the player, so the model keeps facing the way the player does and
    // only the roll is its own. The turn toward this target is rate-limited as well, on top of the
    // easing.
    const glm::vec3 euler = GetTransform().EulerAngles();
    const glm::quat target = platform::EulerToQuat({euler.x, euler.y, _leanRoll});
    GraphicsTransform->SetRotation(
        platform::RotateTowards(GraphicsTransform->Rotation(), target, SkateRotationPerSecond * dt));
}

// Rolls the model back to level while the board stands still, at a constant rate and without
// changing its pitch or yaw.
void Player::Straighten(float dt)
{
    const glm::vec3 euler = GraphicsTransform->EulerAngles();
    const float z = euler.z;
    float delta = platform::WrapAngle(0.0f - z);
    // Takes the shorter way round: a wrapped 330 becomes -30, so a roll of 30 goes down to zero
    // instead of on through 360.
    if (delta > 180.0f)
        delta -= 360.0f;
    const float maxStep = SkateRotationPerSecond * dt;
    // Within one step of level the roll snaps to zero; stepping on regardless would swing it back
    // and forth around level. At 360 degrees per second and 0.02 s, a step is 7.2 degrees.
    const float roll = (-maxStep < delta && delta < maxStep) ? 0.0f : z + (delta > 0.0f ? maxStep : -maxStep);
    GraphicsTransform->SetEulerAngles({euler.x, euler.y, roll});
    _leanRoll = platform::SignedAngle(roll); // riding on picks up from the lean that is left
}

void Player::AdvanceLayerBlend(float dt)
{
    if (!_animationLayerBlending)
        return;
    _animationLayerBlendingElapsed += dt;
    // Blending from 0.2 to 1 over 0.5 s, an elapsed 0.125 s gives t = 0.25 and a weight of 0.4.
    const float t = _animationLayerBlendingElapsed / _animationLayerBlendingDuration;
    const float span = _animationLayerBlendingTargetValue - _animationLayerBlendingStartValue;
    AnimatorInstance->SetLayerWeight(_animationLayerBlendingLayer,
                                     _animationLayerBlendingStartValue + std::clamp(t, 0.0f, 1.0f) * span);
    if (t >= 1.0f)
    {
        // Writes the target itself, since start plus span can miss it by a rounding error.
        AnimatorInstance->SetLayerWeight(_animationLayerBlendingLayer, _animationLayerBlendingTargetValue);
        _animationLayerBlending = false;
    }
}

// There is one blend at a time: a new call replaces the running one, and if that was on another
// layer, its weight stays where it had got to.
void Player::StartAnimationLayerBlending(std::int32_t layer, float weight, float duration)
{
    _animationLayerBlending = false;
    _animationLayerBlendingElapsed = 0.0f;
    _animationLayerBlendingDuration = duration;
    // Starting from the present weight keeps an interrupted blend from jumping.
    _animationLayerBlendingStartValue = AnimatorInstance->GetLayerWeight(layer);
    _animationLayerBlendingTargetValue = weight;
    _animationLayerBlendingLayer = layer;
    _animationLayerBlending = true;
}

void Player::SetHoverboardMode(bool toggle)
{
    // Raised before anything is switched, so HoverboardActive() still gives the old mode to
    // listeners; they should go by the argument.
    HoverboardModeChanged.Raise(toggle);
    SkateboardInstance->SetActive(toggle);
    const glm::vec3 p = GraphicsTransform->Position();
    // The height is set outright rather than added, so repeated calls with the same mode do not
    // lift the model further.
    GraphicsTransform->SetPosition({p.x, toggle ? HeightWhenSkating : HeightWhenRunning, p.z});
    GraphicsTransform->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Cleared along with the model's rotation; otherwise the next ride would start from the old
    // lean.
    _leanRoll = 0.0f;
    _hoverboardActive = toggle;
    AnimatorInstance->SetBool(_animParamSkateActive, toggle);
}

} // namespace game
