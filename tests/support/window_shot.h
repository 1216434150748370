#pragma once
// The shipped game run in a real window on a private X server (Xvfb), as a player would see it,
// with its last frame read back as a picture.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tidewood::test
{

/// Whether xvfb-run is installed; the window tests skip without it.
bool HaveXvfb();

/// The start of a command line that runs the words after it on a private X server of its own
/// and exits with their status (scripts/on-private-x): xvfb-run's own status would stand in for
/// the game's when its housekeeping fails.
std::vector<std::string> OnPrivateX();

/// An RGB picture, row by row from the top.
struct Picture
{
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgb;

    explicit operator bool() const { return !Rgb.empty(); }
    /// The red, green and blue of the pixel at (x, y), which must lie inside the picture.
    const unsigned char* At(int x, int y) const
    {
        return Rgb.data() + (std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 3;
    }
};

/// Runs the game with `args` (its switches; `--screenshot shot` is added) in a window and returns
/// the picture it saved; the game's output goes to `log`. A failed run is tried once more, since
/// parallel runs can race for a display number; a second failure fails the test naming the log
/// and returns an empty picture.
Picture ShootWindow(const std::string& args, const std::filesystem::path& shot,
                    const std::filesystem::path& log);

} // namespace tidewood::test
