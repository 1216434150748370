// The phone path on this machine: the shipped game in a window on an OpenGL ES 3 context draws
// the same picture as on desktop OpenGL (the same scene, seed and frame), HUD included.

#include "support/window_shot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{

using tidewood::test::HaveXvfb;
using tidewood::test::Picture;

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs the game in a window for 45 frames of 1/32 s and returns its last frame.
Picture Shoot(const std::filesystem::path& dir, const std::string& name, const std::string& extra)
{
    return tidewood::test::ShootWindow("--data-dir " + (dir / (name + "_data")).string() +
                                           " --frames 45 --dt 0.03125 " + extra,
                                       dir / (name + ".png"), dir / (name + ".log"));
}

TEST(GlesWindow, TheMainSceneAndTheHudOnGlesMatchTheDesktopPicture)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tidewood_gles_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    const Picture desktop = Shoot(dir, "desktop", "");
    const Picture gles = Shoot(dir, "gles", "--gles");
    ASSERT_TRUE(desktop && gles);
    EXPECT_NE(ReadAll(dir / "gles.log").find("OpenGL ES 3"), std::string::npos)
        << "the window must have run on an ES 3 context; see " << dir / "gles.log";
    ASSERT_EQ(gles.Width, desktop.Width);
    ASSERT_EQ(gles.Height, desktop.Height);

    // Rasterisers may round a shade or an edge differently; anything more is a real difference.
    constexpr int Tolerance = 8;            // per channel, of 255
    constexpr double MostDiffering = 0.005; // share of the pixels
    const std::size_t pixels = std::size_t(desktop.Width) * std::size_t(desktop.Height);
    std::size_t differing = 0;
    std::size_t hudDark = 0; // the money panel's dark pill, in both pictures
    for (std::size_t i = 0; i < pixels; ++i)
    {
        const unsigned char* a = desktop.Rgb.data() + i * 3;
        const unsigned char* b = gles.Rgb.data() + i * 3;
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
        differing += worst > Tolerance ? 1 : 0;
        const bool top = i < std::size_t(desktop.Width) * 110;
        hudDark += top && b[0] < 110 && b[1] < 110 && b[2] < 120 ? 1 : 0;
    }
    EXPECT_GT(hudDark, 2000u) << "the HUD is drawn on the ES context";
    EXPECT_LE(double(differing) / double(pixels), MostDiffering)
        << differing << " of " << pixels << " pixels differ by more than " << Tolerance << "; see " << dir;
    if (!HasFailure())
        std::filesystem::remove_all(dir);
}

} // namespace
