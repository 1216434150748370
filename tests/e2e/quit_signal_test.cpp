// A quit signal is a normal quit for the real executable: sent while a save is still waiting in the
// writer (saves within a second of the last write wait for it), the game ends its loop, makes that
// save durable and exits 0, headless and in a window.
//
// The saves come from the haptic toggle: the start writes the record once, and three taps in the
// next frames toggle it three times, all within the writer's one-second interval. The signal goes
// as soon as the log shows the last of them handed to the writer, so only the quit can have put it
// on disk.

#include "game/data/save_data.h"
#include "game/world/save_load.h"
#include "platform/app/input_record.h"
#include "platform/ui/ui_rect.h"
#include "support/game_fixture.h"
#include "support/temp_content.h"
#include "support/window_shot.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

/// Logged as a save is handed to the writer; "Game saved" only follows once it is on disk.
const std::string SavedLine(game::SaveLoad::SavingMessage);
constexpr int TapFrames[] = {10, 20, 30};
/// Long enough that no build runs it out before the signal comes (the signal follows the taps by
/// milliseconds; a headless release build runs about a hundred thousand frames in a second), short
/// enough that a debug build reads it in about a second.
constexpr int LongReplayFrames = 30000;
/// Past the taps, for a run that ends on its own.
constexpr int ShortReplayFrames = 40;

std::string Text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

using tidewood::test::HaveXvfb;

struct SignalCase
{
    int Signal;
    bool Window;
    const char* Name;
};

class QuitSignal : public tidewood::test::GameFixture, public ::testing::WithParamInterface<SignalCase>
{
protected:
    /// The record the shipped scene starts from, past the tutorial with haptics on, and where the
    /// haptic toggle is on a 540 x 960 window.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, 1.0f / 60.0f);
        _record = game::SaveLoad::Data();
        _record.OnboardingCompleted = true;
        _record.HapticEnabled = true;
        _record.PlayerMoney = 123;
        platform::GameObject* toggle = GetScene().Find("/UI/HapticToggle");
        ASSERT_NE(toggle, nullptr) << "the HUD's haptic toggle moved";
        _tap = toggle->GetComponent<platform::UiRect>()->ScreenRect(glm::vec2(540, 960)).Center();
        ResetScene();
        WriteReplay("short.jsonl", ShortReplayFrames);
        WriteReplay("long.jsonl", LongReplayFrames);
    }

    void WriteReplay(const std::string& name, int frames)
    {
        std::ofstream out(Dir.Root() / name);
        for (int frame = 1; frame <= frames; ++frame)
        {
            platform::FrameInput input;
            input.Dt = 1.0f / 64.0f;
            input.Pointer.Position = _tap;
            input.ScreenSize = {540.0f, 960.0f};
            for (int tap : TapFrames)
                input.Pointer.Down = input.Pointer.Down || frame == tap;
            out << platform::FormatFrameRecord(frame, input) << '\n';
        }
    }

    /// A data folder holding the starting save.
    std::filesystem::path DataFolderWithSave(const std::string& name)
    {
        const std::filesystem::path data = Dir.Root() / name;
        std::filesystem::create_directories(data);
        const std::vector<std::uint8_t> bytes = game::SerializeSaveData(_record);
        std::ofstream(data / "save.vorn", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return data;
    }

    /// The record in `data`'s save file, read as the scene reads it.
    game::SaveData SavedRecord(const std::filesystem::path& data)
    {
        const std::string text = Text(data / "save.vorn");
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        std::vector<std::uint16_t> wood;
        for (const game::BuildingSiteState& site : _record.BuildingSiteStates)
            wood.push_back(site.RemainingWood);
        return game::ParseSaveData(bytes, _record.ResourceProducerUpgradeStates.size(), wood, "save.vorn")
            .Data;
    }

    /// Starts the game (in a window on a private X server when `window`), stderr to `log`; the
    /// game's own process id goes to `pidFile`.
    pid_t Start(const std::vector<std::string>& gameArgs, bool window, const std::filesystem::path& log,
                const std::filesystem::path& pidFile)
    {
        std::vector<std::string> args;
        if (window)
            args = tidewood::test::OnPrivateX();
        args.insert(args.end(),
                    {"sh", "-c", "echo $$ > \"$0\"; exec \"$@\"", pidFile.string(), TIDEWOOD_BINARY});
        args.insert(args.end(), gameArgs.begin(), gameArgs.end());
        const pid_t pid = fork();
        if (pid == 0)
        {
            const int out = open("/dev/null", O_WRONLY);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            // The GL driver and D-Bus, which the window's start-up loads, never free everything at
            // exit; that is not this test's business.
            if (window)
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    static int Wait(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    game::SaveData _record;
    glm::vec2 _tap{0.0f};
    tidewood::test::TempContent Dir;
};

TEST_P(QuitSignal, WhileASaveIsPendingMakesItDurableAndExitsZero)
{
    const SignalCase& c = GetParam();
    if (c.Window && !HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";

    // A run that ends on its own shows how many saves the taps make and where they leave the record.
    const std::filesystem::path calm = DataFolderWithSave("calm");
    const pid_t calmRun =
        Start({"--headless", "--data-dir", calm.string(), "--replay", (Dir.Root() / "short.jsonl").string()},
              false, Dir.Root() / "calm.log", Dir.Root() / "calm.pid");
    ASSERT_EQ(Wait(calmRun), 0) << Text(Dir.Root() / "calm.log");
    const int saves = Count(Text(Dir.Root() / "calm.log"), SavedLine);
    // Every save is logged as it is handed over, though the writer gathers those that come close together.
    ASSERT_GE(saves, 1 + int(std::size(TapFrames))) << "the start and every tap save";
    ASSERT_FALSE(SavedRecord(calm).HapticEnabled) << "three taps turn haptics off";

    // The writer holds the taps' save back for up to a second after the start's write; on a busy
    // machine the signal can come after that, when nothing is pending any more. Such a run proves
    // nothing about a pending save, so it is tried again.
    constexpr int Attempts = 5;
    std::filesystem::path data;
    std::string said;
    std::size_t quitting = std::string::npos;
    for (int attempt = 1; attempt <= Attempts; ++attempt)
    {
        const std::string n = std::to_string(attempt);
        data = DataFolderWithSave("data" + n);
        const std::filesystem::path log = Dir.Root() / ("game" + n + ".log");
        const std::filesystem::path pidFile = Dir.Root() / ("game" + n + ".pid");
        std::vector<std::string> args = {"--data-dir", data.string(),
                                         "--replay",   (Dir.Root() / "long.jsonl").string(),
                                         "--dump",     (Dir.Root() / "dump.json").string()};
        if (!c.Window)
            args.insert(args.begin(), "--headless");
        const pid_t run = Start(args, c.Window, log, pidFile);

        // Signal the game the moment its last save has been handed to the writer.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pid_t game = 0;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (game == 0)
                std::ifstream(pidFile) >> game;
            if (game != 0 && Count(Text(log), SavedLine) >= saves)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (game == 0 || Count(Text(log), SavedLine) < saves)
        {
            ::kill(game != 0 ? game : run, SIGKILL);
            Wait(run);
            FAIL() << "the taps' saves never showed in the log:\n" << Text(log);
        }
        ASSERT_EQ(::kill(game, c.Signal), 0);

        ASSERT_EQ(Wait(run), 0) << Text(log);
        said = Text(log);
        quitting = said.find(std::string("Quitting on ") + c.Name);
        ASSERT_NE(quitting, std::string::npos) << said;
        // A write that the log reports after the quit is the pending save made durable by it. Without
        // one, the writer had already gathered the taps' save into an earlier write (a busy machine
        // can be that late to signal): then the disk must hold it all the same, and the run is
        // tried again because it proves nothing about a pending save.
        if (said.find(std::string(game::SaveLoad::SavedMessage), quitting) != std::string::npos)
            break;
        ASSERT_FALSE(SavedRecord(data).HapticEnabled) << "the taps' save was lost at the quit:\n" << said;
        if (attempt == Attempts)
            FAIL() << "in " << Attempts << " runs the taps' save reached the disk before the signal did:\n"
                   << said;
    }
    const game::SaveData saved = SavedRecord(data);
    EXPECT_FALSE(saved.HapticEnabled) << "the last tap's save reached the disk";
    EXPECT_EQ(saved.PlayerMoney, 123u);
    EXPECT_TRUE(std::filesystem::exists(Dir.Root() / "dump.json"))
        << "the outputs of a normal quit are written";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, QuitSignal,
    ::testing::Values(SignalCase{SIGTERM, false, "SIGTERM"}, SignalCase{SIGINT, false, "SIGINT"},
                      SignalCase{SIGHUP, false, "SIGHUP"}, SignalCase{SIGHUP, true, "SIGHUP"},
                      SignalCase{SIGTERM, true, "SIGTERM"}),
    [](const auto& testCase)
    { return std::string(testCase.param.Name) + (testCase.param.Window ? "_window" : "_headless"); });

} // namespace
