// Start over, played by a player's taps on the real executable: a game past its tutorial, the
// settings button, "START OVER", then "YES". The game starts again from the tutorial; the old save
// is kept as save.vorn.reset-<time>; nothing else in the data folder is lost, the settings
// included; and the next start is a new game too.

#include "game/data/save_file.h"
#include "support/dumped_state.h"
#include "support/file_fixtures.h"
#include "support/game_process.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace
{
namespace fs = std::filesystem;

const fs::path StartOverSave = fs::path(__FILE__).parent_path() / "fixtures" / "forest_only.save.vorn";

/// Taps of two frames at each (frame, x, y) in window pixels of the default 540 x 960 window. The
/// finger lifts where it touched (a click is a release over the button), and rests there until
/// the next tap.
void WriteTaps(const fs::path& file, int frames, std::initializer_list<std::array<float, 3>> taps)
{
    std::ofstream out(file);
    float x = 0.0f;
    float y = 0.0f;
    for (int frame = 1; frame <= frames; ++frame)
    {
        bool down = false;
        for (const auto& tap : taps)
            if (frame == int(tap[0]) || frame == int(tap[0]) + 1)
            {
                down = true;
                x = tap[1];
                y = tap[2];
            }
        out << nlohmann::json{{"frame", frame}, {"dt", 1.0 / 60.0}, {"down", down}, {"x", x}, {"y", y}}.dump()
            << "\n";
    }
}

std::vector<std::string> ResetSaves(const fs::path& folder)
{
    std::vector<std::string> kept;
    for (const std::string& name : tidewood::test::FolderEntries(folder))
        if (name.starts_with("save.vorn.reset-"))
            kept.push_back(name);
    return kept;
}

/// A data folder under `scratch` holding a game past its tutorial.
fs::path FinishedGameIn(const tidewood::test::TempFolder& scratch)
{
    const fs::path data = scratch / "data";
    fs::create_directories(data);
    fs::copy_file(StartOverSave, data / game::SaveFile::FileName);
    return data;
}

bool TutorialRunning(const fs::path& dump)
{
    const nlohmann::json parsed = nlohmann::json::parse(tidewood::test::ReadText(dump), nullptr, false);
    const nlohmann::json* tutorial = tidewood::test::ObjectAt(parsed, "/Tutorial");
    return tutorial && (*tutorial)["active"].get<bool>();
}

TEST(StartOver, TapsLeadBackToTheTutorialWithTheOldSaveKeptAndNothingElseLost)
{
    const tidewood::test::TempFolder scratch;
    const fs::path data = FinishedGameIn(scratch);
    const std::vector<std::uint8_t> oldSave = tidewood::test::ReadBytes(data / game::SaveFile::FileName);
    std::ofstream(data / "settings.json") << R"({ "MusicOn": false })";
    std::ofstream(data / "notes.txt") << "mine";

    // The settings button (top left), START OVER on the panel, then YES on the question.
    const fs::path taps = scratch / "taps.jsonl";
    WriteTaps(taps, 160, {{10, 52.5f, 57.5f}, {40, 270.0f, 650.0f}, {70, 185.0f, 565.0f}});
    const tidewood::test::GameRun run =
        tidewood::test::RunGame({"--headless", "--data-dir", data.string(), "--replay", taps.string(),
                                 "--dump", (scratch / "after.json").string()},
                                scratch.Path());
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Starting over: the save was kept as"), std::string::npos) << run.Stderr;

    ASSERT_EQ(ResetSaves(data).size(), 1u);
    // The old game wrote its save again as it played (in this build's layout); its progress is what
    // must be kept: the money, the record's first four bytes, among it.
    const std::vector<std::uint8_t> kept = tidewood::test::ReadBytes(data / ResetSaves(data)[0]);
    ASSERT_GE(kept.size(), oldSave.size());
    EXPECT_TRUE(std::equal(oldSave.begin(), oldSave.begin() + 4, kept.begin()))
        << "the kept save is not the old one";
    EXPECT_FALSE(fs::exists(data / game::SaveFile::FileName))
        << "a save appeared before the tutorial was done";
    EXPECT_EQ(tidewood::test::ReadText(data / "notes.txt"), "mine");
    EXPECT_NE(tidewood::test::ReadText(data / "settings.json").find("\"MusicOn\": false"), std::string::npos);
    EXPECT_TRUE(TutorialRunning(scratch / "after.json")) << "the game did not start from the tutorial";

    // The next start is a new game as well, and the kept save stays.
    const tidewood::test::GameRun again =
        tidewood::test::RunGame({"--headless", "--frames", "30", "--data-dir", data.string(), "--dump",
                                 (scratch / "again.json").string()},
                                scratch.Path());
    ASSERT_EQ(again.Status, 0) << again.Stderr;
    EXPECT_TRUE(TutorialRunning(scratch / "again.json"));
    EXPECT_EQ(ResetSaves(data).size(), 1u);
}

TEST(StartOver, AnsweringNoKeepsTheGameAsItWas)
{
    const tidewood::test::TempFolder scratch;
    const fs::path data = FinishedGameIn(scratch);
    // The panel opened and the question asked, then answered NO.
    const fs::path taps = scratch / "taps.jsonl";
    WriteTaps(taps, 100, {{10, 52.5f, 57.5f}, {40, 270.0f, 650.0f}, {70, 355.0f, 565.0f}});
    const tidewood::test::GameRun run =
        tidewood::test::RunGame({"--headless", "--data-dir", data.string(), "--replay", taps.string(),
                                 "--dump", (scratch / "after.json").string()},
                                scratch.Path());
    ASSERT_EQ(run.Status, 0) << run.Stderr;
    EXPECT_TRUE(ResetSaves(data).empty());
    EXPECT_TRUE(fs::exists(data / game::SaveFile::FileName));
    EXPECT_FALSE(TutorialRunning(scratch / "after.json"));
}

} // namespace
