// The one home of the PNG encoder's implementation; static, so it cannot collide with the copy
// inside the system's stb library that ImGui links.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cstdint>
#include <stb_image_write.h>
#include <string>

namespace platform
{

bool WritePngRgba(const std::string& path, int width, int height, const std::uint8_t* rgba)
{
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

} // namespace platform
