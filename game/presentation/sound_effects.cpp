/*
 * Answers gameplay events with cues from `Cues` and moves music and ambience along with the
 * player's zone. OnEnable wires the events to small handlers, which end in Play; Play drops
 * everything until the first Update sets `_live`. Music and ambience go through EnterZone instead,
 * which is not held back by `_live`, so they can begin in Start. Panels raise no event here: Start
 * records whether each one is open, and LateUpdate compares against that record.
 */
#include "game/presentation/sound_effects.h"

#include "game/core/gameplay_events.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/sound_cues.h"
#include "game/tutorial/onboarding.h"
#include "game/world/locator.h"
#include "game/zones/teleporter.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/observable_list.h"
#include "platform/ui/button.h"

#include <algorithm>

namespace game
{

void SoundEffects::Reflect(platform::FieldVisitor& v)
{
    // Required because the handlers, Awake and EnterZone all read through Cues without a null
    // check.
    Field(v, "Cues", Cues, platform::Required);
    Field(v, "StartZone", StartZone);
    Field(v, "Panels", Panels);

    State(v, "Zone", _zone);
    State(v, "BankBytes", static_cast<std::uint32_t>(_bankBytes));
}

// The handlers capture `this`, so no subscription may outlive the component; each connection is
// handed to KeepWhileEnabled for that reason.
void SoundEffects::OnEnable()
{
    KeepWhileEnabled(BuildingSite::WoodAdded.Subscribe([this](BuildingSite*) { Play(Cues->WoodInPlot); }));
    KeepWhileEnabled(
        BuildingSite::BuildingBuilt.Subscribe([this](std::int32_t, Facility*) { Play(Cues->Built); }));
    KeepWhileEnabled(Facility::CalloutAppeared.Subscribe([this](Facility*) { Play(Cues->Callout); }));
    KeepWhileEnabled(MoneyStack::MoneyAdded.Subscribe([this] { Play(Cues->VisitorPays); }));
    KeepWhileEnabled(Player::PlayerMoneyIncreased.Subscribe([this] { Play(Cues->Coin, 1.0f, Wobble()); }));
    KeepWhileEnabled(Player::HoverboardModeChanged.Subscribe(
        [this](bool on) { Play(on ? Cues->HoverboardOn : Cues->HoverboardOff); }));
    KeepWhileEnabled(AnalyticsIntegration::DesignEventSent.Subscribe([this](std::string_view id, float)
                                                                     { OnDesignEvent(id); }));
    KeepWhileEnabled(platform::Button::Tapped.Subscribe([this](platform::Button&, bool clicked)
                                                        { Play(clicked ? Cues->Tap : Cues->Refused); }));
    KeepWhileEnabled(Teleporter::CoinSent.Subscribe(
        [this](std::uint32_t sent, std::uint32_t price)
        {
            // The pitch climbs with the part of the price already sent: 25 of 100 gives 0.25, so a
            // quarter of GatePitchRise is added to 1. Coins sent beyond the price count as fully
            // paid, and so does a price of 0, which also avoids dividing by zero.
            const float paid = price > 0 ? float(std::min(sent, price)) / float(price) : 1.0f;
            Play(Cues->GateCoin, 1.0f, 1.0f + Cues->GatePitchRise * paid);
        }));
    KeepWhileEnabled(Teleporter::TeleporterUnlocked.Subscribe([this] { Play(Cues->GateOpen); }));
    KeepWhileEnabled(GameplayEvents::TeleportStarted.Subscribe(
        [this](ZoneTypes to)
        {
            Play(Cues->Trip);
            EnterZone(to, Cues->ZoneFade);
        }));
    KeepWhileEnabled(
        Onboarding::StageChanged.Subscribe([this](OnboardingStages) { Play(Cues->TutorialStep); }));
    // The stack belongs to one player object, so that player must be in the Locator by now;
    // otherwise stack sounds are left out until the next OnEnable.
    if (const Locator* locator = Locator::Instance(); locator && locator->PlayerInstance)
        KeepWhileEnabled(locator->PlayerInstance->CollectedResources.CollectionChanged.Subscribe(
            [this](const platform::CollectionChange& c) { OnStackChanged(c); }));
}

void SoundEffects::Awake()
{
    // Rendered with the scene's load, before the first frame, so no sound is made in the middle of
    // play; on the desktop the load runs beside the window's opening instead of before the first frame.
    _bankBytes = 0;
    const std::vector<const platform::SoundClip*> clips = Cues->AllClips();
    for (const platform::SoundClip* clip : clips)
        _bankBytes += clip->Bytes();
    platform::Log::Info("Sound bank: {} sounds, {} KiB", clips.size(), _bankBytes / 1024);
}

void SoundEffects::Start()
{
    // Each panel's present state is recorded, so one that is already open makes no sound at the
    // first LateUpdate. A panel listed twice would sound twice, so `Panels` should hold only those
    // not named here.
    _panels.clear();
    const Locator& locator = *Locator::Instance();
    for (platform::GameObject* panel :
         {locator.UIBuyHoverboardPanel, locator.UIPlayerUpgradePanel, locator.UIChefUpgradePanel,
          locator.UIBarristaUpgradePanel, locator.UIWoodcutterUpgradePanel, locator.UIHelperUpgradePanel,
          locator.UIForestHelperPurchasePanel, locator.UIBeachHelperPurchasePanel,
          locator.UIForestHouseUpgradePanel, locator.UIBeachHouseUpgradePanel})
        if (panel)
            _panels.push_back({panel, panel->ActiveInHierarchy()});
    for (platform::GameObject* panel : Panels)
        if (panel)
            _panels.push_back({panel, panel->ActiveInHierarchy()});

    _zone = StartZone;
    EnterZone(StartZone, 0.5f);
}

void SoundEffects::Update()
{
    // Nothing sets this back to false, so a component that is disabled and enabled again is heard
    // at once.
    _live = true;
}

void SoundEffects::LateUpdate()
{
    for (WatchedPanel& panel : _panels)
    {
        // Only the state at this point of the frame counts: a panel opened and closed again
        // between two checks makes no sound.
        const bool open = panel.Object->ActiveInHierarchy();
        if (open != panel.Open)
            Play(open ? Cues->PanelOpen : Cues->PanelClose);
        panel.Open = open;
    }
}

void SoundEffects::Play(const platform::Sound* sound, float volume, float pitch) const
{
    if (_live && sound)
        (void)platform::Audio::Play(sound->Clip(), volume, pitch);
}

void SoundEffects::EnterZone(ZoneTypes zone, float fade)
{
    // Any zone but Beach gets the forest tracks. Unlike in Play, a missing sound is not tolerated
    // here: all four tracks must be set in Cues.
    _zone = zone;
    const bool beach = zone == ZoneTypes::Beach;
    platform::Audio::SetMusic(&(beach ? Cues->BeachMusic : Cues->ForestMusic)->Clip(), fade);
    platform::Audio::SetAmbience(&(beach ? Cues->BeachAmbience : Cues->ForestAmbience)->Clip(), fade);
}

void SoundEffects::OnStackChanged(const platform::CollectionChange& change)
{
    const Locator* locator = Locator::Instance();
    const std::size_t count =
        locator && locator->PlayerInstance ? locator->PlayerInstance->CollectedResources.Count() : 0;
    // With a step of 0.05 and 4 items carried the pitch is 1.2; MaxStackPitch caps it for tall
    // stacks. Without a player the count is 0 and the pitch starts from 1.
    const float rise = std::min(Cues->MaxStackPitch, 1.0f + Cues->StackPitchStep * float(count));
    switch (change.Action)
    {
    case platform::CollectionChange::Kind::Add:
        Play(Cues->PickUp, 1.0f, rise);
        break;
    case platform::CollectionChange::Kind::Remove:
        Play(Cues->Drop, 1.0f, rise);
        break;
    case platform::CollectionChange::Kind::Reset:
        Play(Cues->Drop, 1.0f, 0.8f);
        break;
    }
}

// Ids that match neither test are silent, such as the "built:..." that BuildingSite sends: that
// moment already has its cue through BuildingBuilt.
void SoundEffects::OnDesignEvent(std::string_view id)
{
    // Every purchase reports itself as "purchase:...". The gate's is its opening, heard from its
    // own event; the tutorial's end is its last step.
    if (id == Onboarding::CompletedEvent)
        Play(Cues->TutorialDone);
    else if (id.starts_with("purchase:") && id != "purchase:teleporter")
        Play(Cues->Purchase);
}

float SoundEffects::Wobble()
{
    // A coin run sounds alive when no two coins are quite alike: up to 6 % either way.
    _wobble = _wobble * 1664525u + 1013904223u;
    // The unsigned multiplication wraps at 32 bits, which is the generator's modulus. The top 24
    // bits are used because the low bits of such a generator repeat quickly, and a float holds 24
    // bits exactly. A shifted value of 8388608 is half the range and gives a pitch of 1.0.
    return 0.94f + 0.12f * float(_wobble >> 8) / float(1u << 24);
}

} // namespace game
