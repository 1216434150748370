// The phone path on this machine: the shipped game in a window on an OpenGL ES 3 context draws
// the same picture as on desktop OpenGL (the same scene, seed and frame), HUD included.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stb_image.h>
#include <string>

namespace
{

bool HaveXvfb()
{
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Picture
{
    int Width = 0;
    int Height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> Rgb{nullptr, stbi_image_free};
};

/// Runs the game in a window for 45 frames of 1/32 s and returns its last frame.
Picture Shoot(const std::filesystem::path& dir, const std::string& name, const std::string& extra)
{
    const std::filesystem::path shot = dir / (name + ".png");
    const std::filesystem::path log = dir / (name + ".log");
    const std::string command =
        std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' ") +
        TIDEWOOD_BINARY + " --data-dir " + (dir / (name + "_data")).string() + " --screenshot " +
        shot.string() + " --frames 45 --dt 0.03125 " + extra + " > " + log.string() + " 2>&1";
    int status = std::system(command.c_str());
    if (status != 0)
        status = std::system(command.c_str()); // parallel runs can race for a display number
    Picture picture;
    EXPECT_EQ(status, 0) << "see " << log;
    if (status != 0)
        return picture;
    int channels = 0;
    picture.Rgb.reset(stbi_load(shot.c_str(), &picture.Width, &picture.Height, &channels, 3));
    EXPECT_NE(picture.Rgb, nullptr) << stbi_failure_reason();
    return picture;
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
    ASSERT_TRUE(desktop.Rgb && gles.Rgb);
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
        const unsigned char* a = desktop.Rgb.get() + i * 3;
        const unsigned char* b = gles.Rgb.get() + i * 3;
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
