// The shipped game with and without --debug-overlays: the overlays stay off unless asked for, and
// switched on they show the game's warnings in red and the frame rate, in the dump and on screen.

#include "support/dumped_state.h"
#include "support/file_fixtures.h"
#include "support/game_process.h"
#include "support/window_shot.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace
{
using nlohmann::json;
using tidewood::test::RunGame;
using tidewood::test::TempFolder;

constexpr const char* Refused = "Will not save the game because onboarding is not completed";

using tidewood::test::ComponentOf;
using tidewood::test::ObjectAt;

struct SwitchCase
{
    const char* Name;
    bool Overlays;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.Name; }
};

class DebugOverlaysSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(DebugOverlaysSwitch, DecidesWhetherTheOverlaysRunFromTheFirstFrame)
{
    TempFolder folder;
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     "30",
                                     "--data-dir",
                                     (folder / "data").string(),
                                     "--dump",
                                     (folder / "dump.json").string()};
    if (GetParam().Overlays)
        args.push_back("--debug-overlays");
    const tidewood::test::GameRun run = RunGame(args, folder.Path());
    ASSERT_EQ(run.Status, 0) << run.Stderr;

    std::ifstream in(folder / "dump.json");
    const json dump = json::parse(in);
    const json* overlays = ObjectAt(dump, "/DebugOverlays");
    const json* fps = ObjectAt(dump, "/DebugOverlays/Fps");
    ASSERT_TRUE(overlays && fps);
    EXPECT_EQ((*overlays)["active"], GetParam().Overlays);
    const json* label = ComponentOf(*fps, "Text");
    const json* printer = ComponentOf(*overlays, "DebugLogPrinter");
    ASSERT_TRUE(label && printer);
    if (GetParam().Overlays)
    {
        // Frame 30 at the headless 1/60 s; the tutorial's first refused save is the run's warning.
        EXPECT_EQ((*label)["Value"], "60 (16.666668ms)");
        EXPECT_EQ((*printer)["state"]["Text"], std::string("\n") + Refused);
    }
    else
    {
        EXPECT_EQ((*label)["Value"], "");
        EXPECT_EQ((*printer)["state"]["Text"], "");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, DebugOverlaysSwitch,
                         ::testing::Values(SwitchCase{"Off", false}, SwitchCase{"On", true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& p)
                         { return std::string(p.param.Name); });

TEST(DebugOverlaysWindow, ShowTheWarningInRedAtTheTopAndTheFrameRateAtTheBottomLeft)
{
    if (!tidewood::test::HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const std::filesystem::path shot = folder / "shot.png";
    const tidewood::test::Picture picture = tidewood::test::ShootWindow(
        "--debug-overlays --data-dir " + (folder / "data").string() + " --frames 30 --dt 0.03125", shot,
        folder / "log.txt");
    ASSERT_TRUE(picture);
    const int w = picture.Width, h = picture.Height;
    auto count = [&](int x0, int y0, int x1, int y1, auto&& match)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const unsigned char* p = picture.At(x, y);
                n += match(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    };
    // The log's lines start one line down from the top left (each message follows a line break);
    // the frame-rate label sits in the bottom left corner over the grass.
    const int red =
        count(0, 0, w / 3, h / 10, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
    const int white =
        count(0, h - h / 12, w / 3, h, [](int r, int g, int b) { return r > 235 && g > 235 && b > 235; });
    EXPECT_GT(red, 150) << "the refused save's warning in red";
    EXPECT_GT(white, 150) << "the frame-rate label";
}

} // namespace
