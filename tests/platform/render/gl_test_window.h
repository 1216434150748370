#pragma once
// A hidden SDL window with a current GL 3.3 core context, for tests that draw for real (under
// Xvfb in CI: xvfb-run -a -s "-screen 0 1280x1024x24"). With TIDEWOOD_TEST_GLES=1 in the
// environment the context is OpenGL ES 3.0 instead, as on a phone (the "Gles." copies of the tests).

#include <memory>
#include <string>

struct SDL_Window;

namespace tidewood::test
{

class GlTestWindow
{
public:
    /// Null when there is no display or the driver gives no GL 3.3 core context; `why` says which.
    static std::unique_ptr<GlTestWindow> Open(int width, int height, std::string& why);
    /// TIDEWOOD_TEST_GLES=1: the tests run on an ES 3.0 context.
    static bool WantsGles();
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    void Swap();

private:
    GlTestWindow() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
};

} // namespace tidewood::test
