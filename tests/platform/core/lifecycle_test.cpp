// The lifecycle contract of component.h, checked as timelines of recorded callbacks.

#include "recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tidewood::test::LateRecorder;
using tidewood::test::Recorder;

// The recorders write to one static timeline, which the base fixture clears before and after a
// test. Take() empties it too, so an expectation covers just what happened since the previous
// Take(), and a bare Take() throws set-up entries away.
class LifecycleTest : public tidewood::test::TimelineTest
{
};

// Creates an object while the runtime is in the middle of its Start phase, to show which frame the
// newcomer's own Start falls in.
class SpawnsInStart final : public Recorder
{
public:
    TIDEWOOD_COMPONENT(SpawnsInStart)
    void Start() override
    {
        // Noted first, so the spawner's Start entry stands ahead of the Awake and OnEnable that
        // the next line sets off.
        Recorder::Start();
        GetScene().CreateObject("Spawned").AddComponent<Recorder>();
    }
};

// Hears `Ping` from OnEnable on, through a connection the runtime keeps for it; it has no code of
// its own for being disabled beyond what the recorder notes.
class Listener final : public Recorder
{
public:
    TIDEWOOD_COMPONENT(Listener)
    static inline Event<> Ping;
    // A one-shot action: OnDisable empties it before running it, so a test sets it again for a
    // further use.
    std::function<void()> DuringOnDisable;

    void OnEnable() override
    {
        Recorder::OnEnable();
        // Subscribes anew on every OnEnable and keeps no handle here. If the runtime did not drop
        // the earlier connection, a second OnEnable would leave two handlers and one Raise would
        // note "heard" twice.
        KeepWhileEnabled(Ping.Subscribe([this] { Note("heard"); }));
    }
    void OnDisable() override
    {
        Recorder::OnDisable();
        // The exchange empties the member before the call, so an action that leads to another
        // OnDisable does not run itself again, and one that assigns a new action does not have it
        // wiped afterwards.
        if (DuringOnDisable)
            std::exchange(DuringOnDisable, {})();
    }
};

// Overrides nothing but Awake, which makes it the case where the traits for Start, Update and
// LateUpdate must all be false.
class Idle final : public Component
{
public:
    TIDEWOOD_COMPONENT(Idle)
    void Awake() override {}
};
class LateOnly final : public Component
{
public:
    TIDEWOOD_COMPONENT(LateOnly)
    void LateUpdate() override {}
};

TEST_F(LifecycleTest, AComponentAddedToALiveObjectWakesAndEnablesAtOnceThenStartsBeforeItsFirstUpdate)
{
    // Both callbacks have run by the time AddComponent returns, with no Step in between; the stamp
    // is 0 because no frame has been ticked yet.
    MakeRecorded("A");
    EXPECT_THAT(Take(), ElementsAre("A.Awake@0", "A.OnEnable@0"));

    Step(2);
    // Step(2) runs frames 1 and 2. Start shows up in frame 1 alone, ahead of that frame's Update.
    EXPECT_THAT(Take(),
                ElementsAre("A.Start@1", "A.Update@1", "A.LateUpdate@1", "A.Update@2", "A.LateUpdate@2"));
}

TEST_F(LifecycleTest, ALoadedHierarchyGoesLiveDepthFirstWithAwakeThenOnEnablePerComponent)
{
    GameObject& root = GetScene().CreateDormant("Root");
    GameObject& child = GetScene().CreateDormant("Child", &root.GetTransform());
    // The recorders are added in the order Grandchild, Root, Child, Sibling, which differs from
    // the expected wake order. The result can therefore come only from walking the hierarchy, not
    // from the order of creation of the components.
    GetScene().CreateDormant("Grandchild", &child.GetTransform()).AddComponent<Recorder>();
    GameObject& sibling = GetScene().CreateDormant("Sibling", &root.GetTransform());
    root.AddComponent<Recorder>();
    child.AddComponent<Recorder>();
    sibling.AddComponent<Recorder>();
    EXPECT_THAT(Take(), IsEmpty()) << "dormant objects get no callbacks while the loader builds them";

    // Only the root is passed; the call reaches the whole subtree below it.
    GetScene().GoLive(root);
    // Awake and OnEnable are paired per component, so when Root.OnEnable runs, Child has not had
    // its Awake yet. Code in OnEnable cannot count on descendants being awake during a load.
    EXPECT_THAT(Take(), ElementsAre("Root.Awake@0", "Root.OnEnable@0", "Child.Awake@0", "Child.OnEnable@0",
                                    "Grandchild.Awake@0", "Grandchild.OnEnable@0", "Sibling.Awake@0",
                                    "Sibling.OnEnable@0"));
}

TEST_F(LifecycleTest, StartsAndUpdatesRunInExecutionOrderThenCreationOrder)
{
    // Made first but with execution order 1000 against the default 0, so creation order alone
    // would put it at the front of each phase.
    Make("Last").AddComponent<LateRecorder>();
    MakeRecorded("First");
    MakeRecorded("Second");
    Take();

    Step();
    // A phase finishes for all objects before the next begins: three Starts, then three Updates,
    // then three LateUpdates. First and Second share order 0, so their creation order decides
    // between them.
    EXPECT_THAT(Take(), ElementsAre("First.Start@1", "Second.Start@1", "Last.Start@1", "First.Update@1",
                                    "Second.Update@1", "Last.Update@1", "First.LateUpdate@1",
                                    "Second.LateUpdate@1", "Last.LateUpdate@1"));
}

TEST_F(LifecycleTest, AnObjectMadeDuringUpdateStartsNextFrameAndGetsNoUpdateInTheFrameItWasMade)
{
    Recorder& spawner = MakeRecorded("Spawner");
    spawner.DuringUpdate = [this, &spawner]
    {
        // Makes the spawn happen once. Recorder::Update runs a copy of the function, so clearing
        // the member here does not destroy the lambda that is still executing and whose captured
        // `this` the next line uses.
        spawner.DuringUpdate = nullptr;
        MakeRecorded("Spawned");
        // A type of a later execution order than any seen yet: the walk meets its list this frame.
        Make("SpawnedLate").AddComponent<LateRecorder>();
    };
    Take();

    Step();
    // Awake and OnEnable come at once, in the middle of the Update phase, yet neither newcomer
    // gets a LateUpdate@1: the frame of creation is skipped as a whole, not just the rest of its
    // Update phase.
    EXPECT_THAT(Take(),
                ElementsAre("Spawner.Start@1", "Spawner.Update@1", "Spawned.Awake@1", "Spawned.OnEnable@1",
                            "SpawnedLate.Awake@1", "SpawnedLate.OnEnable@1", "Spawner.LateUpdate@1"));
    Step();
    EXPECT_THAT(Take(), ElementsAre("Spawned.Start@2", "SpawnedLate.Start@2", "Spawner.Update@2",
                                    "Spawned.Update@2", "SpawnedLate.Update@2", "Spawner.LateUpdate@2",
                                    "Spawned.LateUpdate@2", "SpawnedLate.LateUpdate@2"));
}

TEST_F(LifecycleTest, AnObjectMadeDuringStartStartsNextFrame)
{
    Make("Spawner").AddComponent<SpawnsInStart>();
    Take();

    Step(2);
    // The new object misses not only the Start phase it was made in but also Update and LateUpdate
    // of frame 1. Had the Start phase picked up late arrivals, Spawned.Start@1 would follow its
    // OnEnable.
    EXPECT_THAT(Take(),
                ElementsAre("Spawner.Start@1", "Spawned.Awake@1", "Spawned.OnEnable@1", "Spawner.Update@1",
                            "Spawner.LateUpdate@1", "Spawned.Start@2", "Spawner.Update@2", "Spawned.Update@2",
                            "Spawner.LateUpdate@2", "Spawned.LateUpdate@2"));
}

TEST_F(LifecycleTest, DeactivatingAnAncestorDisablesTheSubtreeAndReactivatingEnablesItWithoutASecondAwake)
{
    Recorder& parent = MakeRecorded("Parent");
    MakeRecorded("Child", &parent.GetGameObject());
    Step();
    Take();

    parent.GetGameObject().SetActive(false);
    // The child's own active flag was not touched; it is disabled through its ancestor, and the
    // parent's callback comes first.
    EXPECT_THAT(Take(), ElementsAre("Parent.OnDisable@1", "Child.OnDisable@1"));
    Step();
    EXPECT_THAT(Take(), IsEmpty()) << "inactive objects get no frame callbacks";

    parent.GetGameObject().SetActive(true);
    // Stamped 2 because the frame clock went on while the objects were inactive. There is no
    // second Awake.
    EXPECT_THAT(Take(), ElementsAre("Parent.OnEnable@2", "Child.OnEnable@2"));
    Step();
    EXPECT_THAT(Take(),
                ElementsAre("Parent.Update@3", "Child.Update@3", "Parent.LateUpdate@3", "Child.LateUpdate@3"))
        << "Start runs once in a component's life";
}

TEST_F(LifecycleTest, DeactivatingAnObjectItselfDisablesOnlyItsSubtree)
{
    Recorder& parent = MakeRecorded("Parent");
    Recorder& child = MakeRecorded("Child", &parent.GetGameObject());
    Step();
    Take();

    child.GetGameObject().SetActive(false);
    Step();
    child.GetGameObject().SetActive(true);
    // One Take() covers all three steps: the child leaves no entry for frame 2 while the parent
    // runs on, and the child's OnEnable carries 2 because the clock still stands at the frame just
    // finished.
    EXPECT_THAT(Take(), ElementsAre("Child.OnDisable@1", "Parent.Update@2", "Parent.LateUpdate@2",
                                    "Child.OnEnable@2"));
}

TEST_F(LifecycleTest, AnObjectMadeUnderAnInactiveParentWakesOnlyWhenTheParentIsActivated)
{
    GameObject& parent = Make("Parent");
    // Switched off before the child exists, so the child is never active in the hierarchy until
    // line-up with the parent below. The parent carries no recorder and adds no entries of its
    // own.
    parent.SetActive(false);
    MakeRecorded("Child", &parent);
    Step();
    EXPECT_THAT(Take(), IsEmpty());

    parent.SetActive(true);
    Step();
    // Awake was held back, not lost: it runs inside SetActive(true), after one frame has passed,
    // hence @1. Start then waits for the next frame, as for a newly made object.
    EXPECT_THAT(Take(), ElementsAre("Child.Awake@1", "Child.OnEnable@1", "Child.Start@2", "Child.Update@2",
                                    "Child.LateUpdate@2"));
}

TEST_F(LifecycleTest, ADisabledComponentWakesButGetsOnEnableAndStartOnlyOnceEnabled)
{
    GameObject& go = Make("D");
    // The object must be inactive while the component is added. On an active one AddComponent
    // would run Awake and OnEnable at once, leaving no moment to disable the component before it
    // wakes.
    go.SetActive(false);
    Recorder& recorder = go.AddComponent<Recorder>();
    recorder.SetEnabled(false);
    go.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("D.Awake@0"));
    Step(2);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(recorder.Started());

    recorder.SetEnabled(true);
    Step();
    // Two frames went by while it was disabled, so OnEnable is stamped 2 and the postponed Start
    // comes in frame 3, just before the first Update.
    EXPECT_THAT(Take(), ElementsAre("D.OnEnable@2", "D.Start@3", "D.Update@3", "D.LateUpdate@3"));
}

TEST_F(LifecycleTest, AComponentDisabledBeforeItsStartStartsWhenItIsEnabledAgain)
{
    Recorder& recorder = MakeRecorded("A");
    recorder.SetEnabled(false);
    // Frame 1 passes with the component disabled. It leaves no entry, and the pending Start must
    // outlive it to run in frame 2.
    Step();
    recorder.SetEnabled(true);
    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Awake@0", "A.OnEnable@0", "A.OnDisable@0", "A.OnEnable@1", "A.Start@2",
                                    "A.Update@2", "A.LateUpdate@2"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDisablesAndBackEnables)
{
    GameObject& hidden = Make("Hidden");
    hidden.SetActive(false);
    Recorder& recorder = MakeRecorded("A");
    Take();

    // The recorder's own flags do not change; only the ancestors do. SetParent therefore has to
    // compare the active state in the hierarchy before and after the move and send the callbacks
    // at once.
    recorder.GetTransform().SetParent(&hidden.GetTransform());
    recorder.GetTransform().SetParent(nullptr);
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable@0", "A.OnEnable@0"));
}

// One way of turning a listener off and on. The test runs the same script for all three, since
// each changes a different flag but must treat the connection alike.
struct Switch
{
    const char* Name;
    std::function<void(Listener&, GameObject& parent, bool on)> Set;
};

TEST_F(LifecycleTest, AHandlerConnectedInOnEnableIsDroppedAfterOnDisableAndConnectedOnceMoreByTheNextOnEnable)
{
    const Switch switches[] = {
        {"the component", [](Listener& l, GameObject&, bool on) { l.SetEnabled(on); }},
        {"its object", [](Listener& l, GameObject&, bool on) { l.GetGameObject().SetActive(on); }},
        {"an ancestor", [](Listener&, GameObject& parent, bool on) { parent.SetActive(on); }},
    };
    for (const Switch& s : switches)
    {
        SCOPED_TRACE(s.Name);
        // Starts the round with a fresh scene and a clock at 0, so the same frame stamps fit all
        // three rounds. The Take() after it drops whatever the reset recorded.
        ResetScene();
        Take();
        GameObject& parent = Make("Parent");
        Listener& listener = Make("L", &parent).AddComponent<Listener>();
        Listener::Ping.Raise();
        s.Set(listener, parent, false);
        Listener::Ping.Raise();
        s.Set(listener, parent, true);
        Listener::Ping.Raise();
        // Ping was raised three times: heard, missed while off, heard again. A single "heard"
        // after the second OnEnable shows that the first connection was not left behind.
        EXPECT_THAT(Take(), ElementsAre("L.Awake@0", "L.OnEnable@0", "L.heard@0", "L.OnDisable@0",
                                        "L.OnEnable@0", "L.heard@0"));
        EXPECT_EQ(Listener::Ping.HandlerCount(), 1u) << "one connection after the second OnEnable";

        // Destroyed objects are disabled at the end of the frame; from then on nothing is heard.
        GetScene().Destroy(listener.GetGameObject());
        Step();
        EXPECT_EQ(Listener::Ping.HandlerCount(), 0u);
        // Destroy only marks the object: it still gets its Start, Update and LateUpdate in frame
        // 1, and OnDisable and OnDestroy close that frame.
        EXPECT_THAT(Take(), ElementsAre("L.Start@1", "L.Update@1", "L.LateUpdate@1", "L.OnDisable@1",
                                        "L.OnDestroy@1"));
        Listener::Ping.Raise();
        EXPECT_THAT(Take(), IsEmpty());
    }
}

TEST_F(LifecycleTest, AHandlerKeptWhileEnabledStillRunsInsideOnDisableAndAReEnableFromThereKeepsItsOwn)
{
    Listener& listener = Make("L").AddComponent<Listener>();
    // Raised from inside OnDisable, after its entry is noted. It is still heard because the
    // connection is dropped only once OnDisable has returned; the Raise after SetEnabled(false)
    // adds nothing.
    listener.DuringOnDisable = [] { Listener::Ping.Raise(); };
    listener.SetEnabled(false);
    Listener::Ping.Raise();
    EXPECT_THAT(Take(), ElementsAre("L.Awake@0", "L.OnEnable@0", "L.OnDisable@0", "L.heard@0"));

    listener.SetEnabled(true);
    // OnEnable now runs nested inside OnDisable and subscribes while the old connection still
    // exists. The clean-up after OnDisable must drop the old one and spare the new one; dropping
    // everything would leave an enabled listener that hears nothing.
    listener.DuringOnDisable = [&listener] { listener.SetEnabled(true); };
    listener.SetEnabled(false); // and back on from inside OnDisable
    Listener::Ping.Raise();
    EXPECT_TRUE(listener.IsActiveAndEnabled());
    EXPECT_THAT(Take(), ElementsAre("L.OnEnable@0", "L.OnDisable@0", "L.OnEnable@0", "L.heard@0"));
    // Two would mean that the old connection stayed, zero that the new one was dropped with it.
    EXPECT_EQ(Listener::Ping.HandlerCount(), 1u);
    ResetScene();
}

// Whether a type gets a place in the update lists is decided from what it overrides.
TEST(ComponentTraitsTest, OnlyTypesThatOverrideAFrameCallbackAskForIt)
{
    // Being constexpr, the traits are worked out from the type at compile time, with no instance
    // made.
    constexpr detail::ComponentTraits idle = detail::TraitsOf<Idle>();
    constexpr detail::ComponentTraits lateOnly = detail::TraitsOf<LateOnly>();
    constexpr detail::ComponentTraits recorder = detail::TraitsOf<Recorder>();
    constexpr detail::ComponentTraits inherited = detail::TraitsOf<LateRecorder>();

    EXPECT_FALSE(idle.HasUpdate || idle.HasLateUpdate || idle.HasStart);
    EXPECT_FALSE(lateOnly.HasUpdate);
    EXPECT_TRUE(lateOnly.HasLateUpdate);
    EXPECT_TRUE(recorder.HasUpdate && recorder.HasLateUpdate && recorder.HasStart);
    EXPECT_TRUE(inherited.HasUpdate) << "an override inherited from a base component counts";
    // LateRecorder declares 1000 itself; Recorder declares no order, so its traits carry the
    // default of 0.
    EXPECT_EQ(inherited.ExecutionOrder, 1000);
    EXPECT_EQ(recorder.ExecutionOrder, 0);
}

} // namespace
