#pragma once
// The night left running: nobody touches the phone, the game runs on with whatever the data folder
// holds (the finished game's save, for the soak), and every game hour the log says what the run
// costs: resident memory, the mean and slowest frame of that hour (wall time of the frame's work),
// the banknote objects alive and the money lying on the piles. A pile nobody collects must not grow
// the memory or the frame: scripts/night reads these lines and fails on growth.
//
//   tidewood --headless --autoplay --idle --minutes 480 --dt 0.25

#include "platform/app/frame_driver.h"

#include <chrono>
#include <cstdint>

namespace platform
{
class Scene;
}

namespace game::autoplay
{

class IdleNight final : public platform::FrameDriver
{
public:
    /// Game seconds between two lines in the log: an hour, or ten minutes in a run of an hour or less.
    static double ReadingInterval(float minutes) { return minutes <= 60.0f ? 600.0 : 3600.0; }

    IdleNight(platform::Scene& scene, const platform::FrameDriverOptions& options);

    bool NextFrame(platform::FrameInput& input) override;
    void FrameDone() override;
    int Finish() override;

private:
    void Reading(const char* when);

    platform::Scene& _scene;
    platform::FrameDriverOptions _options;
    double _time = 0.0; ///< game seconds played
    double _nextReading = 0.0;
    std::chrono::steady_clock::time_point _frameStart;
    double _hourSeconds = 0.0; ///< wall seconds of this reading's frames
    double _hourSlowest = 0.0;
    std::int64_t _hourFrames = 0;
};

} // namespace game::autoplay
