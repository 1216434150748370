#pragma once
// RenderSystem: the GL draw system. Everything else in platform/render is plain data that works
// headless; only this system (and Graphics::Blit, which it runs) calls GL.
//
// Set-up: the windowed app makes the window and a current GL 3.3 core (or GLES 3) context, then
// `scene.System<RenderSystem>()`. The constructor builds the shaders and buffers; the context must
// stay current for the system's whole life, destruction included.
//
// Per frame, either let the scene's Render phase run `Step` (after `SetDrawableSize`), or call
// `Render` yourself; not both. A frame:
//   1. gathers active renderers, blob shadows, the live particles of ParticleSystems (soft discs
//      facing the camera), the light and the cameras;
//   2. for each enabled camera in ascending Depth: clears as it says, draws opaque batches
//      (instanced per shader and shape), blob shadows, then blended renderers far to near
//      (SortingOrder first), and runs the post passes of its object's components that override
//      OnRenderImage, the last one writing the back buffer;
//      At a ResolutionScale under 1 the cameras draw into a smaller target that is then stretched
//      onto the back buffer;
//   3. leaves the back buffer bound with default blend/depth state, for the UI to draw on top.
// `ReadPixels` and `WriteScreenshotPng` read that back buffer: call them before the swap.

#include "platform/core/scene.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

struct RenderDevice;

class RenderSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Render;
    static constexpr int Order = 0;

    /// Pixels read back, top row first, four bytes (r, g, b, a) per pixel.
    struct Image
    {
        int Width = 0;
        int Height = 0;
        std::vector<std::uint8_t> Rgba;

        /// The pixel at column x, row y (0 = top), as 0..255 values.
        glm::ivec4 At(int x, int y) const;
    };

    struct FrameStats
    {
        int Cameras = 0;
        int DrawCalls = 0;       ///< instanced draws and full-screen passes
        int Instances = 0;       ///< meshes, blob shadows and particles drawn, summed over cameras
        glm::ivec2 WorldSize{0}; ///< pixels the cameras drew at (ResolutionScale); 0 without cameras
    };

    explicit RenderSystem(Scene& scene);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The shaders compiled and linked (a failure was logged with the driver's message).
    bool Ready() const;

    /// Renders the owning scene at the size last given to SetDrawableSize (the Render phase).
    void Step(float dt) override;
    /// The back buffer's size in pixels (SDL_GL_GetDrawableSize), for Step.
    void SetDrawableSize(const glm::ivec2& pixels) { _drawableSize = pixels; }

    /// Draws every camera of `scene` into the back buffer of `windowSizePixels`.
    void Render(Scene& scene, const glm::ivec2& windowSizePixels);
    const FrameStats& LastFrameStats() const;

    /// The whole back buffer as last rendered; valid until the swap.
    Image ReadPixels() const;
    /// A rectangle of it; (x, y) is the top-left corner in window pixels.
    Image ReadPixels(int x, int y, int width, int height) const;
    /// Writes the back buffer as a PNG file. False when the file cannot be written.
    [[nodiscard]] bool WriteScreenshotPng(const std::string& path) const;

private:
    Scene& _scene;
    glm::ivec2 _drawableSize{0};
    std::unique_ptr<RenderDevice> _device;
};

} // namespace platform
