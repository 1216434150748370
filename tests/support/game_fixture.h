#pragma once
// The shipped game in a test: every type registered, a private data folder for saves and
// analytics, and the real main scene loaded through the real asset database.

#include "platform/assets/asset_database.h"
#include "support/scene_fixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tidewood::test
{

class GameFixture : public SceneFixture
{
protected:
    GameFixture();
    ~GameFixture() override;

    /// Loads the shipped main scene into the fixture's scene; fails the test on bad content.
    void LoadMainScene();
    const std::filesystem::path& DataFolder() const { return _data; }

private:
    std::filesystem::path _data;
    std::unique_ptr<platform::AssetDatabase> _db;
};

} // namespace tidewood::test
