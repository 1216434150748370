// scripts/check-layers on small trees of its own: each case is one file with one include, and
// whether the layer order allows it.

#include "support/file_fixtures.h"
#include "support/game_process.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace
{
namespace fs = std::filesystem;
using tidewood::test::TempFolder;

struct IncludeCase
{
    // Relative to the tree's root. The script is expected to print it in this same form, since a
    // refusal's output must begin with it.
    const char* File;
    const char* Includes;
    bool Allowed;
    const char* Said; ///< what the failure says besides the file and line, when it matters
};

class CheckLayers : public testing::TestWithParam<IncludeCase>
{
};

TEST_P(CheckLayers, AllowsAnIncludeOnlyFromAboveOrWithinItsFolder)
{
    const IncludeCase& c = GetParam();
    TempFolder tree;
    fs::create_directories(tree / "platform/core");
    fs::create_directories(tree / "game/data");
    const fs::path file = tree / c.File;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#pragma once\n\n#include \"" << c.Includes << "\"\n#include <vector>\n";

    const fs::path out = tree / "out.txt";
    // Both streams go to one file, so an allowed include has to be silent on stdout and stderr
    // alike.
    const std::string command = std::string(TIDEWOOD_SOURCE_DIR "/scripts/check-layers ") +
                                tree.Path().string() + " > " + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string said = tidewood::test::ReadText(out);
    // A refusal is exactly 1: a shell that cannot find or run the script exits with 127 or 126,
    // which must not pass for one.
    EXPECT_EQ(WEXITSTATUS(status), c.Allowed ? 0 : 1) << said;
    if (c.Allowed)
        EXPECT_EQ(said, "");
    else
        EXPECT_EQ(said.rfind(c.File, 0), 0u) << "names the file first: " << said;
    if (c.Said)
    {
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
    }
}

// The pair game/data and platform/core appears in both directions: down to log.h is allowed, up to
// enums.h is refused. In the last case the including folder, game/gadgets, has no place in the
// order, so even game/data is refused to it.
INSTANTIATE_TEST_SUITE_P(
    Includes, CheckLayers,
    testing::Values(
        IncludeCase{"game/player/a.cpp", "game/data/tuning.h", true, nullptr},
        IncludeCase{"game/player/a.cpp", "game/player/b.h", true, nullptr},
        IncludeCase{"game/register.cpp", "game/autoplay/autoplay.h", true, nullptr},
        IncludeCase{"game/data/a.cpp", "platform/core/log.h", true, nullptr},
        IncludeCase{"game/data/a.cpp", "game/player/player.h", false,
                    ":3: game/data includes game/player/player.h, but game/player is not below game/data"},
        IncludeCase{"game/facilities/a.cpp", "game/presentation/b.h", false, nullptr},
        IncludeCase{"platform/physics/a.cpp", "platform/animation/b.h", false,
                    "platform/animation is not below platform/physics"},
        IncludeCase{"platform/core/a.h", "game/data/enums.h", false, nullptr},
        IncludeCase{"game/gadgets/a.cpp", "game/data/enums.h", false, "not in the layer order"}));

} // namespace
