/*
 * Turns frames of input into text and back: FormatFrameRecord or an open InputRecorder gives one
 * JSON object per line, and ParseReplay or ReadReplay makes FrameInput values of such lines again.
 * Valid text is compared field by field with the frames that made it. Two tables feed in broken or
 * oversized text and hold the start of the error against the expected file, line and reason. The
 * returned status is looked at before the frames, because they mean something only after a read
 * that succeeded.
 */
#include "platform/app/input_record.h"
#include "support/case_name.h"
#include "support/temp_content.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using platform::FrameInput;

FrameInput Frame(float dt, bool down, float x, float y, float w = 540.0f, float h = 960.0f)
{
    FrameInput f;
    f.Dt = dt;
    f.Pointer.Down = down;
    f.Pointer.Position = {x, y};
    f.ScreenSize = {w, h};
    return f;
}

// Compares the stored bytes, so a value that is off in its last bit fails, and 0.0 and -0.0 count
// as different.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(InputRecord, ALineReadsAsTheDocumentedShape)
{
    EXPECT_EQ(platform::FormatFrameRecord(1, Frame(0.25f, true, 270.0f, 700.0f)),
              R"({"frame":1,"dt":0.25,"down":true,"x":270,"y":700,"width":540,"height":960})");
}

// 1.0f / 3.0f is the longest frame time a replay accepts and, as a float, lies slightly above one
// third, so a reader that held the text against a double third would refuse it. The tiny values
// need an exponent or many decimals, and -3.75 shows that a position may be negative.
TEST(InputRecord, WrittenFramesReadBackToTheBit)
{
    // Measured frame times and touch positions are arbitrary floats; each must survive the text.
    const std::vector<FrameInput> frames = {
        Frame(1.0f / 60.0f, false, 0.0f, 0.0f),
        Frame(0.016843211f, true, 123.456789f, 700.1f),
        Frame(1.0f / 3.0f, true, 539.99994f, 1e-7f, 1080.0f, 1920.0f),
        Frame(1e-6f, false, -3.75f, 959.5f),
    };
    std::string text;
    // Numbered from i + 1 because the reader wants frames counted from 1 without gaps. The
    // formatted record has no line break, so it is added here.
    for (std::size_t i = 0; i < frames.size(); ++i)
        text += platform::FormatFrameRecord(std::int64_t(i) + 1, frames[i]) + "\n";

    std::vector<FrameInput> back;
    ASSERT_TRUE(platform::ParseReplay(text, "session.jsonl", back).Ok());
    ASSERT_EQ(back.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_TRUE(SameBits(back[i].Dt, frames[i].Dt)) << i;
        EXPECT_EQ(back[i].Pointer.Down, frames[i].Pointer.Down) << i;
        EXPECT_TRUE(SameBits(back[i].Pointer.Position.x, frames[i].Pointer.Position.x)) << i;
        EXPECT_TRUE(SameBits(back[i].Pointer.Position.y, frames[i].Pointer.Position.y)) << i;
        EXPECT_EQ(back[i].ScreenSize, frames[i].ScreenSize) << i;
    }
}

// Line by line the text is blank, frame 1 ended by carriage return and line feed, blank, and frame
// 2 with its keys reversed and no final break. Both frames must still come out.
TEST(InputRecord, HandWrittenLinesMayLeaveOutTheWindowSizeAndSkipBlankLines)
{
    std::vector<FrameInput> back;
    ASSERT_TRUE(platform::ParseReplay("\n{\"frame\":1,\"dt\":0.125,\"down\":false,\"x\":1,\"y\":2}\r\n\n"
                                      "{\"y\":4,\"x\":3,\"down\":true,\"dt\":0.25,\"frame\":2}",
                                      "hand.jsonl", back)
                    .Ok());
    ASSERT_EQ(back.size(), 2u);
    // No size in the line gives zero by zero. A written width of 0 is refused in the table below,
    // so this cannot be mistaken for a recorded size.
    EXPECT_EQ(back[0].ScreenSize, glm::vec2(0.0f));
    EXPECT_EQ(back[1].Dt, 0.25f);
    EXPECT_EQ(back[1].Pointer.Position, glm::vec2(3.0f, 4.0f));
}

using tidewood::test::CaseName;

struct BadReplay
{
    const char* Text;
    const char* Error;
};

class ReplayRejects : public ::testing::TestWithParam<BadReplay>
{
};

TEST_P(ReplayRejects, NamingTheFileAndLine)
{
    std::vector<FrameInput> back;
    platform::ReplayStatus s = platform::ParseReplay(GetParam().Text, "rec.jsonl", back);
    ASSERT_FALSE(s.Ok());
    // substr stops at the end of a shorter message, so one that is too short fails the comparison
    // instead of throwing.
    EXPECT_EQ(s.Error.substr(0, std::strlen(GetParam().Error)), GetParam().Error) << s.Error;
}

#define GOOD1 "{\"frame\":1,\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}\n"
INSTANTIATE_TEST_SUITE_P(
    Malformed, ReplayRejects,
    ::testing::Values(
        BadReplay{"", "rec.jsonl: holds no frames"}, BadReplay{"\n  \n", "rec.jsonl: holds no frames"},
        BadReplay{GOOD1 "{\"frame\":2,\"dt\":0.25,", "rec.jsonl:2: malformed JSON"},
        BadReplay{GOOD1 "\n[1,2]", "rec.jsonl:3: each line must be one JSON object"},
        BadReplay{GOOD1 "{\"frame\":3,\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}",
                  "rec.jsonl:2: \"frame\" must be 2 (frames count from 1 without gaps), got 3"},
        BadReplay{"{\"frame\":1.5,\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}",
                  "rec.jsonl:1: \"frame\" must be a whole number"},
        BadReplay{"{\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}", "rec.jsonl:1: missing field \"frame\""},
        BadReplay{"{\"frame\":1,\"down\":false,\"x\":0,\"y\":0}", "rec.jsonl:1: missing field \"dt\""},
        BadReplay{"{\"frame\":1,\"dt\":0,\"down\":false,\"x\":0,\"y\":0}",
                  "rec.jsonl:1: \"dt\" must be greater than 0 and at most 1/3 s, got 0"},
        BadReplay{"{\"frame\":1,\"dt\":0.5,\"down\":false,\"x\":0,\"y\":0}",
                  "rec.jsonl:1: \"dt\" must be greater"},
        BadReplay{"{\"frame\":1,\"dt\":\"0.25\",\"down\":false,\"x\":0,\"y\":0}",
                  "rec.jsonl:1: \"dt\" must be a number, got \"0.25\""},
        BadReplay{"{\"frame\":1,\"dt\":0.25,\"down\":1,\"x\":0,\"y\":0}",
                  "rec.jsonl:1: \"down\" must be true or false"},
        BadReplay{"{\"frame\":1,\"dt\":0.25,\"down\":true,\"y\":0}", "rec.jsonl:1: missing field \"x\""},
        BadReplay{"{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":1e39,\"y\":0}",
                  "rec.jsonl:1: malformed JSON: number overflow"},
        BadReplay{"{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0,\"dwon\":true}",
                  "rec.jsonl:1: unknown field \"dwon\""},
        BadReplay{"{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0,\"width\":540}",
                  "rec.jsonl:1: \"width\" and \"height\" go together"},
        BadReplay{"{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0,\"width\":0,\"height\":960}",
                  "rec.jsonl:1: \"width\" and \"height\" must be at least 1 pixel"}),
    [](const auto& testCase)
    {
        // Leaves file and line out of the test name: "rec.jsonl:2: malformed JSON" is cut after
        // its first space. The index is passed too, because the first two cases expect the same
        // error and gtest needs unique names within a suite.
        return CaseName(testCase.index, std::string_view(testCase.param.Error)
                                            .substr(std::string_view(testCase.param.Error).find(' ') + 1));
    });

struct LimitCase
{
    std::string Text;
    // The line limit comes first and the limit of the whole file second, both in bytes.
    platform::ReplayLimits Limits;
    const char* Error; ///< the message's start; empty: the text is within the limits
};

class ReplayLimitsHold : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(ReplayLimitsHold, RefuseTheLineWhereTheyAreCrossed)
{
    std::vector<FrameInput> back;
    platform::ReplayStatus s = platform::ParseReplay(GetParam().Text, "rec.jsonl", back, GetParam().Limits);
    if (*GetParam().Error == 0)
    {
        EXPECT_TRUE(s.Ok()) << s.Error;
        return;
    }
    ASSERT_FALSE(s.Ok());
    EXPECT_EQ(s.Error.substr(0, std::strlen(GetParam().Error)), GetParam().Error) << s.Error;
    EXPECT_TRUE(back.empty());
}

// GOOD1 is 46 bytes without its line break.
INSTANTIATE_TEST_SUITE_P(
    Limits, ReplayLimitsHold,
    ::testing::Values(
        LimitCase{GOOD1, {46, 47}, ""},
        LimitCase{GOOD1, {45, 1000}, "rec.jsonl:1: longer than 45 bytes, the most a replay line may hold"},
        LimitCase{"\n\n" GOOD1, {45, 1000}, "rec.jsonl:3: longer than 45 bytes"},
        LimitCase{GOOD1 "{\"frame\":2,\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}", {46, 93}, ""},
        LimitCase{GOOD1 "{\"frame\":2,\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}",
                  {46, 92},
                  "rec.jsonl:2: the file is larger than 92 bytes, the most a replay may hold"},
        LimitCase{GOOD1 "\n\n\n", {46, 48}, "rec.jsonl:3: the file is larger than 48 bytes"},
        LimitCase{std::string(5000, ' ') + "\n" GOOD1, {}, "rec.jsonl:1: longer than 4096 bytes"}),
    [](const auto& testCase) { return CaseName(testCase.index, testCase.param.Error); });

TEST(InputRecord, AReplayReadInPiecesMatchesTheWholeText)
{
    // Long enough to span several of the reader's pieces, with lines cut at piece boundaries.
    tidewood::test::TempContent dir;
    std::string text;
    for (int i = 1; i <= 4000; ++i)
        text += platform::FormatFrameRecord(i, Frame(1.0f / float(16 + i % 50), i % 7 == 0, float(i), 2.0f)) +
                (i % 3 ? "\n" : "\r\n");
    // Binary mode keeps the mixed line ends as built. The stream is a temporary, so it is flushed
    // and closed when this statement ends, before ReadReplay opens the file.
    std::ofstream(dir.Root() / "long.jsonl", std::ios::binary) << text;
    std::vector<FrameInput> whole, pieces;
    ASSERT_TRUE(platform::ParseReplay(text, "long.jsonl", whole).Ok());
    ASSERT_TRUE(platform::ReadReplay(dir.Root() / "long.jsonl", pieces).Ok());
    ASSERT_EQ(pieces.size(), 4000u);
    for (std::size_t i = 0; i < whole.size(); ++i)
    {
        EXPECT_TRUE(SameBits(pieces[i].Dt, whole[i].Dt)) << i;
        EXPECT_EQ(pieces[i].Pointer.Down, whole[i].Pointer.Down) << i;
        EXPECT_EQ(pieces[i].Pointer.Position.x, float(i + 1)) << i;
    }

    // The file limit holds for a file too, named by the line it falls in.
    platform::ReplayLimits small;
    small.MaxFileBytes = text.find('\n') + 1 + 10;
    platform::ReplayStatus s = platform::ReadReplay(dir.Root() / "long.jsonl", pieces, small);
    ASSERT_FALSE(s.Ok());
    EXPECT_NE(s.Error.find("long.jsonl:2: the file is larger than"), std::string::npos) << s.Error;
}

TEST(InputRecord, AnEndlessInputIsRefusedBeforeAByteIsRead)
{
    // A device is never a replay, so /dev/zero is not read at all (the line limit would stop it
    // only after 4 KiB, a FIFO would block the start).
    std::vector<FrameInput> back;
    platform::ReplayStatus s = platform::ReadReplay("/dev/zero", back);
    ASSERT_FALSE(s.Ok());
    // The exact text shows that the kind of file was the reason; the line limit would have spoken
    // of more than 4096 bytes.
    EXPECT_EQ(s.Error, "cannot read the replay file: '/dev/zero' is a device, not a regular file; a replay "
                       "file must be one");
}

TEST(InputRecord, AMissingReplayFileIsReported)
{
    std::vector<FrameInput> back;
    platform::ReplayStatus s = platform::ReadReplay("/nonexistent/folder/rec.jsonl", back);
    ASSERT_FALSE(s.Ok());
    EXPECT_EQ(s.Error, "cannot read the replay file: '/nonexistent/folder/rec.jsonl' does not exist");
}

TEST(InputRecord, AFolderGivenAsAReplayIsReportedWithTheReason)
{
    tidewood::test::TempContent dir;
    std::vector<FrameInput> back;
    platform::ReplayStatus s = platform::ReadReplay(dir.Root(), back);
    ASSERT_FALSE(s.Ok());
    EXPECT_EQ(s.Error, "cannot read the replay file: '" + dir.Root().string() +
                           "' is a folder, not a regular file; a replay file must be one");
}

TEST(InputRecord, TheRecorderLeavesEveryFrameOnDiskAsItGoes)
{
    tidewood::test::TempContent dir;
    const auto path = dir.Root() / "rec.jsonl";
    platform::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
    recorder.Write(1, Frame(0.25f, false, 1.0f, 2.0f));
    recorder.Write(2, Frame(0.125f, true, 3.0f, 4.0f));

    // Read while still open: a session that crashes keeps what it recorded.
    std::vector<FrameInput> back;
    // Close has not run yet, so this passes only if Write pushes its line out of the program's own
    // buffers.
    ASSERT_TRUE(platform::ReadReplay(path, back).Ok());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[1].Pointer.Down);
    EXPECT_TRUE(recorder.Close());
}

TEST(InputRecord, ARecordFileInAMissingFolderCannotBeOpened)
{
    platform::InputRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Open("/nonexistent/folder/rec.jsonl", error));
    EXPECT_NE(error.find("cannot write the record file"), std::string::npos);
}

} // namespace
