// Runs the real game executable as a player or a script would: headless determinism, record and
// replay, the installed layout, and the window under Xvfb.

#include "platform/app/input_record.h"
#include "support/temp_content.h"
#include "support/window_shot.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stb_image.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using tidewood::test::HaveXvfb;

struct Outcome
{
    int Status = -1;
    std::string Stderr;
};

class Executable : public ::testing::Test
{
protected:
    std::filesystem::path PathOf(const std::string& name) const { return Dir.Root() / name; }

    std::string Text(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    /// Runs `argv` (argv[0] is looked up on PATH) with stdout and stderr sent to files.
    /// `quietLeaks` stops a sanitizer build from failing the run for leaks in the GL driver and
    /// D-Bus, which SDL's video start-up loads and which never free everything at exit.
    Outcome Spawn(const std::vector<std::string>& args, bool quietLeaks = false)
    {
        const std::filesystem::path out = PathOf("stdout.txt"), err = PathOf("stderr.txt");
        const pid_t pid = fork();
        if (pid == 0)
        {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, STDOUT_FILENO);
            dup2(e, STDERR_FILENO);
            if (quietLeaks)
            {
                const char* asan = std::getenv("ASAN_OPTIONS");
                const std::string options =
                    std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
                setenv("ASAN_OPTIONS", options.c_str(), 1);
            }
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(err)};
    }

    /// The game with `args`, its data folder inside this test's folder.
    Outcome Game(std::vector<std::string> args, const std::string& binary = TIDEWOOD_BINARY)
    {
        args.insert(args.begin(), {binary, "--data-dir", PathOf("data").string()});
        return Spawn(args);
    }

    /// The game in a real window on a private X server.
    Outcome GameInWindow(std::vector<std::string> args)
    {
        args.insert(args.begin(), {TIDEWOOD_BINARY, "--data-dir", PathOf("data").string()});
        std::vector<std::string> command = tidewood::test::OnPrivateX();
        command.insert(command.end(), args.begin(), args.end());
        Outcome o = Spawn(command, true);
        // Parallel test runs can race for the same display number; one more try settles it.
        if (o.Status != 0 && o.Stderr.find("Xvfb failed to start") != std::string::npos)
            o = Spawn(command, true);
        return o;
    }

    static std::uint64_t Hash(const std::string& text)
    {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a
        for (unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        return h;
    }

    /// A made-up session: a press in the lower half, a drag round a circle, a release, a tap.
    void WriteSession(const std::filesystem::path& path, int frames)
    {
        std::ofstream out(path);
        for (int i = 1; i <= frames; ++i)
        {
            platform::FrameInput f;
            f.Dt = (i % 3 == 0) ? 1.0f / 32.0f : 1.0f / 64.0f;
            const float angle = float(i) * 0.1f;
            f.Pointer.Down = (i > 10 && i < frames - 20) || i == frames - 5;
            f.Pointer.Position = {270.0f + 80.0f * std::cos(angle), 700.0f + 80.0f * std::sin(angle)};
            f.ScreenSize = {540.0f, 960.0f};
            out << platform::FormatFrameRecord(i, f) << "\n";
        }
    }

    tidewood::test::TempContent Dir;
};

TEST_F(Executable, TwoHeadlessRunsWithTheSameReplayAndSeedEndInTheSameState)
{
    WriteSession(PathOf("session.jsonl"), 240);
    for (const char* dump : {"a.json", "b.json"})
    {
        Outcome o = Game(
            {"--headless", "--replay", PathOf("session.jsonl"), "--seed", "1234", "--dump", PathOf(dump)});
        ASSERT_EQ(o.Status, 0) << o.Stderr;
    }
    const std::string a = Text(PathOf("a.json"));
    ASSERT_NE(a.find("\"frame\": 240"), std::string::npos);
    EXPECT_EQ(Hash(a), Hash(Text(PathOf("b.json"))));
}

TEST_F(Executable, ARecordedRunReplaysToTheSameDump)
{
    WriteSession(PathOf("session.jsonl"), 120);
    Outcome recorded = Game({"--headless", "--replay", PathOf("session.jsonl"), "--record",
                             PathOf("rec.jsonl"), "--seed", "5", "--dump", PathOf("recorded.json")});
    ASSERT_EQ(recorded.Status, 0) << recorded.Stderr;
    Outcome replayed = Game(
        {"--headless", "--replay", PathOf("rec.jsonl"), "--seed", "5", "--dump", PathOf("replayed.json")});
    ASSERT_EQ(replayed.Status, 0) << replayed.Stderr;
    EXPECT_EQ(Text(PathOf("rec.jsonl")), Text(PathOf("session.jsonl")));
    EXPECT_EQ(Hash(Text(PathOf("recorded.json"))), Hash(Text(PathOf("replayed.json"))));
}

TEST_F(Executable, BadSwitchesAndBadReplaysExitWithTwoAndSayWhy)
{
    Outcome o = Game({"--headless", "--frames", "ten"});
    EXPECT_EQ(o.Status, 2);
    EXPECT_NE(o.Stderr.find("--frames needs a whole number of at least 1, got 'ten'"), std::string::npos)
        << o.Stderr;

    std::ofstream(PathOf("broken.jsonl"))
        << "{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0}\n{oops\n";
    o = Game({"--headless", "--replay", PathOf("broken.jsonl")});
    EXPECT_EQ(o.Status, 2);
    EXPECT_NE(o.Stderr.find("broken.jsonl:2: malformed JSON"), std::string::npos) << o.Stderr;

    // An endless input is refused for what it is, not read until memory runs out.
    o = Game({"--headless", "--replay", "/dev/zero"});
    EXPECT_EQ(o.Status, 2);
    EXPECT_NE(o.Stderr.find("'/dev/zero' is a device, not a regular file"), std::string::npos) << o.Stderr;
}

TEST_F(Executable, HelpAndVersionGoToStandardOutput)
{
    Outcome o = Game({"--version"});
    EXPECT_EQ(o.Status, 0);
    EXPECT_EQ(Text(PathOf("stdout.txt")).rfind("Tidewood ", 0), 0u);
    o = Game({"--help"});
    EXPECT_EQ(o.Status, 0);
    EXPECT_NE(Text(PathOf("stdout.txt")).find("--headless"), std::string::npos);
}

TEST_F(Executable, AnInstalledGamePlaysTheAssetsBesideIt)
{
    std::filesystem::create_directories(PathOf("install/assets/scenes"));
    std::filesystem::copy_file(TIDEWOOD_BINARY, PathOf("install/tidewood"));
    std::ofstream(PathOf("install/assets/scenes/main.scene.json"))
        << R"({ "objects": [ { "name": "Installed" } ] })";
    Outcome o =
        Game({"--headless", "--frames", "1", "--dump", PathOf("dump.json")}, PathOf("install/tidewood"));
    ASSERT_EQ(o.Status, 0) << o.Stderr;
    EXPECT_NE(Text(PathOf("dump.json")).find("\"/Installed\""), std::string::npos);
}

TEST_F(Executable, TheWindowDrawsTheSceneAndWritesItsLastFrameAsAPngOfTheWindowSize)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    // A green box in front of the camera, an orange band over the bottom quarter of the canvas and
    // a label near the top.
    std::ofstream(PathOf("hud.scene.json")) << R"({ "objects": [
      { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 0, -10] },
        "components": [ { "type": "Camera" } ] },
      { "name": "Box", "components": [ { "type": "MeshRenderer", "Shape": "Box", "Size": [4, 4, 4],
                                         "Color": "#20C040" } ] },
      { "name": "HUD", "components": [ { "type": "Canvas", "ReferenceResolution": [1080, 1920] } ],
        "children": [
          { "name": "Band", "components": [
              { "type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 0.25], "SizeDelta": [0, 0] },
              { "type": "Image", "Color": "#FF8800" } ] },
          { "name": "Label", "components": [
              { "type": "UiRect", "AnchorMin": [0, 0.8], "AnchorMax": [1, 0.9], "SizeDelta": [0, 0] },
              { "type": "Text", "Value": "Tidewood", "FontSize": 96, "Color": "#202020" } ] } ] } ] })";
    Outcome o = GameInWindow({"--scene", PathOf("hud.scene.json"), "--screenshot", PathOf("shot.png"),
                              "--frames", "30", "--width", "400", "--height", "720"});
    ASSERT_EQ(o.Status, 0) << o.Stderr;
    EXPECT_NE(o.Stderr.find("First frame on screen "), std::string::npos) << "the start-up figure is logged";

    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(PathOf("shot.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 720);
    auto at = [&](int x, int y)
    {
        const unsigned char* p = pixels + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> band = at(200, 700), sky = at(200, 20), box = at(200, 360);
    EXPECT_EQ(band, (std::array<int, 3>{255, 136, 0}));
    EXPECT_GT(sky[2], sky[0]) << "the sky is blue";
    EXPECT_GT(box[1], box[0]) << "the box is green";
    EXPECT_GT(box[1], box[2]) << "the box is green";
    // The label puts dark pixels in its row band (window y 72 to 144).
    int dark = 0;
    for (int y = 72; y < 144; ++y)
        for (int x = 0; x < w; ++x)
            dark += at(x, y)[0] < 100 ? 1 : 0;
    stbi_image_free(pixels);
    EXPECT_GT(dark, 100);
}

TEST_F(Executable, BadContentStopsAWindowedStartWithTwoBeforeAnyFrame)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    // The scene loads while the window opens: its fault must still end the start, and first.
    std::ofstream(PathOf("typo.scene.json")) << R"({ "objects": [ { "name": "Camera",
        "components": [ { "type": "Camera", "FieldOfVeiw": 60 } ] } ] })";
    Outcome o = GameInWindow({"--scene", PathOf("typo.scene.json"), "--frames", "5"});
    EXPECT_EQ(o.Status, 2) << o.Stderr;
    EXPECT_NE(o.Stderr.find("typo.scene.json: /Camera: Camera.FieldOfVeiw: unknown field"), std::string::npos)
        << o.Stderr;
    EXPECT_EQ(o.Stderr.find("First frame on screen"), std::string::npos) << o.Stderr;
}

TEST_F(Executable, AWindowSessionReplaysHeadlessToTheSameState)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    Outcome o = GameInWindow({"--frames", "40", "--record", PathOf("rec.jsonl").string(), "--seed", "3",
                              "--dump", PathOf("window.json").string()});
    ASSERT_EQ(o.Status, 0) << o.Stderr;

    // The window measured real frame times; the record must carry them and the default window size.
    std::vector<platform::FrameInput> frames;
    ASSERT_TRUE(platform::ReadReplay(PathOf("rec.jsonl"), frames).Ok());
    ASSERT_EQ(frames.size(), 40u);
    EXPECT_EQ(frames[0].ScreenSize, glm::vec2(540.0f, 960.0f));

    o = Game(
        {"--headless", "--replay", PathOf("rec.jsonl"), "--seed", "3", "--dump", PathOf("headless.json")});
    ASSERT_EQ(o.Status, 0) << o.Stderr;
    EXPECT_EQ(Hash(Text(PathOf("window.json"))), Hash(Text(PathOf("headless.json"))));
}

} // namespace
