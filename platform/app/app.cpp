#include "platform/app/app.h"

#include "platform/animation/register.h"
#include "platform/app/app_window.h"
#include "platform/app/command_line.h"
#include "platform/app/frame_loops.h"
#include "platform/app/frame_runner.h"
#include "platform/app/input_record.h"
#include "platform/app/quit_signals.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_format.h"
#include "platform/assets/registry.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/core/frame_rate.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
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

int Run(int argc, char** argv, const AppConfig& config)
{
    const std::string program = ProgramName(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    AppOptions options;
    if (ParseStatus parsed = ParseCommandLine(args, options); !parsed.Ok())
    {
        Tell(stderr, fmt::format("{}: {}\nTry '{} --help' for the list of switches.\n", program, parsed.Error,
                                 program));
        return ExitBadInput;
    }
    if (options.Mode == AppMode::Help)
    {
        Tell(stdout, HelpText(program, config.DefaultScene));
        return ExitSuccess;
    }
    if (options.Mode == AppMode::Version)
    {
        Tell(stdout, fmt::format("{} {}\n", config.AppName, config.Version));
        return ExitSuccess;
    }

    if (options.Mode == AppMode::FormatContent || options.Mode == AppMode::CheckContentFormat)
        return FormatContentFiles(program, config, options.Mode == AppMode::FormatContent);

    // From here on a quit signal ends the run as a normal quit: the frame loop sees it between
    // frames, and outside the loop (the load, a stuck read or write) the scope's watcher ends the
    // run within a second, failing only where an asked-for output then goes unwritten.
    QuitSignals quitSignals;
    const bool outputsAsked =
        !options.DumpPath.empty() || !options.ScreenshotPath.empty() || !options.Reports.empty();
    QuitSignals::SetStatusIfCutShort(outputsAsked ? ExitFailure : ExitSuccess);
    // The data folder comes first so that every later message also lands in the log file.
    ProcessSettingsScope settingsScope;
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
        options.ContentDir.empty() ? FindContentRoot(config) : options.ContentDir;
    if (contentRoot.empty())
    {
        Log::Error("No content folder: looked for assets/ next to the executable and in '{}'",
                   config.BuiltInAssetsDir.string());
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
    analytics.Version = config.Version;
    analytics.SceneClock = options.Mode == AppMode::Headless;
    Analytics::Configure(std::move(analytics));

    const std::string scenePath = options.Scene.empty() ? config.DefaultScene : options.Scene;
    Log::Info("{} {}: scene {}, content {}, data {}, seed {}", config.AppName, config.Version, scenePath,
              contentRoot.string(), dataDir.string(), options.Seed);

    // The replay is read before anything runs: a bad file must not cost a scene load or a window.
    std::vector<FrameInput> replay;
    std::int64_t frames = options.Frames;
    if (!options.ReplayPath.empty())
    {
        if (ReplayStatus s = ReadReplay(options.ReplayPath, replay); !s.Ok())
        {
            Log::Error("{}", s.Error);
            return ExitBadInput;
        }
        if (frames > static_cast<std::int64_t>(replay.size()))
        {
            Log::Error("--frames {} asks for more frames than {} holds ({})", frames,
                       options.ReplayPath.string(), replay.size());
            return ExitBadInput;
        }
        if (frames == 0)
            frames = static_cast<std::int64_t>(replay.size());
    }

    std::string error;
    InputRecorder recorder;
    if (!options.RecordPath.empty() && !recorder.Open(options.RecordPath, error))
    {
        Log::Error("{}", error);
        return ExitFailure;
    }

    RegisterPlatformComponents();
    if (config.RegisterComponents)
        config.RegisterComponents();

    // Declared before the scene so that they go after it: the scene's render system frees its GL
    // objects while the context is still there, and its objects may hold assets of the database.
    AppWindow window;
    AssetDatabase database(contentRoot);

    // The seed goes in before the load so that whatever Awake draws follows it too. The walkable
    // ground is baked right after the load, so that the first frame only patches what its Starts
    // changed (the same in both loops, so a replay ends alike in either).
    // Content may set the frame rate while it loads (TargetFPSSetter); `--fps` bounds it.
    FrameRate::Reset();
    FrameRate::SetCap(options.Fps);
    auto scene = std::make_unique<Scene>();
    scene->GetRandom().Seed(options.Seed);
    scene->GetInput().ScreenSize = glm::vec2(float(options.Width), float(options.Height));
    scene->GetInput().SafeAreaInsets = glm::vec2(float(options.SafeAreaTop), float(options.SafeAreaBottom));
    LoadStatus loaded = LoadStatus::Success();
    auto load = [&]
    {
        loaded = database.LoadScene(*scene, scenePath);
        if (loaded.Ok())
            (void)scene->System<NavigationSystem>().EnsureBaked();
    };
    // Windowed, the scene loads on a helper thread while the window opens here: the GL driver's
    // start is the longest part of start-up and needs no scene. The window stays hidden until the
    // scene has loaded, so bad content never shows one.
    bool windowOpened = false;
    if (options.Mode == AppMode::Headless)
        load();
    else
    {
        std::thread loader(load);
        windowOpened = window.Open(config, options.Width, options.Height, options.Gles);
        loader.join();
    }
    if (!loaded.Ok())
    {
        Log::Error("Cannot load the scene: {}", loaded.Message());
        return ExitBadInput;
    }

    if (options.DebugOverlays && ShowDebugOverlays(*scene) == 0)
        Log::Warning("--debug-overlays: {} has no object tagged '{}' to show", scenePath, DebugOverlayTag);

    std::unique_ptr<FrameDriver> driver;
    FrameDriverOptions driverOptions;
    if (options.Autoplay)
    {
        if (!config.MakeAutoplay)
        {
            Log::Error("--autoplay: this build has no autoplay");
            return ExitBadInput;
        }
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
        driver = config.MakeAutoplay(*scene, driverOptions);
    }

    // The sound's output: a recording when a WAV is asked for (by frame time, so headless runs
    // are heard too), else the device in a window; headless without one is silent.
    struct AudioScope
    {
        ~AudioScope() { Audio::Close(); }
    } audioScope;
    (void)RestartRequest::Take(nullptr);
    if (!options.AudioWavPath.empty())
        Audio::StartRecording();
    else if (options.Mode != AppMode::Headless)
        (void)Audio::OpenDevice();
    else
        Log::Info("No audio headless: the game plays silently (--audio-wav records it)");

    InputRecorder* record = recorder.IsOpen() ? &recorder : nullptr;
    const std::vector<FrameInput>* replayed = replay.empty() ? nullptr : &replay;
    int status = ExitSuccess;
    // A restart ("start over") loads the same scene afresh and plays the frames that are left.
    for (std::int64_t framesLeft = frames;;)
    {
        std::int64_t framesRun = 0;
        if (options.Mode == AppMode::Headless)
        {
            FrameRunner runner(*scene, nullptr, record);
            FrameSession session{runner, options, replayed, framesLeft, nullptr, {}, driver.get()};
            status = RunHeadlessLoop(session);
            framesRun = runner.FramesRun();
        }
        else
        {
            if (!windowOpened)
                return ExitFailure;
            FrameRunner runner(*scene, &window, record);
            if (!runner.Ready())
                return ExitFailure;
            window.Show();
            if (!options.ScreenshotPath.empty())
                runner.RequestScreenshot(options.ScreenshotPath, framesLeft);
            FrameSession session{runner, options, replayed, framesLeft, &window, {}};
            if (config.BeforeWindowFrame)
                session.BeforeFrame = [&](std::int64_t frame) { config.BeforeWindowFrame(*scene, frame); };
            status = RunWindowLoop(session);
            framesRun = runner.FramesRun();
        }
        std::function<void()> betweenScenes;
        if (!RestartRequest::Take(&betweenScenes) || status != ExitSuccess ||
            (frames > 0 && framesRun >= framesLeft))
            break;
        if (frames > 0)
            framesLeft -= framesRun;
        if (replayed)
        {
            // The replay goes on where it was, not from its first frame again.
            replay.erase(replay.begin(),
                         replay.begin() + std::min<std::ptrdiff_t>(framesRun, std::ptrdiff_t(replay.size())));
            replayed = replay.empty() ? nullptr : &replay;
            if (!replayed)
                break;
        }
        Log::Info("Starting again from the files");
        scene.reset();
        if (betweenScenes)
            betweenScenes();
        scene = std::make_unique<Scene>();
        scene->GetRandom().Seed(options.Seed);
        scene->GetInput().ScreenSize = glm::vec2(float(options.Width), float(options.Height));
        scene->GetInput().SafeAreaInsets =
            glm::vec2(float(options.SafeAreaTop), float(options.SafeAreaBottom));
        load();
        if (!loaded.Ok())
        {
            Log::Error("Cannot load the scene: {}", loaded.Message());
            return ExitBadInput;
        }
        if (driver)
            driver = config.MakeAutoplay(*scene, driverOptions);
    }
    if (!options.AudioWavPath.empty())
    {
        if (Audio::WriteRecording(options.AudioWavPath))
            Log::Info("Wrote the sound of the run to {}", options.AudioWavPath.string());
        else
        {
            Log::Error("{}: cannot write the sound of the run", options.AudioWavPath.string());
            status = ExitFailure;
        }
    }

    if (recorder.IsOpen() && !recorder.Close())
    {
        Log::Error("{}: writing the record file failed", options.RecordPath.string());
        status = ExitFailure;
    }
    if (!options.DumpPath.empty())
    {
        if (WriteDump(*scene, options.DumpPath))
            Log::Info("Wrote the dump to {}", options.DumpPath.string());
        else
        {
            Log::Error("{}: cannot write the dump", options.DumpPath.string());
            status = ExitFailure;
        }
    }
    return status;
}

} // namespace platform
