#pragma once
// A station that piles up items of one kind: a woodcutter, a chef or a barista. Every interval it
// takes an item from its kind's pool and flies it onto a triangular pile, until the pile is full.
// Carriers take from the top. Interval and limit come from the zone's tuning by two upgrade levels.

#include "game/core/player_place.h"
#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <vector>

namespace platform
{
class WorldText;
}

namespace game
{

class GameObjectPool;
class Resource;

class ResourceProducer final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(ResourceProducer)

    const ZoneData* ZoneDataReference = nullptr;      ///< tuning of the station's zone
    ResourceTypes ResourceType = ResourceTypes::Wood; ///< Wood, Burger or Cocktail
    platform::Transform* SpawnPoint = nullptr;        ///< where a new item appears
    platform::Transform* StackParent = nullptr;       ///< the pile's origin; piled items are its children
    platform::WorldText* StackCountText = nullptr;    ///< "count/limit" or "FULL"

    std::uint8_t IntervalLevel() const { return _intervalLevel; }
    /// A speed upgrade: only the interval changes; the running timer is kept.
    void SetIntervalLevel(std::uint8_t level);
    std::uint8_t CapacityLevel() const { return _capacityLevel; }
    /// A capacity upgrade: the pile is emptied and the limit changes.
    void SetCapacityLevel(std::uint8_t level);

    /// Reads the interval and the limit for the current levels from the zone's tuning.
    void InitializeUpgradeLevelResourceValues();
    /// The top item, left on the pile; false on an empty pile.
    [[nodiscard]] bool TryGetLastResourceFromStack(Resource*& resource) const;
    /// Takes the top item and flies it to `target` (re-parenting); false on an empty pile.
    [[nodiscard]] bool TryPickLastResourceFromStack(platform::Transform* target,
                                                    const glm::vec3& positionOffset, float duration,
                                                    Resource*& resource);
    /// Returns the whole pile to the pool at once.
    void ClearStack();
    void RefreshStackCountText();
    /// Makes one item and sends it to its slot on the pile.
    void AddResourceToStack();

    /// The pile's row count for a limit: the smallest n with n(n+1)/2 >= limit, 0 for limits below 3.
    static int RowCount(int limit);
    /// Where item `index` of a pile of `limit` sits in the pile's local space, for an item w wide, h high.
    static glm::vec3 SlotPosition(int index, int limit, float w, float h);

    std::size_t StackCount() const { return _stackList.size(); }
    float ResourceInterval() const { return _resourceInterval; }
    std::int32_t ResourceLimit() const { return _resourceLimit; }

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnEnable() override;
    void Update() override;

private:
    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    /// The zone's interval and limit ladders for this station's kind; null for money.
    const std::vector<UpgradeData<float>>* IntervalLadder() const;
    const std::vector<UpgradeData<std::int32_t>>* LimitLadder() const;

    std::uint8_t _intervalLevel = 0;
    std::uint8_t _capacityLevel = 0;
    GameObjectPool* _resourcePool = nullptr;
    std::vector<platform::GameObject*> _stackList; ///< the pile, bottom first
    float _elapsed = 0.0f;
    float _resourceInterval = 0.0f;
    std::int32_t _resourceLimit = 0; ///< 0 until the save record arrives: the empty pile counts as full
};

} // namespace game
