#pragma once
// Asks a camera for the depth textures its effects would read (depth, depth with normals, motion
// vectors). Nothing in this renderer samples depth yet, so the camera keeps the request, the dump
// shows it, and an effect that needs it finds it set (docs/rendering.md).
//
// Set when the object is created, and again whenever the fields are loaded or edited (then only
// when a camera is set).

#include "platform/core/game_object.h"

#include <cstdint>

namespace platform
{
class Camera;
}

namespace game
{

class SetDepthTextureMode final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SetDepthTextureMode)

    platform::Camera* CameraInstance = nullptr; ///< the camera to set [set]
    /// platform::DepthTextureModeFlags bits: 1 depth, 2 depth with normals, 4 motion vectors [0, 7]
    std::int32_t Mode = 0;

    void Reflect(platform::FieldVisitor& v) override;
    void OnValidate() override;
    void Awake() override;
};

} // namespace game
