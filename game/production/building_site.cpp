/*
 * Collects wood for a plot and replaces it with a pooled facility once its bar is full. AddWood
 * lowers the remaining count and saves; SetRemainingWood turns that count into `_progress`; Update
 * slides the bar towards it and calls Build when the bar, not the count, reaches 1. OnSaveLoaded
 * restores either the unfinished count or the finished facility. After building, by either route,
 * the site switches itself off.
 */
#include "game/production/building_site.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/facilities/facility.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/haptic_feedback.h"
#include "game/production/progress_bar.h"
#include "game/services/game_object_pool.h"
#include "game/services/locator.h"
#include "game/services/save_load.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/assets/registry.h"
#include "platform/ui/world_text.h"

namespace game
{
namespace
{
constexpr const char* NotInSave = "This building site is not added to the save data, could not be found";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold.
std::string LowerCase(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
} // namespace

void BuildingSite::Reflect(platform::FieldVisitor& v)
{
    Field(v, "BuildingType", BuildingType);
    Field(v, "RequiredWood", RequiredWood, platform::AtLeast(1)); // the bar's fill divides by it
    Field(v, "Bar", Bar, platform::Required);
    Field(v, "RemainingWoodText", RemainingWoodText);
    Field(v, "ExitPointWhenBuilt", ExitPointWhenBuilt, platform::Required);
    Field(v, "ScaleAnimation", ScaleAnimation);
    Field(v, "ScaleUpClip", ScaleUpClip);
    Field(v, "ScaleDownClip", ScaleDownClip);
    Field(v, "TotalAddedWood", TotalAddedWood);
    Field(v, "IsBuilt", IsBuilt);
    Field(v, "Level", Level);
}

platform::ContentProblem BuildingSite::CheckContent() const
{
    const Locator* locator = nullptr;
    // Without a locator there is nothing to check the site against, so the result is returned as
    // it is, with or without a problem.
    if (platform::ContentProblem problem = Locator::CheckInScene(*this, locator); problem || !locator)
        return problem;
    // What the site will build from, and up to which level: a missing pool or tuning would only
    // show when the house is built or bought up, long into play.
    const ZoneTypes zone = BuildingType == FacilityTypes::HouseBeach || BuildingType == FacilityTypes::TableBeach
                               ? ZoneTypes::Beach
                               : ZoneTypes::Forest;
    const char* zoneName = zone == ZoneTypes::Forest ? "Forest" : "Beach";
    const ZoneData* data = locator->DataOf(zone);
    if (!data)
        return {"BuildingType", std::string("the Locator has no ") + zoneName + "Data for this site's zone"};
    std::size_t levels = 1;
    if (IsHouse(BuildingType))
    {
        const auto& pools = zone == ZoneTypes::Forest ? locator->PoolHouseForest : locator->PoolHouseBeach;
        levels = data->HouseData.size();
        // Enough entries is not sufficient, none may be null either. With three levels and the
        // pools A, null, B the size passes, the search finds the null, and the message reports 2.
        if (pools.size() < levels || std::find(pools.begin(), pools.end(), nullptr) != pools.end())
            return {"BuildingType", std::string("the Locator's PoolHouse") + zoneName + " needs one pool per house level (" +
                                        std::to_string(levels) + " in " + data->AssetPath() + "); it has " +
                                        std::to_string(std::count_if(pools.begin(), pools.end(),
                                                                     [](const GameObjectPool* p) { return p; }))};
    }
    else if (!(zone == ZoneTypes::Forest ? locator->PoolTableForest : locator->PoolTableBeach))
        return {"BuildingType", std::string("the Locator has no PoolTable") + zoneName + " for this site's table"};
    // Levels count from 0: with three house levels the top is 2, and 3 is refused. A table has one
    // level, so only 0 passes.
    if (Level >= levels)
        return {"Level", std::to_string(Level) + " is past the top of its ladder (" + std::to_string(levels - 1) + ")"};
    // The facility pays onto its money stack, which lays banknotes from the money pool.
    if (!locator->PoolMoney)
        return {"BuildingType", "the Locator has no PoolMoney for the money the facility built here will make"};
    return {};
}

void BuildingSite::OnValidate()
{
    if (RemainingWoodText)
        RemainingWoodText->Value = std::to_string(RequiredWood);
}

// A house level past the end makes `at` throw, so a level that comes from a save must go through
// MaxLevel first.
GameObjectPool* BuildingSite::PoolFor(std::uint8_t level) const
{
    const Locator& locator = *Locator::Instance();
    switch (BuildingType)
    {
    case FacilityTypes::HouseBeach:
        return locator.PoolHouseBeach.at(level);
    case FacilityTypes::HouseForest:
        return locator.PoolHouseForest.at(level);
    case FacilityTypes::TableBeach:
        return locator.PoolTableBeach;
    case FacilityTypes::TableForest:
        return locator.PoolTableForest;
    }
    return nullptr;
}

std::uint8_t BuildingSite::MaxLevel() const
{
    // A save from a build with more house levels must still load: the level is held to what this
    // build has, pools and tuning alike.
    const Locator& locator = *Locator::Instance();
    std::size_t levels = 1;
    switch (BuildingType)
    {
    case FacilityTypes::HouseBeach:
        levels = locator.PoolHouseBeach.size();
        // Missing tuning sets no limit of its own; otherwise the shorter list wins, so 4 pools
        // with 3 tuned levels give a top level of 2.
        if (locator.BeachData)
            levels = std::min(levels, locator.BeachData->HouseData.size());
        break;
    case FacilityTypes::HouseForest:
        levels = locator.PoolHouseForest.size();
        if (locator.ForestData)
            levels = std::min(levels, locator.ForestData->HouseData.size());
        break;
    case FacilityTypes::TableBeach:
    case FacilityTypes::TableForest:
        levels = 1; // one table kind per zone, one pool
        break;
    }
    // An empty list must be caught before the subtraction, as 0 - 1 would wrap to a huge unsigned
    // number. The cap of 255 keeps the cast to 8 bits from cutting the value.
    return static_cast<std::uint8_t>(levels == 0 ? 0 : std::min<std::size_t>(levels - 1, 255));
}

void BuildingSite::Awake()
{
    // Build starts every facility at level 0, so this one pool is enough for it. The Locator must
    // exist before this runs.
    _pool = PoolFor(0);
}

void BuildingSite::OnEnable()
{
    _connections +=
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); });
}

void BuildingSite::OnDisable()
{
    _connections.Clear();
}

// With 10 wood required and 7 remaining, the progress is 3 / 10 = 0.3. Only the target and the
// label change here; the bar itself follows in Update.
void BuildingSite::SetRemainingWood(std::uint16_t value)
{
    _remainingWood = value;
    _progress = static_cast<float>(static_cast<int>(RequiredWood) - static_cast<int>(value)) /
                static_cast<float>(RequiredWood);
    if (RemainingWoodText)
        RemainingWoodText->Value = std::to_string(value);
}

// On success `state` points at the site's record, and what callers write through it is stored by
// the SaveLoad::Save that follows.
bool BuildingSite::TryFindState(BuildingSiteState*& state) const
{
    return Locator::Instance()->SaveLoadInstance->TryFindBuildingSiteStateFromSaveData(*this, state);
}

// Both arguments are ignored: the site looks up its own record. No record means an untouched plot,
// an unfinished one gets its wood back, and a built one gets its facility at once, without the
// event, haptic or analytics that Build sends.
void BuildingSite::OnSaveLoaded(SaveData&, bool)
{
    BuildingSiteState* state = nullptr;
    if (!TryFindState(state))
    {
        IsBuilt = false;
        Level = 0;
        SetRemainingWood(RequiredWood);
        TotalAddedWood = 0;
        return;
    }
    IsBuilt = state->IsBuilt;
    Level = state->Level;
    if (!IsBuilt)
    {
        // A record made before RequiredWood was lowered may miss more wood than the site needs now;
        // taken as it is, the count of sent wood would wrap and the site could never be finished.
        SetRemainingWood(std::min(state->RemainingWood, RequiredWood));
        // With 10 required and 4 remaining, 6 count as added.
        TotalAddedWood =
            static_cast<std::uint16_t>(RequiredWood - RemainingWood()); // nothing flies after a load
        return;
    }
    // Limited before PoolFor is asked. Only the site's own Level changes here, the record keeps
    // the number it was saved with.
    Level = std::min(Level, MaxLevel());
    GameObjectPool* pool = PoolFor(Level);
    platform::GameObject* obj = pool->EnableOrCreateObject();
    Facility* facility = obj->GetComponent<Facility>();
    facility->BuiltFrom = this;
    facility->Pool = pool;
    facility->Level = Level;
    obj->GetTransform().SetPosition(GetTransform().Position());
    GetGameObject().SetActive(false);
}

// Takes one piece of wood off the count. Call it only while some remains: the count is an unsigned
// 16-bit number, and 0 - 1 would become 65535. If the record is missing, the count on the plot
// still drops but nothing is saved.
void BuildingSite::AddWood()
{
    SetRemainingWood(static_cast<std::uint16_t>(RemainingWood() - 1));
    BuildingSiteState* state = nullptr;
    if (!TryFindState(state))
    {
        platform::Log::Error(NotInSave);
        return;
    }
    state->RemainingWood = RemainingWood();
    SaveLoad::Save();
}

void BuildingSite::Update()
{
    float v = Bar->Value();
    const float p = _progress;
    if (v < p)
    {
        // The speed is four times the gap, so the bar slows as it closes in. The floor of 0.025
        // keeps it moving at no less than 0.1 per second, without which it would only creep
        // towards its target.
        const float step = std::max(p - v, 0.025f) * 4.0f * platform::Time::DeltaTime();
        // Lands exactly on the target once a step covers the gap, so a full bar is exactly 1 and
        // passes the test below.
        v = std::abs(p - v) <= step ? p : v + step;
        Bar->SetValue(v);
        // Building waits for a later Update, after the full bar has been set.
        return;
    }
    if (v >= 1.0f)
    {
        // Build sets IsBuilt and Level, so it has to run before they are copied into the record.
        Build();
        BuildingSiteState* state = nullptr;
        if (TryFindState(state))
        {
            state->Level = Level;
            state->IsBuilt = IsBuilt;
            SaveLoad::Save();
        }
        else
        {
            platform::Log::Error(NotInSave);
        }
        // The bar stays full, so a site left active would build again on its next Update.
        GetGameObject().SetActive(false);
    }
}

void BuildingSite::Build()
{
    platform::GameObject* obj = _pool->EnableOrCreateObject();
    obj->GetTransform().SetPosition(GetTransform().Position());
    Facility* facility = obj->GetComponent<Facility>();
    facility->Pool = _pool;
    facility->BuiltFrom = this;
    IsBuilt = true;
    Level = 0;
    PlayHaptic(platform::HapticKind::Failure);
    // Raised after the facility is linked and IsBuilt and Level are set, so listeners find the
    // finished state. SoundEffects plays its cue from this event.
    BuildingBuilt.Raise(GetGameObject().InstanceId(), facility);
    // The type's name is lowered for the id: "HouseForest" becomes "built:houseforest".
    AnalyticsIntegration::SendEvent("built:" + LowerCase(platform::EnumName(BuildingType)), 1.0f);
}

void BuildingSite::PlayScaleUp()
{
    // The animation and its clips are optional; a site without them simply does not scale.
    if (ScaleAnimation && ScaleUpClip)
        ScaleAnimation->Play(ScaleUpClip->StateName());
}

void BuildingSite::PlayScaleDown()
{
    if (ScaleAnimation && ScaleDownClip)
        ScaleAnimation->Play(ScaleDownClip->StateName());
}

} // namespace game
