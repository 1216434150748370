// Changing the scene from inside the frame walk: deactivation takes effect at once, destroys wait
// for the end of the frame.

#include "recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tidewood::test::Recorder;

class FrameSafetyTest : public tidewood::test::TimelineTest
{
protected:
    /// Started recorders A, B, C, made in that order; the timeline is cleared.
    void MakeThree()
    {
        // The order of creation matters: the expected timelines rely on callbacks running in that
        // order.
        _a = &MakeRecorded("A");
        _b = &MakeRecorded("B");
        _c = &MakeRecorded("C");
        // Frame 1 takes the Start callbacks, so the frame a test steps next is stamped @2.
        Step();
        Take();
    }
    // Null until MakeThree runs, and not owned: the scene may destroy an object while its pointer
    // here stays set, so the tests look such objects up by path instead.
    Recorder* _a = nullptr;
    Recorder* _b = nullptr;
    Recorder* _c = nullptr;
};

TEST_F(FrameSafetyTest, DeactivatingALaterObjectFromUpdateSkipsItsCallbacksThatFrame)
{
    MakeThree();
    // A runs before B, so B is switched off before its turn: OnDisable comes at once, between the
    // updates of A and C, and B gets neither Update nor LateUpdate.
    _a->DuringUpdate = [this] { _b->GetGameObject().SetActive(false); };

    Step();
    EXPECT_THAT(Take(),
                ElementsAre("A.Update@2", "B.OnDisable@2", "C.Update@2", "A.LateUpdate@2", "C.LateUpdate@2"));
}

TEST_F(FrameSafetyTest, DeactivatingAnEarlierObjectFromUpdateStopsItsLateUpdate)
{
    MakeThree();
    // C runs last, so A has already had its Update and loses only the LateUpdate.
    _c->DuringUpdate = [this] { _a->GetGameObject().SetActive(false); };

    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "B.Update@2", "C.Update@2", "A.OnDisable@2",
                                    "B.LateUpdate@2", "C.LateUpdate@2"));
}

TEST_F(FrameSafetyTest, AnObjectDestroyedFromUpdateGoesAtTheEndOfTheFrameWithItsChildren)
{
    MakeThree();
    // Made after C, so its callbacks follow C's even though its parent B comes earlier. The extra
    // Step takes its Start, which moves the test's frame to @3.
    MakeRecorded("BChild", &_b->GetGameObject());
    Step();
    Take();
    const std::size_t before = GetScene().ObjectCount();
    _a->DuringUpdate = [this]
    {
        GetScene().Destroy(_b->GetGameObject());
        _a->DuringUpdate = nullptr;
    };

    Step();
    // The frame finishes as it began; the callbacks of the end come after every LateUpdate.
    EXPECT_THAT(Take(),
                ElementsAre("A.Update@3", "B.Update@3", "C.Update@3", "BChild.Update@3", "A.LateUpdate@3",
                            "B.LateUpdate@3", "C.LateUpdate@3", "BChild.LateUpdate@3", "B.OnDisable@3",
                            "BChild.OnDisable@3", "B.OnDestroy@3", "BChild.OnDestroy@3"));
    EXPECT_EQ(GetScene().Find("/B"), nullptr);
    EXPECT_EQ(GetScene().Find("/B/BChild"), nullptr);
    // B and its child are gone, which leaves A and C as the two roots.
    EXPECT_EQ(GetScene().ObjectCount(), before - 2);
    EXPECT_EQ(GetScene().Roots().size(), 2u);

    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Update@4", "C.Update@4", "A.LateUpdate@4", "C.LateUpdate@4"));
}

TEST_F(FrameSafetyTest, AnObjectMayDestroyItselfFromItsOwnUpdate)
{
    MakeThree();
    // The component asks for its own end while its Update is running; because the destroy waits,
    // it still gets its LateUpdate in the same frame.
    _b->DuringUpdate = [this] { GetScene().Destroy(_b->GetGameObject()); };

    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "B.Update@2", "C.Update@2", "A.LateUpdate@2",
                                    "B.LateUpdate@2", "C.LateUpdate@2", "B.OnDisable@2", "B.OnDestroy@2"));
    EXPECT_EQ(GetScene().Find("/B"), nullptr);
    EXPECT_NE(GetScene().Find("/C"), nullptr);
}

TEST_F(FrameSafetyTest, AnObjectMadeAndDestroyedInOneFrameNeverStarts)
{
    MakeThree();
    _a->DuringUpdate = [this]
    {
        _a->DuringUpdate = nullptr;
        // Awake and OnEnable run inside MakeRecorded, in the middle of A's Update. The object is
        // gone before a frame could start it, yet it still gets the matching OnDisable and
        // OnDestroy.
        GetScene().Destroy(MakeRecorded("Brief").GetGameObject());
    };

    Step(2);
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "Brief.Awake@2", "Brief.OnEnable@2", "B.Update@2",
                                    "C.Update@2", "A.LateUpdate@2", "B.LateUpdate@2", "C.LateUpdate@2",
                                    "Brief.OnDisable@2", "Brief.OnDestroy@2", "A.Update@3", "B.Update@3",
                                    "C.Update@3", "A.LateUpdate@3", "B.LateUpdate@3", "C.LateUpdate@3"));
}

TEST_F(FrameSafetyTest, DestroyingAnInactiveObjectRunsOnDestroyWithoutOnDisable)
{
    MakeThree();
    _b->GetGameObject().SetActive(false);
    // Drops the OnDisable that SetActive has just caused, so another one at the destroy would show
    // up in the list below.
    Take();

    GetScene().Destroy(_b->GetGameObject());
    GetScene().Destroy(_b->GetGameObject()); // twice is harmless
    Step();
    EXPECT_THAT(Take(),
                ElementsAre("A.Update@2", "C.Update@2", "A.LateUpdate@2", "C.LateUpdate@2", "B.OnDestroy@2"));
}

TEST_F(FrameSafetyTest, ANeverWokenObjectIsDestroyedSilently)
{
    GameObject& hidden = Make("Hidden");
    // Must come before the child is made: under an inactive parent the child is never woken, and
    // so it has no OnDestroy to receive.
    hidden.SetActive(false);
    MakeRecorded("Child", &hidden);

    GetScene().Destroy(hidden);
    Step();
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(GetScene().ObjectCount(), 0u);
}

TEST_F(FrameSafetyTest, ATickFromInsideAFrameIsRefused)
{
    MakeThree();
    // The inner Tick comes from B's Update, with C still to run, so a nested frame would show as
    // repeated callbacks.
    _b->DuringUpdate = [this] { GetScene().Tick(0.125f); };
#ifdef NDEBUG
    // Without asserts the inner call is ignored: one frame runs, once.
    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "B.Update@2", "C.Update@2", "A.LateUpdate@2",
                                    "B.LateUpdate@2", "C.LateUpdate@2"));
    // One frame from MakeThree and one from the Step above; the refused call does not count.
    EXPECT_EQ(GetScene().GetClock().FrameCount, 2);
#else
    // The death test runs Step in a child process, so the scene in this process does not advance.
    EXPECT_DEATH(Step(), "Scene::Tick was called from inside a frame");
#endif
}

} // namespace
