// The shipped game with and without --debug-overlays: the overlays stay off unless asked for, and
// switched on they show the game's warnings in red and the frame rate, in the dump and on screen.

#include "support/file_fixtures.h"
#include "support/game_process.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <string>
#include <vector>

namespace
{
using nlohmann::json;
using tidewood::test::RunGame;
using tidewood::test::TempFolder;

constexpr const char* Refused = "Will not save the game because onboarding is not completed";

const json* ObjectAt(const json& dump, const std::string& path)
{
    for (const json& o : dump["objects"])
        if (o["path"] == path)
            return &o;
    return nullptr;
}

const json* ComponentOf(const json& object, const std::string& type)
{
    for (const json& c : object["components"])
        if (c["type"] == type)
            return &c;
    return nullptr;
}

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
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const std::filesystem::path shot = folder / "shot.png";
    const std::string command =
        std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' ") +
        TIDEWOOD_BINARY + " --debug-overlays --data-dir " + (folder / "data").string() + " --screenshot " +
        shot.string() + " --frames 30 --dt 0.03125 > " + (folder / "log.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    if (status != 0)
        status = std::system(command.c_str()); // parallel runs can race for a display number
    ASSERT_EQ(status, 0) << "see " << (folder / "log.txt");

    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    auto count = [&](int x0, int y0, int x1, int y1, auto&& match)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const unsigned char* p = pixels + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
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
    stbi_image_free(pixels);
    EXPECT_GT(red, 150) << "the refused save's warning in red";
    EXPECT_GT(white, 150) << "the frame-rate label";
}

} // namespace
