// The timer of the areas the player stands in, frame by frame. Frame times are sums of powers of
// two so that every fill, and the edge at exactly one second, is exact.

#include "game/production/progress_bar.h"
#include "game/zones/zone_timer.h"
#include "platform/render/mesh_renderer.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using game::ZoneTimer;
using Outcome = game::ZoneTimerOutcome;
using Range = ZoneTimer::Range;

enum class Move
{
    // Makes no call on the timer, so it keeps the inside or outside state set by an earlier move.
    // After Leave, a Stay frame therefore goes on draining.
    Stay,
    Enter,
    Leave,
    Reset,
};

/// Before a frame, what happens to the timer; then the frame, what it reports, and the bar after it.
struct Frame
{
    // Applied ahead of Advance in the same frame, so the move already affects that frame's time:
    // Enter with 0.25 shows 0.25 at once, not 0.
    Move Before;
    float Dt;
    Outcome Expected;
    // Compared exactly, without a tolerance, so new rows need frame times whose sums a float holds
    // exactly.
    float Bar;
};

struct Case
{
    const char* Name;
    Range Clamp;
    std::vector<Frame> Frames;
};

class ZoneTimerTest : public tidewood::test::SceneFixture
{
protected:
    // The bar gets its renderer here by hand, since no loader fills the field in this test. Both
    // components sit on one object made through the fixture.
    ZoneTimerTest()
    {
        platform::GameObject& object = Make("Bar");
        auto& renderer = object.AddComponent<platform::MeshRenderer>();
        Bar = &object.AddComponent<game::ProgressBar>();
        Bar->RendererInstance = &renderer;
    }

    game::ProgressBar* Bar = nullptr;
};

TEST_F(ZoneTimerTest, FillsWhileThePlayerStaysDrainsWhenTheyLeaveAndStopsByItselfOnlyOutside)
{
    // With a length of one second the bar value equals the elapsed seconds. In the clamped row
    // 0.375 + 0.375 + 0.375 would be 1.125 but is held at 1.0, so leaving gives 0.625, then 0.25,
    // and the next step would pass 0 and stops there. Unclamped, the same three frames show 1.125.
    const Case cases[] = {
        {"filled at exactly one second, then still full and on until reset",
         Range::Unclamped,
         {{Move::Enter, 0.25f, Outcome::Running, 0.25f},
          {Move::Stay, 0.25f, Outcome::Running, 0.5f},
          {Move::Stay, 0.25f, Outcome::Running, 0.75f},
          {Move::Stay, 0.25f, Outcome::Filled, 1.0f},
          {Move::Stay, 0.25f, Outcome::Filled, 1.25f},
          {Move::Reset, 0.25f, Outcome::Off, 0.0f}}},
        {"leaving half way drains at the same rate and stops at empty",
         Range::Unclamped,
         {{Move::Enter, 0.25f, Outcome::Running, 0.25f},
          {Move::Stay, 0.25f, Outcome::Running, 0.5f},
          {Move::Leave, 0.25f, Outcome::Running, 0.25f},
          {Move::Stay, 0.25f, Outcome::Stopped, 0.0f},
          {Move::Stay, 0.25f, Outcome::Off, 0.0f}}},
        {"coming back at once continues from where the bar stands",
         Range::Unclamped,
         {{Move::Enter, 0.25f, Outcome::Running, 0.25f},
          {Move::Stay, 0.25f, Outcome::Running, 0.5f},
          {Move::Leave, 0.25f, Outcome::Running, 0.25f},
          {Move::Enter, 0.25f, Outcome::Running, 0.5f},
          {Move::Stay, 0.25f, Outcome::Running, 0.75f},
          {Move::Stay, 0.25f, Outcome::Filled, 1.0f}}},
        {"after a reset inside, only leaving and coming back starts it again from 0",
         Range::Unclamped,
         {{Move::Enter, 0.5f, Outcome::Running, 0.5f},
          {Move::Stay, 0.5f, Outcome::Filled, 1.0f},
          {Move::Reset, 0.5f, Outcome::Off, 0.0f},
          {Move::Stay, 0.5f, Outcome::Off, 0.0f},
          {Move::Leave, 0.5f, Outcome::Stopped, 0.0f},
          {Move::Enter, 0.25f, Outcome::Running, 0.25f}}},
        {"unclamped, the frame it fills may show more than full, and a drain may pass 0",
         Range::Unclamped,
         {{Move::Enter, 0.375f, Outcome::Running, 0.375f},
          {Move::Stay, 0.375f, Outcome::Running, 0.75f},
          {Move::Stay, 0.375f, Outcome::Filled, 1.125f},
          {Move::Reset, 0.0f, Outcome::Off, 0.0f},
          {Move::Enter, 0.375f, Outcome::Running, 0.375f},
          {Move::Leave, 0.5f, Outcome::Stopped, 0.0f}}},
        {"clamped, it is held full while the player stays and drains from full",
         Range::Clamped,
         {{Move::Enter, 0.375f, Outcome::Running, 0.375f},
          {Move::Stay, 0.375f, Outcome::Running, 0.75f},
          {Move::Stay, 0.375f, Outcome::Filled, 1.0f},
          {Move::Stay, 0.375f, Outcome::Filled, 1.0f},
          {Move::Leave, 0.375f, Outcome::Running, 0.625f},
          {Move::Stay, 0.375f, Outcome::Running, 0.25f},
          {Move::Stay, 0.375f, Outcome::Stopped, 0.0f}}},
        {"a frame of no time just after entering reaches the empty end, which counts as full inside",
         Range::Unclamped,
         {{Move::Enter, 0.0f, Outcome::Filled, 0.0f}, {Move::Stay, 0.25f, Outcome::Running, 0.25f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The cases share one bar, and some end with it full, so it is emptied before the next
        // timer is built. The timer itself is new for each case, which keeps inside state and
        // elapsed time from carrying over.
        Bar->SetValue(0.0f);
        ZoneTimer timer(Bar, 1.0f, c.Clamp);
        int frame = 0;
        for (const Frame& f : c.Frames)
        {
            SCOPED_TRACE(::testing::Message() << "frame " << ++frame);
            // The timer is told only about changes, not about the state in each frame. The row
            // that stays inside after a reset depends on this: it expects Off until a Leave and a
            // new Enter arrive.
            if (f.Before == Move::Enter || f.Before == Move::Leave)
                timer.SetPlayerInside(f.Before == Move::Enter);
            if (f.Before == Move::Reset)
                timer.StopAndReset();
            // Must come before the two checks below, which look at the bar and the enabled state
            // this call leaves behind.
            EXPECT_EQ(timer.Advance(f.Dt), f.Expected);
            EXPECT_EQ(Bar->Value(), f.Bar);
            // Filled still counts as enabled because the timer runs on while the player stays.
            // Stopped marks the frame in which it switches itself off, so it is already disabled
            // when this is read; later idle frames report Off.
            EXPECT_EQ(timer.Enabled(), f.Expected == Outcome::Running || f.Expected == Outcome::Filled);
        }
    }
}

TEST_F(ZoneTimerTest, TheBarIsReadFromTheOwnersFieldAtEachUseAndMayBeMissing)
{
    game::ProgressBar* field = nullptr;
    // The timer is given the variable while it is still null and must see the later assignment, so
    // it has to be tied to the variable and not to a copy of the pointer.
    ZoneTimer timer(field, 1.0f);
    timer.SetPlayerInside(true);
    EXPECT_EQ(timer.Advance(0.5f), Outcome::Running) << "no bar: nothing shows, the timer still runs";
    field = Bar; // set after the timer was made, as a loader sets fields after construction
    // Half a second was counted without a bar, so this second half reaches 1.0 and fills. Had the
    // first frame been lost, the result would be Running at 0.5.
    EXPECT_EQ(timer.Advance(0.5f), Outcome::Filled);
    EXPECT_EQ(Bar->Value(), 1.0f);
    timer.StopAndReset();
    // The reset empties the bar immediately; no Advance is needed in between.
    EXPECT_EQ(Bar->Value(), 0.0f);
    EXPECT_EQ(timer.Elapsed(), 0.0f);
}

} // namespace
