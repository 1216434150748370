// The on-screen log and the frame-rate label, stepped through the real frame loop.
#include "game/presentation/debug_log_printer.h"
#include "game/presentation/fps_counter.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using game::DebugLogPrinter;
using game::FpsCounter;
using platform::Log;
using platform::LogType;

/// Keeps what a drawing pass was asked to draw.
class RecordingPass final : public platform::GuiPass
{
public:
    // Owns a copy of the text, because the string_view given to Label need not outlive the call.
    struct Drawn
    {
        std::string Text;
        glm::vec4 Color;
    };
    std::vector<Drawn> Labels;
    void Label(std::string_view text, const glm::vec4& color) override
    {
        Labels.push_back({std::string(text), color});
    }
};

class DebugLogPrinterTest : public tidewood::test::SceneFixture
{
protected:
    DebugLogPrinterTest() { Printer = &Make("DebugLogPrinter").AddComponent<DebugLogPrinter>(); }

    DebugLogPrinter* Printer = nullptr;
};

// One kind of log message and whether the printer should show it. PrintTo makes a failing case
// print its name instead of raw bytes.
struct TypeCase
{
    const char* Name;
    LogType Type;
    bool Shown;
    friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.Name; }
};

class DebugLogPrinterTypeTest : public DebugLogPrinterTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(DebugLogPrinterTypeTest, EveryKindButThePlainLogIsShownInRed)
{
    // The first frame runs with nothing logged; the message is then written between frames and
    // shows up in the text after the second one.
    Step();
    Log::Write(GetParam().Type, "Not enough money");
    Step();

    // Every kept line starts with its own newline, so a single message reads "\nNot enough money"
    // and no message gives an empty string.
    EXPECT_EQ(Printer->Text(), GetParam().Shown ? "\nNot enough money" : "");
    RecordingPass pass;
    Printer->OnGui(pass);
    // The label is drawn once even for the plain log, where its text is empty.
    ASSERT_EQ(pass.Labels.size(), 1u);
    EXPECT_EQ(pass.Labels[0].Text, Printer->Text());
    EXPECT_EQ(pass.Labels[0].Color, glm::vec4(1, 0, 0, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Types, DebugLogPrinterTypeTest,
    ::testing::Values(TypeCase{"Warning", LogType::Warning, true}, TypeCase{"Error", LogType::Error, true},
                      TypeCase{"Assert", LogType::Assert, true},
                      TypeCase{"Exception", LogType::Exception, true}, TypeCase{"Log", LogType::Log, false}),
    [](const ::testing::TestParamInfo<TypeCase>& p) { return std::string(p.param.Name); });

TEST_F(DebugLogPrinterTest, TwoErrorsInARowAreTwoLinesInTheOrderLogged)
{
    // All three are logged before one frame, so the order has to survive the batch; the plain
    // message in the middle leaves no gap and no blank line.
    Log::Error("first");
    Log::Info("Game saved");
    Log::Error("second");
    Step();
    EXPECT_EQ(Printer->Text(), "\nfirst\nsecond");
    EXPECT_EQ(Printer->LineCount(), 2u);
}

TEST_F(DebugLogPrinterTest, DisabledItMissesMessagesAndEnabledAgainItTakesEachOnce)
{
    Printer->SetEnabled(false);
    Log::Warning("while off");
    // Off and on again twice: if enabling added a second listener without the first being removed,
    // "after" would appear more than once.
    Printer->SetEnabled(true);
    Printer->SetEnabled(false);
    Printer->SetEnabled(true);
    Log::Warning("after");
    Step();
    EXPECT_EQ(Printer->Text(), "\nafter");
}

TEST_F(DebugLogPrinterTest, OnlyTheLastMessagesAreKeptWithinAFrameAndAcrossFrames)
{
    constexpr std::size_t Max = DebugLogPrinter::MaxLines;
    // Across frames: the oldest go first.
    for (std::size_t i = 0; i < Max + 50; ++i)
    {
        // Messages w0 to w(Max + 49) are logged, with a frame after every seventh, so they arrive
        // in small batches. The 50 oldest fall out, which leaves w50 as the first line and exactly
        // Max lines.
        Log::Warning("w{}", i);
        if (i % 7 == 0)
            Step();
    }
    Step();
    EXPECT_EQ(Printer->LineCount(), Max);
    EXPECT_TRUE(Printer->Text().starts_with("\nw50\nw51\n")) << Printer->Text().substr(0, 40);
    EXPECT_TRUE(Printer->Text().ends_with(fmt::format("\nw{}", Max + 49)));

    // Within one frame (a flood from another thread while the frame stalls): the same bound.
    for (std::size_t i = 0; i < 3 * Max; ++i)
        Log::Error("e{}", i);
    // One frame takes in 3 * Max messages. Only the last Max survive, from e(2 * Max) to e(3 * Max
    // - 1), and they also push out every "w" line kept before.
    Step();
    EXPECT_EQ(Printer->LineCount(), Max);
    EXPECT_TRUE(Printer->Text().starts_with(fmt::format("\ne{}\n", 2 * Max)));
    EXPECT_TRUE(Printer->Text().ends_with(fmt::format("\ne{}", 3 * Max - 1)));
}

TEST_F(DebugLogPrinterTest, AnOverlongMessageIsCutOnACharacterBoundary)
{
    // "é" is two bytes; an odd count of ASCII first puts the limit inside one of them.
    std::string message(DebugLogPrinter::MaxMessageBytes - 1, 'a');
    // Ten two-byte characters add 20 bytes to the MaxMessageBytes - 1 letters. The limit then
    // falls after the first byte of the first "é", so the cut has to step back one byte.
    for (int i = 0; i < 10; ++i)
        message += "\xC3\xA9";
    Log::Warning(message);
    Step();
    const std::string& text = Printer->Text();
    ASSERT_TRUE(text.ends_with("...")) << text.size();
    // The upper bound is the leading newline, the longest message and the three dots.
    EXPECT_LE(text.size(), 1 + DebugLogPrinter::MaxMessageBytes + 3);
    // The byte just before the dots: it is 0xC3 if the cut splits the character.
    EXPECT_EQ(text[text.size() - 4], 'a') << "half a character was kept";
}

TEST_F(DebugLogPrinterTest, MessagesFromOtherThreadsReachTheTextOnlyInTheFrameWholeAndInOrder)
{
    Step();
    constexpr int Threads = 4;
    constexpr int PerThread = 60;
    // The threads log at the same time as the frames run, so which messages land in which frame
    // varies from run to run. The checks below therefore look only at the final text.
    std::vector<std::thread> loggers;
    for (int t = 0; t < Threads; ++t)
        loggers.emplace_back(
            [t]
            {
                for (int i = 0; i < PerThread; ++i)
                    Log::Warning("thread {} message {}", t, i);
            });
    // The main thread keeps stepping and drawing while they log.
    RecordingPass pass;
    for (int frame = 0; frame < 20; ++frame)
    {
        Step();
        Printer->OnGui(pass);
    }
    for (std::thread& logger : loggers)
        logger.join();

    // A copy, not a reference: a reference would follow the printer's text and the comparison
    // would prove nothing. It is taken after the joins, so no other thread is still logging.
    const std::string before = Printer->Text();
    Log::Warning("last");
    EXPECT_EQ(Printer->Text(), before) << "the text changes only in the frame";
    Step();

    std::vector<std::string> lines;
    const std::string& text = Printer->Text();
    // Splits the text at the newline that opens each line. With "\na\nb", start 0 finds the next
    // newline at 2 and yields "a"; start 2 finds none, so min turns npos into the size 4 and
    // yields "b".
    for (std::size_t start = 0; start < text.size();)
    {
        ASSERT_EQ(text[start], '\n');
        const std::size_t end = std::min(text.find('\n', start + 1), text.size());
        lines.push_back(text.substr(start + 1, end - start - 1));
        start = end;
    }
    // 4 * 60 + 1 = 241 lines, so the test relies on MaxLines being at least that; a lower limit
    // would drop the oldest ones.
    ASSERT_EQ(lines.size(), std::size_t(Threads * PerThread + 1));
    EXPECT_EQ(lines.back(), "last");
    // The next index expected from each thread. Threads may interleave freely, but within one
    // thread the indices must run 0, 1, 2 and so on with no gap or repeat.
    std::vector<int> next(Threads, 0);
    // Stops one short of the end, because the final line is "last" and does not match the pattern.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    {
        int thread = -1, index = -1;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "thread %d message %d", &thread, &index), 2) << lines[i];
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, Threads);
        EXPECT_EQ(index, next[thread]++) << lines[i];
    }
}

class FpsCounterTest : public tidewood::test::SceneFixture
{
protected:
    // The label and the counter sit on one object, and the label is assigned before the first
    // frame, so the counter has somewhere to write from the start.
    FpsCounterTest()
    {
        platform::GameObject& go = Make("Fps");
        Label = &go.AddComponent<platform::Text>();
        Counter = &go.AddComponent<FpsCounter>();
        Counter->FpsLabel = Label;
    }

    platform::Text* Label = nullptr;
    FpsCounter* Counter = nullptr;
};

TEST_F(FpsCounterTest, AtASteady60FramesASecondAnIntervalOf30RefreshesTwiceASecond)
{
    Counter->UpdateFrameInterval = 30;
    std::vector<std::int64_t> refreshed;
    for (int frame = 1; frame <= 60; ++frame)
    {
        // Cleared, not set to a marker: assigning a literal here trips GCC 12's false -Wrestrict at -O3.
        Label->Value.clear();
        // An empty label after the step means that this frame did not refresh it.
        Step(1, 1.0f / 60.0f);
        if (!Label->Value.empty())
        {
            refreshed.push_back(platform::Time::FrameCount());
            EXPECT_EQ(Label->Value, "60 (16.666668ms)");
        }
    }
    // 60 frames with an interval of 30 give exactly two refreshes, on the last frame of each
    // interval and not on the first.
    EXPECT_EQ(refreshed, (std::vector<std::int64_t>{30, 60}));
}

TEST_F(FpsCounterTest, TheRateFollowsTheUnscaledTimeAndTheMillisecondsTheScaledTime)
{
    Counter->UpdateFrameInterval = 1;
    platform::Time::SetTimeScale(0.5f);
    Step(1, 1.0f / 64.0f);
    // The frame lasts 1/64 s unscaled, which gives 64. At half speed the scaled time is 1/128 s,
    // which is 7.8125 ms.
    EXPECT_EQ(Label->Value, "64 (7.8125ms)");
    platform::Time::SetTimeScale(1.0f);
    // 1 / 0.3 is about 3.33, shown as 3.
    Step(1, 0.3f); // a stall: the rate truncates
    EXPECT_EQ(Label->Value, "3 (300ms)");
}

TEST(FpsCounterReading, TheFloatNearestOneNthOfASecondReadsAsNAndASlowerFrameTruncates)
{
    // The float nearest 1/n can invert to slightly less than n, and plain truncation would then
    // show n - 1. The compared prefix includes the space after the number, so "60 " cannot match a
    // longer number such as 600.
    for (int rate : {1, 3, 24, 30, 50, 60, 72, 90, 120, 144, 165, 240, 1000})
        EXPECT_EQ(FpsCounter::Reading(1.0f / float(rate), 1.0f).substr(0, std::to_string(rate).size() + 1),
                  std::to_string(rate) + " ")
            << rate;
    // 1 / 0.0167 is about 59.88; that is a slower frame and not a rounding error, so it reads 59
    // and not 60.
    EXPECT_EQ(FpsCounter::Reading(0.0167f, 0.0167f), "59 (16.699999ms)");
    // A frame time of zero has no rate and must read as 0, not as the infinity a division would
    // give.
    EXPECT_EQ(FpsCounter::Reading(0.0f, 0.0f), "0 (0ms)");
}

} // namespace
