/*
 * Keeps a uniquely named content folder for one test and reads it through a database rebuilt for
 * each load.
 */
#include "support/temp_content.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace tidewood::test
{

TempContent::TempContent()
{
    static std::atomic<int> counter{0};
    _root = std::filesystem::temp_directory_path() /
            ("tidewood_content_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
    std::filesystem::create_directories(_root);
}

TempContent::~TempContent()
{
    // The database goes before the folder it was opened on.
    _db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}

void TempContent::Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories((_root / path).parent_path());
    // The temporary stream closes at the end of this statement, so a load that follows sees the
    // whole text.
    std::ofstream(_root / path, std::ios::binary | std::ios::trunc) << text;
}

platform::AssetDatabase& TempContent::Database()
{
    // This destroys the previous database, so a reference returned by an earlier call dangles,
    // also after LoadScene.
    _db = std::make_unique<platform::AssetDatabase>(_root);
    return *_db;
}

platform::LoadStatus TempContent::LoadScene(platform::Scene& scene, const std::string& path)
{
    return Database().LoadScene(scene, path);
}

} // namespace tidewood::test
