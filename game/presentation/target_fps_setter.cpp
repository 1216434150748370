/*
 * Only makes the request at creation and keeps no rate itself.
 */
#include "game/presentation/target_fps_setter.h"

#include "platform/core/frame_rate.h"

namespace game
{

void TargetFPSSetter::Awake()
{
    platform::FrameRate::FollowScreenRefreshRate();
}

} // namespace game
