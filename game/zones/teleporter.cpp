/*
 * Runs a gate that first takes payment and then moves the player. Enter and exit contacts start
 * and end the stay; Update does the rest, choosing between paying and teleporting when the timer
 * fills. A coin goes out through SendCoin and is counted through OnCoinLanded or SettleLostCoins,
 * both ending in ReceiveMoney, which unlocks at the full price. The sent and landed counts and
 * Unlocked belong to the class, while the timer and the coins in flight belong to each gate. Start
 * must run before the save is restored.
 */
#include "game/zones/teleporter.h"

#include "game/core/game_object_pool.h"
#include "game/core/gameplay_events.h"
#include "game/player/follow_camera.h"
#include "game/player/player.h"
#include "game/production/progress_bar.h"
#include "game/production/resource.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"
#include "platform/assets/component_needs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/haptics.h"
#include "platform/ui/world_text.h"

#include <algorithm>
#include <string>

namespace game
{

void Teleporter::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this); // the player walks into it
    // With a price of 0, a new game would pass the received >= Price test in OnSaveLoaded as 0 >=
    // 0 and start unlocked.
    Field(v, "Price", Price, platform::AtLeast(1));
    Field(v, "TeleportToZone", TeleportToZone);
    Field(v, "RendererInstance", RendererInstance, platform::Required);
    Field(v, "LightConeInstance", LightConeInstance, platform::Required);
    Field(v, "ParticleInstance", ParticleInstance, platform::Required);
    Field(v, "ProgressBarReference", ProgressBarReference, platform::Required);
    Field(v, "PriceCalloutAnimation", PriceCalloutAnimation, platform::Required);
    Field(v, "PriceCalloutDisappearClip", PriceCalloutDisappearClip, platform::Required);
    Field(v, "PriceText", PriceText, platform::Required);
    Field(v, "TransitionGameObject", TransitionGameObject);
    Field(v, "TransitionAnimation", TransitionAnimation);
    Field(v, "TransitionAnimationClip", TransitionAnimationClip);
    Field(v, "DisabledColor", DisabledColor);
    Field(v, "EnabledColor", EnabledColor);
    Field(v, "DropMoneyMaxInterval", DropMoneyMaxInterval, platform::Above(0));
    Field(v, "DropMoneyMinInterval", DropMoneyMinInterval, platform::Above(0));

    State(v, "ReceivedMoney", static_cast<const std::uint32_t&>(_receivedMoney));
    State(v, "SentMoney", static_cast<const std::uint32_t&>(_sentMoney));
    State(v, "PlayerIsInsideTheZone", _timer.PlayerInside());
    State(v, "TimerEnabled", _timer.Enabled());
    State(v, "TimerElapsed", _timer.Elapsed());
    State(v, "AddingMoney", _addingMoney);
    State(v, "TeleportInitiated", _teleportInitiated);
}

// Reports the first problem found. The checks that need nothing from the scene come first, so they
// also run for a prefab on its own.
platform::ContentProblem Teleporter::CheckContent() const
{
    if (DropMoneyMinInterval > DropMoneyMaxInterval)
        return {"DropMoneyMinInterval", "the full-speed interval must not be longer than the first one (" +
                                            std::to_string(DropMoneyMaxInterval) + " s)"};
    if (PriceCalloutAnimation && PriceCalloutDisappearClip &&
        !PriceCalloutAnimation->HasState(PriceCalloutDisappearClip->StateName()))
        return {"PriceCalloutDisappearClip", "the call-out's animation does not play this clip"};
    // The transition and the target zone are the scene's: a prefab tried out on its own has neither.
    const Locator* locator = nullptr;
    if (platform::ContentProblem p = Locator::CheckInScene(*this, locator))
        return p;
    if (!locator)
        return {};
    if (!TransitionGameObject)
        return {"TransitionGameObject", "needs the screen transition it shows when it teleports"};
    if (!TransitionAnimation)
        return {"TransitionAnimation", "needs the transition's animation"};
    if (!TransitionAnimationClip)
        return {"TransitionAnimationClip", "needs the transition's clip (half its length is the delay)"};
    if (!TransitionAnimation->HasState(TransitionAnimationClip->StateName()))
        return {"TransitionAnimationClip", "the transition's animation does not play this clip"};
    if (!locator->Zone(TeleportToZone).Data)
        return {"TeleportToZone", "the locator has no tuning data (start position) for the " +
                                      std::string(platform::EnumName(TeleportToZone)) + " zone"};
    return {};
}

// The first enable comes before Start, when the shader ids are not yet set, so _started is still
// false and no redress is asked for; later enables ask for one.
void Teleporter::OnEnable()
{
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& data, bool found) { OnSaveLoaded(data, found); }));
    KeepWhileEnabled(TeleporterUnlocked.Subscribe([this] { OnTeleporterUnlocked(); }));
    // A hidden gate misses the unlock; and its call-out's clip starts over when it is shown. So a
    // gate shown again dresses itself once its parts are all enabled, on its next frame.
    _redress = _started;
}

void Teleporter::Start()
{
    // Before the restore, which dresses the gate with these.
    SaturationPropertyId = platform::Shader::PropertyToID("_Saturation");
    TintPropertyId = platform::Shader::PropertyToID("_Tint");
    if (const ZoneData* zone = Locator::Instance()->Zone(TeleportToZone).Data)
        _targetPosition = zone->StartPosition;
    _started = true;
}

// Leaving ends the payment and restarts the speed-up from zero, so a returning player pays slowly
// again. Coins already in flight still land and a teleport already begun still finishes, because
// neither depends on the player being inside.
void Teleporter::SetPlayerIsInsideTheZone(bool value)
{
    _timer.SetPlayerInside(value);
    if (!value)
    {
        _addingMoney = false;
        _elapsedSincePlayerInside = 0.0f;
    }
}

void Teleporter::StopAndResetTimer()
{
    _timer.StopAndReset();
}

void Teleporter::SetReceivedMoney(std::uint32_t value)
{
    _receivedMoney = value;
    ShowPrice();
}

void Teleporter::ShowPrice()
{
    // Remembered per gate because the landed count is shared: when one gate takes a coin, the
    // other sees the mismatch in Update and redraws its own text.
    _priceShownFor = _receivedMoney;
    // Both numbers are unsigned, so the min keeps an overpaid count from wrapping: with a price of
    // 1500, 400 received shows 1100 and 1600 received shows 0.
    if (PriceText)
        PriceText->Value = std::to_string(Price - std::min<std::uint32_t>(_receivedMoney, Price));
}

void Teleporter::Update()
{
    const float dt = platform::Time::DeltaTime();
    if (_priceShownFor != _receivedMoney)
        ShowPrice();
    if (_redress)
    {
        _redress = false;
        Toggle(Unlocked);
    }
    if (_timer.PlayerInside())
        _elapsedSincePlayerInside += dt;

    if (_timer.Advance(dt) == ZoneTimerOutcome::Filled)
    {
        if (Unlocked)
            BeginTeleport();
        else if (!_addingMoney)
        {
            // The timer stays full and on while the player stays; the first coin leaves now.
            _addingMoney = true;
            _addingMoneyElapsed = DropMoneyMaxInterval;
            _addingMoneyInterval = DropMoneyMaxInterval;
        }
    }

    // A trip begun above counts this frame's time too, so with a delay of 0 it ends in the same
    // Update whenever dt is above zero.
    if (_teleportInitiated)
    {
        _teleportDelayElapsed += dt;
        if (_teleportDelayElapsed > _teleportDelay)
            FinishTeleport();
    }

    SettleLostCoins();

    Player* player = Locator::Instance()->PlayerInstance;
    // _sentMoney includes the coins in flight, so sending stops at the price without waiting for
    // landings: at 1500 sent and 1490 landed, no further coin leaves. An empty wallet only pauses
    // payment; _addingMoney stays set, so coins flow again if money arrives during the stay.
    if (!_addingMoney || Unlocked || _sentMoney >= Price || !player || player->Money() == 0)
        return;
    _addingMoneyElapsed += dt;
    if (_addingMoneyInterval <= _addingMoneyElapsed)
        SendCoin();
}

float Teleporter::TeleportDelay() const
{
    if (!TransitionAnimation || !TransitionAnimationClip)
        return 0.0f;
    return 0.5f * TransitionAnimation->ClipLength(TransitionAnimationClip->StateName());
}

void Teleporter::BeginTeleport()
{
    // Stopped first, so a player who stays on the gate during the transition does not fill the
    // timer again.
    StopAndResetTimer();
    const Locator& locator = *Locator::Instance();
    locator.SetJoystickEnabled(false);
    if (TransitionGameObject)
        TransitionGameObject->SetActive(true);
    if (TransitionAnimation && TransitionAnimationClip)
    {
        // From its start every time: a clip cut short by a quick second teleport would not wipe.
        TransitionAnimation->Stop();
        TransitionAnimation->Play(TransitionAnimationClip->StateName());
    }
    _teleportInitiated = true;
    _teleportDelayElapsed = 0.0f;
    _teleportDelay = TeleportDelay();
    GameplayEvents::TeleportStarted.Raise(TeleportToZone);
}

void Teleporter::FinishTeleport()
{
    _teleportInitiated = false;
    _teleportDelayElapsed = 0.0f;
    const Locator& locator = *Locator::Instance();
    // The carried stack rides on the player's pivot, so it arrives with the player.
    if (locator.PlayerInstance)
        locator.PlayerInstance->GetTransform().SetPosition(_targetPosition);
    if (locator.FollowCameraInstance)
        locator.FollowCameraInstance->SetPositionInstant();
    locator.SetJoystickEnabled(true);
}

// Launches a pooled coin and then charges the wallet. Update has already checked that the player
// exists and has money, so the player is used here without a test.
void Teleporter::SendCoin()
{
    const Locator& locator = *Locator::Instance();
    GameObjectPool* pool = locator.PoolMoney;
    Player& player = *locator.PlayerInstance;
    platform::GameObject* object = pool ? pool->EnableOrCreateObject() : nullptr;
    Resource* coin = object ? object->GetComponent<Resource>() : nullptr;
    if (!coin)
    {
        platform::Log::Error("The teleporter has no money pool to take coins from");
        _addingMoney = false;
        return;
    }
    coin->GetTransform().SetPosition(player.ResourceStackPivot->Position());
    coin->Pool = pool;
    // Listed before the flight starts, because OnCoinLanded counts a coin only if it finds it
    // here.
    _coinsInFlight.push_back(coin);
    coin->StartMoveToTarget(&GetTransform(), false, glm::vec3(0.0f), CoinFlightDuration,
                            {[this, coin] { OnCoinLanded(coin); }});
    // The last coin takes this from 1499 to 1500, and the record written below then restores as an
    // unlocked gate even if that coin never lands.
    _sentMoney = _sentMoney + 1;
    // Written before the wallet saves its lower balance: the coin is paid once it has left.
    SaveLoad::Data().TeleporterReceivedMoney = _sentMoney;
    player.RemoveMoney(1);
    CoinSent.Raise(_sentMoney, Price);
    // Time beyond the interval is dropped and Update sends at most one coin a frame, so the frame
    // rate also limits the paying speed.
    _addingMoneyElapsed = 0.0f;
    // Time spent past the full timer, halved, so the speed-up takes two seconds. With the default
    // intervals, 2 s inside less the 1 s timer gives t = 0.5 and an interval of 0.25 - 0.23 * 0.5
    // = 0.135 s; from 3 s on it is 0.02 s.
    const float t = std::clamp((_elapsedSincePlayerInside - _timer.Elapsed()) * 0.5f, 0.0f, 1.0f);
    _addingMoneyInterval = DropMoneyMaxInterval + (DropMoneyMinInterval - DropMoneyMaxInterval) * t;
}

// Being in the list is what marks a coin as not yet counted, so a coin settled earlier adds
// nothing here; it is recycled in either case.
void Teleporter::OnCoinLanded(Resource* coin)
{
    const auto it = std::find(_coinsInFlight.begin(), _coinsInFlight.end(), coin);
    const bool counted = it == _coinsInFlight.end(); // settled already, when it went away mid-flight
    if (!counted)
    {
        _coinsInFlight.erase(it);
        ReceiveMoney();
    }
    coin->Recycle();
}

void Teleporter::SettleLostCoins()
{
    for (std::size_t i = 0; i < _coinsInFlight.size();)
    {
        Resource* coin = _coinsInFlight[i];
        if (coin->Moving() && coin->GetGameObject().ActiveInHierarchy())
        {
            ++i;
            continue;
        }
        // The index stays where it is, because erasing moves the next coin into this slot.
        _coinsInFlight.erase(_coinsInFlight.begin() + static_cast<std::ptrdiff_t>(i));
        ReceiveMoney();
    }
}

void Teleporter::ReceiveMoney()
{
    SetReceivedMoney(_receivedMoney + 1u);
    SaveData& data = SaveLoad::Data();
    // The record already counts this coin: it was written when the coin left the wallet.
    if (_receivedMoney >= Price && !Unlocked)
    {
        _addingMoney = false;
        // Set before the event is raised, because each subscribed gate reads Unlocked to choose
        // its look.
        Unlocked = true;
        TeleporterUnlocked.Raise();
        data.TeleporterUnlocked = true;
        GameplayEvents::Purchased.Raise("purchase:teleporter", 1.0f);
    }
    SaveLoad::MarkChanged();
}

void Teleporter::Toggle(bool toggle)
{
    const glm::vec4 color = toggle ? EnabledColor : DisabledColor;
    const float saturation = toggle ? 1.0f : 0.0f;
    if (toggle && PriceCalloutAnimation && PriceCalloutDisappearClip)
        PriceCalloutAnimation->Play(PriceCalloutDisappearClip->StateName());
    if (RendererInstance)
        RendererInstance->GetMaterial().SetFloat(SaturationPropertyId, saturation);
    if (LightConeInstance)
        LightConeInstance->GetMaterial().SetColor(TintPropertyId, color);
    if (ParticleInstance)
        ParticleInstance->SetEmissionEnabled(toggle);
}

void Teleporter::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    // Without a save file both values are those of a new game: nothing paid, locked. A saved
    // unlock is kept even when the price has since risen above the saved count.
    std::uint32_t received = saveFileFound ? data.TeleporterReceivedMoney : 0;
    bool unlocked = saveFileFound && data.TeleporterUnlocked;
    // A price lowered since the save, or the last coin sent just before a quit: paid is paid.
    if (received >= Price)
    {
        received = Price;
        if (!unlocked)
        {
            unlocked = true;
            // Written to the record so that the next gate to handle this load finds it unlocked
            // and does not raise the purchase event a second time.
            data.TeleporterUnlocked = true;
            GameplayEvents::Purchased.Raise("purchase:teleporter", 1.0f);
            SaveLoad::MarkChanged(); // kept with the event, so a later start does not send it again
        }
    }
    SetReceivedMoney(received);
    // Coins in flight at the time of the save are already in this count, so sent and landed start
    // out equal.
    _sentMoney = received;
    Unlocked = unlocked;
    if (unlocked)
        TeleporterUnlocked.Raise();
    else
        Toggle(false);
}

// Neither money nor the lock is tested here; Update decides when the timer fills, by the state at
// that moment.
void Teleporter::OnPlayerEnter(PlayerContact&)
{
    SetPlayerIsInsideTheZone(true);
}

void Teleporter::OnPlayerExit(PlayerContact&)
{
    SetPlayerIsInsideTheZone(false);
}

} // namespace game
