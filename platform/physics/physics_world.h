#pragma once
// The scene's collision layer: knows every active and enabled collider, finds trigger contacts once
// per frame and tells both objects when a contact begins and ends.
//
// Set-up: nothing to do. Colliders register themselves with `scene.System<PhysicsWorld>()` when
// they are enabled and leave when they are disabled; KinematicBody and CharacterMover mark their
// objects as moving bodies the same way.
//
// Which pairs make contacts: a trigger collider and any collider (trigger or solid) of another
// object whose volumes overlap with positive depth (footprint.h), when at least one of the two
// objects is a moving body. Colliders of one object never touch each other.
//
// Per frame, in the trigger phase (before Start and Update), Step does:
//  1. hand out the exits owed by colliders that left since the last step (below);
//  2. take every collider's world footprint once (the per-frame cache);
//  3. scan moving colliders against all colliders (a plain scan: the game has one mover and a few
//     hundred volumes; bench/physics_bench.cpp measures it);
//  4. send OnTriggerExit for the pairs that stopped overlapping, then OnTriggerEnter for the new
//     ones, each list in order of the pair's registration sequences (lower, then higher).
// An event goes to the active and enabled components of both objects, the object of the collider
// registered first hearing first, each object's components in their order on the object. The
// argument is the other object's collider. Enter is sent once per contact, never again while it
// lasts.
//
// A contact also ends when either collider leaves the world: disabled, its object or an ancestor
// deactivated, its object returned to a pool. That exit is not sent at once (the collider usually
// leaves inside somebody's callback); it is handed out at the start of the next Step, to the
// components that are still active and enabled on either side. A collider that is destroyed before
// then hands its owed exits out as it is destroyed, at the end of the frame, while it still exists.
// Handlers must therefore tolerate an exit for something they already let go. A collider that
// leaves and comes back before the next Step makes a new contact: exit, then enter, in that Step.
//
// Inside OnTriggerEnter / OnTriggerExit it is safe to move, enable, disable, activate and
// deactivate anything, and to call CharacterMover::Move. An enter whose pair was broken by an
// earlier handler of the same step is not sent (and neither is its exit).

#include "platform/core/scene.h"
#include "platform/physics/footprint.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform
{

class CharacterMover;
class Collider;

class PhysicsWorld final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Triggers;
    static constexpr int Order = 0;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The trigger phase of one frame (see above). Called by the scene; never from a callback.
    void Step(float dt) override;

    // --- Queries -------------------------------------------------------------------------------
    std::size_t ColliderCount() const { return _entries.size() - _deadEntries; }
    /// Contacts that have been entered and not yet exited.
    std::size_t ContactCount() const { return _contacts.size(); }
    bool InContact(const Collider& a, const Collider& b) const;

    // --- Membership: called by colliders and bodies, not by game code --------------------------
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    /// Hands out the exits a collider still owes, now; it is about to be freed.
    void ReleaseDestroyed(Collider& collider);
    void AddBody(GameObject& object);
    void RemoveBody(GameObject& object);

private:
    friend class CharacterMover;

    struct Entry
    {
        Collider* Owner; ///< null once unregistered, until the next compaction
        GameObject* Object;
        std::uint64_t Sequence;
        Footprint Shape; ///< world footprint as of the last refresh
        bool Trigger;    ///< IsTrigger as last read
        bool Moving;     ///< the object is a moving body
    };
    struct Contact
    {
        std::uint64_t SequenceA; ///< the collider registered first
        std::uint64_t SequenceB;
        Collider* A;
        Collider* B;
        bool operator<(const Contact& o) const
        {
            return SequenceA != o.SequenceA ? SequenceA < o.SequenceA : SequenceB < o.SequenceB;
        }
        bool SamePair(const Contact& o) const { return SequenceA == o.SequenceA && SequenceB == o.SequenceB; }
    };
    /// The part of a footprint the scan reads for every pair, kept apart so that it stays compact.
    struct Bounds
    {
        glm::vec2 Min;
        glm::vec2 Max;
        float MinY;
        float MaxY;
    };
    struct Event
    {
        Contact Pair;
        bool Enter;
    };

    void DeliverOwedExits();
    void Compact();
    void RefreshFootprints();
    void FindContacts();
    void Dispatch();
    void Deliver(const Contact& pair, bool enter);
    static void Notify(GameObject& receiver, Collider& other, bool enter);
    void SetMoving(GameObject& object, bool moving);
    static Contact MakeContact(const Entry& a, const Entry& b);

    // For CharacterMover::Move.
    /// Every solid's entry, its footprint taken now.
    const std::vector<std::uint32_t>& RefreshSolids();
    const Entry& EntryAt(std::uint32_t slot) const { return _entries[slot]; }
    /// Takes a collider's footprint again after it moved.
    void UpdateFootprint(Collider& collider);

    std::vector<Entry> _entries; ///< in registration order; slots are indices here
    std::size_t _deadEntries = 0;
    std::vector<Bounds> _bounds;                  ///< per slot, as of the last Step
    std::vector<std::uint32_t> _moving;           ///< slots of moving entries, rebuilt each Step
    std::vector<std::uint32_t> _triggers;         ///< slots of trigger entries, rebuilt each Step
    std::vector<std::uint32_t> _solids;           ///< slots of solid entries
    bool _solidsStale = true;                     ///< membership changed since `_solids` was built
    std::unordered_map<GameObject*, int> _bodies; ///< moving-body marks per object
    std::vector<Contact> _contacts;               ///< current contacts, sorted
    std::vector<Contact> _found;                  ///< this step's overlaps, sorted (kept for its storage)
    std::vector<Contact> _owedExits;              ///< contacts ended by a collider leaving, in leaving order
    std::vector<Event> _events;                   ///< this step's events: exits, then enters
    std::vector<Event> _enters;                   ///< this step's enters while the events are sorted out
    std::uint64_t _nextSequence = 0;
    bool _dispatching = false; ///< a callback walk is running
};

} // namespace platform
