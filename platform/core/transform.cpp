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
    return m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
}

// `outer` after `inner`.
glm::mat4x3 ComposeAffine(const glm::mat4x3& outer, const glm::mat4x3& inner)
{
    const glm::mat3 o(outer);
    return {o * inner[0], o * inner[1], o * inner[2], o * inner[3] + outer[3]};
}

glm::mat4x3 LocalAffine(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    const glm::mat3 r = glm::mat3_cast(rotation);
    return {r[0] * scale.x, r[1] * scale.y, r[2] * scale.z, position};
}

// The inverse of LocalAffine: unmove, unrotate, unscale; a zero scale axis maps to 0.
glm::mat4x3 LocalInverseAffine(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    auto safeInverse = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    const glm::vec3 inverseScale{safeInverse(scale.x), safeInverse(scale.y), safeInverse(scale.z)};
    const glm::mat3 r = glm::mat3_cast(rotation);
    glm::mat3 m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column][row] = inverseScale[row] * r[row][column];
    return {m[0], m[1], m[2], -(m * position)};
}
} // namespace

glm::vec3 Transform::LocalEulerAngles() const
{
    return QuatToEuler(_localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    _localRotation = EulerToQuat(degrees);
}

void Transform::SetPosition(const glm::vec3& p)
{
    _localPosition = _parent ? ApplyAffine(_parent->Inverse(), p) : p;
    MarkStale();
}

void Transform::SetRotation(const glm::quat& r)
{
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
        const WorldState& parent = _parent->World();
        _world.Matrix = ComposeAffine(parent.Matrix, local);
        _world.Rotation = parent.Rotation * _localRotation;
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

const glm::mat4x3& Transform::Inverse() const
{
    // Fresh only while world space is: a change that finds world space already stale stops there,
    // and must find the inverse stale too.
    World();
    if (_inverseStale)
    {
        const glm::mat4x3 local = LocalInverseAffine(_localPosition, _localRotation, _localScale);
        _inverse = _parent ? ComposeAffine(local, _parent->Inverse()) : local;
        _inverseStale = false;
    }
    return _inverse;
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
    return _parent ? _parent->_children : _owner->GetScene()._roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == _parent)
        return;
    assert((parent == nullptr || (parent != this && !parent->IsChildOf(*this))) &&
           "a transform cannot become a child of itself or of its own descendant");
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
// Where `t` stands in `list`, looked for outward from `hint`: a list only changes by one entry
// at a time, so a transform's place is seldom more than a few steps from where it last stood.
std::size_t FindNear(const std::vector<Transform*>& list, const Transform* t, std::size_t hint)
{
    const std::size_t size = list.size();
    if (size == 0)
        return 0;
    hint = std::min(hint, size - 1);
    const std::size_t reach = std::max(hint, size - 1 - hint);
    for (std::size_t step = 0; step <= reach; ++step)
    {
        if (hint + step < size && list[hint + step] == t)
            return hint + step;
        if (step > 0 && step <= hint && list[hint - step] == t)
            return hint - step;
    }
    return size;
}
} // namespace

void Transform::LeaveSiblingList()
{
    auto& list = SiblingList();
    const std::size_t index = FindNear(list, this, _siblingHint);
    if (index < list.size())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

void Transform::JoinSiblingList()
{
    auto& list = SiblingList();
    _siblingHint = static_cast<std::uint32_t>(list.size());
    list.push_back(this);
}

int Transform::SiblingIndex() const
{
    const auto& list = SiblingList();
    const std::size_t index = FindNear(list, this, _siblingHint);
    const_cast<Transform*>(this)->_siblingHint = static_cast<std::uint32_t>(index);
    return static_cast<int>(index);
}

void Transform::SetSiblingIndex(int index)
{
    LeaveSiblingList();
    auto& list = SiblingList();
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    _siblingHint = static_cast<std::uint32_t>(index);
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty())
    {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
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
