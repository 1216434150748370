/*
 * Keeps a second record beside the main save: banknotes on the piles, the player's zone and
 * carried goods, and offline money not yet collected. OnSaveLoaded reads it and sets _giveBack;
 * the next Update then puts its contents into the scene through GiveBack. While _giveBack is set,
 * the event handlers and LateUpdate take no picture, since the scene does not yet hold what was
 * read. Afterwards TakePicture and LateUpdate keep _picture current and hand it to the file, which
 * is written on a save, at intervals and at shutdown. _keeping holds back the writes until there
 * is a save the record can belong to.
 */
#include "game/wiring/side_state.h"

#include "game/core/game_object_pool.h"
#include "game/data/side_record_file.h"
#include "game/data/tuning.h"
#include "game/data/wall_clock.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/follow_camera.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/world/away_earnings.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/teleporter.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/services/persistent_data.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <vector>

namespace game
{
namespace
{
// Null means that the kind has no pool here or that the locator's field is empty; GiveBack drops
// such an item.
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

// Adds but stops at the maximum. The test subtracts, which cannot wrap, so an overflow is seen
// before it happens: with a = 4294967290 and b = 10, the room left is 5, and the result is
// 4294967295.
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
    State(v, "OfflineMoneyWaiting", _offlineWaiting);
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
            // A save being written is one the side record can belong to, so writing is allowed
            // from here on even if the load found none. The flag is set ahead of the early return,
            // so a save made while the give-back is pending still counts.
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
    // A save that was found but whose tutorial is unfinished is not enough: the record is then
    // left unused, and _keeping stays false until the next save.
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
    // Set even when nothing was restored: GiveBack also starts the wall clock mark and takes the
    // first picture.
    _giveBack = true;
}

// Picks the zone whose start point lies nearest. A negative best means nothing has been measured
// yet; Forest wins a tie, and it is also the answer when neither zone has tuning data.
ZoneTypes SideState::ZoneAt(const glm::vec3& position)
{
    const Locator& locator = *Locator::Instance();
    ZoneTypes nearest = ZoneTypes::Forest;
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
            // A pile is recorded by the position of its site in BuildingSites, so the record only
            // fits while that order stays the same; SaveLoad sorts the sites by sibling index. A
            // facility whose site is not in the list has no position and is skipped.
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
    // Only a recorded Beach moves the player, and only with the teleporter unlocked; otherwise
    // they stay where the scene has them.
    if (player && _restored.Zone == ZoneTypes::Beach && Teleporter::Unlocked && locator.BeachData)
    {
        player->GetTransform().SetPosition(locator.BeachData->StartPosition);
        if (locator.FollowCameraInstance)
            locator.FollowCameraInstance->SetPositionInstant();
    }
    if (player)
    {
        // The max keeps a negative limit from turning into a huge unsigned number that would let
        // everything through.
        const auto limit = static_cast<std::size_t>(std::max(0, player->CarryLimit()));
        std::vector<Resource*> items;
        for (ResourceTypes kind : _restored.Carried)
        {
            GameObjectPool* pool = PoolOf(kind);
            // Counts what the player already holds as well as what is gathered here: with a limit
            // of 5, 2 held and 4 recorded, three items come back and the fourth is dropped.
            if (!pool || player->CollectedResources.Count() + items.size() >= limit)
                continue;
            // The component is used untested because the locator declares these pools as providing
            // a Resource.
            Resource* item = pool->EnableOrCreateObject()->GetComponent<Resource>();
            item->Pool = pool;
            items.push_back(item);
        }
        player->RestoreCarried(items);
    }

    // Has to come before CountTimeAway, which adds to this sum; the other way round the new
    // earnings would be overwritten. The clock mark below is set now so that LateUpdate does not
    // count the same absence again.
    _offlineWaiting = _restored.OfflineMoney;
    _lastFrameWall = WallClock::NowUnixSeconds();
    if (_keeping)
        CountTimeAway(_restored.LastPlayedUnixSeconds, _lastFrameWall);

    TakePicture();
    // From here on what was given back lives in the scene: written at once, so that a crash now
    // finds it still there next time.
    if (_file && _keeping)
        _file->Write();
}

double SideState::OfflineRatePerMinute(ZoneTypes zone) const
{
    const SaveData& data = SaveLoad::Data();
    if (!(zone == ZoneTypes::Beach ? data.BeachHelperPurchased : data.ForestHelperPurchased))
        return 0.0;
    std::vector<double> rates;
    for (Facility* facility : GetScene().FindObjectsOfType<Facility>())
        if (facility->BuiltFrom && facility->GetZoneType() == zone)
            rates.push_back(double(facility->GetCurrentLevelData().OfflineIncomePerMinute));
    // One helper serves them all: the best facility earns its rate, each other half of its own (a
    // helper serving several spends part of every trip between them). Measured, this stays under
    // what the zone earns with its helper at level 0 in every combination (docs/game.md).
    std::sort(rates.begin(), rates.end(), std::greater<>());
    // The rates are in descending order, so index 0 is the best: 10, 6 and 4 give 10 + 3 + 2 = 15
    // a minute, and no facilities give 0.
    double rate = 0.0;
    for (std::size_t i = 0; i < rates.size(); ++i)
        rate += i == 0 ? rates[i] : 0.5 * rates[i];
    return rate;
}

// Serves both the absence between two runs and a long gap between two frames. When no seconds
// count or nothing was earned, it returns with the state untouched.
void SideState::CountTimeAway(std::int64_t lastPlayed, std::int64_t now)
{
    const PlayerData* tuning = Locator::Instance()->PlayerDataInstance;
    const std::int64_t seconds =
        AwayEarnings::CountedSeconds(lastPlayed, now, tuning ? tuning->OfflineEarningHours : 0.0f);
    if (seconds <= 0)
        return;
    std::uint32_t earned = 0;
    for (ZoneTypes zone : {ZoneTypes::Forest, ZoneTypes::Beach})
        earned = Add(earned, AwayEarnings::Money(OfflineRatePerMinute(zone), seconds));
    platform::Log::Info("Away for {} s (counted up to the cap): the helpers earned {}", seconds, earned);
    if (earned == 0)
        return;
    _offlineWaiting = Add(_offlineWaiting, earned);
    _lastAwaySeconds = seconds;
}

// Moves the money from waiting to in flight. The record stores the sum of both, so money taken but
// not yet landed is still covered: taking 100 and landing 30 leaves 70 on record. A second call
// straight away gets 0.
std::uint32_t SideState::TakeOfflineMoney()
{
    const std::uint32_t money = _offlineWaiting;
    _offlineWaiting = 0;
    _offlineInFlight = Add(_offlineInFlight, money);
    return money;
}

void SideState::OfflineMoneyLanded(std::uint32_t money)
{
    // The min keeps the unsigned count from wrapping when more lands than is in flight: 50 landing
    // against 30 leaves 0.
    _offlineInFlight -= std::min(money, _offlineInFlight);
    _offlineCollected = _offlineCollected.Get() + money;
}

// Replaces only the zone and the carried goods, which is why LateUpdate can run it on the standing
// _picture without losing the piles. Without a player the earlier values stay.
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
        // Banknotes still on their way count as lying on the pile, so a write in mid-flight does
        // not lose them.
        const std::uint32_t banknotes = Add(pile->BanknoteCount(), pile->BanknotesInFlight());
        const auto index = static_cast<std::size_t>(site - controller->BuildingSites.begin());
        if (banknotes == 0 || index >= SideRecord::MaxPiles)
            continue;
        // Facilities on the same site share one entry: 3 and 4 banknotes are recorded as 7.
        auto same = std::find_if(picture.Piles.begin(), picture.Piles.end(),
                                 [&](const SideRecord::Pile& p) { return p.Site == index; });
        if (same != picture.Piles.end())
            same->Banknotes = Add(same->Banknotes, banknotes);
        else
            picture.Piles.push_back({static_cast<std::uint8_t>(index), banknotes});
    }
    return picture;
}

void SideState::TakePicture()
{
    _sinceRefresh = 0.0f;
    _picture = Picture();
    // Picture leaves the offline money out, so it has to be filled in before the record goes to
    // the file.
    _picture.OfflineMoney = Add(_offlineWaiting, _offlineInFlight);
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
        // A banknote counts as 2 money. The limit is tested before doubling: 2147483647 notes
        // still fit as 4294967294, and one more gives the maximum.
        const std::uint32_t money = pile.Banknotes > UINT32_MAX / 2 ? UINT32_MAX : 2 * pile.Banknotes;
        std::uint32_t& sum = ZoneOf(site->BuildingType) == ZoneTypes::Beach ? beach : forest;
        sum = Add(sum, money);
    }
    _waitingForest = forest;
    _waitingBeach = beach;
    if (_file)
        _file->SetLatest(picture);
}

std::uint32_t SideState::MoneyWaitingIn(ZoneTypes zone)
{
    return zone == ZoneTypes::Beach ? _waitingBeach.Get() : _waitingForest.Get();
}

void SideState::Update()
{
    if (_giveBack)
        GiveBack();
    ReportWrites();
}

void SideState::LateUpdate()
{
    if (_giveBack)
        return;
    // No frame runs in the background: two frames more than a minute apart by the wall clock are
    // time away. A clock set back only moves the mark.
    const std::int64_t now = WallClock::NowUnixSeconds();
    // A gap of exactly 60 seconds is not counted, one of 61 is. A mark above zero and a later now
    // also mean that the subtraction cannot overflow.
    if (_keeping && _lastFrameWall > 0 && now > _lastFrameWall && now - _lastFrameWall > 60)
        CountTimeAway(_lastFrameWall, now);
    _lastFrameWall = now;
    // A run that never saves (nobody collects all night) still moves its time last played on, so a
    // crash is not later taken for time away with the piles full as well.
    _sinceStamp += platform::Time::UnscaledDeltaTime();
    if (_keeping && _file && _sinceStamp > StampInterval)
    {
        _sinceStamp = 0.0f;
        TakePicture();
        _file->Write();
    }
    // Taking and landing offline money take no picture themselves, so the sum is renewed here each
    // frame.
    _picture.OfflineMoney = Add(_offlineWaiting, _offlineInFlight);
    // The piles change only with events that take a picture, bar a facility going back to its
    // pool; where the player is and what they carry changes every frame, and costs nothing to look at.
    _sinceRefresh += platform::Time::UnscaledDeltaTime();
    // Either the whole scene is looked at again or only the player's part is renewed.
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

// Reports are collected after the flush, so failures among the writes just flushed are logged in
// the same call.
void SideState::FlushWrites()
{
    if (_file)
        _file->Flush();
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
    // Closing comes before the last ReportWrites so that the final write's failure is still
    // logged, and the reset comes last because ReportWrites does nothing without a file.
    _file->Close();
    ReportWrites();
    _file.reset();
}

} // namespace game
