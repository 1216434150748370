#pragma once
// The runtime's command-line switches, parsed into plain options. Parsing touches no files and
// no SDL: what the switches name is checked when the app opens it.
//
//   AppOptions options;
//   ParseStatus s = ParseCommandLine(args, options);
//   if (!s.Ok()) { print s.Error; exit 2; }

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class AppMode
{
    Window,             ///< a window plays the scene until quit, or for --frames
    Headless,           ///< steps the scene without a window or GL
    Help,               ///< --help: print the help text and exit 0
    Version,            ///< --version: print the version and exit 0
    FormatContent,      ///< --format-content: rewrite the content files in their canonical form
    CheckContentFormat, ///< --check-content-format: list content files not in it, exit 2 if any
};

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

/// Phone builds (Android, iOS) draw on OpenGL ES 3, the browser's on WebGL 2 (which is ES 3);
/// desktop builds on OpenGL 3.3 core unless --gles.
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE) || defined(__EMSCRIPTEN__)
inline constexpr bool PhoneBuild = true;
#else
inline constexpr bool PhoneBuild = false;
#endif

struct AppOptions
{
    static constexpr std::uint64_t DefaultSeed = 1;
    static constexpr float DefaultDt = 1.0f / 60.0f;
    static constexpr float MaxDt = 1.0f / 3.0f; ///< longest frame handed to the scene, seconds
    static constexpr int DefaultWidth = 540;
    static constexpr int DefaultHeight = 960;
    static constexpr int MinSize = 64;
    static constexpr int MaxSize = 8192;
    static constexpr int DefaultFps = 60; ///< the window never draws faster than this by default
    static constexpr int MinFps = 10;
    static constexpr int MaxFps = 240;

    AppMode Mode = AppMode::Window;
    int Frames = 0;       ///< frames to run [>= 1]; 0: until quit, or the replay's length
    float FixedDt = 0.0f; ///< seconds per frame [0, MaxDt]; 0: DefaultDt headless, measured in a window
    std::string Scene;    ///< relative to the content root, or absolute; empty: the default scene
    std::filesystem::path DataDir;        ///< empty: the platform's per-user folder
    std::filesystem::path ContentDir;     ///< empty: assets/ next to the executable, else the build tree's
    std::uint64_t Seed = DefaultSeed;     ///< seeds the scene's random source before loading
    std::filesystem::path DumpPath;       ///< state of every object after the last frame, JSON
    std::filesystem::path ScreenshotPath; ///< PNG of the last frame (window only)
    std::filesystem::path RecordPath;     ///< pointer and frame time per frame, JSON lines
    std::filesystem::path AudioWavPath;   ///< the mixed sound of the run, by frame time, as a WAV
    std::filesystem::path ReplayPath;     ///< a record to play back instead of live input
    int Width = DefaultWidth;             ///< window size in window pixels [MinSize, MaxSize]
    int Height = DefaultHeight;
    bool DebugOverlays = false; ///< activate the scene's objects tagged DebugOverlayTag after the load
    bool Gles = PhoneBuild;     ///< ask for an OpenGL ES 3.0 context instead of desktop GL 3.3 core
    int Fps = DefaultFps;       ///< most frames per second the window draws [MinFps, MaxFps]
    /// Window pixels a notch (top) and a gesture bar (bottom) cover, as a phone reports them; each
    /// [0, MaxSize], together under half the window's height.
    int SafeAreaTop = 0;
    int SafeAreaBottom = 0;

    static constexpr float DefaultAutoplayMinutes = 60.0f;
    static constexpr float DefaultAutoplayDt = 1.0f / 30.0f;
    bool Autoplay = false;                      ///< the game plays itself (headless only)
    float AutoplayMinutes = 0.0f;               ///< --minutes: game minutes at most; 0: the default
    bool AutoplayIdle = false;                  ///< --idle: nobody plays; the run is watched (a night)
    int AutoplaySessions = 0;                   ///< --sessions: played in N sessions of --minutes each
    float AutoplayBreakMinutes = 0.0f;          ///< --break: wall-clock minutes away between sessions
    std::vector<std::filesystem::path> Reports; ///< --report: .html or .json, at most one of each
    std::filesystem::path CompareWith;          ///< --compare: an earlier run's .json report, shown beside
    std::string AnalyticsEndpoint; ///< --analytics-endpoint: replaces the content's; empty: the content's
};

struct [[nodiscard]] ParseStatus
{
    std::string Error; ///< names the switch and what is wrong with it; empty on success
    bool Ok() const { return Error.empty(); }
};

/// Parses the switches after the program name. `--name value` and `--name=value` are both accepted.
/// `--help` or `--version` anywhere wins over everything else.
ParseStatus ParseCommandLine(std::span<const std::string> args, AppOptions& out);

/// What `--help` prints. `program` is the executable's name, `defaultScene` the scene played
/// without --scene.
std::string HelpText(std::string_view program, std::string_view defaultScene);

} // namespace platform
