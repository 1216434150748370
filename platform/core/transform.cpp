/*
 * Derives world-space values on demand by walking up the parents; only the local position,
 * rotation and scale are stored, so a moved parent needs no update of its children. World setters
 * convert their argument into the parent's space and store the local result. Each link is held
 * twice, as a parent pointer and as an entry in a sibling list, and SetParent changes both
 * together.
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

glm::vec3 Transform::LocalEulerAngles() const
{
    return QuatToEuler(_localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    _localRotation = EulerToQuat(degrees);
}

glm::vec3 Transform::Position() const
{
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const glm::vec3& p)
{
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
}

glm::quat Transform::Rotation() const
{
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const glm::quat& r)
{
    // Solves parent * local = r for local. Normalizing keeps the rounding error of the product out
    // of the stored value.
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * r) : r;
}

glm::vec3 Transform::EulerAngles() const
{
    return QuatToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees)
{
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::LossyScale() const
{
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r)
{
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
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    return _parent ? _parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const
{
    // Scale, then rotate, then move, as in LocalMatrix: (0,0,1) with scale 2, yaw 90 and position
    // (0,0,5) becomes (0,0,2), (2,0,0), then (2,0,5).
    const glm::vec3 p = _localRotation * (_localScale * local) + _localPosition;
    return _parent ? _parent->TransformPoint(p) : p;
}

void Transform::WorldPointAndRotation(const glm::vec3& local, glm::vec3& point, glm::quat& rotation) const
{
    // Rotation() multiplies from the root down, so the chain is kept to do the same afterwards.
    constexpr int MaxDepth = 16;
    const Transform* chain[MaxDepth];
    int depth = 0;
    glm::vec3 p = local;
    const Transform* t = this;
    for (; t && depth < MaxDepth; t = t->_parent)
    {
        p = t->_localRotation * (t->_localScale * p) + t->_localPosition;
        chain[depth++] = t;
    }
    // A chain of exactly 16 has already run t to null and stays on the fast path; a 17th level
    // leaves t set.
    if (t) // deeper than the chain kept here: the two walks
    {
        point = TransformPoint(local);
        rotation = Rotation();
        return;
    }
    // The walk starts at this, so depth is at least 1, and the last entry is the root. Starting
    // there groups the products as Rotation() does, which equal bits depend on.
    glm::quat r = chain[depth - 1]->_localRotation;
    for (int i = depth - 2; i >= 0; --i)
        r = r * chain[i]->_localRotation;
    point = p;
    rotation = r;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const
{
    // Undoes TransformPoint in reverse order: the ancestors first, then this position, rotation
    // and scale.
    const glm::vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    const glm::vec3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    // A zero scale flattens its axis and cannot be inverted, so that coordinate comes back as 0
    // instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y),
            safeDiv(unrotated.z, _localScale.z)};
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const
{
    return Rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const
{
    return glm::inverse(Rotation()) * world;
}

std::vector<Transform*>& Transform::SiblingList() const
{
    // The list depends on _parent, so it must be fetched again after _parent changes.
    return _parent ? _parent->_children : _owner->GetScene()._roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // Setting the same parent also leaves the sibling order alone.
    if (parent == _parent)
        return;
    assert((parent == nullptr || (parent != this && !parent->IsChildOf(*this))) &&
           "a transform cannot become a child of itself or of its own descendant");
    // World values must be read before relinking, while _parent still leads up the old chain.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();

    auto& oldList = SiblingList();
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    _parent = parent;
    SiblingList().push_back(this);

    if (worldPositionStays)
    {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = _parent ? _parent->LossyScale() : glm::vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        // World scale 2 under a parent scale of 4 gives local 0.5; a parent axis of 0 gives 0.
        _localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
    }
    _owner->RefreshActiveInHierarchy();
}

int Transform::SiblingIndex() const
{
    const auto& list = SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index)
{
    auto& list = SiblingList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after the removal, so the size is the last valid slot: among four siblings, 9
    // becomes 3 (last) and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Descends one level per name and takes the first child that matches, without backtracking: if the
// first "Model" lacks "Hand", a second "Model" is not tried. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty())
    {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Leading, doubled or trailing slashes give empty names, so "/A//B/" finds the same as
        // "A/B".
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : current->_children)
        {
            if (child->_owner->Name() == name)
            {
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
    // The walk starts at this, so a transform counts as a child of itself.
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
