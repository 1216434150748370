// The shipped game is deterministic: the same content, seed and recorded input end in the same
// state, visitors and their navigation included.

#include "platform/app/input_record.h"
#include "support/game_process.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace
{

std::uint64_t Hash(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(MainSceneDeterminism, TwoRunsWithTheSameSeedAndReplayEndInTheSameState)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tidewood_determinism_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    // A walk to the woodcutter and a wait there while visitors line up: 16 s of play.
    {
        std::ofstream out(dir / "session.jsonl");
        for (int i = 1; i <= 512; ++i)
        {
            platform::FrameInput f;
            f.Dt = (i % 4 == 0) ? 1.0f / 16.0f : 1.0f / 32.0f;
            f.Pointer.Down = i > 4 && i < 120;
            const float drag = i < 6 ? 0.0f : 55.0f;
            f.Pointer.Position = {150.0f - drag * 0.72f, 620.0f - drag * 0.69f};
            f.ScreenSize = {540.0f, 960.0f};
            out << platform::FormatFrameRecord(i, f) << "\n";
        }
    }
    auto run = [&](const char* name)
    {
        const std::filesystem::path data = dir / (std::string(name) + "_data");
        const std::string command = std::string(TIDEWOOD_BINARY) + " --headless --seed 7 --replay " +
                                    (dir / "session.jsonl").string() + " --data-dir " + data.string() +
                                    " --dump " + (dir / (std::string(name) + ".json")).string() +
                                    " 2>/dev/null";
        return std::system(command.c_str());
    };
    ASSERT_EQ(run("a"), 0);
    ASSERT_EQ(run("b"), 0);
    const std::string a = tidewood::test::ReadText(dir / "a.json");
    const std::string b = tidewood::test::ReadText(dir / "b.json");
    ASSERT_GT(a.size(), 10000u);
    EXPECT_EQ(Hash(a), Hash(b));
    // The run did something worth comparing: the player walked off its start.
    const nlohmann::json dump = nlohmann::json::parse(a);
    bool moved = false;
    for (const auto& o : dump["objects"])
        if (o["path"] == "/World/Player")
            moved = std::abs(o["position"][0].get<float>()) > 2.0f;
    EXPECT_TRUE(moved);
    std::filesystem::remove_all(dir);
}

} // namespace
