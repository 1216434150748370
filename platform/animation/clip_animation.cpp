/*
 * Plays clips on an object and blends those that overlap during a fade. Each distinct clip gets a
 * state with its own clock and weight, and curves that drive the same property share one channel,
 * where their weighted samples are summed. Advance moves clocks and fades, collects the events
 * passed, writes the channels, stops finished clips and only then invokes the events. Play,
 * CrossFade and Stop just change states; the object itself changes in the next Advance. Even const
 * queries may rebuild the states when the clip list has changed, so a State pointer must not be
 * kept across calls.
 */
#include "platform/animation/clip_animation.h"

#include "platform/animation/animation_systems.h"
#include "platform/animation/float_field_finder.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/conventions.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fmt/format.h>

namespace platform
{
namespace
{
// Relies on TransformChannel listing x, y, z in groups of three: ScaleY has the value 4, which
// gives axis 1.
int AxisOf(TransformChannel c)
{
    return static_cast<int>(c) % 3;
}

float ReadChannel(const Transform& t, TransformChannel c)
{
    const int axis = AxisOf(c);
    switch (c)
    {
    case TransformChannel::PositionX:
    case TransformChannel::PositionY:
    case TransformChannel::PositionZ:
        return t.LocalPosition()[axis];
    case TransformChannel::ScaleX:
    case TransformChannel::ScaleY:
    case TransformChannel::ScaleZ:
        return t.LocalScale()[axis];
    default:
        return t.LocalEulerAngles()[axis];
    }
}

} // namespace

void ClipAnimation::Reflect(FieldVisitor& v)
{
    Field(v, "Clips", Clips);
    Field(v, "DefaultClip", DefaultClip);
    Field(v, "PlayAutomatically", PlayAutomatically);

    // Qualified: the clip states' own type is called State here.
    std::vector<std::string> playing;
    for (const State& s : _states)
        if (s.Enabled)
            playing.push_back(s.Name);
    platform::State(v, "Playing", playing); // fading out included, in the order of Clips
}

// Each event must name an operation of some component on this object. Curve paths and fields are
// not checked here; Bind reports those when a clip first drives them. An unset clip passes.
ContentProblem ClipAnimation::CheckContent() const
{
    auto check = [this](const Clip* clip, const std::string& field) -> ContentProblem
    {
        if (!clip)
            return {};
        for (const ClipEvent& e : clip->Events)
        {
            bool taken = false;
            for (const auto& c : GetGameObject().Components())
                taken = taken || c->HasOperation(e.Method);
            if (!taken)
                return {field,
                        fmt::format("the event \"{}\" at {} s of {} names no operation of a component of "
                                    "this object",
                                    e.Method, e.Time, clip->AssetPath())};
        }
        return {};
    };
    for (std::size_t i = 0; i < Clips.size(); ++i)
        if (ContentProblem problem = check(Clips[i], fmt::format("Clips[{}]", i)))
            return problem;
    return check(DefaultClip, "DefaultClip");
}

// A state that is already playing is left alone. OnDisable does not stop states, so a clip
// interrupted by disabling goes on from where it was instead of restarting the default.
void ClipAnimation::OnEnable()
{
    GetScene().System<ClipAnimationSystem>().Members.Add(*this);
    if (PlayAutomatically && DefaultClip && !IsPlaying())
        Play();
}

void ClipAnimation::OnDisable()
{
    GetScene().System<ClipAnimationSystem>().Members.Remove(*this);
}

// --- States ----------------------------------------------------------------------------------

bool ClipAnimation::SourcesChanged() const
{
    // The clips in Clips order without repeats, then DefaultClip unless it is among them; checked
    // every frame, so without building the list.
    std::size_t next = 0;
    // Walks the clips beside _builtFrom with the same order and skip rules as EnsureStates. If the
    // two differed, the states would be rebuilt on every call. Clips of A, null, A, B with B as
    // default compare as A, B.
    for (std::size_t i = 0; i < Clips.size(); ++i)
    {
        const Clip* c = Clips[i];
        if (!c || std::find(Clips.begin(), Clips.begin() + static_cast<std::ptrdiff_t>(i), c) !=
                      Clips.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        if (next >= _builtFrom.size() || _builtFrom[next] != c)
            return true;
        ++next;
    }
    if (DefaultClip && std::find(Clips.begin(), Clips.end(), DefaultClip) == Clips.end())
    {
        if (next >= _builtFrom.size() || _builtFrom[next] != DefaultClip)
            return true;
        ++next;
    }
    // Entries left over mean a clip was removed from the end of the list.
    return next != _builtFrom.size();
}

// Runs before every lookup by name. A rebuild replaces the whole vector, so pointers and
// references to states taken earlier are then invalid.
void ClipAnimation::EnsureStates() const
{
    if (!SourcesChanged())
        return;
    std::vector<const Clip*> sources;
    for (const Clip* c : Clips)
        if (c && std::find(sources.begin(), sources.end(), c) == sources.end())
            sources.push_back(c);
    if (DefaultClip && std::find(sources.begin(), sources.end(), DefaultClip) == sources.end())
        sources.push_back(DefaultClip);

    // Rebuild, keeping the playback of clips that stay.
    std::vector<State> states;
    for (const Clip* clip : sources)
    {
        // States are matched by clip, not by name. The moved state keeps its time, weight, fade
        // and speed; what is derived from the clip is filled in again below. Sources hold no
        // repeats, so an old state is moved from at most once.
        auto old =
            std::find_if(_states.begin(), _states.end(), [clip](const State& s) { return s.Source == clip; });
        State s = old != _states.end() ? std::move(*old) : State{};
        s.Source = clip;
        s.Name = clip->StateName();
        s.Length = clip->Duration();
        s.ChannelOfCurve.clear();
        for (const ClipCurve& curve : clip->Curves)
            s.ChannelOfCurve.push_back(ChannelFor(curve));
        s.EventsInOrder.clear();
        // These point into the clip's own event list, so that list must stay in place while the
        // state uses it.
        for (const ClipEvent& e : clip->Events)
            s.EventsInOrder.push_back(&e);
        // Stable, so events at the same time fire in the order they were authored.
        std::stable_sort(s.EventsInOrder.begin(), s.EventsInOrder.end(),
                         [](const ClipEvent* a, const ClipEvent* b) { return a->Time < b->Time; });
        for (const State& other : states)
            if (other.Name == s.Name)
                Log::Warning("ClipAnimation on {}: two clips are named \"{}\"; the first one plays",
                             GetGameObject().Path(), s.Name);
        states.push_back(std::move(s));
    }
    _states = std::move(states);
    _builtFrom = std::move(sources);
}

// Curves of different clips with equal path, component and property get the same index, which is
// what lets them blend. Channels are only ever appended, so indices stored in states stay valid
// through rebuilds, and so does each channel's binding.
std::size_t ClipAnimation::ChannelFor(const ClipCurve& curve) const
{
    for (std::size_t i = 0; i < _channels.size(); ++i)
    {
        const Channel& c = _channels[i];
        if (c.Path == curve.Path && c.ComponentType == curve.Component && c.Property == curve.Property)
            return i;
    }
    Channel c;
    c.Path = curve.Path;
    c.ComponentType = curve.Component;
    c.Property = curve.Property;
    if (curve.Component.empty())
        c.TransformPart = ParseTransformChannel(curve.Property);
    _channels.push_back(std::move(c));
    return _channels.size() - 1;
}

// Returns the first state of that name. An unknown name is reported once per component, however
// often it is asked for.
const ClipAnimation::State* ClipAnimation::FindState(std::string_view name, bool report) const
{
    EnsureStates();
    for (const State& s : _states)
        if (s.Name == name)
            return &s;
    if (report && std::find(_reportedNames.begin(), _reportedNames.end(), name) == _reportedNames.end())
    {
        _reportedNames.emplace_back(name);
        Log::Warning("ClipAnimation on {}: no clip named \"{}\"", GetGameObject().Path(), name);
    }
    return nullptr;
}

ClipAnimation::State* ClipAnimation::FindState(std::string_view name, bool report)
{
    return const_cast<State*>(std::as_const(*this).FindState(name, report));
}

// Rewinds the state but keeps its speed. The animated properties are not restored, so the object
// stays as the last write left it.
void ClipAnimation::StopState(State& s)
{
    s.Enabled = false;
    s.Time = 0.0f;
    s.Weight = 0.0f;
    s.TargetWeight = 0.0f;
    s.FadeRate = 0.0f;
    s.IncludeStart = false;
}

// --- Playing ---------------------------------------------------------------------------------

bool ClipAnimation::Play()
{
    if (!DefaultClip)
        return false;
    return Play(DefaultClip->StateName());
}

// Stops the others at once, without a fade. A clip that is already playing is not rewound: it only
// returns to full weight and drops any fade. A stopped clip starts at its stored time, so a time
// given through SetStateTime beforehand is kept.
bool ClipAnimation::Play(std::string_view name)
{
    State* target = FindState(name);
    if (!target)
        return false;
    for (State& s : _states)
        if (&s != target && s.Enabled)
            StopState(s);
    if (!target->Enabled)
    {
        target->Enabled = true;
        // Lets an event placed exactly at the starting time fire; the usual window leaves its
        // start out.
        target->IncludeStart = true;
    }
    target->Weight = 1.0f;
    target->TargetWeight = 1.0f;
    target->FadeRate = 0.0f;
    return true;
}

// The weights move over the next calls of Advance. A fade of 0.5 s gives a rate of 2 per second,
// so a 0.1 s frame moves each weight by 0.2.
bool ClipAnimation::CrossFade(std::string_view name, float fadeLength)
{
    assert(fadeLength >= 0.0f && "CrossFade needs a fade length of 0 or more seconds");
    // Zero length means a plain switch, which also keeps the rate below from dividing by zero.
    if (fadeLength <= 0.0f)
        return Play(name);
    State* target = FindState(name);
    if (!target)
        return false;
    const float rate = 1.0f / fadeLength;
    for (State& s : _states)
    {
        if (&s == target || !s.Enabled)
            continue;
        // The rate is not scaled to the weight left, so a state at 0.5 is gone after half the fade
        // length.
        s.TargetWeight = 0.0f;
        s.FadeRate = rate;
    }
    // A target that is still fading out keeps its weight and time and turns round from there,
    // which avoids a visible jump.
    if (!target->Enabled)
    {
        target->Enabled = true;
        target->IncludeStart = true;
        target->Weight = 0.0f;
    }
    target->TargetWeight = 1.0f;
    target->FadeRate = target->Weight < 1.0f ? rate : 0.0f;
    return true;
}

void ClipAnimation::Stop()
{
    EnsureStates();
    for (State& s : _states)
        StopState(s);
}

void ClipAnimation::Stop(std::string_view name)
{
    if (State* s = FindState(name))
        StopState(*s);
}

// A clip that is fading out counts as not playing although it still adds to the pose; StateWeight
// shows what it has left.
bool ClipAnimation::IsPlaying(std::string_view name) const
{
    const State* s = FindState(name);
    return s && s->Enabled && s->TargetWeight > 0.0f;
}

bool ClipAnimation::IsPlaying() const
{
    EnsureStates();
    return std::any_of(_states.begin(), _states.end(),
                       [](const State& s) { return s.Enabled && s.TargetWeight > 0.0f; });
}

// Asks without a report, so testing for a name logs no warning.
bool ClipAnimation::HasState(std::string_view name) const
{
    return FindState(name, false) != nullptr;
}

// For a looping clip this is the total time, not the time within the pass: a 1 s loop can return
// 2.3.
float ClipAnimation::StateTime(std::string_view name) const
{
    const State* s = FindState(name);
    return s ? s->Time : 0.0f;
}

// Jumping ahead fires none of the events in between, only one lying exactly at the new time. The
// clamp still holds where asserts are compiled out.
void ClipAnimation::SetStateTime(std::string_view name, float seconds)
{
    assert(seconds >= 0.0f && "state times start at 0");
    if (State* s = FindState(name))
    {
        s->Time = std::max(0.0f, seconds);
        s->IncludeStart = true;
    }
}

float ClipAnimation::ClipLength(std::string_view name) const
{
    const State* s = FindState(name);
    return s ? s->Length : 0.0f;
}

float ClipAnimation::StateSpeed(std::string_view name) const
{
    const State* s = FindState(name);
    return s ? s->Speed : 0.0f;
}

// A speed of 0 freezes the pose while the state stays enabled and its fades go on.
void ClipAnimation::SetStateSpeed(std::string_view name, float speed)
{
    assert(speed >= 0.0f && "clips play forward only; author a reversed clip instead of a negative speed");
    if (State* s = FindState(name))
        s->Speed = std::max(0.0f, speed);
}

float ClipAnimation::StateWeight(std::string_view name) const
{
    const State* s = FindState(name);
    return s && s->Enabled ? s->Weight : 0.0f;
}

// --- The frame -------------------------------------------------------------------------------

void ClipAnimation::Advance(float dt)
{
    // The states are brought up to date before the loop, so that every state below has current
    // channel indices and event pointers.
    EnsureStates();
    _fired.clear();
    for (State& s : _states)
    {
        s.Finished = false;
        if (!s.Enabled)
            continue;
        // Fades move before sampling, so this frame is written with the new weights. The
        // comparison is exact and counts on MoveTowards returning the target itself on arrival.
        if (s.FadeRate > 0.0f)
        {
            s.Weight = MoveTowards(s.Weight, s.TargetWeight, s.FadeRate * dt);
            if (s.Weight == s.TargetWeight)
                s.FadeRate = 0.0f;
        }
        // Ends a state whose fade-out has reached zero before its clock moves or it adds to a
        // channel.
        if (s.TargetWeight <= 0.0f && s.Weight <= 0.0f)
        {
            StopState(s);
            continue;
        }
        const float from = s.Time;
        s.Time += dt * s.Speed;
        // A clip on its way out still moves the object but fires no more events.
        if (s.TargetWeight > 0.0f)
            CollectEvents(s, from, s.Time, s.IncludeStart);
        // Used for one frame only. After that each window excludes its start and includes its end,
        // so an event on a frame boundary fires once.
        s.IncludeStart = false;
        switch (s.Source->WrapMode)
        {
        case ClipWrapMode::Once:
            // Only marked here: stopping now would rewind the state before its last pose was
            // written.
            s.Finished = s.Time >= s.Length;
            s.SampleTime = std::min(s.Time, s.Length);
            break;
        case ClipWrapMode::ClampForever:
            s.SampleTime = std::min(s.Time, s.Length);
            break;
        case ClipWrapMode::Loop:
            // Only the sampling time wraps; Time runs on, so CollectEvents can count the passes.
            // The length test avoids fmod by zero.
            s.SampleTime = s.Length > 0.0f ? std::fmod(s.Time, s.Length) : 0.0f;
            break;
        }
    }
    WriteChannels();
    // Stopping after the write leaves the end pose on the object. Stopping before the events lets
    // a handler play the same clip again without that being undone.
    for (State& s : _states)
        if (s.Finished)
            StopState(s);
    InvokeEvents();
}

// Collects the events in the window from `from` to `to`, excluding the start unless includeFrom is
// set. The times are unwrapped state times.
void ClipAnimation::CollectEvents(const State& s, float from, float to, bool includeFrom)
{
    if (s.EventsInOrder.empty())
        return;
    auto passes = [&](float a) { return (a > from || (includeFrom && a == from)) && a <= to; };
    if (s.Source->WrapMode == ClipWrapMode::Loop && s.Length > 0.0f)
    {
        // Bounds the work after a very long frame by keeping only the latest passes. The window
        // then has a new start, so the old start no longer counts as included.
        if (to - from > MaxPassesPerFrame * s.Length)
        {
            from = to - MaxPassesPerFrame * s.Length;
            includeFrom = false;
        }
        // With a length of 1 and a window from 0.9 to 2.1, passes 0 to 2 are tried. An event at
        // 0.5 maps to 0.5, 1.5 and 2.5, and only 1.5 lies inside, so it fires once.
        const auto first = static_cast<std::int64_t>(std::floor(from / s.Length));
        const auto last = static_cast<std::int64_t>(std::floor(to / s.Length));
        for (std::int64_t pass = first; pass <= last; ++pass)
        {
            const float base = static_cast<float>(pass) * s.Length;
            for (const ClipEvent* e : s.EventsInOrder)
                if (passes(base + e->Time))
                    _fired.push_back({e, s.Source});
        }
        return;
    }
    // Once and ClampForever pass through the clip once; nothing fires after its end.
    to = std::min(to, s.Length);
    for (const ClipEvent* e : s.EventsInOrder)
        if (passes(e->Time))
            _fired.push_back({e, s.Source});
}

// Tells whether the channel has something to write to. The path is looked up each time, but the
// rest of the work is done only when a different object is found there. Each channel warns at most
// once.
bool ClipAnimation::Bind(Channel& c)
{
    Transform& root = GetTransform();
    Transform* t = c.Path.empty() ? &root : root.Find(c.Path);
    if (!t)
    {
        if (!c.Reported)
            Log::Warning("ClipAnimation on {}: no object at \"{}\" for the curve of {}",
                         GetGameObject().Path(), c.Path, c.Property);
        c.Reported = true;
        // Clearing the id makes an object that appears at this path later go through the full
        // binding.
        c.BoundObject = 0;
        c.Target = nullptr;
        c.FieldAddress = nullptr;
        return false;
    }
    const std::int32_t id = t->GetGameObject().InstanceId();
    // The same object as before: the earlier answer stands, failures included, without another
    // search through its components.
    if (id == c.BoundObject)
        return c.Target && (c.TransformPart || c.FieldAddress);

    c.BoundObject = id;
    c.Target = t;
    c.FieldAddress = nullptr;
    if (c.ComponentType.empty())
    {
        if (!c.TransformPart)
        {
            if (!c.Reported)
                Log::Warning("ClipAnimation on {}: \"{}\" is not a transform channel", GetGameObject().Path(),
                             c.Property);
            c.Reported = true;
            return false;
        }
        // Taken before this channel writes to the object. WriteChannels blends toward this value
        // while the weights add up to less than 1.
        c.Rest = ReadChannel(*t, *c.TransformPart);
        return true;
    }
    for (const auto& component : t->GetGameObject().Components())
    {
        if (component->GetTypeName() != c.ComponentType)
            continue;
        // The finder is handed to the component's own Reflect and picks out the address of the
        // named float. Only the first component of the type is asked.
        FloatFieldFinder finder(c.Property);
        component->Reflect(finder);
        c.FieldAddress = finder.Found();
        break;
    }
    if (!c.FieldAddress)
    {
        if (!c.Reported)
            Log::Warning("ClipAnimation on {}: {} has no {} float field \"{}\" to animate",
                         GetGameObject().Path(), t->GetGameObject().Path(), c.ComponentType, c.Property);
        c.Reported = true;
        return false;
    }
    c.Rest = *c.FieldAddress;
    return true;
}

// Works in three passes: sum the weighted samples per channel, turn the sums into values, then set
// each transform once with its axes gathered.
void ClipAnimation::WriteChannels()
{
    for (Channel& c : _channels)
    {
        c.Sum = 0.0f;
        c.WeightSum = 0.0f;
    }
    for (const State& s : _states)
    {
        if (!s.Enabled || s.Weight <= 0.0f)
            continue;
        const std::vector<ClipCurve>& curves = s.Source->Curves;
        // Clips are immutable once loaded; the bound guards against one edited after its states were built.
        for (std::size_t i = 0; i < std::min(curves.size(), s.ChannelOfCurve.size()); ++i)
        {
            // Several states can add to one channel here; the weight sum tells later how much of
            // the value they cover.
            Channel& c = _channels[s.ChannelOfCurve[i]];
            c.Sum += s.Weight * curves[i].Sample(s.SampleTime);
            c.WeightSum += s.Weight;
        }
    }

    std::vector<PendingTransform>& pending = _pending;
    pending.clear();
    for (Channel& c : _channels)
    {
        // Channels without weight this frame are not resolved, so a clip that has not played
        // causes no binding warnings.
        if (c.WeightSum <= 0.0f || !Bind(c))
            continue;
        // Below a total weight of 1 the rest value fills the gap: a sample of 2 at weight 0.25
        // over a rest of 1 gives 0.5 + 0.75 = 1.25. Above 1 it becomes an average: 2 at weight 1
        // and 5 at weight 0.5 give 4.5 / 1.5 = 3.
        const float value = c.WeightSum >= 1.0f ? c.Sum / c.WeightSum : c.Sum + (1.0f - c.WeightSum) * c.Rest;
        if (c.FieldAddress)
        {
            *c.FieldAddress = value;
            continue;
        }
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&c](const PendingTransform& p) { return p.Target == c.Target; });
        if (it == pending.end())
            it = pending.insert(pending.end(), PendingTransform{c.Target});
        // The same grouping by three as in AxisOf: EulerY is 7, so kind 2 and axis 1.
        const int kind = static_cast<int>(*c.TransformPart) / 3;
        const int axis = AxisOf(*c.TransformPart);
        it->Values[kind][axis] = value;
        it->Set[kind][axis] = true;
    }
    for (PendingTransform& p : pending)
    {
        Transform& t = *p.Target;
        // The third entry only fills the place for angles, which are handled after the loop and
        // read only when needed.
        const glm::vec3 current[3] = {t.LocalPosition(), t.LocalScale(), glm::vec3(0.0f)};
        for (int kind = 0; kind < 2; ++kind)
        {
            if (!(p.Set[kind][0] || p.Set[kind][1] || p.Set[kind][2]))
                continue;
            // Starting from the current vector keeps the axes that no curve drives.
            glm::vec3 v = current[kind];
            for (int axis = 0; axis < 3; ++axis)
                if (p.Set[kind][axis])
                    v[axis] = p.Values[kind][axis];
            if (kind == 0)
                t.SetLocalPosition(v);
            else
                t.SetLocalScale(v);
        }
        if (p.Set[2][0] || p.Set[2][1] || p.Set[2][2])
        {
            // The current angles are needed only when some axis is not driven; with all three
            // driven, the curve values are used alone.
            glm::vec3 euler =
                p.Set[2][0] && p.Set[2][1] && p.Set[2][2] ? glm::vec3(0.0f) : t.LocalEulerAngles();
            for (int axis = 0; axis < 3; ++axis)
                if (p.Set[2][axis])
                    euler[axis] = p.Values[2][axis];
            t.SetLocalEulerAngles(euler);
        }
    }
}

void ClipAnimation::InvokeEvents()
{
    // Handlers may play, stop, deactivate or create objects; nothing here is walked while they run
    // except this frame's list, which only Advance fills.
    std::vector<FiredEvent> fired;
    // The swap leaves the member list empty before any handler runs, so these events cannot be
    // delivered twice.
    fired.swap(_fired);
    for (const FiredEvent& f : fired)
    {
        // Once a handler has disabled this component or its object, the remaining events of the
        // frame are dropped.
        if (!IsActiveAndEnabled())
            break;
        bool taken = false;
        const auto& components = GetGameObject().Components();
        // Goes by index and asks for the size each time, because a handler may add components.
        // InvokeMethod stands before the `||`, so every component receives the event even after
        // one has taken it.
        for (std::size_t i = 0; i < components.size(); ++i)
            taken = components[i]->InvokeMethod(f.Event->Method) || taken;
        if (taken)
            continue;
        // Clip name and method together form the key, so a missing operation is reported once per
        // clip instead of on every loop.
        const std::string key = f.Source->StateName() + "/" + f.Event->Method;
        if (std::find(_reportedEvents.begin(), _reportedEvents.end(), key) == _reportedEvents.end())
        {
            _reportedEvents.push_back(key);
            Log::Warning(
                "ClipAnimation on {}: event \"{}\" of clip \"{}\" found no component with that operation",
                GetGameObject().Path(), f.Event->Method, f.Source->StateName());
        }
    }
}

} // namespace platform
