/*
 * Checks how PersistentData::GetFolder picks and creates the folder for saved data, with and
 * without an override. The override and the XDG_DATA_HOME variable both belong to the whole
 * process, so the fixture clears the first and a scoped object restores the second after each use.
 */
#include "platform/services/persistent_data.h"
#include "support/file_fixtures.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace platform
{
namespace
{
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;

class PersistentDataTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends a test early, so no later test inherits a folder that has been
    // deleted.
    ~PersistentDataTest() override { PersistentData::SetFolderOverride({}); }
};

// Points the per-user data folder at a throw-away place for the test's lifetime.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const std::filesystem::path& home)
    {
        // Copied into a string because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            _old = old;
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (_old)
            ::setenv("XDG_DATA_HOME", _old->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

private:
    // Empty means the variable was not set at all, which the destructor restores by unsetting it.
    // A variable set to an empty string is kept apart from that.
    std::optional<std::string> _old;
};

TEST_F(PersistentDataTest, ByDefaultTheFolderIsTheUsersDataFolderForTheGame)
{
    TempFolder home;
    ScopedDataHome scoped(home.Path());

    const PersistentDataFolder data = PersistentData::GetFolder();

    ASSERT_TRUE(data.Ok) << data.Message;
    // The added slash makes the match end at a folder boundary, so a sibling whose name merely
    // begins the same does not pass.
    EXPECT_TRUE(data.Folder.string().starts_with(home.Path().string() + "/")) << data.Folder;
    EXPECT_EQ(data.Folder.filename(), "Tidewood");
    EXPECT_TRUE(std::filesystem::is_directory(data.Folder));
}

TEST_F(PersistentDataTest, AnOverriddenFolderIsCreatedWithItsParentsAndHasNoTrailingSeparator)
{
    TempFolder root;
    // Appending an empty part gives the path a trailing separator, which GetFolder has to drop.
    PersistentData::SetFolderOverride(root.Path() / "a" / "b" / "");

    const PersistentDataFolder data = PersistentData::GetFolder();

    ASSERT_TRUE(data.Ok) << data.Message;
    EXPECT_EQ(data.Folder, root.Path() / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(data.Folder));
    EXPECT_EQ(data.Folder.string() + "/save.vorn", (root.Path() / "a" / "b" / "save.vorn").string());
}

TEST_F(PersistentDataTest, AFolderThatCannotBeMadeIsReportedWithItsPath)
{
    TempFolder root;
    WriteBytes(root / "file", {1});
    // A regular file blocks both: the first path is the file itself, the second would need it as a
    // parent folder.
    for (const auto& folder : {root / "file", root / "file" / "below"})
    {
        PersistentData::SetFolderOverride(folder);
        const PersistentDataFolder data = PersistentData::GetFolder();
        EXPECT_FALSE(data.Ok) << folder;
        EXPECT_NE(data.Message.find(folder.string()), std::string::npos) << data.Message;
    }
}

} // namespace
} // namespace platform
