#pragma once
// Position, rotation and scale in a hierarchy. Every GameObject owns exactly one.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace platform
{

class GameObject;

class Transform
{
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }

    // Local space (relative to the parent).
    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& p) { _localPosition = p; }
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& r) { _localRotation = r; }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& s) { _localScale = s; }
    /// Degrees, each in [0, 360).
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World space.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& r);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    /// World scale ignoring skew: the product of the local scales up the chain.
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
    /// `TransformPoint(local)` and `Rotation()` to the same bits, in one walk up the parents: for
    /// readers that need both every frame (an item flying to a moving carrier).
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
    const std::vector<Transform*>& Children() const { return _children; }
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

    std::vector<Transform*>& SiblingList() const;

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
};

} // namespace platform
