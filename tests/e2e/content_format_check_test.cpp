// The shipped content is kept in its one canonical text, so that a diff of a content change shows
// that change and nothing else.

#include "support/file_fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace
{

TEST(ContentFormatCheck, EveryShippedContentFileIsInItsCanonicalForm)
{
    tidewood::test::TempFolder folder;
    const std::string command =
        std::string(TIDEWOOD_BINARY) + " --check-content-format 2> " + (folder / "err.txt").string();
    const int status = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err.str() << "run `tidewood --format-content` to rewrite them";
}

} // namespace
