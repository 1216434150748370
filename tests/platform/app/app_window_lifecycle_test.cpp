// The window the game opens makes every pending write durable when the window loses its focus,
// with no frame run and nobody flushing: SDL's event path alone.

#include "platform/app/app.h"
#include "platform/app/app_window.h"
#include "platform/services/background_writer.h"
#include "support/file_fixtures.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using tidewood::test::ReadBytes;
using tidewood::test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

TEST(AppWindowLifecycle, LosingTheFocusPutsTheHeldBackWriteOnDiskBeforeTheEventIsQueued)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run to open the window";
    TempFolder folder;
    const auto path = folder / "save.vorn";
    platform::AppWindow window;
    ASSERT_TRUE(window.Open(platform::AppConfig{}, 64, 64));
    platform::BackgroundWriter writer(10min);
    writer.Submit(path, {1});
    writer.Flush();
    writer.Submit(path, {2}); // held back: the path was written under ten minutes ago
    ASSERT_EQ(ReadBytes(path), Bytes{1});

    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_GE(SDL_PushEvent(&event), 0) << SDL_GetError();
    EXPECT_EQ(ReadBytes(path), Bytes{2});
}

} // namespace
