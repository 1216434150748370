#include "game/facilities/building_site.h"

#include "game/core/game_object_pool.h"
#include "game/core/gameplay_events.h"
#include "game/facilities/facility.h"
#include "game/production/progress_bar.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/assets/component_needs.h"
#include "platform/assets/prefab.h"
#include "platform/assets/registry.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/world_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game
{
namespace
{
constexpr const char* NotInSave = "This building site is not added to the save data, could not be found";
} // namespace

void BuildingSite::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this); // the player walks into it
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

    State(v, "RemainingWood", _remainingWood);
    State(v, "Progress", _progress);
}

platform::ContentProblem BuildingSite::CheckContent() const
{
    const Locator* locator = nullptr;
    if (platform::ContentProblem problem = Locator::CheckInScene(*this, locator); problem || !locator)
        return problem;
    // Up to which level the site can build: a pool missing for a level, or a level the tuning does not
    // have, would only show when the house is bought up, long into play. That the zone has tuning
    // and pools at all is the locator's own check.
    const ZoneRecord zone = locator->Zone(ZoneOf(BuildingType));
    if (!zone.Data)
        return {};
    std::size_t levels = 1; // one table kind per zone
    if (IsHouse(BuildingType))
    {
        levels = zone.Data->HouseData.size();
        const auto present = std::count_if(zone.HousePools.begin(), zone.HousePools.end(),
                                           [](const GameObjectPool* p) { return p != nullptr; });
        if (static_cast<std::size_t>(present) < levels)
            return {"BuildingType", "the Locator's PoolHouse" + std::string(platform::EnumName(zone.Type)) +
                                        " needs one pool per house level (" + std::to_string(levels) +
                                        " in " + zone.Data->AssetPath() + "); it has " +
                                        std::to_string(present)};
    }
    if (Level >= levels)
        return {"Level", std::to_string(Level) + " is past the top of its ladder (" +
                             std::to_string(levels - 1) + ")"};
    // What comes out of the pools stands here: a table from a house pool, or another zone's house,
    // would be served and paid as the wrong kind.
    const std::string_view kind = platform::EnumName(BuildingType);
    std::vector<const GameObjectPool*> pools(zone.HousePools.begin(), zone.HousePools.end());
    if (!IsHouse(BuildingType))
        pools = {zone.TablePool};
    for (const GameObjectPool* pool : pools)
        for (const platform::Prefab* prefab : pool ? pool->Prefabs : std::vector<const platform::Prefab*>{})
            if (prefab && prefab->RootHas(Facility::TypeName) &&
                prefab->RootFieldText(Facility::TypeName, "Type") != kind)
                return {"BuildingType", pool->GetGameObject().Path() + " holds " + prefab->AssetPath() +
                                            ", a " + prefab->RootFieldText(Facility::TypeName, "Type") +
                                            ", where a " + std::string(kind) + " is built"};
    // A table seats each visitor of a group on a seat of its own: fewer seats than its tuning's
    // capacity would send a visitor to a seat that is not there once the table is built.
    if (!IsHouse(BuildingType))
        if (platform::ContentProblem problem = CheckTableSeats(zone); problem)
            return problem;
    // The facility pays onto its money stack, which lays banknotes from the money pool.
    if (!locator->PoolMoney)
        return {"BuildingType",
                "the Locator has no PoolMoney for the money the facility built here will make"};
    return {};
}

platform::ContentProblem BuildingSite::CheckTableSeats(const ZoneRecord& zone) const
{
    std::size_t capacity = 0;
    for (const FacilityData& level : zone.Data->TableData)
        capacity = std::max<std::size_t>(capacity, level.Capacity);
    for (const platform::Prefab* prefab :
         zone.TablePool ? zone.TablePool->Prefabs : std::vector<const platform::Prefab*>{})
        if (prefab && prefab->RootHas(Facility::TypeName) &&
            prefab->RootFieldCount(Facility::TypeName, "VisitorAnchors") < capacity)
            return {"BuildingType",
                    zone.TablePool->GetGameObject().Path() + " holds " + prefab->AssetPath() +
                        ", a table with " +
                        std::to_string(prefab->RootFieldCount(Facility::TypeName, "VisitorAnchors")) +
                        " seats (VisitorAnchors), where " + zone.Data->AssetPath() + " seats " +
                        std::to_string(capacity) + " visitors at a table"};
    return {};
}

void BuildingSite::OnValidate()
{
    if (RemainingWoodText)
        RemainingWoodText->Value = std::to_string(RequiredWood);
}

GameObjectPool* BuildingSite::PoolFor(std::uint8_t level) const
{
    return Locator::Instance()->Zone(ZoneOf(BuildingType)).FacilityPool(BuildingType, level);
}

std::uint8_t BuildingSite::MaxLevel() const
{
    // A save from a build with more house levels must still load: the level is held to what this
    // build has, pools and tuning alike.
    std::size_t levels = 1; // one table kind per zone, one pool
    if (IsHouse(BuildingType))
    {
        const ZoneRecord zone = Locator::Instance()->Zone(ZoneOf(BuildingType));
        levels = zone.HousePools.size();
        if (zone.Data)
            levels = std::min(levels, zone.Data->HouseData.size());
    }
    return static_cast<std::uint8_t>(levels == 0 ? 0 : std::min<std::size_t>(levels - 1, 255));
}

void BuildingSite::Awake()
{
    _pool = PoolFor(0);
}

void BuildingSite::OnEnable()
{
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
}

void BuildingSite::SetRemainingWood(std::uint16_t value)
{
    _remainingWood = value;
    _progress = static_cast<float>(static_cast<int>(RequiredWood) - static_cast<int>(value)) /
                static_cast<float>(RequiredWood);
    if (RemainingWoodText)
        RemainingWoodText->Value = std::to_string(value);
}

bool BuildingSite::TryFindState(BuildingSiteState*& state) const
{
    // A locator without its save controller finds no record, as a site the save does not list.
    SaveLoad* saves = Locator::Instance()->SaveLoadInstance;
    return saves && saves->TryFindBuildingSiteStateFromSaveData(*this, state);
}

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
        TotalAddedWood =
            static_cast<std::uint16_t>(RequiredWood - RemainingWood()); // nothing flies after a load
        return;
    }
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

void BuildingSite::AddWood()
{
    WoodAdded.Raise(this);
    SetRemainingWood(static_cast<std::uint16_t>(RemainingWood() - 1));
    BuildingSiteState* state = nullptr;
    if (!TryFindState(state))
    {
        platform::Log::Error(NotInSave);
        return;
    }
    state->RemainingWood = RemainingWood();
    SaveLoad::MarkChanged();
}

void BuildingSite::Update()
{
    float v = Bar->Value();
    const float p = _progress;
    if (v < p)
    {
        const float step = std::max(p - v, 0.025f) * 4.0f * platform::Time::DeltaTime();
        v = std::abs(p - v) <= step ? p : v + step;
        Bar->SetValue(v);
        return;
    }
    if (v >= 1.0f)
    {
        Build();
        BuildingSiteState* state = nullptr;
        if (TryFindState(state))
        {
            state->Level = Level;
            state->IsBuilt = IsBuilt;
            SaveLoad::MarkChanged();
        }
        else
        {
            platform::Log::Error(NotInSave);
        }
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
    BuildingBuilt.Raise(GetGameObject().InstanceId(), facility);
    GameplayEvents::SiteBuilt.Raise(BuildingType);
}

void BuildingSite::PlayScaleUp()
{
    if (ScaleAnimation && ScaleUpClip)
        ScaleAnimation->Play(ScaleUpClip->StateName());
}

void BuildingSite::PlayScaleDown()
{
    if (ScaleAnimation && ScaleDownClip)
        ScaleAnimation->Play(ScaleDownClip->StateName());
}

void BuildingSite::OnPlayerEnter(PlayerContact& player)
{
    player.StartBuilding(*this);
    PlayScaleUp();
}

void BuildingSite::OnPlayerExit(PlayerContact& player)
{
    // The player shrinks the site it remembers: it may have let go of this one when it was built.
    player.StopBuilding();
}

} // namespace game
