/*
 * Keeps a pile's value as a count of banknotes and shows as much of it as the grid can hold.
 * AddMoneyToStack raises the count and lays the visible banknotes; while the player stands in the
 * volume, Update takes them off the top and flies them over, and the money is credited when a
 * flight ends. A pile larger than its grid puts several banknotes' value into one flight, so the
 * count and the length of MoneyList can differ. Setup is lazy: the public operations run it before
 * they touch the pool or the glow.
 */
#include "game/facilities/money_stack.h"

#include "game/core/game_object_pool.h"
#include "game/data/money.h"
#include "game/production/resource.h"
#include "game/production/scale_animator.h"
#include "game/world/locator.h"
#include "platform/assets/component_needs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace game
{
namespace
{
glm::vec3 HalfExtentsOf(const platform::GameObject& banknote)
{
    // A banknote with nothing to show has no size: the pile lays it where the grid starts.
    const Resource* resource = banknote.GetComponent<Resource>();
    return resource->RendererInstance ? resource->RendererInstance->Bounds().Extents : glm::vec3(0.0f);
}
} // namespace

void MoneyStack::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this); // the player walks into it
    Field(v, "XCount", XCount, platform::AtLeast(1));         // the grid divides by both counts
    Field(v, "ZCount", ZCount, platform::AtLeast(1));
    Field(v, "MaxLayers", MaxLayers, platform::AtLeast(1));
    Field(v, "GlowRenderer", GlowRenderer);

    State(v, "MoneyCount", _banknotes);
    // The two counts part once the grid is full: 100 banknotes on a grid with room for 60 give a
    // MoneyCount of 100 and a LaidCount of 60.
    State(v, "LaidCount", static_cast<std::uint32_t>(MoneyList.size()));
    State(v, "BeingCollected", _moneyIsBeingCollected);
    State(v, "CollectionElapsed", _moneyCollectionElapsed);
}

platform::ContentProblem MoneyStack::CheckContent() const
{
    // A layer's size is kept to 8 bits.
    if (XCount * ZCount > 255)
        return {"ZCount", "XCount x ZCount must be at most 255"};
    return {};
}

// On a 3 by 2 grid a layer holds 6, so banknote 5 is at column 2, row 1, layer 0, and banknote 7
// at column 1, row 0, layer 1. The result holds column, row, layer in that order, so its z is the
// height.
glm::ivec3 MoneyStack::GridCell(std::size_t k, std::uint8_t xCount, std::uint8_t zCount)
{
    // The per-layer count is kept to 8 bits, as the grid's own arithmetic always was.
    const auto perLayer = static_cast<std::uint8_t>(xCount * zCount);
    return {static_cast<int>(k % xCount), static_cast<int>((k % perLayer) / xCount),
            static_cast<int>(k / perLayer)};
}

void MoneyStack::InitializeIfNotInitialized()
{
    if (_initialized)
        return;
    MoneyList.clear();
    GameObjectPool* pool = Locator::Instance()->PoolMoney;
    const glm::vec3 e0 = HalfExtentsOf(pool->TemplateObject(0));
    // Centres the grid on the pile. With a half width of 0.5 and 3 columns the x offset is 1,
    // which puts the columns at -1, 0 and 1. The negative y offset lifts the lowest layer by half
    // a banknote, so it rests on the pile's origin.
    _stackAreaOffset = {e0.x * XCount - e0.x, 0.0f - e0.y, e0.z * ZCount - e0.z};
    if (!_colliderInstance)
        _colliderInstance = GetGameObject().GetComponent<platform::BoxCollider>();
    if (_colliderInstance)
    {
        // The volume is the grid's footprint plus 1 unit on every side, and it reaches from 0 to 2
        // in height. With the same 3 columns it is 5 wide.
        _colliderInstance->Size = {2.0f * e0.x * XCount + 2.0f, 2.0f, 2.0f * e0.z * ZCount + 2.0f};
        _colliderInstance->Center = {0.0f, 1.0f, 0.0f};
    }
    _glowAlphaId = platform::Shader::PropertyToID("_Alpha");
    _initialized = true;
}

std::size_t MoneyStack::GridCapacity() const
{
    return std::size_t(XCount) * ZCount * MaxLayers;
}

// The current length of MoneyList is the index of the new banknote, so the list must stay gapless
// and change only at its end. The cell is added to the pile's world position without its rotation,
// so rows follow the world axes.
void MoneyStack::LayBanknote()
{
    GameObjectPool* pool = Locator::Instance()->PoolMoney;
    const std::size_t k = MoneyList.size();
    platform::GameObject* banknote = pool->EnableOrCreateObject();
    platform::Transform& t = banknote->GetTransform();
    t.SetRotation(platform::EulerToQuat({0.0f, platform::Random::Range(-20.0f, 20.0f), 0.0f}));
    banknote->GetComponent<Resource>()->Pool = pool;
    const glm::vec3 e = HalfExtentsOf(*banknote);
    const glm::ivec3 cell = GridCell(k, XCount, ZCount);
    t.SetPosition(GetTransform().Position() +
                  glm::vec3(2.0f * e.x * static_cast<float>(cell.x) - _stackAreaOffset.x,
                            2.0f * e.y * static_cast<float>(cell.z) - _stackAreaOffset.y,
                            2.0f * e.z * static_cast<float>(cell.y) - _stackAreaOffset.z));
    MoneyList.push_back(banknote);
}

void MoneyStack::AddMoneyToStack(std::uint32_t count)
{
    if (count == 0)
        return;
    InitializeIfNotInitialized();
    // Never wraps: a pile that reached the top keeps it, as the wallet does.
    _banknotes = count > UINT32_MAX - _banknotes ? UINT32_MAX : _banknotes + count;
    // Only the part that fits is laid; the rest exists as a number until collection makes room.
    const std::size_t laid = std::min<std::size_t>(_banknotes, GridCapacity());
    bool announced = false;
    while (MoneyList.size() < laid)
    {
        LayBanknote();
        MoneyAdded.Raise();
        announced = true;
    }
    // On a full grid nothing new is laid, yet the pile did gain value, so the event is raised once
    // all the same.
    if (!announced)
        MoneyAdded.Raise();
    for (platform::GameObject* banknote : MoneyList)
        if (ScaleAnimator* punch = banknote->GetComponent<Resource>()->ScaleAnimatorInstance)
            punch->PlayScaleAnimation();
    LerpGlowAlpha(ActiveGlowAlpha);
}

void MoneyStack::Update()
{
    // Nothing to do before the first banknote or glow, and both set the pile up: an empty pile
    // never reaches for the money pool.
    const float dt = platform::Time::DeltaTime();
    // The collecting flag outlives an empty pile: money laid while the player still stands there
    // starts to leave without a new entry.
    if (_moneyIsBeingCollected && !MoneyList.empty())
    {
        _moneyCollectionElapsed += dt;
        if (_moneyCollectionElapsed > MoneyCollectionInterval)
        {
            // A pile fuller than its grid sends its value in at most a grid's worth of flights.
            // The share only grows while the player stays, so the pile as it was when they came
            // empties in at most a grid's worth of flights.
            const auto capacity = static_cast<std::uint32_t>(GridCapacity());
            // The division rounds up: 150 banknotes on a grid of 60 give a share of 3. Keeping the
            // largest share stops the flights from shrinking as the pile does.
            _share = std::max(_share, _banknotes / capacity + (_banknotes % capacity != 0 ? 1u : 0u));
            // The last flight may carry less: with a share of 3, a pile of 149 sends 49 full
            // flights and then one of 2.
            const std::uint32_t share = std::min(_share, _banknotes);
            platform::GameObject* banknote = MoneyList.back();
            MoneyList.pop_back();
            _banknotes -= std::min(share, _banknotes);
            _banknotesInFlight += share;
            Resource* resource = banknote->GetComponent<Resource>();
            PlayerContact* player = Locator::Instance()->PlayerAsContact();
            resource->StartMoveToTarget(player->MoneyTarget(), false, glm::vec3(0.0f), 0.25f,
                                        {[resource] { resource->Recycle(); },
                                         [this, player, share]
                                         {
                                             _banknotesInFlight -= std::min(share, _banknotesInFlight);
                                             player->CollectMoney(share > UINT32_MAX / BanknoteWorth
                                                                      ? UINT32_MAX
                                                                      : BanknoteWorth * share);
                                         }});
            // The grid stays full while the value under it lasts, and shows no more than is left.
            const std::size_t shown = std::min<std::size_t>(_banknotes, capacity);
            // Refilling raises no MoneyAdded, since the value was already in the pile. Going from
            // 60 to 57 with a share of 3, the flight took one banknote off and the loop below
            // removes two more.
            if (MoneyList.size() < shown)
                LayBanknote();
            while (MoneyList.size() > shown)
            {
                Locator::Instance()->PoolMoney->DisableObject(MoneyList.back());
                MoneyList.pop_back();
            }
            if (MoneyList.empty())
            {
                LerpGlowAlpha(0.0f);
                _share = 1;
            }
            // Starting from zero, not carrying the excess over, limits collection to one flight
            // per frame, however long the frame was.
            _moneyCollectionElapsed = 0.0f;
        }
    }
    if (_glowAlphaLerping)
    {
        _glowAlphaLerpElapsed += dt;
        platform::Material& glow = GlowRenderer->GetMaterial();
        glow.SetFloat(_glowAlphaId,
                      _glowFrom + (_glowTo - _glowFrom) *
                                      std::min(1.0f, _glowAlphaLerpElapsed / GlowAlphaLerpDuration));
        // The exact target is written at the end, which also makes the comparison with zero below
        // reliable. The glow object is hidden only after it has faded out.
        if (_glowAlphaLerpElapsed > GlowAlphaLerpDuration)
        {
            glow.SetFloat(_glowAlphaId, _glowTo);
            _glowAlphaLerping = false;
            if (_glowTo == 0.0f)
                GlowRenderer->GetGameObject().SetActive(false);
        }
    }
}

void MoneyStack::LerpGlowAlpha(float to)
{
    InitializeIfNotInitialized();
    if (!GlowRenderer)
        return;
    GlowRenderer->GetGameObject().SetActive(true);
    // The fade starts from the alpha on the material, so turning round halfway causes no jump.
    _glowFrom = GlowRenderer->GetMaterial().GetFloat(_glowAlphaId);
    if (std::abs(_glowFrom - to) < 0.01f)
        return;
    _glowTo = to;
    _glowAlphaLerpElapsed = 0.0f;
    _glowAlphaLerping = true;
}

// Banknotes already in flight have left MoneyList, so they are untouched here and still pay on
// arrival.
void MoneyStack::EmptyStack()
{
    InitializeIfNotInitialized();
    GameObjectPool* pool = Locator::Instance()->PoolMoney;
    for (std::size_t i = MoneyList.size(); i-- > 0;)
        pool->DisableObject(MoneyList[i]);
    LerpGlowAlpha(0.0f);
    MoneyList.clear();
    _banknotes = 0;
    _share = 1;
}

// The cleared timer makes the first banknote wait a full interval after the player comes in.
void MoneyStack::StartGettingMoneyFromStack()
{
    InitializeIfNotInitialized();
    _moneyCollectionElapsed = 0.0f;
    _moneyIsBeingCollected = true;
}

void MoneyStack::StopGettingMoneyFromStack()
{
    InitializeIfNotInitialized();
    _moneyIsBeingCollected = false;
    _moneyCollectionElapsed = 0.0f;
    // The next visit works out its share afresh from what the pile holds then.
    _share = 1;
}

void MoneyStack::OnPlayerEnter(PlayerContact&)
{
    StartGettingMoneyFromStack();
}

void MoneyStack::OnPlayerExit(PlayerContact&)
{
    StopGettingMoneyFromStack();
}

} // namespace game
