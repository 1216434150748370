// A designer's typo never starts a broken game: the executable stops with status 2 and one message
// that says where the typo is.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace
{

// The scene is written to a temporary folder, the executable is run on it through the shell with
// its error output sent to a file, and then the exit status and that file are checked.
TEST(BadContentExit, AMisspeltFieldStopsTheGameWithStatusTwoNamingFileObjectAndField)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tidewood_badcontent_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the game opens it.
    std::ofstream(dir / "typo.scene.json")
        << R"({ "objects": [ { "name": "World", "children": [ { "name": "Woodcutter", "components": [
               { "type": "ResourceProducer", "ResourceTyp": "Wood" } ] } ] } ] })";
    const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --frames 60 --scene " +
                                (dir / "typo.scene.json").string() + " --data-dir " +
                                (dir / "data").string() + " 2> " + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    // std::system returns an encoded wait status, so WEXITSTATUS has a meaning only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    EXPECT_NE(
        err.str().find("typo.scene.json: /World/Woodcutter: ResourceProducer.ResourceTyp: unknown field"),
        std::string::npos)
        << err.str();
    std::filesystem::remove_all(dir);
}

} // namespace
