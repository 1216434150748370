#pragma once
// FrameDriver: something other than a person gives a headless run its input, frame by frame, and
// decides when it ends (the game's autoplay). It sees the scene only between frames: it reads what
// it needs, answers with the next frame's pointer and frame time, and never changes game state.
//
//   headless loop:  while (driver.NextFrame(input)) { runner.RunFrame(input); driver.FrameDone(); }
//                   status = driver.Finish();

#include "platform/app/input_record.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class Scene;

class FrameDriver
{
public:
    virtual ~FrameDriver() = default;
    /// The input of the next frame; false when the run is over (then no frame runs).
    virtual bool NextFrame(FrameInput& input) = 0;
    /// Called after each frame has run, to look at what it changed.
    virtual void FrameDone() = 0;
    /// After the last frame: writes the driver's outputs; the run's exit status.
    virtual int Finish() = 0;
};

/// What a driver is made with: the switches that concern it.
struct FrameDriverOptions
{
    float Minutes = 0.0f;                       ///< game minutes to play at most
    float Dt = 0.0f;                            ///< seconds per frame
    glm::vec2 ScreenSize{0.0f};                 ///< window pixels the UI lays out for
    std::uint64_t Seed = 0;                     ///< the run's seed, for the outputs
    std::string Label;                          ///< what is played, for the outputs: the content folder
    std::vector<std::filesystem::path> Reports; ///< files to write at the end (.html, .json)
    std::filesystem::path CompareWith;          ///< an earlier run's .json report for the page, or empty
    bool Idle = false;                          ///< nobody plays: the driver only watches
    int Sessions = 0;                           ///< sessions of `Minutes` each; 0 or 1: one run
    float BreakMinutes = 0.0f;                  ///< wall-clock minutes away between two sessions
};

using FrameDriverFactory = std::function<std::unique_ptr<FrameDriver>(Scene&, const FrameDriverOptions&)>;

} // namespace platform
