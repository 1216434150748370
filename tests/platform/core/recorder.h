#pragma once
// A component that writes each lifecycle callback it gets into one shared timeline, as
// "<object name>.<callback>@<frame>", so that a test reads as the story of the frames it ran.
// Frame 0 is set-up before the first Tick.

#include "platform/core/scene.h"
#include "support/scene_fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <string>
#include <utility>
#include <vector>

namespace tidewood::test
{

class Recorder : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Recorder)

    /// Every callback of every recorder, in the order they came; cleared by `TimelineTest`.
    static inline std::vector<std::string> Timeline;

    std::function<void()> DuringUpdate; ///< runs inside Update, after it is recorded; may reset itself

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override
    {
        Note("Update");
        if (DuringUpdate)
        {
            const std::function<void()> action = DuringUpdate; // it may clear itself while it runs
            action();
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    /// Adds an entry for this recorder's object, stamped with the current frame.
    void Note(const std::string& what)
    {
        const std::string frame = std::to_string(platform::Time::FrameCount());
        Timeline.push_back(GetGameObject().Name() + "." + what + "@" + frame);
    }
};

/// Runs after every type of the default order, in every phase.
class LateRecorder final : public Recorder
{
public:
    TIDEWOOD_COMPONENT(LateRecorder)
    static constexpr int ExecutionOrder = 1000;
};

class TimelineTest : public SceneFixture
{
protected:
    TimelineTest() { Recorder::Timeline.clear(); }
    ~TimelineTest() override { Recorder::Timeline.clear(); }

    /// What was recorded since the last call.
    std::vector<std::string> Take() { return std::exchange(Recorder::Timeline, {}); }
    /// A live object carrying a recorder.
    Recorder& MakeRecorded(std::string name, platform::GameObject* parent = nullptr)
    {
        return Make(std::move(name), parent).AddComponent<Recorder>();
    }
};

} // namespace tidewood::test
