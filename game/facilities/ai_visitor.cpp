/*
 * Runs one errand at a time for a pooled guest. GoTo stores the destination and the errand's
 * flags; Update then polls the agent, picks the walk or idle clip and acts on the flags once the
 * agent has arrived. A facility errand ends inside a house or on a table seat, an exit errand ends
 * in the pool, and with neither flag set the guest just stands where it arrived. An upgrade of the
 * target facility replaces the errand with a walk to the exit.
 */
#include "game/facilities/ai_visitor.h"

#include "game/core/facility_upgrades.h"
#include "game/core/game_object_pool.h"
#include "game/facilities/facility.h"
#include "game/world/locator.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_agent.h"

#include <glm/geometric.hpp>

namespace game
{

void AIVisitor::Reflect(platform::FieldVisitor& v)
{
    Field(v, "ZoneType", ZoneType);
    Field(v, "AnimationReference", AnimationReference);
    Field(v, "IdleClip", IdleClip);
    Field(v, "WalkClip", WalkClip);
    Field(v, "SitClip", SitClip);

    // GoTo may store a facility without the flag, so the pointer counts as a target only while the
    // flag is set.
    State(v, "TargetFacility", _targetFacilitySet ? _targetFacility : nullptr);
    State(v, "TargetFacilityAnchorIndex", _targetFacilityAnchorIndex);
    State(v, "ExitSet", _exitSet);
}

// OnEnable, GoTo and Update all call this, so whichever runs first does the lookups. A ZoneType
// changed afterwards no longer affects the pool or the exit.
void AIVisitor::InitializeIfNotInitialized()
{
    if (_initialized)
        return;
    auto nameOf = [](const platform::Clip* clip) { return clip ? clip->StateName() : std::string(); };
    _idleClipName = nameOf(IdleClip);
    _walkClipName = nameOf(WalkClip);
    _sitClipName = nameOf(SitClip);
    _pathfindingComponent = GetGameObject().GetComponent<platform::NavMeshAgent>();
    const ZoneRecord zone = Locator::Instance()->Zone(ZoneType);
    _pool = zone.VisitorPool;
    _exitTransform = zone.VisitorExitPoint;
    _initialized = true;
}

void AIVisitor::OnEnable()
{
    InitializeIfNotInitialized();
    // A random starting point keeps guests enabled together from idling in step.
    if (AnimationReference && !_idleClipName.empty())
        AnimationReference->SetStateTime(
            _idleClipName, platform::Random::Range(0.0f, AnimationReference->ClipLength(_idleClipName)));
    KeepWhileEnabled(
        FacilityUpgrades::FacilityUpgraded.Subscribe([this](Facility* f) { OnFacilityUpgraded(f); }));
}

void AIVisitor::GoTo(const glm::vec3& position, bool targetIsFacility, Facility* targetFacility,
                     bool goingToExit, std::int32_t targetFacilityAnchorIndex)
{
    InitializeIfNotInitialized();
    _pathfindingComponent->SetDestination(position);
    _targetFacility = targetFacility;
    _targetFacilityAnchorIndex = targetFacilityAnchorIndex;
    _targetFacilitySet = targetIsFacility;
    _exitSet = goingToExit;
}

// Reads _exitTransform before GoTo gets a chance to initialize, so initialization must already
// have run.
void AIVisitor::GoToExit()
{
    GoTo(_exitTransform->Position(), false, nullptr, true, 0);
}

// Once a guest is seated its target is cleared, so a later upgrade of that table does not move it
// from here.
void AIVisitor::OnFacilityUpgraded(Facility* upgradedFacility)
{
    if (_targetFacilitySet && upgradedFacility == _targetFacility)
        GoToExit();
}

void AIVisitor::PlayIdleClip()
{
    // Update asks for a clip every frame; the IsPlaying test keeps the fade from being started
    // again each time.
    if (AnimationReference && !_idleClipName.empty() && !AnimationReference->IsPlaying(_idleClipName))
        AnimationReference->CrossFade(_idleClipName);
}

void AIVisitor::PlayWalkClip()
{
    if (AnimationReference && !_walkClipName.empty() && !AnimationReference->IsPlaying(_walkClipName))
        AnimationReference->CrossFade(_walkClipName);
}

void AIVisitor::Update()
{
    InitializeIfNotInitialized();
    platform::NavMeshAgent& agent = *_pathfindingComponent;
    if (!agent.IsStopped())
    {
        const glm::vec3 velocity = agent.Velocity();
        if (glm::dot(velocity, velocity) > WalkSpeedThreshold * WalkSpeedThreshold)
            PlayWalkClip();
        else
            PlayIdleClip();
    }
    if (agent.PathPending() || !agent.Arrived())
        return;

    if (_targetFacilitySet)
    {
        Facility* facility = _targetFacility;
        if (!facility->IsActiveAndEnabled())
        {
            // The facility went back to its pool while we walked there: nobody is home.
            GoToExit();
            // Without this return the guest would still be added to the inactive facility.
            return;
        }
        facility->AddVisitor();
        if (facility->IsHouse())
        {
            _pool->DisableObject(&GetGameObject());
        }
        else
        {
            // The slot comes from the visitor count after AddVisitor, the seat from the index
            // given to GoTo, so the two can differ. A count of 0 would turn into a huge index and
            // fail the bounds test.
            const auto index = static_cast<std::size_t>(facility->CurrentVisitorCount - 1);
            if (index < facility->TableVisitors.size())
                facility->TableVisitors[index] = this;
            // A stopped agent also skips the clip choice at the top of Update, which would
            // otherwise replace the sit clip.
            agent.SetIsStopped(true);
            platform::Transform* anchor =
                facility->VisitorAnchors.at(static_cast<std::size_t>(_targetFacilityAnchorIndex));
            GetTransform().SetPositionAndRotation(anchor->Position(), anchor->Rotation());
            if (AnimationReference && !_sitClipName.empty())
                AnimationReference->CrossFade(_sitClipName);
        }
        // Clearing the target makes the arrival count once; the next Update would otherwise add
        // the same visitor again.
        _targetFacilitySet = false;
        _targetFacility = nullptr;
    }
    else if (_exitSet)
    {
        _pool->DisableObject(&GetGameObject());
    }
}

} // namespace game
