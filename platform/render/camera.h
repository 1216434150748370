#pragma once
// Camera: looks along its object's +Z (world +Y up, left-handed), rotation and position from its
// transform (scale is ignored).
//
// Screen points are window pixels, origin at the top left, y down (as InputState), plus a depth:
// the distance in world units along the camera's forward axis. Conversions without an explicit size
// use the current window size the scene's input holds (`InputState::ScreenSize`).

#include "platform/core/component.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform
{

enum class CameraClearFlags : std::int32_t
{
    SolidColor = 0, ///< colour and depth: the first camera of a frame
    DepthOnly = 1,  ///< keeps what earlier cameras drew, draws on top
    Nothing = 2,
};

template <> struct EnumNames<CameraClearFlags>
{
    static std::span<const EnumEntry> Get()
    {
        static constexpr EnumEntry names[] = {{0, "SolidColor"}, {1, "DepthOnly"}, {2, "Nothing"}};
        return names;
    }
};

/// Bits of Camera::DepthTextureMode. Kept for content that sets them; the renderer needs none.
struct DepthTextureModeFlags
{
    static constexpr std::int32_t None = 0;
    static constexpr std::int32_t Depth = 1;
    static constexpr std::int32_t DepthNormals = 2;
    static constexpr std::int32_t MotionVectors = 4;
};

struct Ray
{
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f}; ///< unit length

    glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

class Camera : public Component
{
public:
    static constexpr std::string_view MainCameraTag = "MainCamera"; ///< the object tag Main() looks for
    TIDEWOOD_COMPONENT(Camera)

    float FieldOfView = 60.0f;                       ///< vertical, degrees (0, 180); perspective only
    float Near = 0.3f;                               ///< near clip distance, world units [> 0]
    float Far = 1000.0f;                             ///< far clip distance, world units [> Near]
    glm::vec4 ClearColor{0.62f, 0.83f, 0.95f, 1.0f}; ///< soft sky blue
    CameraClearFlags ClearFlags = CameraClearFlags::SolidColor;
    float Depth = 0.0f; ///< cameras draw in ascending depth; later ones draw on top
    bool Orthographic = false;
    float OrthographicSize = 5.0f; ///< half the view height in world units, orthographic only [> 0]
    std::int32_t DepthTextureMode = DepthTextureModeFlags::None; ///< DepthTextureModeFlags bits
    /// While this camera is active, world-space labels are not drawn: for a camera whose full-screen
    /// pass covers the world (a screen transition), since the labels draw after every pass and
    /// would float over the covered screen. The screen-space UI still draws.
    bool HideWorldLabels = false;

    void Reflect(FieldVisitor& v) override;

    /// The first enabled camera tagged "MainCamera" in the current scene, else its first enabled
    /// camera, else null.
    static Camera* Main();

    /// World to camera space (camera space: +X right, +Y up, +Z forward).
    glm::mat4 ViewMatrix() const;
    /// Camera space to GL clip space, depth -1 (near) to 1 (far). `aspect` = width / height.
    glm::mat4 ProjectionMatrix(float aspect) const;

    /// The window size conversions use: the scene input's screen size, in pixels.
    glm::vec2 PixelSize() const;

    /// (x, y) in window pixels, z the depth along forward. Points behind the camera get z < 0.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const
    {
        return WorldToScreenPoint(world, PixelSize());
    }
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, const glm::vec2& screenSize) const;
    /// The world point seen at window pixel (x, y) at `depth` along forward.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const
    {
        return ScreenToWorldPoint(screen, PixelSize());
    }
    glm::vec3 ScreenToWorldPoint(const glm::vec2& screenPoint, float depth) const
    {
        return ScreenToWorldPoint(glm::vec3(screenPoint, depth), PixelSize());
    }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen, const glm::vec2& screenSize) const;
    /// The ray from the near plane through window pixel `screenPoint`.
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const
    {
        return ScreenPointToRay(screenPoint, PixelSize());
    }
    Ray ScreenPointToRay(const glm::vec2& screenPoint, const glm::vec2& screenSize) const;
};

} // namespace platform
