// Opens the shipped game in a real window on a private X server, as a player would, and looks at
// the picture: the Forest ground, the player and the HUD must all be there.

#include "support/window_shot.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

using tidewood::test::HaveXvfb;

TEST(MainSceneWindow, TheScreenshotShowsTheGroundThePlayerAndTheHud)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tidewood_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path shot = dir / "shot.png";
    const tidewood::test::Picture picture = tidewood::test::ShootWindow(
        "--data-dir " + (dir / "data").string() + " --frames 45 --dt 0.03125", shot, dir / "log.txt");
    ASSERT_TRUE(picture);
    const int w = picture.Width, h = picture.Height;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    auto at = [&](int x, int y)
    {
        const unsigned char* p = picture.At(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };

    int grass = 0, shirt = 0, hudDark = 0, coin = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto [r, g, b] = at(x, y);
            grass += (g > r + 30 && g > b + 40) ? 1 : 0;
            // The player's coral shirt, near the middle of the screen where the camera keeps him.
            if (x > 170 && x < 370 && y > 330 && y < 560)
                shirt += (r > 180 && g > 70 && g < 150 && b > 40 && b < 130) ? 1 : 0;
            if (y < 110)
            {
                hudDark += (r < 110 && g < 110 && b < 120) ? 1 : 0;
                coin += (r > 200 && g > 170 && b < 110) ? 1 : 0;
            }
        }
    EXPECT_GT(grass, w * h / 5) << "the Forest ground covers a good part of the screen";
    EXPECT_GT(shirt, 150) << "the player stands in the middle";
    EXPECT_GT(hudDark, 2000) << "the money panel is drawn at the top";
    EXPECT_GT(coin, 200) << "the coin of the money panel is drawn";
    std::filesystem::remove_all(dir);
}

} // namespace
