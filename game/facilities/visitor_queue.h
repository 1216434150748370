#pragma once
// A line of visitors waiting in one zone. When a facility of the zone is ready it hands it as many
// visitors as it takes, from the head, then refills the line from a spawn point, one newcomer a
// second; each newcomer's arrival moves the whole line up.

#include "game/data/enums.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <deque>
#include <glm/vec3.hpp>

namespace game
{

class AIVisitor;
class Facility;
class GameObjectPool;

class VisitorQueue final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(VisitorQueue)

    static constexpr float VisitorSpawnInterval = 1.0f; ///< seconds between two newcomers

    std::int32_t Capacity = 4;                            ///< visitors placed in the line at start-up [>= 0]
    ZoneTypes ZoneType = ZoneTypes::Forest;               ///< the zone served
    float GapBetweenVisitors = 1.2f;                      ///< distance between two places, queue-local units
    glm::vec3 NewVisitorSpawnPosition{0.0f, 0.0f, -8.0f}; ///< where newcomers appear, queue-local
    std::deque<AIVisitor*> VisitorQueueCollection;        ///< the waiting visitors, head first

    void OnFacilityBecameReadyForVisitor(Facility* facility);
    /// The next visitor to hand out (the head, or a new one at the spawn point); books one newcomer.
    AIVisitor* PickVisitorFromQueue();
    /// World point of place `index` of the line.
    glm::vec3 PlacePosition(int index) const;
    std::int32_t OwedVisitors() const { return _toSpawnVisitorCount; }

    void Reflect(platform::FieldVisitor& v) override;
    /// One queue per zone: a second would answer the same facilities. Needs the scene's locator.
    platform::ContentProblem CheckContent() const override;
    void OnEnable() override;
    void Update() override;

private:
    AIVisitor* SpawnAt(const glm::vec3& position);

    GameObjectPool* _visitorPool = nullptr;
    std::int32_t _toSpawnVisitorCount = 0;
    float _visitorSpawnElapsed = 0.0f;
};

} // namespace game
