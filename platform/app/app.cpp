#include "platform/app/app.h"

#include "platform/animation/register.h"
#include "platform/app/app_window.h"
#include "platform/app/command_line.h"
#include "platform/app/frame_loops.h"
#include "platform/app/frame_runner.h"
#include "platform/app/input_record.h"
#include "platform/app/quit_signals.h"
#include "platform/app/web.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_format.h"
#include "platform/assets/registry.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/core/frame_rate.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/threading.h"
#include "platform/nav/navigation_system.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/services/analytics.h"
#include "platform/services/persistent_data.h"
#include "platform/services/restart_request.h"
#include "platform/ui/register.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
namespace
{

// Taken while the program starts, before main runs.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

/// A message for the user before the log file exists (bad switches), or that must not carry the
/// log's time stamp (help, version).
void Tell(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string ProgramName(int argc, char** argv)
{
    if (argc < 1 || !argv[0] || !*argv[0])
        return "tidewood";
    return std::filesystem::path(argv[0]).filename().string();
}

/// --format-content and --check-content-format: no scene, no data folder, only the content files.
int FormatContentFiles(const std::string& program, const AppConfig& config, bool write)
{
    const std::filesystem::path contentRoot = FindContentRoot(config);
    if (contentRoot.empty())
    {
        Tell(stderr,
             fmt::format("{}: no content folder: looked for assets/ next to the executable and in '{}'\n",
                         program, config.BuiltInAssetsDir.string()));
        return ExitBadInput;
    }
    const content::FolderFormatResult result = content::FormatContentFolder(contentRoot, write);
    for (const std::string& file : result.NotCanonical)
    {
        if (write)
            Tell(stdout, fmt::format("formatted {}\n", file));
        else
            Tell(stderr,
                 fmt::format("{}: not in the canonical form (run {} --format-content)\n", file, program));
    }
    for (const std::string& error : result.Errors)
        Tell(stderr, fmt::format("{}: {}\n", program, error));
    if (!result.Errors.empty() || (!write && !result.NotCanonical.empty()))
        return ExitBadInput;
    return ExitSuccess;
}

} // namespace

double MillisecondsSinceStart()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_programStart)
        .count();
}

std::filesystem::path FindContentRoot(const AppConfig& config)
{
    std::error_code ec;
    if (char* base = SDL_GetBasePath())
    {
        std::filesystem::path installed = std::filesystem::path(base) / "assets";
        SDL_free(base);
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    if (!config.BuiltInAssetsDir.empty() && std::filesystem::is_directory(config.BuiltInAssetsDir, ec))
        return config.BuiltInAssetsDir;
    return {};
}

void RegisterPlatformComponents()
{
    // One line per engine area that has component or asset types (platform/<area>/register.h).
    ComponentRegistry& registry = ComponentRegistry::Global();
    RegisterAnimationComponents(registry);
    RegisterAnimationAssets(AssetRegistry::Global());
    RegisterAudioAssets(AssetRegistry::Global());
    RegisterNavComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    // The app's own: what --debug-overlays switches on (any components; the content chooses).
    TagRegistry::Global().Add(DebugOverlayTag);
}

std::size_t ShowDebugOverlays(Scene& scene)
{
    // Gathered first: waking an overlay may create objects, which the walk must not meet.
    std::vector<GameObject*> overlays;
    scene.ForEachObject(
        [&](GameObject& object)
        {
            if (object.CompareTag(DebugOverlayTag))
                overlays.push_back(&object);
        });
    for (GameObject* overlay : overlays)
        overlay->SetActive(true);
    return overlays.size();
}

/// Everything a run holds between its start and its end, on the heap: a browser's main loop
/// calls the frame after `main` has returned, so none of it may live on a stack. The members go
/// in reverse order: the runner and the scene (whose render system frees its GL objects) before
/// the database and the window with its context.
struct AppSession::State
{
    explicit State(const AppConfig& config) : Config(config) {}

    const AppConfig Config; ///< a copy: the caller's may be gone by the next frame
    AppOptions Options;
    std::unique_ptr<QuitSignals> Signals;
    /// Undoes the process-wide settings `Run` makes (log file, data folder), so that tests calling
    /// `Run` leave no open file and no folder override behind.
    struct ProcessSettingsScope
    {
        ~ProcessSettingsScope()
        {
            // The analytics sink goes first: closing it still logs, and may give the service a moment.
            Analytics::SetSink(nullptr);
            Analytics::Configure({});
            Log::SetFile("");
            PersistentData::SetFolderOverride({});
        }
    };
    std::unique_ptr<ProcessSettingsScope> Settings;
    std::vector<FrameInput> Replay;
    std::int64_t Frames = 0;
    InputRecorder Recorder;
    AppWindow Window;
    bool WindowOpened = false;
    std::unique_ptr<AssetDatabase> Database;
    std::string ScenePath;
    std::unique_ptr<Scene> TheScene;
    FrameDriverOptions DriverOptions;
    std::unique_ptr<FrameDriver> Driver;
    /// The sound's output, closed before the scene and the window go.
    struct AudioScope
    {
        ~AudioScope() { Audio::Close(); }
    };
    std::unique_ptr<AudioScope> Sound;
    std::int64_t FramesLeft = 0; ///< of `Frames`, after the restarts so far
    std::unique_ptr<FrameRunner> Runner;
    std::unique_ptr<FrameSession> Session;
    std::unique_ptr<WindowLoop> Loop;
    int Status = ExitSuccess;
    bool Finished = false;

    /// ExitSuccess when the session is ready for its first frame; otherwise the run's exit status.
    int Begin(int argc, char** argv);
    /// A new scene of `ScenePath`, seeded and sized from the switches, loaded and baked.
    LoadStatus LoadScene();
    /// The runner and the loop over `TheScene` for the frames left; ExitSuccess or ExitFailure.
    int MakeLoop();
    /// After a loop has ended: when the game asked to start over (and frames are left), the scene
    /// loaded afresh and a new loop made, true; else false, and the run is over.
    bool Restart();
};

AppSession::AppSession(std::unique_ptr<State> state) : _state(std::move(state)) {}

AppSession::~AppSession() = default;

std::unique_ptr<AppSession> AppSession::Start(int argc, char** argv, const AppConfig& config, int& status)
{
    auto state = std::make_unique<State>(config);
    status = state->Begin(argc, argv);
    if (status != ExitSuccess || state->Finished)
        return nullptr;
    return std::unique_ptr<AppSession>(new AppSession(std::move(state)));
}

int AppSession::State::Begin(int argc, char** argv)
{
    const std::string program = ProgramName(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    AppOptions& options = Options;
    if (ParseStatus parsed = ParseCommandLine(args, options); !parsed.Ok())
    {
        Tell(stderr, fmt::format("{}: {}\nTry '{} --help' for the list of switches.\n", program, parsed.Error,
                                 program));
        return ExitBadInput;
    }
    if (options.Mode == AppMode::Help)
    {
        Tell(stdout, HelpText(program, Config.DefaultScene));
        Finished = true;
        return ExitSuccess;
    }
    if (options.Mode == AppMode::Version)
    {
        Tell(stdout, fmt::format("{} {}\n", Config.AppName, Config.Version));
        Finished = true;
        return ExitSuccess;
    }

    if (options.Mode == AppMode::FormatContent || options.Mode == AppMode::CheckContentFormat)
    {
        Finished = true;
        return FormatContentFiles(program, Config, options.Mode == AppMode::FormatContent);
    }

    // From here on a quit signal ends the run as a normal quit: the frame loop sees it between
    // frames, and outside the loop (the load, a stuck read or write) the watcher ends the run
    // within a second, failing only where an asked-for output then goes unwritten.
    Signals = std::make_unique<QuitSignals>();
    const bool outputsAsked =
        !options.DumpPath.empty() || !options.ScreenshotPath.empty() || !options.Reports.empty();
    QuitSignals::SetStatusIfCutShort(outputsAsked ? ExitFailure : ExitSuccess);
    // The data folder comes first so that every later message also lands in the log file.
    Settings = std::make_unique<ProcessSettingsScope>();
    PersistentData::SetFolderOverride(options.DataDir);
    const PersistentDataFolder data = PersistentData::GetFolder();
    if (!data.Ok)
    {
        Tell(stderr, fmt::format("{}: {}\n", program, data.Message));
        return ExitBadInput;
    }
    const std::filesystem::path dataDir = data.Folder;
    Log::SetFile((dataDir / "tidewood.log").string());

    std::error_code contentError;
    if (!options.ContentDir.empty() && !std::filesystem::is_directory(options.ContentDir, contentError))
    {
        Log::Error("--content: '{}' is not a folder", options.ContentDir.string());
        return ExitBadInput;
    }
    const std::filesystem::path contentRoot =
        options.ContentDir.empty() ? FindContentRoot(Config) : options.ContentDir;
    if (contentRoot.empty())
    {
        Log::Error("No content folder: looked for assets/ next to the executable and in '{}'",
                   Config.BuiltInAssetsDir.string());
        return ExitBadInput;
    }
    // Where design events go is the deployment's choice (a content setting); the switch is for tests.
    AnalyticsSettings analytics;
    if (AnalyticsSettingsStatus s =
            LoadAnalyticsSettings(contentRoot / "data/analytics.json", "data/analytics.json", analytics);
        !s.Ok())
    {
        Log::Error("{}", s.Error);
        return ExitBadInput;
    }
    if (!options.AnalyticsEndpoint.empty())
        analytics.Endpoint = options.AnalyticsEndpoint;
    analytics.Version = Config.Version;
    analytics.SceneClock = options.Mode == AppMode::Headless;
    Analytics::Configure(std::move(analytics));

    ScenePath = options.Scene.empty() ? Config.DefaultScene : options.Scene;
    const std::string& scenePath = ScenePath;
    Log::Info("{} {}: scene {}, content {}, data {}, seed {}", Config.AppName, Config.Version, scenePath,
              contentRoot.string(), dataDir.string(), options.Seed);

    // The replay is read before anything runs: a bad file must not cost a scene load or a window.
    Frames = options.Frames;
    if (!options.ReplayPath.empty())
    {
        if (ReplayStatus s = ReadReplay(options.ReplayPath, Replay); !s.Ok())
        {
            Log::Error("{}", s.Error);
            return ExitBadInput;
        }
        if (Frames > static_cast<std::int64_t>(Replay.size()))
        {
            Log::Error("--frames {} asks for more frames than {} holds ({})", Frames,
                       options.ReplayPath.string(), Replay.size());
            return ExitBadInput;
        }
        if (Frames == 0)
            Frames = static_cast<std::int64_t>(Replay.size());
    }

    std::string error;
    if (!options.RecordPath.empty() && !Recorder.Open(options.RecordPath, error))
    {
        Log::Error("{}", error);
        return ExitFailure;
    }

    RegisterPlatformComponents();
    if (Config.RegisterComponents)
        Config.RegisterComponents();

    Database = std::make_unique<AssetDatabase>(contentRoot);

    // The seed goes in before the load so that whatever Awake draws follows it too. The walkable
    // ground is baked right after the load, so that the first frame only patches what its Starts
    // changed (the same in both loops, so a replay ends alike in either).
    // Content may set the frame rate while it loads (TargetFPSSetter); `--fps` bounds it.
    FrameRate::Reset();
    FrameRate::SetCap(options.Fps);
    LoadStatus loaded = LoadStatus::Success();
    auto load = [&] { loaded = LoadScene(); };
    // Windowed, the scene loads on a helper thread while the window opens here: the GL driver's
    // start is the longest part of start-up and needs no scene. The window stays hidden until the
    // scene has loaded, so bad content never shows one. The browser's build has no threads.
    if (options.Mode == AppMode::Headless)
        load();
    else if constexpr (!HasThreads)
    {
        WindowOpened = Window.Open(Config, options.Width, options.Height, options.Gles);
        if (WindowOpened)
            load();
    }
    else
    {
        std::thread loader(load);
        WindowOpened = Window.Open(Config, options.Width, options.Height, options.Gles);
        loader.join();
    }
    if (!loaded.Ok())
    {
        Log::Error("Cannot load the scene: {}", loaded.Message());
        return ExitBadInput;
    }

    Scene& scene = *TheScene;
    if (options.DebugOverlays && ShowDebugOverlays(scene) == 0)
        Log::Warning("--debug-overlays: {} has no object tagged '{}' to show", scenePath, DebugOverlayTag);

    if (options.Autoplay)
    {
        if (!Config.MakeAutoplay)
        {
            Log::Error("--autoplay: this build has no autoplay");
            return ExitBadInput;
        }
        FrameDriverOptions& driverOptions = DriverOptions;
        driverOptions.Minutes =
            options.AutoplayMinutes > 0.0f ? options.AutoplayMinutes : AppOptions::DefaultAutoplayMinutes;
        driverOptions.Dt = options.FixedDt > 0.0f ? options.FixedDt : AppOptions::DefaultAutoplayDt;
        driverOptions.ScreenSize = glm::vec2(float(options.Width), float(options.Height));
        driverOptions.Seed = options.Seed;
        driverOptions.Reports = options.Reports;
        driverOptions.CompareWith = options.CompareWith;
        driverOptions.Idle = options.AutoplayIdle;
        driverOptions.Sessions = options.AutoplaySessions;
        driverOptions.BreakMinutes = options.AutoplayBreakMinutes;
        driverOptions.Label =
            options.ContentDir.empty() ? std::string("shipped") : options.ContentDir.string();
        Driver = Config.MakeAutoplay(scene, driverOptions);
    }

    // The sound's output: a recording when a WAV is asked for (by frame time, so headless runs
    // are heard too), else the device in a window; headless without one is silent.
    Sound = std::make_unique<AudioScope>();
    (void)RestartRequest::Take(nullptr);
    if (!options.AudioWavPath.empty())
        Audio::StartRecording();
    else if (options.Mode != AppMode::Headless)
        (void)Audio::OpenDevice();
    else
        Log::Info("No audio headless: the game plays silently (--audio-wav records it)");

    if (options.Mode != AppMode::Headless && !WindowOpened)
        return ExitFailure;
    FramesLeft = Frames;
    return MakeLoop();
}

LoadStatus AppSession::State::LoadScene()
{
    TheScene = std::make_unique<Scene>();
    Scene& scene = *TheScene;
    scene.GetRandom().Seed(Options.Seed);
    scene.GetInput().ScreenSize = glm::vec2(float(Options.Width), float(Options.Height));
    scene.GetInput().SafeAreaInsets = glm::vec2(float(Options.SafeAreaTop), float(Options.SafeAreaBottom));
    LoadStatus loaded = Database->LoadScene(scene, ScenePath);
    if (loaded.Ok())
        (void)scene.System<NavigationSystem>().EnsureBaked();
    return loaded;
}

int AppSession::State::MakeLoop()
{
    Loop.reset();
    Session.reset();
    Runner.reset();
    InputRecorder* record = Recorder.IsOpen() ? &Recorder : nullptr;
    const std::vector<FrameInput>* replayed = Replay.empty() ? nullptr : &Replay;
    if (Options.Mode == AppMode::Headless)
    {
        Runner = std::make_unique<FrameRunner>(*TheScene, nullptr, record);
        Session = std::make_unique<FrameSession>(
            FrameSession{*Runner, Options, replayed, FramesLeft, nullptr, {}, Driver.get()});
        return ExitSuccess;
    }
    Runner = std::make_unique<FrameRunner>(*TheScene, &Window, record);
    if (!Runner->Ready())
        return ExitFailure;
    Window.Show();
    if (!Options.ScreenshotPath.empty())
        Runner->RequestScreenshot(Options.ScreenshotPath, FramesLeft);
    Session =
        std::make_unique<FrameSession>(FrameSession{*Runner, Options, replayed, FramesLeft, &Window, {}});
    if (Config.BeforeWindowFrame)
        Session->BeforeFrame = [this](std::int64_t frame) { Config.BeforeWindowFrame(*TheScene, frame); };
    Loop = std::make_unique<WindowLoop>(*Session);
    return ExitSuccess;
}

bool AppSession::State::Restart()
{
    // A restart ("start over") loads the same scene afresh and plays the frames that are left.
    const std::int64_t framesRun = Runner->FramesRun();
    std::function<void()> betweenScenes;
    if (!RestartRequest::Take(&betweenScenes) || Status != ExitSuccess ||
        (Frames > 0 && framesRun >= FramesLeft))
        return false;
    if (Frames > 0)
        FramesLeft -= framesRun;
    if (!Replay.empty())
    {
        // The replay goes on where it was, not from its first frame again.
        Replay.erase(Replay.begin(),
                     Replay.begin() + std::min<std::ptrdiff_t>(framesRun, std::ptrdiff_t(Replay.size())));
        if (Replay.empty())
            return false;
    }
    Log::Info("Starting again from the files");
    Loop.reset();
    Session.reset();
    Runner.reset();
    TheScene.reset();
    if (betweenScenes)
        betweenScenes();
    if (LoadStatus loaded = LoadScene(); !loaded.Ok())
    {
        Log::Error("Cannot load the scene: {}", loaded.Message());
        Status = ExitBadInput;
        return false;
    }
    if (Driver)
        Driver = Config.MakeAutoplay(*TheScene, DriverOptions);
    if (const int made = MakeLoop(); made != ExitSuccess)
    {
        Status = made;
        return false;
    }
    return true;
}

bool AppSession::Windowed() const
{
    return _state->Loop != nullptr;
}

Scene& AppSession::GetScene()
{
    return *_state->TheScene;
}

bool AppSession::Frame()
{
    State& s = *_state;
    if (!s.Loop || s.Finished)
        return false;
    if (s.Loop->Next().Go)
        return true;
    s.Status = s.Loop->Finish();
    if (s.Restart())
        return true;
    s.Finished = true;
    return false;
}

int AppSession::RunToEnd()
{
    State& s = *_state;
    do
        s.Status = s.Loop ? RunWindowLoop(*s.Session) : RunHeadlessLoop(*s.Session);
    while (s.Restart());
    s.Finished = true;
    return Finish();
}

int AppSession::Finish()
{
    State& s = *_state;
    int status = s.Status;
    if (!s.Options.AudioWavPath.empty())
    {
        if (Audio::WriteRecording(s.Options.AudioWavPath))
            Log::Info("Wrote the sound of the run to {}", s.Options.AudioWavPath.string());
        else
        {
            Log::Error("{}: cannot write the sound of the run", s.Options.AudioWavPath.string());
            status = ExitFailure;
        }
    }
    if (s.Recorder.IsOpen() && !s.Recorder.Close())
    {
        Log::Error("{}: writing the record file failed", s.Options.RecordPath.string());
        status = ExitFailure;
    }
    if (!s.Options.DumpPath.empty())
    {
        if (WriteDump(*s.TheScene, s.Options.DumpPath))
            Log::Info("Wrote the dump to {}", s.Options.DumpPath.string());
        else
        {
            Log::Error("{}: cannot write the dump", s.Options.DumpPath.string());
            status = ExitFailure;
        }
    }
    return status;
}

int Run(int argc, char** argv, const AppConfig& config)
{
    int status = ExitSuccess;
    std::unique_ptr<AppSession> session = AppSession::Start(argc, argv, config, status);
    if (!session)
        return status;
#ifdef __EMSCRIPTEN__
    if (session->Windowed())
        return RunInBrowser(std::move(session));
#endif
    return session->RunToEnd();
}

} // namespace platform
