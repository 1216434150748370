#pragma once
// ClipAnimation: plays clips (clip.h) on its object by name, one state per clip.
//
// A state has a time (seconds since its start, growing past the length for looping clips), a speed
// and a weight. `Play` shows one state at full weight and stops the others; `CrossFade` fades one in
// and the others out linearly over the fade length. Each frame, in the animation phase, the playing
// states advance, every animated property is written as the weight-blended value of the states that
// drive it (mixed with the property's value from before the animation began when the weights sum
// to less than 1), and then the events the states passed are invoked, in the order they happened.
//
// Events: an event fires once per pass through the clip, on the frame whose time step reaches it
// (step from the previous time, excluded, to the new time, included; a state that was just started
// or had its time set includes its starting time). The event at the end of a Once clip fires on the
// frame the clip ends. States that are fading out fire nothing. An event calls
// `Component::InvokeMethod(method)` on every component of this object, enabled or not; an event that
// no component takes is reported once.
//
// Stopping rewinds: a stopped state's time is 0. A Once clip that reaches its end holds its last
// pose (nothing writes any more), stops and rewinds. `Play` does not rewind a state that is already
// playing, nor one whose time was set while stopped (which is how a loop starts at a random point).

#include "platform/animation/clip.h"
#include "platform/core/component.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class ClipAnimation final : public Component
{
public:
    TIDEWOOD_COMPONENT(ClipAnimation)

    static constexpr float DefaultFadeLength = 0.3f; ///< seconds, for CrossFade without a length
    static constexpr int MaxPassesPerFrame = 64; ///< a looping clip fires at most this many passes a frame

    std::vector<const Clip*> Clips;    ///< the clips this object plays, each by its `StateName()`
    const Clip* DefaultClip = nullptr; ///< played by `Play()` and on enable; a state even if not in Clips
    bool PlayAutomatically = true;     ///< play DefaultClip each time the component is enabled

    void Reflect(FieldVisitor& v) override;
    /// Every event of every clip it plays names an operation a component of this object declares.
    ContentProblem CheckContent() const override;
    void OnEnable() override;
    void OnDisable() override;

    // --- Playing (names are state names; an unknown name is reported once and does nothing) -----
    /// Plays DefaultClip; false when there is none.
    bool Play();
    /// Shows `name` at full weight (from its current time) and stops every other state.
    bool Play(std::string_view name);
    /// Fades `name` in and every other playing state out over `fadeLength` seconds [>= 0; 0 is Play].
    bool CrossFade(std::string_view name, float fadeLength = DefaultFadeLength);
    /// Stops and rewinds every state.
    void Stop();
    void Stop(std::string_view name);
    /// Whether the state plays and is not on its way out (a state being faded out counts as stopped).
    bool IsPlaying(std::string_view name) const;
    /// Whether any state plays and is not on its way out.
    bool IsPlaying() const;

    // --- States ----------------------------------------------------------------------------------
    bool HasState(std::string_view name) const;
    /// Seconds since the state's start; 0 for an unknown state.
    float StateTime(std::string_view name) const;
    /// Moves the state to `seconds` [>= 0] without firing the events in between.
    void SetStateTime(std::string_view name, float seconds);
    /// The clip's length in seconds; 0 for an unknown state.
    float ClipLength(std::string_view name) const;
    float StateSpeed(std::string_view name) const;
    /// Playback rate of the state [>= 0]; 1 is the clip's own pace.
    void SetStateSpeed(std::string_view name, float speed);
    /// Current blend weight [0, 1].
    float StateWeight(std::string_view name) const;

    /// One frame of playback; the ClipAnimationSystem calls it in the animation phase.
    void Advance(float dt);

private:
    struct State
    {
        const Clip* Source = nullptr;
        std::string Name;
        float Length = 0.0f;
        float Time = 0.0f;
        float Speed = 1.0f;
        float Weight = 0.0f;
        float TargetWeight = 0.0f;
        float FadeRate = 0.0f; ///< weight per second toward TargetWeight; 0 when not fading
        bool Enabled = false;
        bool IncludeStart = false; ///< the next step includes its starting time for events
        float SampleTime = 0.0f;   ///< this frame's time inside the clip
        bool Finished = false;     ///< a Once clip reached its end this frame
        std::vector<std::size_t> ChannelOfCurve;
        std::vector<const ClipEvent*> EventsInOrder;
    };

    /// One animated property of this object or a descendant, shared by every clip that drives it.
    struct Channel
    {
        std::string Path;
        std::string ComponentType;
        std::string Property;
        std::optional<TransformChannel> TransformPart;
        std::int32_t BoundObject = 0;  ///< identity of the object bound to; 0 before the first bind
        Transform* Target = nullptr;   ///< valid while BoundObject is found at Path
        float* FieldAddress = nullptr; ///< the component field, for component channels
        float Rest = 0.0f;             ///< the value before any clip wrote it
        bool Reported = false;
        float Sum = 0.0f;
        float WeightSum = 0.0f;
    };

    struct FiredEvent
    {
        const ClipEvent* Event;
        const Clip* Source;
    };

    /// The transform channels written to one transform this frame, applied together so that several
    /// Euler channels never go through a read-back of each other.
    struct PendingTransform
    {
        Transform* Target;
        glm::vec3 Values[3]{glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)}; ///< position, scale, Euler
        bool Set[3][3]{};
    };

    bool SourcesChanged() const;
    void EnsureStates() const;
    State* FindState(std::string_view name, bool report = true);
    const State* FindState(std::string_view name, bool report = true) const;
    std::size_t ChannelFor(const ClipCurve& curve) const;
    static void StopState(State& s);
    void CollectEvents(const State& s, float from, float to, bool includeFrom);
    bool Bind(Channel& c);
    void WriteChannels();
    void InvokeEvents();

    // Built lazily from Clips and DefaultClip so that fields set after the component was added count.
    mutable std::vector<State> _states;
    mutable std::vector<Channel> _channels;
    mutable std::vector<const Clip*> _builtFrom;
    mutable std::vector<std::string> _reportedNames;
    std::vector<FiredEvent> _fired;
    std::vector<PendingTransform> _pending; ///< reused every frame
    std::vector<std::string> _reportedEvents;
};

} // namespace platform
