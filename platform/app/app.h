#pragma once
// The game executable's whole life: switches, content root, data folder and log, component
// registration, scene load, then the window loop or the headless loop, and the outputs.
//
//   int main(int argc, char** argv)
//   {
//       platform::AppConfig config;
//       config.Version = TIDEWOOD_VERSION;
//       config.BuiltInAssetsDir = TIDEWOOD_ASSETS_DIR;
//       config.RegisterComponents = [] { game::RegisterGameComponents(); };
//       return platform::Run(argc, argv, config);
//   }
//
// The frame itself, the same for both loops, is FrameRunner::RunFrame (frame_runner.h). Quit
// signals end either loop as a normal quit (quit_signals.h).

#include "platform/app/frame_driver.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

class Scene;

struct AppConfig
{
    std::string AppName = "Tidewood"; ///< window title, --version
    std::string Version = "0.0.0";    ///< printed by --version and logged at start
    std::string DefaultScene =
        "scenes/main.scene.json";             ///< played without --scene; relative to the content root
    std::filesystem::path BuiltInAssetsDir;   ///< content root used when no assets/ is next to the executable
    std::function<void()> RegisterComponents; ///< the game's component and asset types; may be empty
    FrameDriverFactory MakeAutoplay;          ///< what `--autoplay` plays with; empty: no autoplay
    /// Called by the window loop before it polls the events of frame `frame` (from 1): where an
    /// embedder, or a test, queues its own SDL events (SDL_PushEvent) so they take the loop's real
    /// path, and looks at the scene between frames. While the app is away (no frame runs) it is
    /// called again with the same `frame` at every poll. Not called headless. May be empty.
    std::function<void(Scene& scene, std::int64_t frame)> BeforeWindowFrame;
};

/// Objects with this tag are the scene's debug overlays: content leaves them inactive, and
/// `--debug-overlays` activates them right after the scene has loaded, before the first frame.
inline constexpr std::string_view DebugOverlayTag = "debug_overlay";

/// Activates every object of `scene` tagged DebugOverlayTag (inactive ones included); returns how
/// many there were. Not inside a frame.
std::size_t ShowDebugOverlays(Scene& scene);

/// Exit statuses of `Run`.
enum ExitStatus : int
{
    ExitSuccess = 0,
    ExitFailure = 1,  ///< the window or GL could not be set up, or an output file could not be written
    ExitBadInput = 2, ///< bad switches, bad content, bad replay file
    ExitStalled = 3,  ///< autoplay made no progress for too long
};

/// Runs the app as `argv` asks: `AppSession::Start`, then its loop to the end. Call once per process
/// from main(); tests call it for headless runs. Messages for the user go to stderr (and the log
/// file once the data folder is known).
int Run(int argc, char** argv, const AppConfig& config);

/// One run of the app, from its start to its end, owned by whoever owns the loop: `Run` on the
/// desktop, the browser's main loop on the web (web_main.cpp), which calls `Frame` once per
/// animation frame after `main` has returned. Everything the run holds is on the heap.
///
///   int status = 0;
///   auto session = AppSession::Start(argc, argv, config, status); // null: the run is over
///   while (session->Frame()) {}                                  // one window turn each
///   status = session->Finish();
class AppSession
{
public:
    /// Switches, data folder and log, content, the scene loaded and baked, the window open and
    /// shown: everything up to the first frame. Null when the run ends before one (help, version,
    /// bad switches or content, no window), with `status` its exit status.
    static std::unique_ptr<AppSession> Start(int argc, char** argv, const AppConfig& config, int& status);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    /// Windowed: one turn of the window loop (its events, then a frame unless the app is away),
    /// without pacing, which the caller's loop owns. False once the loop is over (quit, `--frames`);
    /// then call Finish. Always false headless.
    bool Frame();
    /// The desktop's whole loop, paced (headless or windowed), then Finish.
    int RunToEnd();
    /// The outputs (record file, dump); the run's exit status. Once, after the last frame.
    int Finish();

    bool Windowed() const;
    Scene& GetScene();

private:
    struct State;
    explicit AppSession(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

/// The content root: an `assets/` folder next to the executable (an installed game) if there is
/// one, else `config.BuiltInAssetsDir`. Empty when neither is a folder.
std::filesystem::path FindContentRoot(const AppConfig& config);

/// Milliseconds since the program started (its static initialisation, before main); the start-up
/// figures in the log count from there.
double MillisecondsSinceStart();

/// Registers every engine area's component and asset types with the global registries. `Run` calls it
/// before the game's own registration; tests that load engine content may call it too.
void RegisterPlatformComponents();

} // namespace platform
