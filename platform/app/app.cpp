#include "platform/app/app.h"

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "platform/app/command_line.h"
#include "platform/app/frame_loops.h"
#include "platform/app/input_record.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/registry.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform
{
namespace
{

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

/// The per-user data folder, made if missing. Empty with `error` set when it cannot be had.
std::filesystem::path ResolveDataDir(const AppOptions& options, const AppConfig& config, std::string& error)
{
    if (!options.DataDir.empty())
    {
        std::error_code ec;
        std::filesystem::create_directories(options.DataDir, ec);
        if (ec || !std::filesystem::is_directory(options.DataDir))
        {
            error = fmt::format("--data-dir {}: cannot use it as a folder: {}", options.DataDir.string(),
                                ec ? ec.message() : std::string("not a folder"));
            return {};
        }
        return options.DataDir;
    }
    char* pref = SDL_GetPrefPath(config.Organisation.c_str(), config.AppName.c_str());
    if (!pref)
    {
        error = fmt::format("no per-user data folder ({}); give one with --data-dir DIR", SDL_GetError());
        return {};
    }
    std::filesystem::path dir(pref);
    SDL_free(pref);
    return dir;
}

/// Stops writing the log file when `Run` returns, so tests that call `Run` leave no open file.
struct LogFileScope
{
    ~LogFileScope() { Log::SetFile(""); }
};

} // namespace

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
    // Each engine area adds its types here as it gains components (see platform/<area>/register.h).
    [[maybe_unused]] ComponentRegistry& registry = ComponentRegistry::Global();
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

    // The data folder comes first so that every later message also lands in the log file.
    std::string error;
    const std::filesystem::path dataDir = ResolveDataDir(options, config, error);
    if (dataDir.empty())
    {
        Tell(stderr, fmt::format("{}: {}\n", program, error));
        return ExitBadInput;
    }
    LogFileScope logScope;
    Log::SetFile((dataDir / "tidewood.log").string());

    const std::filesystem::path contentRoot = FindContentRoot(config);
    if (contentRoot.empty())
    {
        Log::Error("No content folder: looked for assets/ next to the executable and in '{}'",
                   config.BuiltInAssetsDir.string());
        return ExitBadInput;
    }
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
            Log::Error("--frames {} asks for more frames than {} holds ({})", frames, options.ReplayPath.string(),
                       replay.size());
            return ExitBadInput;
        }
        if (frames == 0)
            frames = static_cast<std::int64_t>(replay.size());
    }

    InputRecorder recorder;
    if (!options.RecordPath.empty() && !recorder.Open(options.RecordPath, error))
    {
        Log::Error("{}", error);
        return ExitFailure;
    }

    RegisterPlatformComponents();
    if (config.RegisterComponents)
        config.RegisterComponents();

    // The seed goes in before the load so that whatever Awake draws follows it too.
    auto scene = std::make_unique<Scene>();
    scene->GetRandom().Seed(options.Seed);
    scene->GetInput().ScreenSize = glm::vec2(float(options.Width), float(options.Height));
    AssetDatabase database(contentRoot);
    if (LoadStatus loaded = database.LoadScene(*scene, scenePath); !loaded.Ok())
    {
        Log::Error("Cannot load the scene: {}", loaded.Message());
        return ExitBadInput;
    }

    FrameSession session{*scene, options, config, replay.empty() ? nullptr : &replay,
                         recorder.IsOpen() ? &recorder : nullptr, frames};
    int status = options.Mode == AppMode::Headless ? RunHeadlessLoop(session) : RunWindowLoop(session);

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
