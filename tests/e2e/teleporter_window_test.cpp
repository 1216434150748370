// Takes the trip through an open gate in a real window, by a replayed finger, and looks at the
// picture at half the wipe's clip: the full-screen pass covers the world.

#include "game/data/save_data.h"
#include "support/file_fixtures.h"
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

/// Presses at (150, 620), drags the stick straight down (the player walks south, onto the Forest's
/// gate) for `walkFrames` frames, lets go, and waits: one line a frame of 1/32 s.
void WriteWalkSouth(const std::filesystem::path& file, int walkFrames, int frames)
{
    std::ofstream out(file);
    for (int frame = 1; frame <= frames; ++frame)
    {
        const bool down = frame >= 2 && frame < 3 + walkFrames;
        const int y = frame >= 3 ? 690 : 620;
        out << R"({"frame":)" << frame << R"(,"dt":0.03125,"down":)" << (down ? "true" : "false")
            << R"(,"x":150,"y":)" << y << R"(,"width":540,"height":960})" << '\n';
    }
}

TEST(TeleporterWindow, AtHalfTheTripTheWipeCoversTheWorld)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tidewood_trip_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    // A player past the tutorial whose gates are open.
    game::SaveData open = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    open.OnboardingCompleted = true;
    open.TeleporterReceivedMoney = 1500;
    open.TeleporterUnlocked = true;
    const std::vector<std::uint8_t> bytes = game::SerializeSaveData(open);
    tidewood::test::WriteBytes(dir / "data" / "save.vorn", bytes);
    // On the pad by frame 42; the bar is full a second later and the wipe's clip (1 s) starts then,
    // so frame 83 is about half-way through it, in the stretch where it holds the screen closed.
    WriteWalkSouth(dir / "walk.jsonl", 39, 83);

    const std::filesystem::path shot = dir / "shot.png";
    const tidewood::test::Picture picture =
        tidewood::test::ShootWindow("--data-dir " + (dir / "data").string() + " --replay " +
                                        (dir / "walk.jsonl").string() + " --frames 83",
                                    shot, dir / "log.txt");
    ASSERT_TRUE(picture);
    const int w = picture.Width;
    // The wipe's colour (materials/teleport_transition.material.json), in the world's part of the
    // screen: below the money panel and above the HUD's buttons.
    int covered = 0, counted = 0;
    for (int y = 150; y < 520; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* p = picture.At(x, y);
            ++counted;
            covered +=
                (std::abs(p[0] - 15) <= 6 && std::abs(p[1] - 18) <= 6 && std::abs(p[2] - 41) <= 6) ? 1 : 0;
        }
    EXPECT_GT(covered, counted * 95 / 100) << "see " << shot;
    std::filesystem::remove_all(dir);
}

} // namespace
