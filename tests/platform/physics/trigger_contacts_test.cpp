/*
 * Steps a scene frame by frame and checks which trigger contacts the physics world makes, and when
 * and in what order the two sides hear of them. In the recording tests, TriggerRecorder components
 * append to the fixture's shared Lines, which is compared with the exact expected text after Step.
 * The pairing and outline tests ask World() for its contacts instead. Contacts are found once per
 * step, before that frame's movement, so a change made between steps shows up in the next step's
 * lines. Registration of the component types is checked apart from any contact.
 */
#include "physics_fixture.h"
#include "platform/assets/registry.h"
#include "platform/physics/register.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewood::test
{
namespace
{

using platform::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TriggerContacts : public PhysicsFixture
{
};

TEST_F(TriggerContacts, AWalkerPassingThroughAZoneAndTheZoneEachHearOneEnterAndOneExit)
{
    // One metre per frame from x = -3; the trigger phase sees where the last frame's Update left it:
    // -3, -2, -1 (touching the zone's x > -1.5 band), 0, 1, 2 (out past x = 1.5).
    MakeWalker("Walker", {-3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    MakeZone("Zone", {0.0f, 1.0f, 0.0f});

    // The walker is out by frame 6. Frames 7 and 8 are run as well so that a repeated enter or
    // exit would add lines and fail the exact match.
    Step(8, 0.25f);

    // Both sides hear an event in the same frame, and the walker is told first because its mover
    // was registered before the zone's box.
    EXPECT_THAT(Lines, ElementsAre("3: Walker enter Zone", "3: Zone enter Walker", "6: Walker exit Zone",
                                   "6: Zone exit Walker"));
    EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(TriggerContacts, StandingInsideForManyFramesEntersOnce)
{
    auto& walker = MakeWalker("Walker", {0.0f, 0.0f, 0.0f});
    auto& zone = MakeZone("Zone", {0.0f, 1.0f, 0.0f}, {6.0f, 2.0f, 6.0f});
    walker.GetGameObject().GetComponent<Walk>()->Velocity = {0.5f, 0.0f, 0.25f}; // stays inside

    // Two seconds in all: the walker drifts to x = 1 and z = 0.5, well within the zone's half size
    // of 3, so it moves every frame without ever leaving.
    Step(16, 0.125f);

    EXPECT_THAT(Lines, ElementsAre("1: Walker enter Zone", "1: Zone enter Walker"));
    EXPECT_TRUE(World().InContact(walker, zone));
}

// One way to break a contact that already exists. End is run after frame 1, AfterEnd holds the
// complete lines of frame 2, and Restore, if there is one, undoes End before frame 3.
struct EndingCase
{
    const char* Name;
    std::function<void(GameObject& walker, GameObject& zone)> End;
    std::vector<std::string> AfterEnd;
    std::size_t ContactsAfterEnd;
    std::function<void(GameObject& walker, GameObject& zone)> Restore; ///< null: it does not come back
    std::vector<std::string> AfterRestore;                             ///< one step later
};

// Every case starts from the same touching pair and differs only in how one side goes away. An
// object that is inactive or destroyed by then does not hear its own exit, while one that merely
// lost its collider or mover is still active and does.
TEST_F(TriggerContacts, AContactEndsWithAnExitAtTheNextTriggerPhaseWhenEitherSideGoesAway)
{
    using platform::CharacterMover;
    using platform::Collider;
    // Which side hears the new enter first depends on what was switched back on. A restored zone
    // registers again behind the walker, so the walker leads; a restored walker registers behind
    // the zone, so the zone leads.
    const std::vector<std::string> walkerHearsFirst = {"3: Walker enter Zone", "3: Zone enter Walker"};
    const std::vector<std::string> zoneHearsFirst = {"3: Zone enter Walker", "3: Walker enter Zone"};
    const std::vector<EndingCase> cases = {
        {"zone deactivated",
         [](GameObject&, GameObject& z) { z.SetActive(false); },
         {"2: Walker exit Zone"},
         0,
         [](GameObject&, GameObject& z) { z.SetActive(true); },
         walkerHearsFirst},
        {"zone's collider disabled",
         [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(false); },
         {"2: Walker exit Zone", "2: Zone exit Walker"},
         0,
         [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(true); },
         walkerHearsFirst},
        {"zone's parent deactivated",
         [](GameObject&, GameObject& z) { z.GetTransform().Parent()->GetGameObject().SetActive(false); },
         {"2: Walker exit Zone"},
         0,
         [](GameObject&, GameObject& z) { z.GetTransform().Parent()->GetGameObject().SetActive(true); },
         walkerHearsFirst},
        {"walker deactivated",
         [](GameObject& w, GameObject&) { w.SetActive(false); },
         {"2: Zone exit Walker"},
         0,
         [](GameObject& w, GameObject&) { w.SetActive(true); },
         zoneHearsFirst},
        {"walker's mover disabled",
         [](GameObject& w, GameObject&) { w.GetComponent<CharacterMover>()->SetEnabled(false); },
         {"2: Walker exit Zone", "2: Zone exit Walker"},
         0,
         [](GameObject& w, GameObject&) { w.GetComponent<CharacterMover>()->SetEnabled(true); },
         zoneHearsFirst},
        {"zone returned to its pool and taken out again at once",
         [](GameObject&, GameObject& z)
         {
             // Off and on between two steps leaves the zone active again when the trigger phase
             // runs. The old contact must still end and a new one begin, so one frame carries two
             // exits, then two enters, and one contact remains.
             z.SetActive(false);
             z.SetActive(true);
         },
         {"2: Walker exit Zone", "2: Zone exit Walker", "2: Walker enter Zone", "2: Zone enter Walker"},
         1,
         nullptr,
         {}},
        // Handed out while the zone goes, at the end of frame 2.
        {"zone destroyed",
         [this](GameObject&, GameObject& z) { GetScene().Destroy(z); },
         {"2: Walker exit Zone"},
         0,
         nullptr,
         {}},
    };

    for (const EndingCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The expected lines count frames from 1 in every case, which needs a new scene each time.
        // Lines belongs to the fixture and is emptied separately.
        ResetScene();
        Lines.clear();
        auto& walker = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}).GetGameObject();
        // The zone hangs under this object so that one case can switch off the parent instead of
        // the zone itself.
        auto& pool = Make("Pool");
        auto& zone = MakeBox("Zone", {0.0f, 1.0f, 0.0f}, glm::vec3{2.0f}, true, &pool).GetGameObject();
        Step(1, 0.25f);
        // Fatal on purpose: without the first contact the rest of the case would check nothing
        // useful.
        ASSERT_THAT(Lines, ElementsAre("1: Walker enter Zone", "1: Zone enter Walker"));
        Lines.clear();

        c.End(walker, zone);
        EXPECT_THAT(Lines, IsEmpty()) << "the exit waits for the trigger phase";
        Step(1, 0.25f);
        EXPECT_EQ(Lines, c.AfterEnd);
        EXPECT_EQ(World().ContactCount(), c.ContactsAfterEnd);
        if (!c.Restore)
            continue;

        Lines.clear();
        c.Restore(walker, zone);
        // Covers frames 3 and 4. The enters belong to frame 3, and frame 4 must add nothing.
        Step(2, 0.25f);
        EXPECT_EQ(Lines, c.AfterRestore) << "back, it is a new contact";
    }
}

/// Switches off an object when its own object enters anything.
class SwitchOffOnEnter final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SwitchOffOnEnter)

    GameObject* Target = nullptr;

    // The switch happens in the middle of the trigger phase, while other events of the same frame
    // may still be waiting. A null Target makes the handler do nothing.
    void OnTriggerEnter(platform::Collider&) override
    {
        if (Target)
            Target->SetActive(false);
    }
};

// The walker is told first and its handler deactivates the pickup before the pickup's turn. The
// contact had been announced to the walker, so it is owed an exit, which arrives in frame 2; frame
// 3 must stay silent.
TEST_F(TriggerContacts, AHandlerThatPutsAwayThePickupItEnteredHearsItsExitNextFrame)
{
    auto& walker = MakeWalker("Walker", {0.0f, 0.0f, 0.0f}).GetGameObject();
    auto& pickup = MakeZone("Pickup", {0.0f, 1.0f, 0.0f}).GetGameObject();
    walker.AddComponent<SwitchOffOnEnter>().Target = &pickup;

    Step(3, 0.25f);

    // The pickup was put away before it heard the enter, so it hears neither.
    EXPECT_THAT(Lines, ElementsAre("1: Walker enter Pickup", "2: Walker exit Pickup"));
}

// Both zones touch the walker in frame 1, but First comes earlier in registration order and its
// handler turns Second off. Neither side is told of that second contact, so no exit may follow in
// frames 2 and 3 either.
TEST_F(TriggerContacts, AnEnterBrokenByAnEarlierHandlerOfTheSameFrameIsNeverSent)
{
    MakeWalker("Walker", {0.0f, 0.0f, 0.0f});
    auto& first = MakeZone("First", {0.0f, 1.0f, 0.0f}).GetGameObject();
    auto& second = MakeZone("Second", {0.5f, 1.0f, 0.0f}).GetGameObject();
    first.AddComponent<SwitchOffOnEnter>().Target = &second;

    Step(3, 0.25f);

    EXPECT_THAT(Lines, ElementsAre("1: Walker enter First", "1: First enter Walker"));
    // The contact that was dropped must not block a later one: switched on after frame 3, Second
    // gets an ordinary pair of enters in frame 4.
    second.SetActive(true);
    Lines.clear();
    Step(1, 0.25f);
    EXPECT_THAT(Lines, ElementsAre("4: Walker enter Second", "4: Second enter Walker"));
}

TEST_F(TriggerContacts, EventsFollowTheOrderTheCollidersWereRegisteredIn)
{
    auto& walker = MakeWalker("Walker", {0.0f, 0.0f, 0.0f});
    // The names are out of alphabetical order and the x offsets do not rise in step either, so
    // sorting by name or position would give a different list.
    MakeZone("B", {0.0f, 1.0f, 0.0f});
    MakeZone("A", {0.25f, 1.0f, 0.0f});
    auto& c = MakeZone("C", {-0.25f, 1.0f, 0.0f});
    Step(1, 0.25f);
    EXPECT_THAT(Lines, ElementsAre("1: Walker enter B", "1: B enter Walker", "1: Walker enter A",
                                   "1: A enter Walker", "1: Walker enter C", "1: C enter Walker"));

    // Re-enabled, B registers after C; the walker's mover, re-enabled, goes after all three.
    Lines.clear();
    auto& b = *GetScene().Find("/B")->GetComponent<platform::Collider>();
    b.SetEnabled(false);
    b.SetEnabled(true);
    walker.SetEnabled(false);
    walker.SetEnabled(true);
    Step(1, 0.25f);
    // Exits come before enters and keep the old order: walker, B, A, C. Enters use the new order
    // A, C, B, walker, which is why each zone now hears before the walker. All three contacts
    // restart because the walker's mover itself was registered again.
    EXPECT_THAT(Lines, ElementsAre("2: Walker exit B", "2: B exit Walker", "2: Walker exit A",
                                   "2: A exit Walker", "2: Walker exit C", "2: C exit Walker",
                                   "2: A enter Walker", "2: Walker enter A", "2: C enter Walker",
                                   "2: Walker enter C", "2: B enter Walker", "2: Walker enter B"));
    EXPECT_TRUE(World().InContact(walker, c));
}

struct PairingCase
{
    const char* Name;
    std::function<void()> Build;
    bool Contact;
};

// Each case builds a scene from a probe and usually a zone, runs one step and compares the contact
// count with 1 or 0. A contact needs a trigger on at least one side and an enabled body on at
// least one side, with the two colliders on different objects.
TEST_F(TriggerContacts, OnlyATriggerTouchingAColliderOfAMovingBodyOnAnotherObjectMakesAContact)
{
    // The body is added after the capsule here, so the collider has to count as moving even though
    // it existed first.
    auto probe = [this](bool trigger, bool body) -> GameObject&
    {
        auto& go = Make("Probe");
        go.GetTransform().SetPosition({0.5f, 1.0f, 0.0f});
        auto& capsule = go.AddComponent<platform::CapsuleCollider>();
        capsule.IsTrigger = trigger;
        if (body)
            go.AddComponent<platform::KinematicBody>();
        return go;
    };
    auto zone = [this](glm::vec3 at = {0.0f, 1.0f, 0.0f}) -> GameObject&
    {
        auto& go = Make("Zone");
        go.GetTransform().SetPosition(at);
        go.AddComponent<platform::BoxCollider>().IsTrigger = true;
        return go;
    };
    // The Build functions hold references to the probe and zone lambdas above, so they may only be
    // called while this test is running.
    const std::vector<PairingCase> cases = {
        {"two standing triggers",
         [&]
         {
             probe(true, false);
             zone();
         },
         false},
        {"a standing solid in a trigger",
         [&]
         {
             probe(false, false);
             zone();
         },
         false},
        {"a moving solid in a trigger",
         [&]
         {
             probe(false, true);
             zone();
         },
         true},
        {"a moving trigger over a standing trigger",
         [&]
         {
             probe(true, true);
             zone();
         },
         true},
        {"a moving trigger over a standing solid",
         [&]
         {
             probe(true, true);
             // Here the moving side is the trigger and the standing side is solid; it does not
             // matter which of the two carries the flag.
             zone().GetComponent<platform::BoxCollider>()->IsTrigger = false;
         },
         true},
        {"a moving solid against a standing solid",
         [&]
         {
             probe(false, true);
             zone().GetComponent<platform::BoxCollider>()->IsTrigger = false;
         },
         false},
        {"a moving body switched off",
         [&]
         {
             // The component is still on the object, but while it is disabled the probe counts as
             // standing.
             probe(false, true).GetComponent<platform::KinematicBody>()->SetEnabled(false);
             zone();
         },
         false},
        {"a trigger above the body's head",
         [&]
         {
             probe(false, true);
             // Only the height keeps them apart: x and z are the same as in the touching cases, so
             // a check that ignored y would report a contact.
             zone({0.0f, 3.5f, 0.0f});
         },
         false},
        {"a trigger on the body's own object",
         [&]
         {
             // No zone is built: the capsule and the box overlap on one object, and that pair must
             // not count.
             auto& go = probe(false, true);
             go.AddComponent<platform::BoxCollider>().IsTrigger = true;
         },
         false},
    };
    for (const PairingCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetScene();
        c.Build();
        Step(1, 0.25f);
        EXPECT_EQ(World().ContactCount(), c.Contact ? 1u : 0u);
    }
}

TEST_F(TriggerContacts, ABoxTurnedAboutYTouchesOnlyWhatIsInsideItsTurnedOutline)
{
    // A 2 x 2 box turned 45 degrees is a diamond |x| + |z| < sqrt(2) ~ 1.414. Its pitch is ignored.
    struct Probe
    {
        glm::vec3 At;
        bool Inside;
    };
    // The points tell the turned outline from simpler shapes. (1.25, 0) is outside the unturned
    // box but inside the diamond, (0.875, 0.875) is the reverse with a sum of 1.75, and (1.375,
    // 0.125) with a sum of 1.5 lies inside the diamond's bounding square yet outside the diamond.
    const std::vector<Probe> probes = {
        {{1.25f, 1.0f, 0.0f}, true},     {{0.0f, 1.0f, -1.375f}, true},  {{0.625f, 1.0f, 0.625f}, true},
        {{0.875f, 1.0f, 0.875f}, false}, {{-0.75f, 1.0f, 0.75f}, false}, {{1.375f, 1.0f, 0.125f}, false},
    };
    for (const glm::vec3 euler : {glm::vec3{0.0f, 45.0f, 0.0f}, glm::vec3{30.0f, 45.0f, 0.0f}})
    {
        ResetScene();
        auto& zone = MakeZone("Zone", {0.0f, 1.0f, 0.0f});
        zone.GetTransform().SetEulerAngles(euler);
        auto& go = Make("Probe");
        go.AddComponent<platform::KinematicBody>();
        auto& point = go.AddComponent<platform::CapsuleCollider>();
        // With no radius the probe has no width, so x and z alone decide and the limit stays at
        // 1.414.
        point.Radius = 0.0f;
        for (const Probe& p : probes)
        {
            SCOPED_TRACE(fmt::format("pitch {} at ({}, {})", euler.x, p.At.x, p.At.z));
            go.GetTransform().SetPosition(p.At);
            // The same probe is moved from point to point, so each step must also drop the contact
            // left over from the previous point.
            Step(1, 0.25f);
            EXPECT_EQ(World().InContact(zone, point), p.Inside);
        }
    }
}

TEST_F(TriggerContacts, RegistrationAddsThePhysicsComponentTypes)
{
    // A registry of its own keeps the test independent of what has been registered globally.
    platform::ComponentRegistry registry;
    platform::RegisterPhysicsComponents(registry);
    auto& go = Make("Thing");
    for (std::string_view type : {"BoxCollider", "CapsuleCollider", "KinematicBody", "CharacterMover"})
    {
        auto factory = registry.Find(type);
        ASSERT_NE(factory, nullptr) << type;
        // The factory adds the component to the object and returns it; its own type name has to
        // match the key it was registered under.
        EXPECT_EQ(factory(go).GetTypeName(), type);
    }
}

} // namespace
} // namespace tidewood::test
