// libFuzzer target for the scene loader. The input is a scene file, loaded against the shipped
// content (its prefabs, data and clips) as the game loads its own; a scene that loads is then played
// headless for a second. Any fault must come back as a located LoadStatus: a crash, an abort or an
// escaping exception is a finding. Start from the shipped scene as the corpus, e.g.
//   mkdir -p corpus && cp assets/scenes/main.scene.json corpus/
//   build/fuzz/tests/fuzz/scene_loader_fuzz corpus -max_len=400000 -max_total_time=600

#include "game/register.h"
#include "platform/animation/register.h"
#include "platform/assets/asset_database.h"
#include "platform/core/scene.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/services/persistent_data.h"
#include "platform/ui/register.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr int FramesPerInput = 60;
constexpr float FrameTime = 1.0f / 60.0f;

/// Registers every type once and keeps saves and analytics in a folder of the fuzzer's own.
const std::filesystem::path& WorkFolder()
{
    static const std::filesystem::path folder = []
    {
        const auto dir =
            std::filesystem::temp_directory_path() / ("tidewood_scene_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data");
        platform::PersistentData::SetFolderOverride(dir / "data");
        platform::ComponentRegistry& components = platform::ComponentRegistry::Global();
        platform::RegisterAnimationComponents(components);
        platform::RegisterAnimationAssets(platform::AssetRegistry::Global());
        platform::RegisterNavComponents(components);
        platform::RegisterPhysicsComponents(components);
        platform::RegisterRenderComponents(components);
        platform::RegisterUiComponents(components);
        game::RegisterGameComponents();
        return dir;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path scenePath = WorkFolder() / "fuzz.scene.json";
    std::ofstream(scenePath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The database goes after the scene: the scene's objects hold assets of it.
    platform::AssetDatabase database(TIDEWOOD_ASSETS_DIR);
    platform::Scene scene;
    scene.SetRenderingEnabled(false);
    const platform::LoadStatus status = database.LoadScene(scene, scenePath.string());
    if (!status.Ok())
    {
        // A refusal must say where: the file at least, and never an empty message.
        if (status.Error().File.empty() || status.Error().Message.empty())
            __builtin_trap();
        return 0;
    }
    for (int frame = 0; frame < FramesPerInput; ++frame)
        scene.Tick(FrameTime);
    return 0;
}
