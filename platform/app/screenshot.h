#pragma once
// Reading the frame back for `--screenshot`. Needs a current GL context; call after everything
// is drawn and before the swap, while the back buffer still holds the frame.

#include <filesystem>
#include <string>

namespace platform
{

/// Writes the back buffer (`width` x `height` drawable pixels) as an RGB PNG, top row first.
/// False with `error` set when the pixels cannot be read or the file cannot be written.
[[nodiscard]] bool WriteBackBufferPng(const std::filesystem::path& path, int width, int height,
                                      std::string& error);

} // namespace platform
