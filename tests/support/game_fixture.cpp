/*
 * Gives each test a private data folder and points PersistentData at it, then loads the shipped
 * scene when asked.
 */
#include "support/game_fixture.h"

#include "platform/services/analytics.h"
#include "platform/services/persistent_data.h"
#include "support/registration.h"

#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tidewood::test
{

GameFixture::GameFixture()
{
    RegisterAllTypes();
    static std::atomic<int> counter{0};
    // The process id separates test processes and the counter separates fixtures within one: the
    // first fixture of process 4242 gets tidewood_game_4242_1.
    _data = std::filesystem::temp_directory_path() /
            ("tidewood_game_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // Process ids get reused, so a killed run may have left a folder with this name.
    std::error_code ignored;
    std::filesystem::remove_all(_data, ignored);
    std::filesystem::create_directories(_data);
    platform::PersistentData::SetFolderOverride(_data);
}

GameFixture::~GameFixture()
{
    // The scene's save writer and the analytics writer may still touch the folder: let both go first.
    ResetScene();
    platform::Analytics::SetSink(nullptr);
    platform::PersistentData::SetFolderOverride({});
    // With an error code a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_data, ignored);
}

void GameFixture::LoadMainScene()
{
    _db = std::make_unique<platform::AssetDatabase>(TIDEWOOD_ASSETS_DIR);
    const platform::LoadStatus status = _db->LoadScene(GetScene(), "scenes/main.scene.json");
    ASSERT_TRUE(status.Ok()) << status.Message();
}

} // namespace tidewood::test
