/*
 * Carries the player's zone, the items in hand and the banknotes waiting at each building site
 * from one run to the next, in a record beside the main save. A loaded save has the record read
 * into _restored, and the next Update puts it back into the scene through GiveBack. Until then
 * _giveBack holds off new pictures, because one of a scene not yet restored would take the place
 * of the record just read. Afterwards TakePicture and LateUpdate keep _picture current and hand it
 * to the file, while writes come with the Saving event, at the end of GiveBack and in OnDestroy.
 */
#include "game/services/side_state.h"

#include "game/data/side_record_file.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/follow_camera.h"
#include "game/player/player.h"
#include "game/production/building_site.h"
#include "game/production/resource.h"
#include "game/services/game_object_pool.h"
#include "game/services/locator.h"
#include "game/services/save_load.h"
#include "game/zones/teleporter.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/services/persistent_data.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace game
{
namespace
{
// Kinds without a pool give null, and GiveBack then leaves the recorded item out.
GameObjectPool* PoolOf(ResourceTypes kind)
{
    const Locator& locator = *Locator::Instance();
    switch (kind)
    {
    case ResourceTypes::Wood:
        return locator.PoolWood;
    case ResourceTypes::Burger:
        return locator.PoolBurger;
    case ResourceTypes::Cocktail:
        return locator.PoolCocktail;
    default:
        return nullptr;
    }
}

// Adds without wrapping round: the room left above a is compared first, so UINT32_MAX - 1 plus 3
// stays at UINT32_MAX instead of becoming 1.
std::uint32_t Add(std::uint32_t a, std::uint32_t b)
{
    return b > UINT32_MAX - a ? UINT32_MAX : a + b;
}
} // namespace

SideState::SideState() = default;
SideState::~SideState() = default;

void SideState::Reflect(platform::FieldVisitor& v)
{
    State(v, "Keeping", _keeping);
    State(v, "ForestMoneyWaiting", _waitingForest.Get());
    State(v, "BeachMoneyWaiting", _waitingBeach.Get());
}

void SideState::OnEnable()
{
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
    // New money on a pile is in the next write at once, not half a second later.
    KeepWhileEnabled(MoneyStack::MoneyAdded.Subscribe(
        [this]
        {
            if (!_giveBack)
                TakePicture();
        }));
    KeepWhileEnabled(SaveLoad::Saving.Subscribe(
        [this]
        {
            // Set before the early return, so that a save asked for while the give-back is still
            // pending is not forgotten: GiveBack sees _keeping at its end and writes then.
            _keeping = true;
            if (!_file || _giveBack)
                return;
            TakePicture();
            _file->Write();
        }));
}

void SideState::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    const platform::PersistentDataFolder folder = platform::PersistentData::GetFolder();
    if (!folder.Ok)
        return; // the save controller says so already
    _file = std::make_unique<SideRecordFile>(folder.Folder);
    const SideReadResult read = _file->Read();
    // Both are needed: without a save file, or with the tutorial unfinished, the game starts over,
    // and old money or items must not turn up in it.
    const bool usable = saveFileFound && data.OnboardingCompleted;
    switch (read.Status)
    {
    case SideReadStatus::Read:
        if (usable)
            _restored = read.Record;
        else
            platform::Log::Warning(
                "The side record belongs to no save of a finished tutorial; it is not used");
        break;
    case SideReadStatus::Damaged:
        platform::Log::Error(read.Message);
        break;
    case SideReadStatus::Newer:
        platform::Log::Warning(read.Message);
        break;
    case SideReadStatus::NotFound:
        break;
    }
    _keeping = usable;
    // Set even when nothing was restored, since GiveBack also takes the first picture. Leaving the
    // work to Update lets the other SaveLoaded listeners finish first.
    _giveBack = true;
}

// Picks the zone whose start position is nearest: 30 from the forest's and 12 from the beach's
// gives Beach. A tie, or a scene with neither zone's data, gives Forest.
ZoneTypes SideState::ZoneAt(const glm::vec3& position)
{
    const Locator& locator = *Locator::Instance();
    ZoneTypes nearest = ZoneTypes::Forest;
    // Negative means no zone measured yet, which no real distance can be.
    float best = -1.0f;
    for (ZoneTypes zone : {ZoneTypes::Forest, ZoneTypes::Beach})
    {
        const ZoneData* data = zone == ZoneTypes::Forest ? locator.ForestData : locator.BeachData;
        if (!data)
            continue;
        const float d = glm::distance(data->StartPosition, position);
        if (best < 0.0f || d < best)
        {
            best = d;
            nearest = zone;
        }
    }
    return nearest;
}

void SideState::GiveBack()
{
    _giveBack = false;
    Locator& locator = *Locator::Instance();
    const SaveLoad* controller = locator.SaveLoadInstance;

    // Each pile's money goes back to whatever stands on its site now.
    if (controller && !_restored.Piles.empty())
        for (Facility* facility : GetScene().FindObjectsOfType<Facility>())
        {
            // A pile is known by its site's place in the controller's sorted list, so reordering
            // the sites in the scene would send recorded money to another one. A facility whose
            // site is not in the list is passed over.
            const auto site = std::find(controller->BuildingSites.begin(), controller->BuildingSites.end(),
                                        facility->BuiltFrom);
            if (!facility->MoneyStackReference || site == controller->BuildingSites.end())
                continue;
            const auto index = static_cast<std::size_t>(site - controller->BuildingSites.begin());
            for (const SideRecord::Pile& pile : _restored.Piles)
                if (pile.Site == index)
                    facility->MoneyStackReference->AddMoneyToStack(pile.Banknotes);
        }

    Player* player = locator.PlayerInstance;
    // Just the beach needs a move; a player recorded in the forest stays where the scene put them.
    // With the teleporter still locked the move is skipped, as the player could be stranded there.
    if (player && _restored.Zone == ZoneTypes::Beach && Teleporter::Unlocked && locator.BeachData)
    {
        player->GetTransform().SetPosition(locator.BeachData->StartPosition);
        if (locator.FollowCameraInstance)
            locator.FollowCameraInstance->SetPositionInstant();
    }
    if (player && player->ResourceStackPivot)
    {
        CarriedStack stack(player->CollectedResources, player->ResourceStackPivot);
        // A negative limit is raised to 0 before the cast, which would otherwise turn it into a
        // huge number and let everything through.
        const auto limit = static_cast<std::size_t>(std::max(0, player->CarryLimit()));
        for (ResourceTypes kind : _restored.Carried)
        {
            GameObjectPool* pool = PoolOf(kind);
            // The limit in force now decides, not the one at the time of the record: once the
            // stack is full, the remaining items are dropped.
            if (!pool || stack.Count() >= limit)
                continue;
            Resource* item = pool->EnableOrCreateObject()->GetComponent<Resource>();
            item->Pool = pool;
            stack.Receive(*item);
        }
    }

    TakePicture();
    // From here on what was given back lives in the scene: written at once, so that a crash now
    // finds it still there next time.
    if (_file && _keeping)
        _file->Write();
}

// Fills in the zone and the carried items and leaves the piles alone, so LateUpdate can refresh
// _picture in place. Without a player the earlier values stay.
void SideState::PictureThePlayer(SideRecord& picture)
{
    const Player* player = Locator::Instance()->PlayerInstance;
    if (!player)
        return;
    picture.Zone = ZoneAt(player->GetTransform().Position());
    picture.Carried.clear();
    for (const Resource* item : player->CollectedResources)
        if (item && picture.Carried.size() < SideRecord::MaxCarried)
            picture.Carried.push_back(item->ResourceType);
}

SideRecord SideState::Picture() const
{
    SideRecord picture;
    PictureThePlayer(picture);
    const SaveLoad* controller = Locator::Instance()->SaveLoadInstance;
    if (!controller)
        return picture;
    for (const Facility* facility : GetScene().FindObjectsOfType<Facility>())
    {
        const MoneyStack* pile = facility->MoneyStackReference;
        const auto site = std::find(controller->BuildingSites.begin(), controller->BuildingSites.end(),
                                    facility->BuiltFrom);
        if (!pile || site == controller->BuildingSites.end())
            continue;
        // Banknotes still in flight count too, or a picture taken at that moment would miss them.
        const std::uint32_t banknotes = Add(pile->BanknoteCount(), pile->BanknotesInFlight());
        const auto index = static_cast<std::size_t>(site - controller->BuildingSites.begin());
        if (banknotes == 0 || index >= SideRecord::MaxPiles)
            continue;
        // Facilities built from the same site share one entry: 3 and 5 banknotes become a single
        // pile of 8.
        auto same = std::find_if(picture.Piles.begin(), picture.Piles.end(),
                                 [&](const SideRecord::Pile& p) { return p.Site == index; });
        if (same != picture.Piles.end())
            same->Banknotes = Add(same->Banknotes, banknotes);
        else
            picture.Piles.push_back({static_cast<std::uint8_t>(index), banknotes});
    }
    return picture;
}

// Rebuilds the whole record from the scene, restarts the refresh timer and sums the waiting money
// by zone. The sums are updated even when there is no file to hand the record to.
void SideState::TakePicture()
{
    _sinceRefresh = 0.0f;
    _picture = Picture();
    const SideRecord& picture = _picture;
    std::uint32_t forest = 0;
    std::uint32_t beach = 0;
    const SaveLoad* controller = Locator::Instance()->SaveLoadInstance;
    for (const SideRecord::Pile& pile : picture.Piles)
    {
        const BuildingSite* site = controller && pile.Site < controller->BuildingSites.size()
                                       ? controller->BuildingSites[pile.Site]
                                       : nullptr;
        if (!site)
            continue;
        // Each banknote counts as 2, so 7 give 14; beyond half of the range the doubling would
        // wrap, so the result is held at the maximum.
        const std::uint32_t money = pile.Banknotes > UINT32_MAX / 2 ? UINT32_MAX : 2 * pile.Banknotes;
        std::uint32_t& sum = ZoneOf(site->BuildingType) == ZoneTypes::Beach ? beach : forest;
        sum = Add(sum, money);
    }
    _waitingForest = forest;
    _waitingBeach = beach;
    if (_file)
        _file->SetLatest(picture);
}

// Answers from the sums of the last picture without searching the scene, so it can lag behind by
// up to the refresh interval.
std::uint32_t SideState::MoneyWaitingIn(ZoneTypes zone)
{
    return zone == ZoneTypes::Beach ? _waitingBeach.Get() : _waitingForest.Get();
}

void SideState::Update()
{
    // Comes before this frame's LateUpdate, whose picture then already shows the restored scene.
    if (_giveBack)
        GiveBack();
    ReportWrites();
}

void SideState::LateUpdate()
{
    if (_giveBack)
        return;
    // The piles change only with events that take a picture, bar a facility going back to its
    // pool; where the player is and what they carry changes every frame, and costs nothing to look at.
    _sinceRefresh += platform::Time::UnscaledDeltaTime();
    // Unscaled time keeps the refresh going while the game's time is slowed or stopped.
    if (_sinceRefresh > RefreshInterval)
        TakePicture();
    else if (_file)
    {
        PictureThePlayer(_picture);
        _file->SetLatest(_picture);
    }
}

void SideState::ReportWrites()
{
    if (!_file)
        return;
    for (const auto& report : _file->TakeWriteReports())
        if (!report.Ok)
            platform::Log::Error(report.Message);
}

void SideState::FlushWrites()
{
    if (_file)
        _file->Flush();
    // Asked for after the flush, so the outcome of the writes just forced out is included.
    ReportWrites();
}

void SideState::OnDestroy()
{
    if (!_file)
        return;
    // The last picture (at most a frame old: the scene may be half gone by now) goes out stamped
    // with the moment of quitting.
    if (_keeping)
        _file->Write();
    // Close comes before the reports so that the last write's failure is among them, and the reset
    // comes last because the reports are read from the file object.
    _file->Close();
    ReportWrites();
    _file.reset();
}

} // namespace game
