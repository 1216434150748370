/*
 * Sets up SDL video, a window and a context in that order and undoes them in reverse. Each step
 * that fails returns null, and the destructor releases whatever had been made by then.
 */
#include "gl_test_window.h"

#include <SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <string_view>

namespace tidewood::test
{

bool GlTestWindow::WantsGles()
{
    // Only the exact text 1 counts; unset, empty or any other value selects desktop GL.
    const char* flag = std::getenv("TIDEWOOD_TEST_GLES");
    return flag && std::string_view(flag) == "1";
}

std::unique_ptr<GlTestWindow> GlTestWindow::Open(int width, int height, std::string& why)
{
    if (!std::getenv("DISPLAY"))
    {
        why = "no DISPLAY: run under xvfb-run to draw for real";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        why = std::string("SDL could not start video: ") + SDL_GetError();
        return nullptr;
    }
    const bool gles = WantsGles();
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Created as soon as SDL has started, so that every later early return runs the destructor and
    // balances SDL_Init.
    std::unique_ptr<GlTestWindow> w(new GlTestWindow());
    w->_window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                  height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w->_window)
    {
        why = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context)
    {
        why = std::string(gles ? "no GL ES 3.0 context: " : "no GL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Asked for ES, a desktop context would quietly test the wrong path: fail, never skip.
    if (gles && epoxy_is_desktop_gl())
    {
        ADD_FAILURE() << "TIDEWOOD_TEST_GLES is set but the driver gave a desktop GL context";
        return nullptr;
    }
    // No waiting for vertical sync on Swap.
    SDL_GL_SetSwapInterval(0);
    return w;
}

GlTestWindow::~GlTestWindow()
{
    // The context goes before its window, and either may be null after a failed Open.
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlTestWindow::Swap()
{
    SDL_GL_SwapWindow(_window);
}

} // namespace tidewood::test
