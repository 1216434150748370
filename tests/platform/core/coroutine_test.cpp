// Routines that wait a frame: when they resume and when they are dropped.

#include "platform/core/coroutine.h"
#include "recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
using ::testing::ElementsAre;
using tidewood::test::Recorder;

/// Notes its destruction, so that a test can tell a routine's frame was freed.
struct Witness
{
    // Not owned. The recorder must still exist when the routine's frame is freed, because the
    // destructor writes its note through this pointer.
    Recorder* Owner;
    ~Witness() { Owner->Note("routine freed"); }
};

// The reference is kept in the routine's frame across both waits, so the owner has to outlive the
// routine. The witness is a local, so its note comes either when the body ends or when the
// unfinished frame is dropped.
Coroutine WaitTwoFrames(Recorder& owner)
{
    Witness witness{&owner};
    owner.Note("routine begins");
    co_await NextFrame{};
    owner.Note("routine resumes");
    co_await NextFrame{};
    owner.Note("routine ends");
}

// Never ends by itself, so a "routine freed" note from it can only mean that it was dropped.
Coroutine EveryFrame(Recorder& owner)
{
    Witness witness{&owner};
    for (;;)
    {
        co_await NextFrame{};
        owner.Note("routine ticks");
    }
}

class CoroutineTest : public tidewood::test::TimelineTest
{
};

TEST_F(CoroutineTest, ARoutineStartedInUpdateRunsAtOnceAndResumesAfterTheNextFramesUpdate)
{
    Recorder& a = MakeRecorded("A");
    // Uses up frame 1 with its Start, so that the routine begins in the middle of frame 2.
    Step();
    Take();
    a.DuringUpdate = [&a]
    {
        a.DuringUpdate = nullptr;
        a.GetScene().StartCoroutine(a, WaitTwoFrames(a));
    };

    Step(3);
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "A.routine begins@2", "A.LateUpdate@2", "A.Update@3",
                                    "A.routine resumes@3", "A.LateUpdate@3", "A.Update@4", "A.routine ends@4",
                                    "A.routine freed@4", "A.LateUpdate@4"));
}

TEST_F(CoroutineTest, ARoutineStartedBeforeTheFirstFrameResumesInTheFirstFrame)
{
    Recorder& a = MakeRecorded("A");
    // Started outside any frame, the routine has already noted its beginning by the time Take
    // clears the timeline.
    GetScene().StartCoroutine(a, WaitTwoFrames(a));
    Take();

    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Start@1", "A.Update@1", "A.routine resumes@1", "A.LateUpdate@1"));
}

TEST_F(CoroutineTest, ARoutineStartedByARoutineWaitsForTheNextFrame)
{
    Recorder& a = MakeRecorded("A");
    // The lambda captures nothing and takes the owner as a parameter: parameters are kept in the
    // routine's frame, whereas captures would stay in the lambda object.
    auto starter = [](Recorder& owner) -> Coroutine
    {
        co_await NextFrame{};
        owner.GetScene().StartCoroutine(owner, WaitTwoFrames(owner));
    };
    GetScene().StartCoroutine(a, starter(a));
    // In frame 1 the starter resumes and starts the second routine. Had that one also resumed in
    // frame 1, frame 2 would show "routine ends" instead of "routine resumes".
    Step();
    Take();

    Step();
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "A.routine resumes@2", "A.LateUpdate@2"));
}

TEST_F(CoroutineTest, ARoutineIsDroppedUnfinishedWhenItsOwnerIsDeactivated)
{
    Recorder& a = MakeRecorded("A");
    GetScene().StartCoroutine(a, WaitTwoFrames(a));
    Step();
    a.GetGameObject().SetActive(false);
    // Clears the notes made so far, and "routine freed" is still to come: the frame is freed
    // during the next Step, not inside SetActive.
    Take();

    Step();
    a.GetGameObject().SetActive(true);
    Step();
    EXPECT_THAT(Take(), ElementsAre("A.routine freed@2", "A.OnEnable@2", "A.Update@3", "A.LateUpdate@3"))
        << "the rest of the routine never runs, even once the owner is back";
}

TEST_F(CoroutineTest, ARoutineIsFreedWithItsDestroyedOwnerAtTheEndOfTheFrame)
{
    Recorder& a = MakeRecorded("A");
    MakeRecorded("B");
    GetScene().StartCoroutine(a, EveryFrame(a));
    Step();
    Take();

    GetScene().Destroy(a.GetGameObject());
    // Frame 2 still gives the routine a tick, and its frame is freed only after A.OnDestroy, while
    // the recorder can still take the note. Frame 3 belongs to B alone.
    Step(2);
    // Destroy is deferred: the frame in which it was asked still runs to its end.
    EXPECT_THAT(Take(), ElementsAre("A.Update@2", "B.Update@2", "A.routine ticks@2", "A.LateUpdate@2",
                                    "B.LateUpdate@2", "A.OnDisable@2", "A.OnDestroy@2", "A.routine freed@2",
                                    "B.Update@3", "B.LateUpdate@3"));
}

} // namespace
