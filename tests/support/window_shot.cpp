/*
 * Runs the game through a shell command on a private X server and decodes the screenshot it
 * leaves.
 */
#include "support/window_shot.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stb_image.h>

namespace tidewood::test
{

bool HaveXvfb()
{
    // Only looks the name up, without running it; the shell returns 0 when it is found.
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

std::vector<std::string> OnPrivateX()
{
    return {TIDEWOOD_SOURCE_DIR "/scripts/on-private-x"};
}

Picture ShootWindow(const std::string& args, const std::filesystem::path& shot,
                    const std::filesystem::path& log)
{
    // The GL driver's own allocations at exit are not the game's leaks.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + OnPrivateX().front() + " " +
                                TIDEWOOD_BINARY + " " + args + " --screenshot " + shot.string() + " > " +
                                log.string() + " 2>&1";
    int status = std::system(command.c_str());
    if (status != 0)
        status = std::system(command.c_str());
    Picture picture;
    // ASSERT_EQ would not compile here, as it needs a function returning void.
    EXPECT_EQ(status, 0) << "see " << log;
    if (status != 0)
        return picture;
    int channels = 0;
    // The final 3 forces RGB whatever the file holds, so a 640 by 480 shot gives 921600 bytes;
    // `channels` only receives the file's own count.
    unsigned char* pixels = stbi_load(shot.c_str(), &picture.Width, &picture.Height, &channels, 3);
    EXPECT_NE(pixels, nullptr) << stbi_failure_reason();
    if (pixels)
    {
        picture.Rgb.assign(pixels, pixels + std::size_t(picture.Width) * std::size_t(picture.Height) * 3);
        stbi_image_free(pixels);
    }
    return picture;
}

} // namespace tidewood::test
