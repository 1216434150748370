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
#include "platform/core/frame_rate.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/threading.h"
#include "platform/nav/navigation_system.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/services/persistent_data.h"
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

/// Undoes the process-wide settings `Run` makes (log file, data folder), so that tests calling
/// `Run` leave no open file and no folder override behind.
struct ProcessSettingsScope
{
    ~ProcessSettingsScope()
    {
        Log::SetFile("");
        PersistentData::SetFolderOverride({});
    }
};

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
    std::unique_ptr<ProcessSettingsScope> Settings;
    std::vector<FrameInput> Replay;
    std::int64_t Frames = 0;
    InputRecorder Recorder;
    AppWindow Window;
    bool WindowOpened = false;
    std::unique_ptr<AssetDatabase> Database;
    std::unique_ptr<Scene> TheScene;
    std::unique_ptr<FrameDriver> Driver;
    std::unique_ptr<FrameRunner> Runner;
    std::unique_ptr<FrameSession> Session;
    std::unique_ptr<WindowLoop> Loop;
    int Status = ExitSuccess;
    bool Finished = false;

    /// ExitSuccess when the session is ready for its first frame; otherwise the run's exit status.
    int Begin(int argc, char** argv);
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

    // From here on a quit signal ends the run as a normal quit; one that comes during the load is
    // seen before the first frame.
    Signals = std::make_unique<QuitSignals>();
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
    const std::string scenePath = options.Scene.empty() ? Config.DefaultScene : options.Scene;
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
    TheScene = std::make_unique<Scene>();
    Scene& scene = *TheScene;
    scene.GetRandom().Seed(options.Seed);
    scene.GetInput().ScreenSize = glm::vec2(float(options.Width), float(options.Height));
    scene.GetInput().SafeAreaInsets = glm::vec2(float(options.SafeAreaTop), float(options.SafeAreaBottom));
    LoadStatus loaded = LoadStatus::Success();
    auto load = [&]
    {
        loaded = Database->LoadScene(scene, scenePath);
        if (loaded.Ok())
            (void)scene.System<NavigationSystem>().EnsureBaked();
    };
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

    if (options.DebugOverlays && ShowDebugOverlays(scene) == 0)
        Log::Warning("--debug-overlays: {} has no object tagged '{}' to show", scenePath, DebugOverlayTag);

    if (options.Autoplay)
    {
        if (!Config.MakeAutoplay)
        {
            Log::Error("--autoplay: this build has no autoplay");
            return ExitBadInput;
        }
        FrameDriverOptions driverOptions;
        driverOptions.Minutes =
            options.AutoplayMinutes > 0.0f ? options.AutoplayMinutes : AppOptions::DefaultAutoplayMinutes;
        driverOptions.Dt = options.FixedDt > 0.0f ? options.FixedDt : AppOptions::DefaultAutoplayDt;
        driverOptions.ScreenSize = glm::vec2(float(options.Width), float(options.Height));
        driverOptions.Seed = options.Seed;
        driverOptions.Reports = options.Reports;
        driverOptions.CompareWith = options.CompareWith;
        driverOptions.Label =
            options.ContentDir.empty() ? std::string("shipped") : options.ContentDir.string();
        Driver = Config.MakeAutoplay(scene, driverOptions);
    }

    InputRecorder* record = Recorder.IsOpen() ? &Recorder : nullptr;
    const std::vector<FrameInput>* replayed = Replay.empty() ? nullptr : &Replay;
    if (options.Mode == AppMode::Headless)
    {
        Runner = std::make_unique<FrameRunner>(scene, nullptr, record);
        Session = std::make_unique<FrameSession>(
            FrameSession{*Runner, options, replayed, Frames, nullptr, {}, Driver.get()});
        return ExitSuccess;
    }
    if (!WindowOpened)
        return ExitFailure;
    Runner = std::make_unique<FrameRunner>(scene, &Window, record);
    if (!Runner->Ready())
        return ExitFailure;
    Window.Show();
    if (!options.ScreenshotPath.empty())
        Runner->RequestScreenshot(options.ScreenshotPath, Frames);
    Session = std::make_unique<FrameSession>(FrameSession{*Runner, options, replayed, Frames, &Window, {}});
    if (Config.BeforeWindowFrame)
        Session->BeforeFrame = [this](std::int64_t frame) { Config.BeforeWindowFrame(*TheScene, frame); };
    Loop = std::make_unique<WindowLoop>(*Session);
    return ExitSuccess;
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
    const WindowLoop::Turn turn = s.Loop->Next();
    if (!turn.Go)
        s.Status = s.Loop->Finish();
    s.Finished = !turn.Go;
    return turn.Go;
}

int AppSession::RunToEnd()
{
    State& s = *_state;
    if (s.Loop)
        s.Status = RunWindowLoop(*s.Session);
    else
        s.Status = RunHeadlessLoop(*s.Session);
    s.Finished = true;
    return Finish();
}

int AppSession::Finish()
{
    State& s = *_state;
    int status = s.Status;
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
