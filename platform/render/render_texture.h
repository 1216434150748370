#pragma once
// RenderTexture: a colour-and-depth target the renderer draws a camera into, handed to post passes
// (Component::OnRenderImage). The renderer owns every one and the GL objects behind it; components
// only read and write them during OnRenderImage, through Graphics::Blit.

namespace platform
{

class RenderTexture
{
public:
    int Width() const { return _width; }
    int Height() const { return _height; }
    /// The window's back buffer: the last destination of a camera's chain of passes.
    bool IsBackBuffer() const { return _backBuffer; }

private:
    friend class RenderSystem;
    friend class Graphics;
    friend struct RenderDevice;

    unsigned _framebuffer = 0;  ///< 0 for the back buffer
    unsigned _colorTexture = 0; ///< sampled by passes that read this target; 0 for the back buffer
    unsigned _depthBuffer = 0;
    int _width = 0;
    int _height = 0;
    bool _backBuffer = false;
    bool _written = false; ///< a pass drew into it since the renderer handed it out
};

} // namespace platform
