#pragma once
// Position, rotation and scale in a hierarchy. Every GameObject owns exactly one.
//
// World space is kept, not walked: each transform holds its local-to-world matrix, world rotation
// and scale, and (once asked) its world-to-local matrix, recomputed from the parent's only when
// it or an ancestor changed since the last read. A change marks the transform and its descendants
// stale, stopping at any already stale (a stale transform's descendants are always stale too,
// since reading one refreshes its ancestors first). So a frame that moves a carrier and then
// reads a hundred points on it composes the carrier's chain once, and setting a world position
// under a parent is one multiplication by the parent's kept inverse.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace platform
{

class GameObject;
class Transform;

/// A transform's children, or the scene's roots, in order. Reads like a vector; taking one out moves
/// whichever side of it is shorter, so a list where the first in is the first out (items taking off
/// from the scene root in the order they landed there) costs no more than its end does.
class TransformList
{
public:
    Transform* const* begin() const { return _items.data() + _front; }
    Transform* const* end() const { return _items.data() + _items.size(); }
    std::size_t size() const { return _items.size() - _front; }
    bool empty() const { return size() == 0; }
    Transform* operator[](std::size_t index) const { return _items[_front + index]; }
    Transform* at(std::size_t index) const { return _items.at(_front + index); }
    Transform* front() const { return (*this)[0]; }
    Transform* back() const { return _items.back(); }

private:
    friend class Transform;
    friend class Scene;

    /// Each entry's sibling key beside it, increasing along the list, so that a transform's place
    /// is a binary search over this array alone (see Transform::LeaveSiblingList).
    std::uint64_t KeyAt(std::size_t index) const { return _keys[_front + index]; }
    void SetKey(std::size_t index, std::uint64_t key) { _keys[_front + index] = key; }
    /// Where an entry of `key` stands, or would.
    std::size_t LowerBound(std::uint64_t key) const;
    void Insert(std::size_t index, Transform* t, std::uint64_t key);
    void Erase(std::size_t index);
    void Clear()
    {
        _items.clear();
        _keys.clear();
        _front = 0;
    }

    std::vector<Transform*> _items;
    std::vector<std::uint64_t> _keys;
    std::size_t _front = 0; ///< slots before the first entry, freed by taking entries out near the front
};

class Transform
{
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }

    // Local space (relative to the parent).
    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& p)
    {
        _localPosition = p;
        MarkStale();
    }
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& r)
    {
        _localRotation = r;
        MarkStale();
    }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& s)
    {
        _localScale = s;
        MarkStale();
    }
    /// Degrees, each in [0, 360).
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World space.
    // A root's world values are its local ones, and a transform changed since its last read gives
    // them from its parent's without building its own matrix (an item read once as it takes off).
    glm::vec3 Position() const
    {
        return !_parent ? _localPosition : _worldStale ? PositionFromParent() : _world.Matrix[3];
    }
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const
    {
        return !_parent ? _localRotation : _worldStale ? RotationFromParent() : _world.Rotation;
    }
    void SetRotation(const glm::quat& r);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    /// World scale ignoring skew: the product of the local scales up the chain.
    glm::vec3 LossyScale() const
    {
        return !_parent ? _localScale : _worldStale ? ScaleFromParent() : _world.Scale;
    }
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
    /// `TransformPoint(local)` and `Rotation()` together: for readers that need both every frame
    /// (an item flying to a moving carrier).
    void WorldPointAndRotation(const glm::vec3& local, glm::vec3& point, glm::quat& rotation) const;

    glm::vec3 Forward() const; ///< world +Z of this transform
    glm::vec3 Right() const;   ///< world +X
    glm::vec3 Up() const;      ///< world +Y

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    // Hierarchy.
    Transform* Parent() const { return _parent; }
    /// Re-parents; with `worldPositionStays` the world position, rotation and scale are kept.
    /// A null parent moves the object to the scene root. The object goes last among its siblings.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform& GetChild(int index) const { return *_children.at(static_cast<std::size_t>(index)); }
    const TransformList& Children() const { return _children; }
    /// Index among the parent's children (or among the scene's roots).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// A descendant by slash-separated names relative to this transform ("Model/Hand"), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

private:
    friend class GameObject;
    friend class Scene;

    /// What the transform keeps of world space.
    struct WorldState
    {
        glm::mat4x3 Matrix{1.0f}; ///< local to world (an affine matrix: the bottom row is 0 0 0 1)
        glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 Scale{1.0f};
    };

    TransformList& SiblingList() const;
    /// Takes this transform out of its parent's children (or the scene's roots).
    void LeaveSiblingList();
    /// Puts it last among them.
    void JoinSiblingList();
    /// Its index in `list`, found by its sibling key; the list's size when it is not there.
    std::size_t PlaceIn(const TransformList& list) const;
    static void NumberAfresh(TransformList& list);
    /// This transform and its descendants must compute world space again when next read.
    void MarkStale()
    {
        if (!_worldStale)
            MarkSubtreeStale();
    }
    void MarkSubtreeStale();
    const WorldState& World() const
    {
        if (_worldStale)
            RefreshWorld();
        return _world;
    }
    void RefreshWorld() const;
    glm::vec3 PositionFromParent() const;
    glm::quat RotationFromParent() const;
    glm::vec3 ScaleFromParent() const;
    /// World to local, with a zero scale axis mapping to 0 rather than infinity.
    const glm::mat4x3& Inverse() const;

    GameObject* _owner;
    Transform* _parent = nullptr;
    TransformList _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable WorldState _world;
    mutable glm::mat4x3 _inverse{1.0f};
    std::uint64_t _siblingKey = 0; ///< increases along the sibling list; see LeaveSiblingList
    mutable bool _worldStale = true;
    mutable bool _inverseStale = true;
};

} // namespace platform
