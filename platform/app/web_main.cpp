// The browser owns the frame (docs/web.md): `Run` starts the session, hands it to the browser's
// main loop (requestAnimationFrame) and returns, and `main` returns with it. Each animation frame
// is one turn of the same window loop the desktop runs; saves due after it are written here, on the
// one thread, and the page is told so it can store them (web/tidewood.js keeps the browser's store).
#ifdef __EMSCRIPTEN__

#include "platform/app/app.h"
#include "platform/app/web.h"
#include "platform/assets/asset_database.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/background_writer.h"

#include <emscripten.h>
#include <memory>
#include <utility>

namespace platform
{
namespace
{

// Owned here from `RunInBrowser` until the loop ends: the browser calls back with no stack of ours.
AppSession* g_session = nullptr;

void EndSession()
{
    emscripten_cancel_main_loop();
    const int status = g_session->Finish();
    delete std::exchange(g_session, nullptr);
    Log::Info("The game ended with status {}", status);
    EM_ASM(
        {
            if (Module.onGameEnd)
                Module.onGameEnd($0);
        },
        status);
}

void BrowserFrame()
{
    static bool first = true;
    const double start = emscripten_get_now();
    if (!g_session->Frame())
    {
        EndSession();
        return;
    }
    // The page keeps the last frames' cost for the measuring script (tests/web/measure.mjs).
    EM_ASM(
        {
            if (Module.onFrameDone)
                Module.onFrameDone($0);
        },
        emscripten_get_now() - start);
    if (std::exchange(first, false))
        EM_ASM({
            if (Module.onFirstFrame)
                Module.onFirstFrame();
        });
    if (BackgroundWriter::PumpAll() > 0)
        EM_ASM({
            if (Module.onFilesWritten)
                Module.onFilesWritten();
        });
}

} // namespace

int RunInBrowser(std::unique_ptr<AppSession> session)
{
    g_session = session.release();
    EM_ASM({
        if (Module.onGameStarted)
            Module.onGameStarted();
    });
    // 0 frames a second: the browser's animation frame paces the loop; false: main returns now.
    emscripten_set_main_loop(BrowserFrame, 0, false);
    return ExitSuccess;
}

} // namespace platform

extern "C"
{

    /// Every save still waiting in a writer, written now (the page is being hidden, frozen or closed);
    /// how many writers had one. The page then stores the files.
    EMSCRIPTEN_KEEPALIVE int tidewood_flush_saves()
    {
        return static_cast<int>(platform::BackgroundWriter::FlushAll());
    }

    /// Writes the scene's dump (the --dump file: every object, its fields and state) to `path` in the
    /// page's file system, for a page or a test that reads the game from outside; false when it failed.
    EMSCRIPTEN_KEEPALIVE int tidewood_write_dump(const char* path)
    {
        using platform::g_session;
        return g_session && platform::WriteDump(g_session->GetScene(), path) ? 1 : 0;
    }

    /// The page's safe-area insets (CSS env(safe-area-inset-*)), in window pixels. Ignored when they
    /// would leave under half the window (as `--safe-area` refuses them) or before the game runs.
    EMSCRIPTEN_KEEPALIVE void tidewood_set_safe_area(float top, float bottom)
    {
        using platform::g_session;
        if (!g_session || !(top >= 0.0f) || !(bottom >= 0.0f))
            return;
        platform::InputState& input = g_session->GetScene().GetInput();
        if (input.ScreenSize.y > 0.0f && top + bottom >= input.ScreenSize.y * 0.5f)
            return;
        input.SafeAreaInsets = {top, bottom};
    }
}

#endif
