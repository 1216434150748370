#include "platform/app/command_line.h"
#include "support/case_name.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using platform::AppMode;
using platform::AppOptions;

// Cuts at spaces and knows no quotes, so an argument holding a space cannot be written this way.
// "--scene= " gives the single argument "--scene=", which is how the table below passes an empty
// value.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < line.size())
    {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        // Two spaces in a row, or one at the front, make an empty piece, which is dropped.
        if (end > start)
            args.push_back(line.substr(start, end - start));
        // After the last word this lands one past the end of the string, which ends the loop as
        // well.
        start = end + 1;
    }
    return args;
}

TEST(CommandLine, NoSwitchesOpenTheDefaultPortraitWindow)
{
    AppOptions o;
    ASSERT_TRUE(platform::ParseCommandLine({}, o).Ok());
    EXPECT_EQ(o.Mode, AppMode::Window);
    EXPECT_EQ(o.Width, 540);
    EXPECT_EQ(o.Height, 960);
    // Zero means the switch was not given. It cannot be confused with a request, because
    // `--frames` refuses anything below 1 and `--dt` refuses 0.
    EXPECT_EQ(o.Frames, 0);
    EXPECT_EQ(o.FixedDt, 0.0f);
    EXPECT_EQ(o.Seed, AppOptions::DefaultSeed);
    EXPECT_TRUE(o.Scene.empty());
    EXPECT_FALSE(o.DebugOverlays);
    EXPECT_EQ(o.Gles, platform::PhoneBuild);
    EXPECT_EQ(o.Fps, 60);
    EXPECT_EQ(o.SafeAreaTop, 0);
    EXPECT_EQ(o.SafeAreaBottom, 0);
}

TEST(CommandLine, EverySwitchLandsInItsOption)
{
    AppOptions o;
    const auto args =
        Split("--headless --frames 120 --dt 0.25 --scene scenes/beach.scene.json --data-dir /tmp/d "
              "--seed 18446744073709551615 --dump out.json --record rec.jsonl --width 720 --height=1280 "
              "--debug-overlays --safe-area 88,34");
    ASSERT_TRUE(platform::ParseCommandLine(args, o).Ok());
    EXPECT_EQ(o.Mode, AppMode::Headless);
    EXPECT_EQ(o.Frames, 120);
    EXPECT_EQ(o.FixedDt, 0.25f);
    EXPECT_EQ(o.Scene, "scenes/beach.scene.json");
    EXPECT_EQ(o.DataDir, "/tmp/d");
    EXPECT_EQ(o.Seed, 18446744073709551615ull);
    EXPECT_EQ(o.DumpPath, "out.json");
    EXPECT_EQ(o.RecordPath, "rec.jsonl");
    EXPECT_EQ(o.Width, 720);
    EXPECT_EQ(o.Height, 1280);
    EXPECT_TRUE(o.DebugOverlays);
    EXPECT_EQ(o.SafeAreaTop, 88);
    EXPECT_EQ(o.SafeAreaBottom, 34);

    ASSERT_TRUE(platform::ParseCommandLine(
                    Split("--screenshot shot.PNG --frames=30 --replay in.jsonl --gles --fps 30"), o)
                    .Ok());
    EXPECT_EQ(o.Mode, AppMode::Window);
    EXPECT_TRUE(o.Gles);
    EXPECT_EQ(o.Fps, 30);
    EXPECT_EQ(o.ScreenshotPath, "shot.PNG");
    EXPECT_EQ(o.ReplayPath, "in.jsonl");

    ASSERT_TRUE(
        platform::ParseCommandLine(Split("--headless --autoplay --minutes 90.5 --report r.json --report "
                                         "r.HTML --compare old.json --content /tmp/tuning"),
                                   o)
            .Ok());
    EXPECT_TRUE(o.Autoplay);
    EXPECT_EQ(o.Frames, 0) << "autoplay runs until the game or its minutes end";
    EXPECT_EQ(o.AutoplayMinutes, 90.5f);
    ASSERT_EQ(o.Reports.size(), 2u);
    EXPECT_EQ(o.Reports[0], "r.json");
    EXPECT_EQ(o.Reports[1], "r.HTML");
    EXPECT_EQ(o.CompareWith, "old.json");
    EXPECT_EQ(o.ContentDir, "/tmp/tuning");

    platform::AppOptions sessions;
    ASSERT_TRUE(
        platform::ParseCommandLine(Split("--headless --autoplay --sessions 4 --break 90.5"), sessions).Ok());
    EXPECT_EQ(sessions.AutoplaySessions, 4);
    EXPECT_EQ(sessions.AutoplayBreakMinutes, 90.5f);
    platform::AppOptions idle;
    ASSERT_TRUE(platform::ParseCommandLine(Split("--headless --autoplay --idle --minutes 480"), idle).Ok());
    EXPECT_TRUE(idle.AutoplayIdle);
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse)
{
    AppOptions o;
    // The bad frame count comes first and would be refused by itself, so help has to win wherever
    // it stands on the line.
    ASSERT_TRUE(platform::ParseCommandLine(Split("--frames nonsense --help"), o).Ok());
    EXPECT_EQ(o.Mode, AppMode::Help);
    ASSERT_TRUE(platform::ParseCommandLine(Split("--bogus --version"), o).Ok());
    EXPECT_EQ(o.Mode, AppMode::Version);
}

TEST(CommandLine, TheContentFormatterRunsAlone)
{
    AppOptions o;
    ASSERT_TRUE(platform::ParseCommandLine(Split("--format-content"), o).Ok());
    EXPECT_EQ(o.Mode, AppMode::FormatContent);
    ASSERT_TRUE(platform::ParseCommandLine(Split("--check-content-format"), o).Ok());
    EXPECT_EQ(o.Mode, AppMode::CheckContentFormat);
}

TEST(CommandLine, AReplayAloneGivesTheHeadlessFrameCount)
{
    AppOptions o;
    ASSERT_TRUE(platform::ParseCommandLine(Split("--headless --replay session.jsonl"), o).Ok());
    // A headless run needs a length from somewhere, and a replay is enough. The parser leaves the
    // count at zero, and the run then lasts as long as the recorded frames.
    EXPECT_EQ(o.Frames, 0);
}

using tidewood::test::CaseName;

struct BadCase
{
    const char* Args;
    // Only a part of the message, so a row can pin the words that matter and leave the rest free
    // to change.
    const char* ErrorFragment;
};

class CommandLineRejects : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(CommandLineRejects, WithAMessageNamingTheProblem)
{
    AppOptions o;
    platform::ParseStatus s = platform::ParseCommandLine(Split(GetParam().Args), o);
    // Stops here if the line was accepted, since there would be no message to search. The
    // arguments are printed to show which row failed.
    ASSERT_FALSE(s.Ok()) << GetParam().Args;
    EXPECT_NE(s.Error.find(GetParam().ErrorFragment), std::string::npos) << s.Error;
}

INSTANTIATE_TEST_SUITE_P(
    BadSwitches, CommandLineRejects,
    ::testing::Values(
        BadCase{"--fullscreen", "unknown switch '--fullscreen'"},
        BadCase{"scene.json", "unexpected argument 'scene.json'"},
        BadCase{"--headless", "--headless needs --frames"},
        BadCase{"--headless --frames", "--frames needs a value"},
        BadCase{"--headless --frames 0", "--frames needs a whole number of at least 1, got '0'"},
        BadCase{"--headless --frames -3", "got '-3'"}, BadCase{"--headless --frames 12x", "got '12x'"},
        BadCase{"--headless --frames 99999999999", "got '99999999999'"},
        BadCase{"--headless --frames 5 --frames 6", "--frames is given more than once"},
        BadCase{"--headless --frames 5 --dt 0", "--dt needs seconds greater than 0"},
        BadCase{"--headless --frames 5 --dt 0.5", "at most 1/3, got '0.5'"},
        BadCase{"--headless --frames 5 --dt nan", "got 'nan'"},
        BadCase{"--headless --frames 5 --dt fast", "got 'fast'"},
        BadCase{"--headless --frames 5 --seed -1", "--seed needs a whole number"},
        BadCase{"--headless --frames 5 --seed 18446744073709551616", "--seed needs a whole number"},
        BadCase{"--width 10", "--width needs pixels from 64 to 8192, got '10'"},
        BadCase{"--debug-overlays=yes", "--debug-overlays takes no value"},
        BadCase{"--height 9000", "--height needs pixels from 64 to 8192"},
        BadCase{"--headless=yes --frames 5", "--headless takes no value"},
        BadCase{"--scene= ", "--scene needs a file name"},
        BadCase{"--screenshot shot.png", "--screenshot needs --frames N"},
        BadCase{"--screenshot shot.jpg --frames 3", "ending in .png"},
        BadCase{"--headless --screenshot shot.png --frames 3", "cannot be combined with --headless"},
        BadCase{"--headless --replay a.jsonl --dt 0.25", "--dt cannot be combined with --replay"},
        BadCase{"--headless --replay a.jsonl --record ./a.jsonl", "name the same file"},
        BadCase{"--format-content --data-dir /tmp/d", "take no other switch"},
        BadCase{"--safe-area 40", "--safe-area needs TOP,BOTTOM in pixels from 0 to 8192, got '40'"},
        BadCase{"--safe-area 40,-2", "got '40,-2'"}, BadCase{"--safe-area 40,x", "got '40,x'"},
        BadCase{"--safe-area 300,180",
                "--safe-area 300,180 leaves less than half of the 960 pixels high window"},
        BadCase{"--check-content-format --format-content", "take no other switch"},
        BadCase{"--autoplay", "--autoplay needs --headless"},
        BadCase{"--headless --autoplay --replay a.jsonl", "--autoplay cannot be combined with --replay"},
        BadCase{"--headless --frames 3 --minutes 5", "--minutes needs --autoplay"},
        BadCase{"--headless --autoplay --minutes 0", "--minutes needs game minutes"},
        BadCase{"--headless --frames 3 --report r.json", "--report needs --autoplay"},
        BadCase{"--headless --frames 3 --idle", "--idle, --sessions and --break need --autoplay"},
        BadCase{"--headless --autoplay --sessions 0", "--sessions needs a whole number from 1 to 1000"},
        BadCase{"--headless --autoplay --break 30", "--break needs --sessions N with N of at least 2"},
        BadCase{"--headless --autoplay --sessions 3 --break -1", "--break needs minutes from 0"},
        BadCase{"--headless --autoplay --idle --sessions 2", "--idle cannot be combined with --sessions"},
        BadCase{"--headless --autoplay --report r.txt", "writes .html or .json"},
        BadCase{"--headless --autoplay --report a.json --report b.json", "given twice for .json"},
        BadCase{"--headless --autoplay --report r.json --compare a.json",
                "--compare needs --report FILE.html"},
        BadCase{"--headless --autoplay --report r.html --compare a.csv", "--compare reads a .json"},
        BadCase{"--fps 5", "--fps needs frames per second from 10 to 240, got '5'"},
        BadCase{"--fps 30fps", "got '30fps'"}, BadCase{"--gles=yes", "--gles takes no value"},
        BadCase{"--headless --frames 3 --gles", "--gles chooses the window's GL context"}),
    [](const auto& testCase) { return CaseName(testCase.index, testCase.param.Args); });

TEST(CommandLine, HelpNamesEverySwitchAndTheDefaultScene)
{
    // The scene name is passed in and searched for below, so the help must print the default it
    // was given.
    const std::string help = platform::HelpText("tidewood", "scenes/main.scene.json");
    // This list is kept by hand: a new switch is checked only once its name is added here.
    for (const char* name : {"--headless",
                             "--frames",
                             "--dt",
                             "--scene",
                             "--data-dir",
                             "--seed",
                             "--dump",
                             "--screenshot",
                             "--record",
                             "--replay",
                             "--width",
                             "--height",
                             "--debug-overlays",
                             "--gles",
                             "--fps",
                             "--safe-area",
                             "--format-content",
                             "--check-content-format",
                             "--version",
                             "--help",
                             "--autoplay",
                             "--minutes",
                             "--report",
                             "--compare",
                             "--content",
                             "scenes/main.scene.json"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

} // namespace
