/*
 * Runs the cycle of a house or a table as flags and timers that Update advances, while calls to
 * AddVisitor and ReceiveResource move the counts. A house takes goods and then visitors, a table
 * visitors and then goods; filling the second count starts the use timer. When that runs out the
 * visitors leave at intervals, and the last one out triggers the payment and the next cycle.
 * Class-wide events carrying the facility tell listeners about each phase. Type and Level must be
 * set before OnEnable, which already reads the level data.
 */
#include "game/facilities/facility.h"

#include "game/core/game_object_pool.h"
#include "game/data/money.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/money_stack.h"
#include "game/world/locator.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/world_text.h"

#include <algorithm>
#include <string>

namespace game
{

void Facility::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Type", Type);
    Field(v, "Level", Level);
    Field(v, "AppearClip", AppearClip);
    Field(v, "MoneyStackReference", MoneyStackReference, platform::Required); // where its visitors pay
    Field(v, "FacilityRenderers", FacilityRenderers, platform::Required);     // each one fades with the use
    Field(v, "ResourceCalloutAnimation", ResourceCalloutAnimation);
    Field(v, "ResourceCalloutAppearClip", ResourceCalloutAppearClip);
    Field(v, "ResourceCalloutDisappearClip", ResourceCalloutDisappearClip);
    Field(v, "ResourceCalloutChangedClip", ResourceCalloutChangedClip);
    Field(v, "ResourceCalloutText", ResourceCalloutText);
    Field(v, "PathfindingTarget", PathfindingTarget, platform::Required); // its visitors' point
    Field(v, "HasVisitorAcceptAnimation", HasVisitorAcceptAnimation);
    Field(v, "VisitorAcceptAnimation", VisitorAcceptAnimation);
    Field(v, "BuiltFrom", BuiltFrom);
    Field(v, "VisitorAnchors", VisitorAnchors, platform::Required); // each seat set
    Field(v, "ShowsCalloutWhileSeating", ShowsCalloutWhileSeating);
    Field(v, "Pool", Pool);
    Field(v, "SentResourceCount", SentResourceCount);
    Field(v, "CurrentVisitorCount", CurrentVisitorCount);

    State(v, "ReceivedResourceCount", _receivedResourceCount);
    State(v, "AcceptingResources", _acceptingResources);
    State(v, "ElapsedSinceStart", _elapsedSinceStart);
    State(v, "AppearTimeHasPassed", _appearAnimationTimeHasPassed);
    State(v, "BeingUsed", _beingUsed);
    State(v, "BeingUsedElapsed", _beingUsedElapsed);
    State(v, "BeingEvacuated", _beingEvacuated);
    State(v, "BeingEvacuatedElapsed", _beingEvacuatedElapsed);
    State(v, "SaturationTarget", _saturationTo); // the renderers' saturation once a fade ends
}

void Facility::OnEnable()
{
    // The clip names and the shader id are shared by the class and filled in once. This has to
    // come before the calls below, because StartSaturationChange reads the material through
    // SaturationPropertyId.
    if (!StaticallyInitialized)
    {
        auto nameOf = [](const platform::Clip* clip) { return clip ? clip->StateName() : std::string(); };
        ResourceCalloutAppearClipName = nameOf(ResourceCalloutAppearClip);
        ResourceCalloutDisappearClipName = nameOf(ResourceCalloutDisappearClip);
        ResourceCalloutChangedClipName = nameOf(ResourceCalloutChangedClip);
        SaturationPropertyId = platform::Shader::PropertyToID("_Saturation");
        StaticallyInitialized = true;
    }
    SentResourceCount = 0;
    SetReceivedResourceCount(0);
    StartSaturationChange(0.0f);
}

void Facility::OnDisable()
{
    // A facility put back into its pool while it waits for goods would stay on its zone's list and
    // keep drawing carriers to a place that is gone: stop accepting, so the list lets it go.
    if (_acceptingResources)
    {
        // The flag drops before the event, so a listener that asks AcceptingResources already gets
        // false. SetAcceptingResources would also play the disappear clip, which this path leaves
        // out.
        _acceptingResources = false;
        SatisfiedResources.Raise(this);
    }
    // Handed out again (another site built at this level), it starts a fresh cycle with its appear
    // wait. Kept mid-cycle it would wait for goods or visitors that nothing sends any more, and having
    // just stopped accepting it would otherwise never ask for goods again.
    _appearAnimationTimeHasPassed = false;
    _elapsedSinceStart = 0.0f;
    CurrentVisitorCount = 0;
    _beingUsed = false;
    _beingUsedElapsed = 0.0f;
    _beingEvacuated = false;
    _beingEvacuatedElapsed = 0.0f;
}

void Facility::Start()
{
    _elapsedSinceStart = 0.0f;
    _appearAnimationTimeHasPassed = false;
    // A table gets one empty slot per seat; Update reads the slots by visitor number when it lets
    // the guests out.
    if (IsTable())
        TableVisitors.assign(GetCurrentLevelData().Capacity, nullptr);
}

void Facility::Update()
{
    const float dt = platform::Time::DeltaTime();
    UpdateSaturation();

    if (!_appearAnimationTimeHasPassed)
    {
        _elapsedSinceStart += dt;
        // The clip's own length, taken from its keys when the file gives none.
        const float appearLength = AppearClip ? AppearClip->Duration() : 0.0f;
        // The test is strict: without a clip the length is 0, and the wait ends on the first frame
        // whose delta time is above zero.
        if (_elapsedSinceStart > appearLength)
        {
            if (IsTable())
            {
                BecameReadyForVisitor.Raise(this);
                // When the flag is already false no clip plays, yet the call still raises
                // SatisfiedResources for the listeners.
                SetAcceptingResources(false);
                ShowCalloutWhileSeating();
            }
            else
            {
                SetAcceptingResources(true);
            }
            _appearAnimationTimeHasPassed = true;
        }
    }

    const FacilityData& data = GetCurrentLevelData();
    // Use and evacuation exclude each other within a frame: the frame that ends the use only arms
    // the evacuation, whose timer starts counting on the next one.
    if (_beingUsed)
    {
        _beingUsedElapsed += dt;
        if (_beingUsedElapsed > data.UsageDuration)
        {
            StartEvacuatingAllVisitors();
            _beingUsed = false;
        }
    }
    else if (_beingEvacuated)
    {
        _beingEvacuatedElapsed += dt;
        if (_beingEvacuatedElapsed > EvacuationInterval)
        {
            AIVisitor* visitor = nullptr;
            if (IsHouse())
            {
                // Visitors inside a house are just a number here, so each one that leaves is an
                // object from the visitor pool, placed at the point where they come out.
                platform::GameObject* obj = _evacuatedPool->EnableOrCreateObject();
                obj->GetTransform().SetPosition(PathfindingTarget->Position());
                visitor = obj->GetComponent<AIVisitor>();
            }
            else
            {
                // Seated guests leave in reverse order: with 3 seated, the indexes are 2, 1, 0.
                // Every slot below CurrentVisitorCount must hold a visitor by now, since it is
                // dereferenced right away.
                visitor = TableVisitors.at(static_cast<std::size_t>(CurrentVisitorCount - 1));
                visitor->PathfindingComponent()->SetIsStopped(false);
            }
            visitor->GoToExit();
            // Starting again from zero gives the next visitor a full interval, so 4 visitors need
            // a little over 2 seconds to leave.
            _beingEvacuatedElapsed = 0.0f;
            CurrentVisitorCount = static_cast<std::uint8_t>(CurrentVisitorCount - 1);
            PlayFacilityAddVisitorAnimation();
            // Payment waits for the last visitor. The counts return to zero before the next phase
            // is announced, so listeners reached by those events no longer see the goods of the
            // old cycle.
            if (CurrentVisitorCount == 0)
            {
                _beingEvacuated = false;
                CreateMoney();
                SentResourceCount = 0;
                SetReceivedResourceCount(0);
                StartSaturationChange(0.0f);
                if (IsHouse())
                {
                    SetAcceptingResources(true);
                }
                else
                {
                    BecameReadyForVisitor.Raise(this);
                    ShowCalloutWhileSeating();
                }
            }
        }
    }
}

void Facility::ShowCalloutWhileSeating()
{
    if (ShowsCalloutWhileSeating)
        PlayCallout(ResourceCalloutAppearClipName.Get());
}

// CalloutAppeared depends on the clip name alone, so it is raised even when the facility has no
// animation player. An empty name does nothing.
void Facility::PlayCallout(const std::string& clipName)
{
    if (ResourceCalloutAnimation && !clipName.empty())
        ResourceCalloutAnimation->Play(clipName);
    if (!clipName.empty() && clipName == ResourceCalloutAppearClipName.Get())
        CalloutAppeared.Raise(this);
}

// The clip plays only when the flag changes, but an event is raised on every call, so listeners
// can hear the same state twice in a row.
void Facility::SetAcceptingResources(bool value)
{
    const bool old = _acceptingResources;
    _acceptingResources = value;
    if (value != old)
        PlayCallout(value ? ResourceCalloutAppearClipName.Get() : ResourceCalloutDisappearClipName.Get());
    if (value)
        ExpectingResources.Raise(this);
    else
        SatisfiedResources.Raise(this);
}

// With 3 required, a value of 0 just refreshes the text, 1 and 2 also play the changed clip, and 3
// closes the intake and opens the next phase: visitors for a house, use for a table. Each further
// call with 3 or more would run that last case again and restart a table's use timer.
void Facility::SetReceivedResourceCount(std::uint8_t value)
{
    _receivedResourceCount = value;
    RefreshResourceCalloutText();
    if (_receivedResourceCount >= GetCurrentLevelData().RequiredResourceCount)
    {
        SetAcceptingResources(false);
        StartSaturationChange(1.0f);
        if (IsHouse())
        {
            BecameReadyForVisitor.Raise(this);
        }
        else
        {
            _beingUsedElapsed = 0.0f;
            _beingUsed = true;
        }
    }
    else if (_receivedResourceCount != 0)
    {
        if (ResourceCalloutAnimation && !ResourceCalloutChangedClipName.Get().empty())
        {
            // Stopped first so that the clip starts over when another item lands while it is still
            // playing.
            ResourceCalloutAnimation->Stop();
            ResourceCalloutAnimation->Play(ResourceCalloutChangedClipName.Get());
        }
    }
}

void Facility::ReceiveResource()
{
    SetReceivedResourceCount(static_cast<std::uint8_t>(_receivedResourceCount + 1));
}

// Compares what was sent, not what has landed. With 3 required, 3 sent and 1 landed this is false
// although the facility still accepts goods, which keeps surplus items from being sent during the
// flights.
bool Facility::NeedsMoreResources()
{
    return SentResourceCount < GetCurrentLevelData().RequiredResourceCount;
}

void Facility::AddVisitor()
{
    CurrentVisitorCount = static_cast<std::uint8_t>(CurrentVisitorCount + 1);
    PlayFacilityAddVisitorAnimation();
    // Equality makes this fire once per filling: with a Capacity of 4, on the fourth arrival. A
    // house has its goods by then and goes into use; a table only now starts asking for them.
    if (CurrentVisitorCount == GetCurrentLevelData().Capacity)
    {
        if (IsHouse())
        {
            _beingUsedElapsed = 0.0f;
            _beingUsed = true;
            SetAcceptingResources(false);
        }
        else
        {
            SetAcceptingResources(true);
        }
    }
}

ZoneTypes Facility::GetZoneType() const
{
    if (platform::EnumName(Type).empty())
        platform::Log::Error("Unknown zone type");
    return ZoneOf(Type);
}

const std::vector<FacilityData>* Facility::GetZoneFacilityDataArray() const
{
    if (platform::EnumName(Type).empty())
    {
        platform::Log::Error("Unknown facility type");
        return nullptr;
    }
    return Locator::Instance()->Zone(ZoneOf(Type)).FacilityLadder(Type);
}

// The ladder is looked up once and kept, while Level is applied on each call. A changed Level
// therefore takes effect at once, but a changed Type would still read the old ladder. A Level past
// the end makes at() throw.
const FacilityData& Facility::GetCurrentLevelData()
{
    if (!_facilityDataArrayInitialized)
    {
        _facilityDataArray = GetZoneFacilityDataArray();
        _facilityDataArrayInitialized = true;
    }
    return _facilityDataArray->at(Level);
}

// Only arms the evacuation; Update does the letting out. The pool serves the house branch, as a
// table sends off its own seated visitors.
void Facility::StartEvacuatingAllVisitors()
{
    _evacuatedPool = Locator::Instance()->Zone(GetZoneType()).VisitorPool;
    _beingEvacuated = true;
}

// Pays in whole banknotes and drops any remainder: with a banknote worth 2, an income of 11 lays
// 5.
void Facility::CreateMoney()
{
    MoneyStackReference->AddMoneyToStack(GetCurrentLevelData().IncomePerUsage / BanknoteWorth);
}

void Facility::PlayFacilityAddVisitorAnimation()
{
    if (HasVisitorAcceptAnimation && VisitorAcceptAnimation)
        VisitorAcceptAnimation->Play();
}

// A fade begins at the value the first renderer shows now, so one that interrupts another goes on
// without a jump. That one value then drives all the renderers.
void Facility::StartSaturationChange(float to)
{
    _changingSaturationElapsed = 0.0f;
    _saturationFrom = FacilityRenderers.empty()
                          ? 0.0f
                          : FacilityRenderers[0]->GetMaterial().GetFloat(SaturationPropertyId.Get());
    _saturationTo = to;
    _changingSaturation = true;
}

void Facility::UpdateSaturation()
{
    if (!_changingSaturation)
        return;
    float value = _saturationTo;
    // Going from 0 to 1, the value is 0.4 after 0.1 of the 0.25 seconds. Once the time is used up,
    // one more frame writes the exact target and ends the fade.
    if (_changingSaturationElapsed < SaturationChangeDuration)
    {
        _changingSaturationElapsed += platform::Time::DeltaTime();
        value = _saturationFrom + (_saturationTo - _saturationFrom) *
                                      std::min(1.0f, _changingSaturationElapsed / SaturationChangeDuration);
    }
    else
    {
        _changingSaturation = false;
    }
    for (platform::MeshRenderer* r : FacilityRenderers)
        r->GetMaterial().SetFloat(SaturationPropertyId.Get(), value);
}

void Facility::RefreshResourceCalloutText()
{
    // to_string takes the 8-bit count as an integer, so the text shows digits such as 2/5 and not
    // a character.
    if (ResourceCalloutText)
        ResourceCalloutText->Value = std::to_string(_receivedResourceCount) + "/" +
                                     std::to_string(GetCurrentLevelData().RequiredResourceCount);
}

// Puts the goods counts and the colour back to the start of a cycle. The accepting flag, the
// visitors and the timers stay as they are.
void Facility::ResetResourceCount()
{
    SentResourceCount = 0;
    SetReceivedResourceCount(0);
    StartSaturationChange(0.0f);
}

void Facility::Recycle()
{
    Pool->DisableObject(&GetGameObject());
}

} // namespace game
