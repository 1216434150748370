#include "support/window_shot.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <stb_image.h>

namespace tidewood::test
{

bool HaveXvfb()
{
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

namespace
{
std::filesystem::path ExitFile(const std::filesystem::path& scratch)
{
    return scratch / "x-command-exit";
}
} // namespace

std::vector<std::string> OnPrivateX(const std::filesystem::path& scratch)
{
    std::filesystem::remove(ExitFile(scratch));
    // Only xvfb-run gets the scratch folder; the command keeps the temp folder the test was given.
    const std::string temp = std::filesystem::temp_directory_path().string();
    return {"env",
            "TMPDIR=" + scratch.string(),
            "TIDEWOOD_X_EXIT=" + ExitFile(scratch).string(),
            "xvfb-run",
            "-a",
            "-s",
            "-screen 0 1280x1024x24",
            "env",
            "TMPDIR=" + temp,
            "sh",
            "-c",
            "\"$@\"; s=$?; echo $s > \"$TIDEWOOD_X_EXIT\"; exit $s",
            "sh"};
}

int ExitOnPrivateX(int wrapperStatus, const std::filesystem::path& scratch)
{
    int status = wrapperStatus;
    {
        std::ifstream in(ExitFile(scratch));
        if (int written = 0; in >> written)
            status = written;
    }
    // Read once: a second run through the same folder must not find this run's status.
    std::filesystem::remove(ExitFile(scratch));
    return status;
}

Picture ShootWindow(const std::string& args, const std::filesystem::path& shot,
                    const std::filesystem::path& log)
{
    const std::filesystem::path scratch = shot.parent_path();
    // The GL driver's own allocations at exit are not the game's leaks.
    std::string command = "ASAN_OPTIONS=detect_leaks=0";
    for (const std::string& word : OnPrivateX(scratch))
        command += " '" + word + "'";
    command += std::string(" ") + TIDEWOOD_BINARY + " " + args + " --screenshot " + shot.string() + " > " +
               log.string() + " 2>&1";
    auto run = [&] { return ExitOnPrivateX(std::system(command.c_str()), scratch); };
    int status = run();
    if (status != 0)
        status = run();
    Picture picture;
    EXPECT_EQ(status, 0) << "see " << log;
    if (status != 0)
        return picture;
    int channels = 0;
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
