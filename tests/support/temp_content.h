#pragma once
// A throwaway content folder for tests: write a few small files, load them through the real
// asset database, and the folder goes when the test ends.

#include "platform/assets/asset_database.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tidewood::test
{

class TempContent
{
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& Root() const { return _root; }
    /// Writes `text` to `path` under the root, making folders as needed.
    void Write(const std::string& path, const std::string& text);
    /// A fresh database over the folder (forgetting what an earlier one loaded).
    platform::AssetDatabase& Database();
    /// Loads the scene file into `scene` through a fresh database.
    platform::LoadStatus LoadScene(platform::Scene& scene, const std::string& path = "main.scene.json");

private:
    std::filesystem::path _root;
    std::unique_ptr<platform::AssetDatabase> _db;
};

} // namespace tidewood::test
