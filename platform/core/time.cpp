/*
 * Forwards static clock and pointer queries to whichever scene is current when the call is made;
 * nothing is cached here.
 */
#include "platform/core/time.h"

#include "platform/core/input.h"
#include "platform/core/scene.h"

namespace platform
{

float Time::DeltaTime()
{
    return Scene::Current().GetClock().DeltaTime;
}
float Time::UnscaledDeltaTime()
{
    return Scene::Current().GetClock().UnscaledDeltaTime;
}
float Time::TimeSinceStart()
{
    return Scene::Current().GetClock().Time;
}
float Time::UnscaledTime()
{
    return Scene::Current().GetClock().UnscaledTime;
}
std::int64_t Time::FrameCount()
{
    return Scene::Current().GetClock().FrameCount;
}
float Time::TimeScale()
{
    return Scene::Current().GetClock().TimeScale;
}
void Time::SetTimeScale(float scale)
{
    // A negative scale becomes 0, so scaled time cannot run backwards; DeltaTime keeps its value
    // until the next Clock::Advance.
    Scene::Current().GetClock().TimeScale = scale < 0.0f ? 0.0f : scale;
}

const InputState& Input::Pointer()
{
    return Scene::Current().GetInput();
}

} // namespace platform
