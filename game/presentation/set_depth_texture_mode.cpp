/*
 * Assigns the whole mode to the camera, replacing the bits that were there instead of adding to
 * them.
 */
#include "game/presentation/set_depth_texture_mode.h"

#include "platform/render/camera.h"

namespace game
{

void SetDepthTextureMode::Reflect(platform::FieldVisitor& v)
{
    Field(v, "CameraInstance", CameraInstance, platform::Required);
    // Bits 1, 2 and 4 combine to 7, so the range below admits every mix of the three and nothing
    // higher.
    constexpr std::int32_t AllFlags = platform::DepthTextureModeFlags::Depth |
                                      platform::DepthTextureModeFlags::DepthNormals |
                                      platform::DepthTextureModeFlags::MotionVectors;
    Field(v, "Mode", Mode, platform::Between(0, AllFlags));
}

void SetDepthTextureMode::OnValidate()
{
    if (CameraInstance)
        CameraInstance->DepthTextureMode = Mode;
}

void SetDepthTextureMode::Awake()
{
    CameraInstance->DepthTextureMode = Mode;
}

} // namespace game
