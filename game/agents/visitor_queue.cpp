/*
 * Keeps one zone's line of waiting visitors and hands them out to facilities. Enabling fills the
 * line to Capacity from the zone's pool. When a facility of the same zone becomes ready, visitors
 * leave from the front, and each pick adds one to a count of replacements. Update works that count
 * off, one visitor per VisitorSpawnInterval, and moves the whole line up.
 */
#include "game/agents/visitor_queue.h"

#include "game/agents/ai_visitor.h"
#include "game/facilities/facility.h"
#include "game/services/game_object_pool.h"
#include "game/services/locator.h"
#include "platform/core/time.h"

namespace game
{

platform::ContentProblem VisitorQueue::CheckContent() const
{
    const Locator* locator = nullptr;
    // Without a locator there is nothing to check the zone against, so the answer is whatever
    // CheckInScene reported, which may be no problem at all.
    if (platform::ContentProblem problem = Locator::CheckInScene(*this, locator); problem || !locator)
        return problem;
    const bool forest = ZoneType == ZoneTypes::Forest;
    if (!(forest ? locator->ForestVisitorPool : locator->BeachVisitorPool))
        return {"ZoneType", std::string("the Locator has no ") + (forest ? "Forest" : "Beach") +
                                "VisitorPool for the zone this queue serves"};
    if (!(forest ? locator->ForestVisitorExitPoint : locator->BeachVisitorExitPoint))
        return {"ZoneType", std::string("the Locator has no ") + (forest ? "Forest" : "Beach") +
                                "VisitorExitPoint for the zone this queue serves"};
    return {};
}

void VisitorQueue::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Capacity", Capacity);
    Field(v, "ZoneType", ZoneType);
    Field(v, "GapBetweenVisitors", GapBetweenVisitors);
    Field(v, "NewVisitorSpawnPosition", NewVisitorSpawnPosition);
}

glm::vec3 VisitorQueue::PlacePosition(int index) const
{
    // Place 0 is the queue's own position and the line runs back along its local negative z. With
    // a gap of 1.5, place 2 lies 3 units behind the front.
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
    const Locator& locator = *Locator::Instance();
    _visitorPool = ZoneType == ZoneTypes::Forest ? locator.ForestVisitorPool : locator.BeachVisitorPool;
    for (std::int32_t i = 0; i < Capacity; ++i)
        VisitorQueueCollection.push_back(SpawnAt(PlacePosition(i)));
    _connections += Facility::BecameReadyForVisitor.Subscribe([this](Facility* f)
                                                              { OnFacilityBecameReadyForVisitor(f); });
}

void VisitorQueue::OnDisable()
{
    _connections.Clear();
}

void VisitorQueue::OnFacilityBecameReadyForVisitor(Facility* facility)
{
    if (facility->GetZoneType() != ZoneType)
        return;
    // The counter is both the seat number given to GoTo and the anchor index. A table therefore
    // needs at least as many VisitorAnchors as its level's Capacity, or at() throws; at other
    // facilities all visitors share one target.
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
    // The timer runs only while replacements are due and restarts at zero, so a long frame still
    // brings one visitor.
    if (!(_visitorSpawnElapsed > VisitorSpawnInterval))
        return;
    VisitorQueueCollection.push_back(SpawnAt(GetTransform().TransformPoint(NewVisitorSpawnPosition)));
    // Places follow the order in the line, so the front visitor walks to place 0 and the newcomer
    // to the last.
    int place = 0;
    for (AIVisitor* visitor : VisitorQueueCollection)
        visitor->GoTo(PlacePosition(place++), false, nullptr, false, 0);
    --_toSpawnVisitorCount;
    _visitorSpawnElapsed = 0.0f;
}

} // namespace game
