#include "platform/physics/physics_world.h"

#include "platform/physics/collider.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace platform
{

PhysicsWorld::PhysicsWorld(Scene& /*scene*/) {}

PhysicsWorld::~PhysicsWorld() = default;

// One trigger phase. Reads as the order in the header.
void PhysicsWorld::Step(float /*dt*/)
{
    assert(!_dispatching &&
           "PhysicsWorld::Step runs from the scene's trigger phase, never from a trigger callback");
    DeliverOwedExits();  // exits of colliders that left since the last step
    Compact();           // drop the entries of colliders that left
    RefreshFootprints(); // the per-frame footprint cache
    FindContacts();      // moving colliders against all colliders
    Dispatch();          // exits, then enters
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const
{
    if (!a._world || !b._world || a._world != this || b._world != this)
        return false;
    Contact key{std::min(a._sequence, b._sequence), std::max(a._sequence, b._sequence), nullptr, nullptr};
    return std::binary_search(_contacts.begin(), _contacts.end(), key);
}

// --- Membership ---------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& collider)
{
    assert(!collider._world && "a collider registers once per enable");
    assert(!(collider.IsMovingBody() && collider.IsTrigger) &&
           "a CharacterMover is always solid: put the trigger volume on another object");
    GameObject& object = collider.GetGameObject();
    if (collider.IsMovingBody())
        AddBody(object);
    collider._world = this;
    collider._sequence = ++_nextSequence;
    collider._slot = static_cast<std::uint32_t>(_entries.size());
    _entries.push_back({&collider, &object, collider._sequence, collider.ComputeWorldFootprint(),
                        collider.IsTrigger, _bodies.contains(&object)});
    _solidsStale = true;
}

void PhysicsWorld::Unregister(Collider& collider)
{
    assert(collider._world == this && _entries[collider._slot].Owner == &collider &&
           "Unregister of a collider that is not registered here");
    _entries[collider._slot].Owner = nullptr;
    ++_deadEntries;
    _solidsStale = true;

    // Its contacts end now; the exits are owed until the next step.
    const std::uint64_t sequence = collider._sequence;
    auto involved = [sequence](const Contact& c)
    { return c.SequenceA == sequence || c.SequenceB == sequence; };
    for (const Contact& c : _contacts)
        if (involved(c))
            _owedExits.push_back(c);
    std::erase_if(_contacts, involved);

    collider._world = nullptr;
    collider._sequence = 0;
    if (collider.IsMovingBody())
        RemoveBody(collider.GetGameObject());
}

void PhysicsWorld::ReleaseDestroyed(Collider& collider)
{
    if (collider._world == this)
        Unregister(collider);
    std::vector<Contact> owed;
    std::erase_if(_owedExits,
                  [&](const Contact& c)
                  {
                      if (c.A != &collider && c.B != &collider)
                          return false;
                      owed.push_back(c);
                      return true;
                  });
    const bool wasDispatching = std::exchange(_dispatching, true);
    for (const Contact& c : owed)
        Deliver(c, false);
    _dispatching = wasDispatching;
}

void PhysicsWorld::AddBody(GameObject& object)
{
    if (++_bodies[&object] == 1)
        SetMoving(object, true);
}

void PhysicsWorld::RemoveBody(GameObject& object)
{
    auto it = _bodies.find(&object);
    assert(it != _bodies.end() && "RemoveBody without AddBody");
    if (--it->second > 0)
        return;
    _bodies.erase(it);
    SetMoving(object, false);
}

void PhysicsWorld::SetMoving(GameObject& object, bool moving)
{
    for (Entry& e : _entries)
        if (e.Owner && e.Object == &object)
            e.Moving = moving;
}

// --- The step -----------------------------------------------------------------------------------

void PhysicsWorld::DeliverOwedExits()
{
    if (_owedExits.empty())
        return;
    // Exits owed by these handlers' changes wait for the next step.
    std::vector<Contact> batch;
    batch.swap(_owedExits);
    _dispatching = true;
    for (const Contact& c : batch)
        Deliver(c, false);
    _dispatching = false;
}

void PhysicsWorld::Compact()
{
    if (_deadEntries == 0)
        return;
    std::erase_if(_entries, [](const Entry& e) { return e.Owner == nullptr; });
    for (std::size_t i = 0; i < _entries.size(); ++i)
        _entries[i].Owner->_slot = static_cast<std::uint32_t>(i);
    _deadEntries = 0;
    _solidsStale = true;
}

void PhysicsWorld::RefreshFootprints()
{
    _moving.clear();
    _triggers.clear();
    _solids.clear();
    _bounds.resize(_entries.size());
    for (std::size_t i = 0; i < _entries.size(); ++i)
    {
        Entry& e = _entries[i];
        e.Shape = e.Owner->ComputeWorldFootprint();
        e.Trigger = e.Owner->IsTrigger;
        _bounds[i] = {e.Shape.BoundsMin, e.Shape.BoundsMax, e.Shape.MinY, e.Shape.MaxY};
        const auto slot = static_cast<std::uint32_t>(i);
        if (e.Moving)
            _moving.push_back(slot);
        (e.Trigger ? _triggers : _solids).push_back(slot);
    }
    _solidsStale = false;
}

PhysicsWorld::Contact PhysicsWorld::MakeContact(const Entry& a, const Entry& b)
{
    return a.Sequence < b.Sequence ? Contact{a.Sequence, b.Sequence, a.Owner, b.Owner}
                                   : Contact{b.Sequence, a.Sequence, b.Owner, a.Owner};
}

void PhysicsWorld::FindContacts()
{
    _found.clear();
    for (const std::uint32_t mi : _moving)
    {
        const Entry& m = _entries[mi];
        const Bounds mb = _bounds[mi];
        auto consider = [&](std::uint32_t oi)
        {
            // The bounds first, from the compact copy: most pairs end here.
            const Bounds& ob = _bounds[oi];
            // One branch for all six tests (`&`, not `&&`): it almost always goes the same way.
            const bool near = (mb.Min.x < ob.Max.x) & (ob.Min.x < mb.Max.x) & (mb.Min.y < ob.Max.y) &
                              (ob.Min.y < mb.Max.y) & (mb.MinY < ob.MaxY) & (ob.MinY < mb.MaxY);
            if (!near)
                return;
            const Entry& o = _entries[oi];
            // A pair of two moving colliders is found once, from the one with the lower slot.
            if (o.Object == m.Object || (o.Moving && oi < mi))
                return;
            if (Overlaps(m.Shape, o.Shape))
                _found.push_back(MakeContact(m, o));
        };
        if (m.Trigger)
            for (std::uint32_t oi = 0; oi < _entries.size(); ++oi)
                consider(oi);
        else
            for (const std::uint32_t oi : _triggers)
                consider(oi);
    }
    std::sort(_found.begin(), _found.end());

    // Merge the sorted lists: what only the old one has ended, what only the new one has begun.
    _events.clear();
    _enters.clear();
    auto oldIt = _contacts.begin();
    auto newIt = _found.begin();
    while (oldIt != _contacts.end() || newIt != _found.end())
    {
        if (newIt == _found.end() || (oldIt != _contacts.end() && *oldIt < *newIt))
            _events.push_back({*oldIt++, false});
        else if (oldIt == _contacts.end() || *newIt < *oldIt)
            _enters.push_back({*newIt++, true});
        else
        {
            ++oldIt;
            ++newIt;
        }
    }
    _events.insert(_events.end(), _enters.begin(), _enters.end());
    _contacts.swap(_found);
}

void PhysicsWorld::Dispatch()
{
    if (_events.empty())
        return;
    // Handlers may register or unregister colliders; `_events` itself is only touched here.
    _dispatching = true;
    for (std::size_t i = 0; i < _events.size(); ++i)
    {
        const Event ev = _events[i];
        if (ev.Enter && !std::binary_search(_contacts.begin(), _contacts.end(), ev.Pair))
        {
            // An earlier handler of this step broke the pair: it never began for anyone.
            std::erase_if(_owedExits, [&](const Contact& c) { return c.SamePair(ev.Pair); });
            continue;
        }
        Deliver(ev.Pair, ev.Enter);
    }
    _dispatching = false;
}

void PhysicsWorld::Deliver(const Contact& pair, bool enter)
{
    Notify(pair.A->GetGameObject(), *pair.B, enter);
    Notify(pair.B->GetGameObject(), *pair.A, enter);
}

void PhysicsWorld::Notify(GameObject& receiver, Collider& other, bool enter)
{
    // Components added by a handler do not hear this event; the list may grow while it runs.
    const std::size_t count = receiver.Components().size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Component& c = *receiver.Components()[i];
        if (!c.IsActiveAndEnabled())
            continue;
        if (enter)
            c.OnTriggerEnter(other);
        else
            c.OnTriggerExit(other);
    }
}

const std::vector<std::uint32_t>& PhysicsWorld::RefreshSolids()
{
    if (_solidsStale)
    {
        // Read the flag afresh: code that adds a collider to a live object sets IsTrigger after it
        // registered.
        _solids.clear();
        for (std::size_t i = 0; i < _entries.size(); ++i)
        {
            Entry& e = _entries[i];
            if (!e.Owner)
                continue;
            e.Trigger = e.Owner->IsTrigger;
            if (!e.Trigger)
                _solids.push_back(static_cast<std::uint32_t>(i));
        }
        _solidsStale = false;
    }
    for (const std::uint32_t slot : _solids)
        _entries[slot].Shape = _entries[slot].Owner->ComputeWorldFootprint();
    return _solids;
}

void PhysicsWorld::UpdateFootprint(Collider& collider)
{
    assert(collider._world == this && "UpdateFootprint of a collider that is not registered here");
    _entries[collider._slot].Shape = collider.ComputeWorldFootprint();
}

} // namespace platform
