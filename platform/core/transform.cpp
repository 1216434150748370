/*
 * Turns each object's local position, rotation and scale into world space on demand, and keeps the
 * parent and sibling links that this depends on. Marking a transform stale only sets flags down
 * its subtree; the next matrix read refreshes the parent chain first, then combines the parent's
 * result with the local values. World setters go the other way, through the parent's cached
 * inverse. Const readers write these mutable caches, so they are not pure reads. Sibling order is
 * held in a list with a sorted key per entry, and the same key is stored on the transform, so the
 * two must change together.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/math/conventions.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>

namespace platform
{
namespace
{
// Affine matrices as four columns of three: the bottom row 0 0 0 1 is left out.
glm::vec3 ApplyAffine(const glm::mat4x3& m, const glm::vec3& p)
{
    // Adding m[3] makes this right for points only; a direction must not pick up the translation.
    return m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
}

// `outer` after `inner`.
glm::mat4x3 ComposeAffine(const glm::mat4x3& outer, const glm::mat4x3& inner)
{
    const glm::mat3 o(outer);
    // The first three columns are directions, so only the last one, a point, takes outer's
    // translation.
    return {o * inner[0], o * inner[1], o * inner[2], o * inner[3] + outer[3]};
}

glm::mat4x3 LocalAffine(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    const glm::mat3 r = glm::mat3_cast(rotation);
    // Scaling the columns of r applies scale before rotation. Without rotation, scale 2 on x and
    // position x 5 take local x 1 to 2 * 1 + 5 = 7.
    return {r[0] * scale.x, r[1] * scale.y, r[2] * scale.z, position};
}

// The inverse of LocalAffine: unmove, unrotate, unscale; a zero scale axis maps to 0.
glm::mat4x3 LocalInverseAffine(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    // Zero instead of 1/0 keeps infinities, and the NaNs they would breed, out of every inverse
    // composed from this one.
    auto safeInverse = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    const glm::vec3 inverseScale{safeInverse(scale.x), safeInverse(scale.y), safeInverse(scale.z)};
    const glm::mat3 r = glm::mat3_cast(rotation);
    glm::mat3 m;
    // r[row][column] reads the transpose, which for a rotation is its inverse. The inverse scale
    // multiplies whole rows because unscaling comes after unrotating.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column][row] = inverseScale[row] * r[row][column];
    // m * (p - position) expands to m * p - m * position. With scale 2 and position 5 on x, world
    // 7 gives 0.5 * 7 - 0.5 * 5 = 1.
    return {m[0], m[1], m[2], -(m * position)};
}
} // namespace

glm::vec3 Transform::LocalEulerAngles() const
{
    // The angles come from the quaternion, so they may differ from those set while meaning the
    // same rotation: (100, 0, 0) reads back as about (80, 180, 180).
    return QuatToEuler(_localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    _localRotation = EulerToQuat(degrees);
}

void Transform::SetPosition(const glm::vec3& p)
{
    // If the parent's own scale is zero on an axis, its inverse flattens that axis, so the local
    // coordinate there becomes 0 and the requested position is not reached.
    _localPosition = _parent ? ApplyAffine(_parent->Inverse(), p) : p;
    MarkStale();
}

void Transform::SetRotation(const glm::quat& r)
{
    // Solves parent * local = r for local. Normalizing stops rounding error from building up over
    // repeated sets.
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * r) : r;
    MarkStale();
}

glm::vec3 Transform::EulerAngles() const
{
    return QuatToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees)
{
    SetRotation(EulerToQuat(degrees));
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r)
{
    // Neither call reads what the other writes, and the second finds the transform already stale,
    // so the subtree is walked at most once.
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Transform::Forward() const
{
    return Rotation() * WorldForward;
}
glm::vec3 Transform::Right() const
{
    return Rotation() * WorldRight;
}
glm::vec3 Transform::Up() const
{
    return Rotation() * WorldUp;
}

glm::mat4 Transform::LocalMatrix() const
{
    // Built anew on each call from the local values; it neither reads nor refreshes the cached
    // world state.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    return glm::mat4(World().Matrix);
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    return glm::mat4(Inverse());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const
{
    return ApplyAffine(World().Matrix, local);
}

void Transform::WorldPointAndRotation(const glm::vec3& local, glm::vec3& point, glm::quat& rotation) const
{
    const WorldState& world = World();
    point = ApplyAffine(world.Matrix, local);
    rotation = world.Rotation;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const
{
    return ApplyAffine(Inverse(), world);
}

void Transform::MarkSubtreeStale()
{
    // Both flags are set before descending. MarkStale on a child returns at once if that child is
    // stale, which relies on everything below it being stale already.
    _worldStale = true;
    _inverseStale = true;
    for (Transform* child : _children)
        child->MarkStale();
}

void Transform::RefreshWorld() const
{
    const glm::mat4x3 local = LocalAffine(_localPosition, _localRotation, _localScale);
    if (_parent)
    {
        // Reading the parent through World() refreshes all stale ancestors before this flag is
        // cleared, so a fresh transform never sits under a stale one.
        const WorldState& parent = _parent->World();
        _world.Matrix = ComposeAffine(parent.Matrix, local);
        _world.Rotation = parent.Rotation * _localRotation;
        // Multiplied per axis, so skew from a rotated child under an unevenly scaled parent shows
        // in the matrix but not here.
        _world.Scale = parent.Scale * _localScale;
    }
    else
    {
        _world.Matrix = local;
        _world.Rotation = _localRotation;
        _world.Scale = _localScale;
    }
    _worldStale = false;
}

// Needs a parent; Position() handles roots itself. It refreshes the parent but leaves this
// transform stale, so later changes here need not walk the children again.
glm::vec3 Transform::PositionFromParent() const
{
    // The same operations as RefreshWorld's last column, so the same bits.
    const glm::mat4x3& parent = _parent->World().Matrix;
    return glm::mat3(parent) * _localPosition + parent[3];
}

glm::quat Transform::RotationFromParent() const
{
    return _parent->Rotation() * _localRotation;
}

glm::vec3 Transform::ScaleFromParent() const
{
    return _parent->LossyScale() * _localScale;
}

const glm::mat4x3& Transform::Inverse() const
{
    // Fresh only while world space is: a change that finds world space already stale stops there,
    // and must find the inverse stale too.
    World();
    if (_inverseStale)
    {
        const glm::mat4x3 local = LocalInverseAffine(_localPosition, _localRotation, _localScale);
        // World is parent * local, so its inverse undoes the parent first and this transform
        // second.
        _inverse = _parent ? ComposeAffine(local, _parent->Inverse()) : local;
        _inverseStale = false;
    }
    return _inverse;
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const
{
    // Uses rotation alone, so position and scale have no effect and the vector keeps its length.
    return Rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const
{
    return glm::inverse(Rotation()) * world;
}

TransformList& Transform::SiblingList() const
{
    // The answer follows _parent, so a transform must leave its old list before _parent changes
    // and join the new one after.
    return _parent ? _parent->_children : _owner->GetScene()._roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // Setting the same parent again changes nothing, not even the place among siblings.
    if (parent == _parent)
        return;
    // IsChildOf also counts the transform itself. A cycle would make the walks up the parent chain
    // endless.
    assert((parent == nullptr || (parent != this && !parent->IsChildOf(*this))) &&
           "a transform cannot become a child of itself or of its own descendant");
    // World values must be read while the old parent is still linked; afterwards they would be
    // computed from the new one.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();

    LeaveSiblingList();
    _parent = parent;
    JoinSiblingList();
    MarkStale();

    if (worldPositionStays)
    {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale: world scale 6 under a parent of scale 3 gives local
        // 2. A zero parent axis gives 0, and the old world scale is then lost on it.
        const glm::vec3 parentScale = _parent ? _parent->LossyScale() : glm::vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        _localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        MarkStale();
    }
    _owner->RefreshActiveInHierarchy();
}

namespace
{
// Sibling keys: a list's transforms hold increasing keys, so a transform finds its own place by a
// binary search (a few reads, however long the list) instead of a scan. Appends leave a gap that
// later insertions split; a list whose gaps run out is numbered afresh.
constexpr std::uint64_t KeyGap = std::uint64_t{1} << 20;
} // namespace

void TransformList::Insert(std::size_t index, Transform* t, std::uint64_t key)
{
    const auto at = static_cast<std::ptrdiff_t>(_front + index);
    _items.insert(_items.begin() + at, t);
    _keys.insert(_keys.begin() + at, key);
}

void TransformList::Erase(std::size_t index)
{
    const auto at = static_cast<std::ptrdiff_t>(_front + index);
    const auto front = static_cast<std::ptrdiff_t>(_front);
    // Nearer the front, the entries before the gap shift one slot back and _front advances;
    // otherwise the tail closes up. Items and keys move alike so that their indices still match.
    if (index < size() / 2)
    {
        std::move_backward(_items.begin() + front, _items.begin() + at, _items.begin() + at + 1);
        std::move_backward(_keys.begin() + front, _keys.begin() + at, _keys.begin() + at + 1);
        ++_front;
        // The freed front goes back once it is as long as what is left, so it never outgrows the list.
        if (_front >= size())
        {
            _items.erase(_items.begin(), _items.begin() + static_cast<std::ptrdiff_t>(_front));
            _keys.erase(_keys.begin(), _keys.begin() + static_cast<std::ptrdiff_t>(_front));
            _front = 0;
        }
    }
    else
    {
        _items.erase(_items.begin() + at);
        _keys.erase(_keys.begin() + at);
    }
}

std::size_t TransformList::LowerBound(std::uint64_t key) const
{
    const auto first = _keys.begin() + static_cast<std::ptrdiff_t>(_front);
    return static_cast<std::size_t>(std::lower_bound(first, _keys.end(), key) - first);
}

std::size_t Transform::PlaceIn(const TransformList& list) const
{
    // Works only while keys strictly increase along the list. The pointer check is needed because
    // a key may also occur in another list.
    const std::size_t index = list.LowerBound(_siblingKey);
    if (index < list.size() && list[index] == this)
        return index;
    // Not where its key says: not in this list.
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::NumberAfresh(TransformList& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        // Starts at KeyGap rather than 0, which leaves room to insert before the first entry.
        list[i]->_siblingKey = (i + 1) * KeyGap;
        list.SetKey(i, list[i]->_siblingKey);
    }
}

void Transform::LeaveSiblingList()
{
    auto& list = SiblingList();
    const std::size_t index = PlaceIn(list);
    if (index < list.size())
        list.Erase(index);
}

void Transform::JoinSiblingList()
{
    auto& list = SiblingList();
    // Renumbers before the addition below could wrap past the largest 64-bit value and break the
    // increasing order.
    if (!list.empty() && list.KeyAt(list.size() - 1) > UINT64_MAX - KeyGap)
        NumberAfresh(list);
    _siblingKey = list.empty() ? KeyGap : list.KeyAt(list.size() - 1) + KeyGap;
    list.Insert(list.size(), this, _siblingKey);
}

int Transform::SiblingIndex() const
{
    return static_cast<int>(PlaceIn(SiblingList()));
}

void Transform::SetSiblingIndex(int index)
{
    LeaveSiblingList();
    auto& list = SiblingList();
    // The size is taken after this transform has left, so the index means its final place; too
    // large an index puts it last.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    auto bounds = [&](std::uint64_t& before, std::uint64_t& after)
    {
        before = at > 0 ? list.KeyAt(at - 1) : 0;
        after = at < list.size() ? list.KeyAt(at) : before + 2 * KeyGap;
    };
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    bounds(before, after);
    // A key strictly between two others needs a difference of at least 2. From a first key of
    // 2^20, repeated inserts at the front halve it down to 1 after 20, and the next one renumbers.
    // The second test guards the sum in bounds from overflow.
    if (after - before < 2 || before > UINT64_MAX - 2 * KeyGap)
    {
        NumberAfresh(list);
        bounds(before, after);
    }
    _siblingKey = before + (after - before) / 2;
    list.Insert(at, this, _siblingKey);
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty())
    {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/Model//Hand" finds the same as "Model/Hand", and an empty
        // path returns this transform.
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : current->_children)
        {
            if (child->_owner->Name() == name)
            {
                // The first sibling with the name wins, and there is no going back to try a later
                // namesake if the rest of the path fails under it.
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor)
            return true;
    return false;
}

Transform& Transform::Root()
{
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return *t;
}

} // namespace platform
