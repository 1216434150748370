#include "game/facilities/visitor_queue.h"

#include "game/core/game_object_pool.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/facility.h"
#include "game/world/locator.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

#include <string>

namespace game
{

void VisitorQueue::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Capacity", Capacity, platform::AtLeast(0));
    Field(v, "ZoneType", ZoneType);
    Field(v, "GapBetweenVisitors", GapBetweenVisitors);
    Field(v, "NewVisitorSpawnPosition", NewVisitorSpawnPosition);

    // A count, not paths: pooled visitors share their names.
    State(v, "WaitingCount", static_cast<std::uint32_t>(VisitorQueueCollection.size()));
    State(v, "OwedVisitors", _toSpawnVisitorCount);
    State(v, "SpawnElapsed", _visitorSpawnElapsed);
}

platform::ContentProblem VisitorQueue::CheckContent() const
{
    // The zone's pool and exit come through the locator, whose own check asks for them.
    const Locator* locator = nullptr;
    if (platform::ContentProblem problem = Locator::CheckInScene(*this, locator))
        return problem;
    // Both lines would answer each facility of the zone, and it would be sent twice its visitors.
    for (const VisitorQueue* other : GetGameObject().GetScene().FindObjectsOfType<VisitorQueue>(true))
    {
        if (other == this)
            break; // the later of two is the one reported
        if (other->ZoneType == ZoneType)
            return {"ZoneType", "the " + std::string(platform::EnumName(ZoneType)) +
                                    " zone has a visitor queue at " + other->GetGameObject().Path() +
                                    " already; each zone has one"};
    }
    return {};
}

glm::vec3 VisitorQueue::PlacePosition(int index) const
{
    return GetTransform().TransformPoint({0.0f, 0.0f, -GapBetweenVisitors * static_cast<float>(index)});
}

AIVisitor* VisitorQueue::SpawnAt(const glm::vec3& position)
{
    platform::GameObject* obj = _visitorPool->EnableOrCreateObject();
    // The agent follows on its own: it notices the move at its next path request or navigation step.
    // Warping it here would bake the ground while the scene is still waking, before its obstacles.
    obj->GetTransform().SetPositionAndRotation(position, GetTransform().Rotation());
    return obj->GetComponent<AIVisitor>();
}

void VisitorQueue::OnEnable()
{
    VisitorQueueCollection.clear();
    _visitorPool = Locator::Instance()->Zone(ZoneType).VisitorPool;
    for (std::int32_t i = 0; i < Capacity; ++i)
        VisitorQueueCollection.push_back(SpawnAt(PlacePosition(i)));
    KeepWhileEnabled(Facility::BecameReadyForVisitor.Subscribe([this](Facility* f)
                                                               { OnFacilityBecameReadyForVisitor(f); }));
}

void VisitorQueue::OnFacilityBecameReadyForVisitor(Facility* facility)
{
    if (facility->GetZoneType() != ZoneType)
        return;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(facility->GetCurrentLevelData().Capacity); ++i)
    {
        AIVisitor* visitor = PickVisitorFromQueue();
        const glm::vec3 target = facility->IsTable()
                                     ? facility->VisitorAnchors.at(static_cast<std::size_t>(i))->Position()
                                     : facility->PathfindingTarget->Position();
        visitor->GoTo(target, true, facility, false, i);
    }
}

AIVisitor* VisitorQueue::PickVisitorFromQueue()
{
    AIVisitor* visitor = nullptr;
    if (!VisitorQueueCollection.empty())
    {
        visitor = VisitorQueueCollection.front();
        VisitorQueueCollection.pop_front();
    }
    else
    {
        visitor = SpawnAt(GetTransform().TransformPoint(NewVisitorSpawnPosition));
    }
    ++_toSpawnVisitorCount;
    return visitor;
}

void VisitorQueue::Update()
{
    if (_toSpawnVisitorCount == 0)
        return;
    _visitorSpawnElapsed += platform::Time::DeltaTime();
    if (!(_visitorSpawnElapsed > VisitorSpawnInterval))
        return;
    VisitorQueueCollection.push_back(SpawnAt(GetTransform().TransformPoint(NewVisitorSpawnPosition)));
    int place = 0;
    for (AIVisitor* visitor : VisitorQueueCollection)
        visitor->GoTo(PlacePosition(place++), false, nullptr, false, 0);
    --_toSpawnVisitorCount;
    _visitorSpawnElapsed = 0.0f;
}

} // namespace game
