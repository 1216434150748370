// Walks into the player's upgrade zone in a real window on a private X server, at both phone sizes
// the HUD is laid out for, and looks at the picture: the panel's card fills the middle of the
// screen, its buy buttons are green, and its round red close control is there to press.

#include "game/data/save_data.h"
#include "support/window_shot.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

using tidewood::test::HaveXvfb;

struct WindowSize
{
    int Width;
    int Height;
};

class UpgradePanelWindowTest : public ::testing::TestWithParam<WindowSize>
{
};

TEST_P(UpgradePanelWindowTest, ThePlayersPanelShowsItsCardGreenBuyButtonsAndARedCloseControl)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    const auto [w, h] = GetParam();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tidewood_panel_" + std::to_string(::getpid()) + "_" + std::to_string(w));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");

    // A player past the tutorial with money for both rows.
    game::SaveData save = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    save.OnboardingCompleted = true;
    save.PlayerMoney = 500;
    const std::vector<std::uint8_t> bytes = game::SerializeSaveData(save);
    std::ofstream(dir / "data" / "save.vorn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // Three quarters of a second's drag toward the zone south-east of the start, then standing
    // there: the panel opens a second after the player arrives. Pixels scale with the window, as the stick
    // does.
    const float scale = static_cast<float>(w) / 540.0f;
    {
        std::ofstream replay(dir / "walk.jsonl");
        for (int frame = 1; frame <= 90; ++frame)
        {
            const bool down = frame <= 24;
            const float x = 150.0f * scale + (frame > 1 && down ? 51.0f * scale : 0.0f);
            const float y = 620.0f * scale + (frame > 1 && down ? 30.0f * scale : 0.0f);
            replay << R"({"frame":)" << frame << R"(,"dt":0.03125,"down":)" << (down ? "true" : "false")
                   << R"(,"x":)" << x << R"(,"y":)" << y << "}\n";
        }
    }
    const std::filesystem::path shot = dir / "shot.png";
    const tidewood::test::Picture picture = tidewood::test::ShootWindow(
        "--data-dir " + (dir / "data").string() + " --replay " + (dir / "walk.jsonl").string() +
            " --frames 90 --width " + std::to_string(w) + " --height " + std::to_string(h),
        shot, dir / "log.txt");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture.Width, w);
    ASSERT_EQ(picture.Height, h);
    auto near = [](const unsigned char* p, int r, int g, int b)
    { return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12; };
    // Counted in regions given as fractions of the screen, so both sizes read the same.
    auto count = [&](float x0, float x1, float y0, float y1, int r, int g, int b)
    {
        int n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x)
                n += near(picture.At(x, y), r, g, b) ? 1 : 0;
        return n;
    };
    const int area = w * h;
    const int card = count(0.1f, 0.9f, 0.3f, 0.7f, 0xFF, 0xF8, 0xE7);
    const int buy = count(0.55f, 0.95f, 0.35f, 0.65f, 0x7E, 0xD9, 0x57);
    const int close = count(0.8f, 1.0f, 0.25f, 0.38f, 0xE4, 0x5B, 0x5B);
    EXPECT_GT(card, area / 20) << "the card in the middle of the screen";
    EXPECT_GT(buy, area / 100) << "the two green buy buttons";
    EXPECT_GT(close, area / 800) << "the red close control at the card's corner";
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, UpgradePanelWindowTest,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{1080, 1920}),
                         [](const ::testing::TestParamInfo<WindowSize>& p)
                         { return std::to_string(p.param.Width) + "x" + std::to_string(p.param.Height); });

} // namespace
