/*
 * Picks the main camera and converts points between world space and window pixels. Both directions
 * start from the object's transform and the given screen size. WorldToScreenPoint goes through the
 * view and projection matrices, while ScreenToWorldPoint undoes the same mapping with plain
 * arithmetic, and the pixel ray is built from its results.
 */
#include "platform/render/camera.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

namespace platform
{
namespace
{

// A height of 0 gives 1 instead of a division by zero.
float Aspect(const glm::vec2& size)
{
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

} // namespace

void Camera::Reflect(FieldVisitor& v)
{
    Field(v, "FieldOfView", FieldOfView);
    Field(v, "Near", Near);
    Field(v, "Far", Far);
    Field(v, "ClearColor", ClearColor);
    Field(v, "ClearFlags", ClearFlags);
    Field(v, "Depth", Depth);
    Field(v, "Orthographic", Orthographic);
    Field(v, "OrthographicSize", OrthographicSize);
    Field(v, "DepthTextureMode", DepthTextureMode);
    Field(v, "HideWorldLabels", HideWorldLabels);
}

Camera* Camera::Main()
{
    if (!Scene::HasCurrent())
        return nullptr;
    // The fallback is only remembered here, because a tagged camera later in the list still wins
    // over it.
    Camera* first = nullptr;
    for (Camera* c : Scene::Current().FindObjectsOfType<Camera>())
    {
        if (!c->IsActiveAndEnabled())
            continue;
        if (c->GetGameObject().CompareTag(MainCameraTag))
            return c;
        if (!first)
            first = c;
    }
    return first;
}

glm::mat4 Camera::ViewMatrix() const
{
    const Transform& t = GetTransform();
    // The inverse of an unscaled rigid transform: transpose the rotation, negate the translation.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.Rotation()));
    // glm::translate multiplies on the right, so a point is first moved by minus the position and
    // then rotated. An unrotated camera at (0, 0, -10) sees the world origin at z 10.
    return glm::translate(rotation, -t.Position());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const
{
    if (Orthographic)
    {
        // Half the height, so size 5 at aspect 2 shows 20 by 10 world units.
        const float h = OrthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, Near, Far);
    }
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect, Near, Far);
}

glm::vec2 Camera::PixelSize() const
{
    return GetScene().GetInput().ScreenSize;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, const glm::vec2& screenSize) const
{
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(Aspect(screenSize)) * view;
    // Orthographic clip w is 1; perspective w is the view depth, which flips the sign behind us.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    // NDC y points up but pixel y runs down, hence the minus: on 800 by 600, NDC (0.5, 0.5)
    // becomes pixel (600, 150). The third value is view depth, not clip depth, which is what
    // ScreenToWorldPoint expects back.
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen, const glm::vec2& screenSize) const
{
    const float aspect = Aspect(screenSize);
    // A screen side of 0 maps to the centre, 0, to avoid dividing by it.
    const glm::vec2 ndc(screenSize.x > 0.0f ? screen.x / screenSize.x * 2.0f - 1.0f : 0.0f,
                        screenSize.y > 0.0f ? 1.0f - screen.y / screenSize.y * 2.0f : 0.0f);
    // Half the view height at the wanted depth: a 60 degree field at depth 10 gives tan(30) * 10,
    // about 5.77 units. Orthographic views have the same height at any depth.
    const float halfHeight =
        Orthographic ? OrthographicSize : std::tan(glm::radians(FieldOfView) * 0.5f) * screen.z;
    const glm::vec3 local(ndc.x * halfHeight * aspect, ndc.y * halfHeight, screen.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screenPoint, const glm::vec2& screenSize) const
{
    const glm::vec3 nearPoint = ScreenToWorldPoint(glm::vec3(screenPoint, Near), screenSize);
    if (Orthographic)
        return {nearPoint, GetTransform().Forward()};
    // In perspective, the points behind one pixel lie on a line through the eye, so a second point
    // one unit deeper gives the direction.
    const glm::vec3 farPoint = ScreenToWorldPoint(glm::vec3(screenPoint, Near + 1.0f), screenSize);
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

} // namespace platform
