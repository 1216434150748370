#pragma once
// What a session keeps beside the save (game/data/side_record.h): the money lying on the piles, the
// zone the player was in with the stack they carried, and when the game last ran.
//
// Lifecycle: on `SaveLoaded` it reads the side record, and uses it only beside a save of a player past
// the tutorial (a side record without its save belongs to nothing). On its first frame it gives back
// what the record holds: each pile's money to the facility standing on its site, the player to the
// start of the zone they were in (camera with them) carrying what they carried. From then on it keeps a
// fresh picture of the same things (the player every frame; the piles whenever money is laid, at
// every save, and at least every half second) which is
// written with every save, when the app goes to the background (stamped with that moment) and at quit.
// A missing or damaged record gives today's start: the Forest, nothing on the piles.
//
// Time away: at the first frame, from the record's time last played to now; and whenever two frames
// lie more than a minute apart by the wall clock (the app was in the background). Each hired
// helper's zone earns its offline rate for that time, up to the cap in tuning; the money waits here
// (and in the record) until the welcome-back panel collects it.

#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "game/data/side_record.h"
#include "platform/core/class_state.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <memory>

namespace game
{

class SideRecordFile;

class SideState final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SideState)

    static constexpr float RefreshInterval = 0.5f; ///< seconds between two pictures taken between saves
    static constexpr float StampInterval = 60.0f;  ///< seconds of play between two writes without a save

    SideState();
    ~SideState() override;

    /// The zone whose start position lies nearest `position`: where a player standing there is.
    static ZoneTypes ZoneAt(const glm::vec3& position);
    /// Money lying on the piles of `zone` and flying from them, as of the last picture taken.
    static std::uint32_t MoneyWaitingIn(ZoneTypes zone);
    /// The record read at start (what the first frame gives back), or the default one.
    const SideRecord& Restored() const { return _restored; }
    /// The picture taken now.
    SideRecord Picture() const;

    /// Money a minute the helpers earn for `zone` while the game is closed: what its built facilities
    /// earn offline (tuning), when the zone's helper is hired; 0 otherwise.
    double OfflineRatePerMinute(ZoneTypes zone) const;
    /// What the helpers earned while away and the player has not collected yet.
    std::uint32_t OfflineMoneyWaiting() const { return _offlineWaiting; }
    /// The seconds of the last time away that earned (at most the cap), for the welcome.
    std::int64_t LastAwaySeconds() const { return _lastAwaySeconds; }
    /// Hands over what is waiting, to be paid as it lands (`OfflineMoneyLanded`); it counts as waiting
    /// in the side record until then. Returns the amount.
    std::uint32_t TakeOfflineMoney();
    /// `money` of what TakeOfflineMoney handed over has reached the wallet.
    void OfflineMoneyLanded(std::uint32_t money);
    /// Money collected from time away in this run (the economy report reads it).
    static std::uint64_t OfflineMoneyCollected() { return _offlineCollected.Get(); }

    /// Blocks until what was written is on disk (tests).
    void FlushWrites();

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    void GiveBack();
    void TakePicture();
    static void PictureThePlayer(SideRecord& picture);
    void ReportWrites();
    void CountTimeAway(std::int64_t lastPlayed, std::int64_t now);

    std::unique_ptr<SideRecordFile> _file; ///< null without a usable data folder
    SideRecord _restored;
    SideRecord _picture;                ///< the last picture taken
    bool _giveBack = false;             ///< the first frame gives `_restored` back
    bool _keeping = false;              ///< a save of a finished tutorial exists: the record is worth writing
    float _sinceRefresh = 0.0f;         ///< unscaled seconds since the last picture
    std::uint32_t _offlineWaiting = 0;  ///< earned away, not collected
    std::uint32_t _offlineInFlight = 0; ///< collected, flying to the wallet
    std::int64_t _lastAwaySeconds = 0;
    float _sinceStamp = 0.0f;        ///< unscaled seconds since the last timed write
    std::int64_t _lastFrameWall = 0; ///< wall clock at the last frame; a gap is time in the background
    static inline platform::ClassValue<std::uint64_t> _offlineCollected{0};
    static inline platform::ClassValue<std::uint32_t> _waitingForest{0};
    static inline platform::ClassValue<std::uint32_t> _waitingBeach{0};
};

} // namespace game
