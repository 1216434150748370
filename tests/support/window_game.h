#pragma once
// The shipped game run in this process, in a real window (under Xvfb in the suite), with a hook
// between frames: where a test queues SDL events for the window loop's own poll and looks at the
// scene.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform
{
class Scene;
}

namespace tidewood::test
{

/// Runs the game with `switches` (after the program name; the shipped content, the game's types).
/// `beforeFrame(scene, frame)` runs before the events of frame `frame` (from 1) are polled. Only the
/// input events a test queues (naming no window) reach the loop, not the display's. Returns the
/// exit status.
int RunGameInWindow(const std::vector<std::string>& switches,
                    const std::function<void(platform::Scene&, std::int64_t frame)>& beforeFrame);

/// Whether a window can be opened here (a DISPLAY is set).
bool HaveDisplay();

} // namespace tidewood::test
