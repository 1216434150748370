// Runs the app in this process, headless, over tiny scenes that use a probe component to show
// what the loop handed the scene.

#include "platform/app/app.h"
#include "platform/app/input_record.h"
#include "platform/assets/registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "support/case_name.h"
#include "support/temp_content.h"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// Counts what the frame loop gave the scene; its fields land in the dump.
class InputProbe : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(InputProbe)

    std::int32_t Frames = 0;
    // A press counts on the frame the button goes down, so holding it over several frames adds
    // one.
    std::int32_t Presses = 0;
    std::int32_t Releases = 0;
    float TimeSum = 0.0f;
    // Stands in for the whole sequence of draws: one number is added per frame, so two runs can be
    // compared by a single value.
    float RandomSum = 0.0f;
    // Overwritten on every update, so the dump shows what the last frame saw.
    glm::vec2 LastPointer{0.0f};
    glm::vec2 Screen{0.0f};

    // The names given here are the keys the tests look up in the dump, so renaming one means
    // changing the tests that read it.
    void Reflect(platform::FieldVisitor& v) override
    {
        Field(v, "Frames", Frames);
        Field(v, "Presses", Presses);
        Field(v, "Releases", Releases);
        Field(v, "TimeSum", TimeSum);
        Field(v, "RandomSum", RandomSum);
        Field(v, "LastPointer", LastPointer);
        Field(v, "Screen", Screen);
    }

    void Update() override
    {
        ++Frames;
        Presses += platform::Input::GetMouseButtonDown() ? 1 : 0;
        Releases += platform::Input::GetMouseButtonUp() ? 1 : 0;
        TimeSum += platform::Time::DeltaTime();
        RandomSum += platform::Random::Value();
        LastPointer = platform::Input::MousePosition();
        Screen = platform::Input::ScreenSize();
    }
};

// One object with one component, which lets the fixture find the probe at path "/Probe" as the
// first component.
constexpr const char* ProbeScene =
    R"({ "objects": [ { "name": "Probe", "components": [ { "type": "InputProbe" } ] } ] })";

// Calls the app's entry point as a function, with its files in a temporary folder that lasts for
// the whole test. A test can therefore run the app twice and compare the files, or feed the record
// of one run to the next.
class AppRun : public ::testing::Test
{
protected:
    AppRun()
    {
        // This switch is static, not part of the fixture, so the destructor turns it back on for
        // whatever runs next in the process.
        platform::Log::SetConsole(false);
        _config.Version = "9.9.9";
        _config.BuiltInAssetsDir = TIDEWOOD_ASSETS_DIR;
        // The scene loader knows component types by name. Without this registration "InputProbe"
        // would end the run with status 2, as "NoSuchThing" does in the failure cases below.
        _config.RegisterComponents = [] { platform::ComponentRegistry::Global().Add<InputProbe>(); };
        // Members are built before the constructor body runs, so the folder is ready here although
        // it is declared further down.
        Dir.Write("probe.scene.json", ProbeScene);
    }
    ~AppRun() override { platform::Log::SetConsole(true); }

    std::string PathOf(const std::string& name) const { return (Dir.Root() / name).string(); }

    /// Runs the app with `args` after the program name, with this test's folder as the data folder.
    int RunApp(std::vector<std::string> args)
    {
        // The strings are complete before any pointer is taken: inserting later could move them
        // and leave the pointers dangling.
        args.insert(args.begin(), {"tidewood", "--data-dir", PathOf("data")});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // C programs expect a null pointer after the last argument. The count passed below comes
        // from `args`, so it leaves this entry out.
        argv.push_back(nullptr);
        return platform::Run(int(args.size()), argv.data(), _config);
    }

    /// The probe's fields from a dump file.
    nlohmann::json Probe(const std::string& dumpName) const
    {
        std::ifstream in(Dir.Root() / dumpName);
        const nlohmann::json dump = nlohmann::json::parse(in);
        for (const auto& object : dump["objects"])
            if (object["path"] == "/Probe")
                return object["components"][0];
        // Records a failure without returning, which works in a function with a result; the fatal
        // assertions need a void function.
        ADD_FAILURE() << "no /Probe in " << dumpName;
        return {};
    }

    std::string Text(const std::string& name) const
    {
        std::ifstream in(Dir.Root() / name);
        std::stringstream s;
        // Copies the file unparsed, so comparisons cover its exact text. A file that cannot be
        // opened gives an empty string.
        s << in.rdbuf();
        return s.str();
    }

    tidewood::test::TempContent Dir;
    platform::LogCapture Logs;

private:
    platform::AppConfig _config;
};

TEST_F(AppRun, AHeadlessRunStepsTheSceneForTheAskedFramesAtTheFixedStep)
{
    // Eight steps of 0.125 sum to exactly 1, which is why the time below is compared without a
    // tolerance.
    ASSERT_EQ(RunApp({"--headless", "--frames", "8", "--dt", "0.125", "--scene", PathOf("probe.scene.json"),
                      "--dump", PathOf("dump.json")}),
              0);
    const nlohmann::json probe = Probe("dump.json");
    EXPECT_EQ(probe["Frames"], 8);
    EXPECT_EQ(probe["TimeSum"], 1.0);
    EXPECT_EQ(probe["Presses"], 0);
    EXPECT_EQ(probe["Screen"], nlohmann::json::array({540.0, 960.0}));
    // The log went to the data folder too.
    EXPECT_NE(Text("data/tidewood.log").find("Ran 8 frames headless"), std::string::npos);
}

TEST_F(AppRun, TheDefaultFrameTimeIsASixtiethOfASecond)
{
    ASSERT_EQ(RunApp({"--headless", "--frames", "60", "--scene", PathOf("probe.scene.json"), "--dump",
                      PathOf("dump.json")}),
              0);
    // A sixtieth has no exact binary form, so sixty float additions drift slightly and need a
    // tolerance.
    EXPECT_NEAR(Probe("dump.json")["TimeSum"].get<double>(), 1.0, 1e-5);
}

TEST_F(AppRun, TheSeedAloneDecidesTheRandomDraws)
{
    const std::vector<std::string> common = {"--headless", "--frames", "16", "--scene",
                                             PathOf("probe.scene.json")};
    auto run = [&](const char* seed, const char* dump)
    {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--seed", seed, "--dump", PathOf(dump)});
        // A fatal assertion inside a lambda leaves only the lambda, so the test itself goes on to
        // the next run.
        ASSERT_EQ(RunApp(args), 0);
    };
    run("7", "a.json");
    run("7", "b.json");
    run("8", "c.json");
    EXPECT_EQ(Text("a.json"), Text("b.json"));
    // Compares the one field, since a difference elsewhere in the dump would not show that the
    // draws changed.
    EXPECT_NE(Probe("a.json")["RandomSum"], Probe("c.json")["RandomSum"]);
}

TEST_F(AppRun, AReplayFeedsThePointerTheScreenSizeAndTheFrameTimes)
{
    // Covers a press, a hold, a release and a second press, with a screen size on two frames only
    // and one time written with an exponent.
    Dir.Write("in.jsonl", R"({"frame":1,"dt":0.25,"down":false,"x":10,"y":20}
{"frame":2,"dt":0.125,"down":true,"x":270,"y":700,"width":1080,"height":1920}
{"frame":3,"dt":0.125,"down":true,"x":280,"y":690,"width":1080,"height":1920}
{"frame":4,"dt":0.5e-1,"down":false,"x":281,"y":689}
{"frame":5,"dt":0.0625,"down":true,"x":1,"y":2}
)");
    ASSERT_EQ(RunApp({"--headless", "--replay", PathOf("in.jsonl"), "--scene", PathOf("probe.scene.json"),
                      "--dump", PathOf("dump.json")}),
              0);
    const nlohmann::json probe = Probe("dump.json");
    // No frame count is given, so the length of the replay decides when the run ends.
    EXPECT_EQ(probe["Frames"], 5);
    // The button goes down on frames 2 and 5 and up on frame 4. Frame 3 holds it and counts as
    // neither.
    EXPECT_EQ(probe["Presses"], 2);
    EXPECT_EQ(probe["Releases"], 1);
    EXPECT_EQ(probe["LastPointer"], nlohmann::json::array({1.0, 2.0}));
    // Frames without a recorded size use the run's window size.
    EXPECT_EQ(probe["Screen"], nlohmann::json::array({540.0, 960.0}));
    // The terms are added in frame order as floats, the way the probe sums them; 0.05 is not exact
    // in binary.
    EXPECT_FLOAT_EQ(probe["TimeSum"].get<float>(), 0.25f + 0.125f + 0.125f + 0.05f + 0.0625f);
}

TEST_F(AppRun, FramesMayCutAReplayShort)
{
    Dir.Write("in.jsonl", "{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0}\n"
                          "{\"frame\":2,\"dt\":0.25,\"down\":false,\"x\":0,\"y\":0}\n");
    // The replay holds two frames, but the smaller number asked for wins. Asking for more than it
    // holds is an error, tested below.
    ASSERT_EQ(RunApp({"--headless", "--frames", "1", "--replay", PathOf("in.jsonl"), "--scene",
                      PathOf("probe.scene.json"), "--dump", PathOf("dump.json")}),
              0);
    EXPECT_EQ(Probe("dump.json")["Frames"], 1);
}

TEST_F(AppRun, RecordingAReplayedRunWritesTheReplayedFramesBack)
{
    Dir.Write("in.jsonl",
              "{\"frame\":1,\"dt\":0.0166,\"down\":true,\"x\":3.5,\"y\":4.25}\n"
              "{\"frame\":2,\"dt\":0.25,\"down\":false,\"x\":5,\"y\":6,\"width\":100,\"height\":200}\n");
    ASSERT_EQ(RunApp({"--headless", "--replay", PathOf("in.jsonl"), "--record", PathOf("out.jsonl"),
                      "--scene", PathOf("probe.scene.json")}),
              0);
    // The first frame had no size and gains the run's 540 by 960, while the second keeps its own.
    // Times must come back with the same digits, so 0.0166 may not turn into a longer decimal.
    EXPECT_EQ(Text("out.jsonl"),
              "{\"frame\":1,\"dt\":0.0166,\"down\":true,\"x\":3.5,\"y\":4.25,\"width\":540,\"height\":960}\n"
              "{\"frame\":2,\"dt\":0.25,\"down\":false,\"x\":5,\"y\":6,\"width\":100,\"height\":200}\n");
}

TEST_F(AppRun, ARecordedHeadlessRunReplaysToTheSameState)
{
    ASSERT_EQ(
        RunApp({"--headless", "--frames", "30", "--dt", "0.03125", "--seed", "99", "--record",
                PathOf("rec.jsonl"), "--scene", PathOf("probe.scene.json"), "--dump", PathOf("a.json")}),
        0);
    // The record brings the frame count, times and pointer, so those switches are left out. Its
    // lines hold no seed, which is why 99 is passed again.
    ASSERT_EQ(RunApp({"--headless", "--replay", PathOf("rec.jsonl"), "--seed", "99", "--scene",
                      PathOf("probe.scene.json"), "--dump", PathOf("b.json")}),
              0);
    EXPECT_EQ(Text("a.json"), Text("b.json"));
    EXPECT_EQ(Probe("b.json")["Frames"], 30);
}

using tidewood::test::CaseName;

struct FailingRun
{
    std::vector<std::string> Args; ///< "$" is replaced by the test folder
    // In the cases below, 2 means the input was refused and 1 means an output file could not be
    // written.
    int Status;
    const char* Logged; ///< a fragment of the logged message, or empty when nothing is logged
};

// `AppRun` is already a GoogleTest fixture, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class AppRunFails : public AppRun, public ::testing::WithParamInterface<FailingRun>
{
};

TEST_P(AppRunFails, WithItsExitStatusAndAMessage)
{
    // The input files are written for every case, whether or not its arguments name them.
    Dir.Write("unknown.scene.json",
              R"({ "objects": [ { "name": "A", "components": [ { "type": "NoSuchThing" } ] } ] })");
    // The bad record is on the third line, after a blank one, and the case expects "bad.jsonl:3:".
    // Blank lines are thus accepted but still counted.
    Dir.Write("bad.jsonl",
              "{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0}\n\n{\"frame\":2,\"dt\":-1}\n");
    Dir.Write("short.jsonl", "{\"frame\":1,\"dt\":0.25,\"down\":true,\"x\":0,\"y\":0}\n");
    std::vector<std::string> args;
    // Taken by copy because the parameter is const and the "$" is replaced in place.
    for (std::string a : GetParam().Args)
    {
        if (const std::size_t at = a.find('$'); at != std::string::npos)
            a.replace(at, 1, Dir.Root().string());
        args.push_back(a);
    }
    EXPECT_EQ(RunApp(args), GetParam().Status);
    // An empty fragment starts with its terminating zero, so the cases that expect no logged
    // message check the status alone.
    if (*GetParam().Logged)
    {
        EXPECT_TRUE(Logs.Contains(GetParam().Logged)) << GetParam().Logged;
    }
}

// The refused inputs come first: bad switches, then scenes and replays that are unknown, missing,
// malformed or too short. The last two cases start from good input and fail because the folder for
// the dump or the record does not exist.
INSTANTIATE_TEST_SUITE_P(
    BadInputAndFailedOutput, AppRunFails,
    ::testing::Values(
        FailingRun{{"--headless", "--frames", "x"}, 2, ""}, FailingRun{{"--frobnicate"}, 2, ""},
        FailingRun{
            {"--headless", "--frames", "2", "--scene", "$/unknown.scene.json"}, 2, "unknown.scene.json"},
        FailingRun{{"--headless", "--frames", "2", "--scene", "scenes/missing.scene.json"},
                   2,
                   "scenes/missing.scene.json"},
        FailingRun{
            {"--headless", "--replay", "$/bad.jsonl", "--scene", "$/probe.scene.json"}, 2, "bad.jsonl:3:"},
        FailingRun{{"--headless", "--replay", "$/nothing.jsonl", "--scene", "$/probe.scene.json"},
                   2,
                   "cannot read the replay file"},
        FailingRun{
            {"--headless", "--frames", "5", "--replay", "$/short.jsonl", "--scene", "$/probe.scene.json"},
            2,
            "asks for more frames than"},
        FailingRun{{"--headless", "--frames", "1", "--scene", "$/probe.scene.json", "--dump",
                    "$/no/such/dir/d.json"},
                   1,
                   "cannot write the dump"},
        FailingRun{
            {"--headless", "--frames", "1", "--scene", "$/probe.scene.json", "--record", "$/no/such/r.jsonl"},
            1,
            "cannot write the record file"}),
    [](const auto& testCase)
    {
        // Uses the arguments as listed, with "$" still in place, so the test name does not depend
        // on the temporary folder.
        std::string args;
        for (const std::string& a : testCase.param.Args)
            args += a + " ";
        return CaseName(testCase.index, args);
    });

TEST_F(AppRun, ADataFolderThatIsAFileIsBadInput)
{
    Dir.Write("a-file", "");
    // Built by hand because `RunApp` would put its own data folder in front.
    std::vector<std::string> args = {"tidewood",   "--data-dir", PathOf("a-file"),
                                     "--headless", "--frames",   "1"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    platform::AppConfig config;
    EXPECT_EQ(platform::Run(int(argv.size()), argv.data(), config), 2);
}

TEST_F(AppRun, HelpAndVersionSucceedWithoutLoadingAnything)
{
    // The entry point returns to its caller for these switches instead of ending the process, or
    // the test could not see the status.
    EXPECT_EQ(RunApp({"--help"}), 0);
    EXPECT_EQ(RunApp({"--version"}), 0);
}

} // namespace
