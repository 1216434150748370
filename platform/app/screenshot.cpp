/*
 * Copies the back buffer into memory, turns GL's bottom-up RGBA rows into top-down RGB and encodes
 * them as a PNG, returning false at the first step that fails.
 */
#include "platform/app/screenshot.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image_write.h>
#include <vector>

namespace platform
{

bool WriteBackBufferPng(const std::filesystem::path& path, int width, int height, std::string& error)
{
    // Checked before the casts below: a negative size turned into size_t would ask for an enormous
    // buffer.
    if (width <= 0 || height <= 0)
    {
        error = fmt::format("nothing to capture: the drawable is {} x {}", width, height);
        return false;
    }
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must arrive without padding. With a pack alignment of 8 left by other code, a row of 3
    // pixels (12 bytes) would take 16 and overrun `rgba`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
    {
        error = fmt::format("reading the back buffer failed (GL error 0x{:x})", e);
        return false;
    }

    // GL's rows run bottom up; alpha is dropped because the back buffer's alpha means nothing to
    // an image viewer and would show the frame as see-through.
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
    {
        // With a height of 4, output row 0 reads GL row 3 and output row 3 reads row 0.
        const std::uint8_t* src = rgba.data() + std::size_t(height - 1 - y) * std::size_t(width) * 4;
        std::uint8_t* dst = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x)
        {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3))
    {
        error = fmt::format("{}: cannot write the PNG", path.string());
        return false;
    }
    return true;
}

} // namespace platform
