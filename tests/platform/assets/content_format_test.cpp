/*
 * Pins the text that FormatContent writes for JSON with comments, the digits ShortestFloatText
 * picks for a float, and what FormatContentFolder does to files on disk. The parameterised cases
 * run each written text through the formatter twice, so they check both the layout and that
 * formatting again changes nothing. The folder tests fill a temporary folder, run a pass that
 * reports or one that writes, and read the files back to see which bytes changed.
 */
#include "platform/assets/content_format.h"
#include "support/file_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
using namespace platform::content;

struct FormatCase
{
    // The text ends up in the test's name, so GoogleTest needs it unique in the list and made of
    // letters, digits and underscores.
    const char* Name;
    const char* Written;
    const char* Canonical;
};

class ContentFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

// The file's top value always opens up, one member a line, so that every file starts alike.
TEST_P(ContentFormatTest, WritesTheOneCanonicalTextAndThatTextIsAlreadyCanonical)
{
    const FormatResult once = FormatContent(GetParam().Written, 60);
    ASSERT_TRUE(once.Ok) << once.Error;
    EXPECT_EQ(once.Text, GetParam().Canonical);
    // Feeding the output back in proves it a fixed point. Without that, a folder pass that writes
    // could leave files which the next check lists again.
    const FormatResult twice = FormatContent(once.Text, 60);
    ASSERT_TRUE(twice.Ok) << twice.Error;
    EXPECT_EQ(twice.Text, once.Text);
}

// The width of 60 decides whether an object opens. The MeshRenderer object would take 67
// characters on one line, before any indentation, so it gets a line per member, while the ladder
// steps fit. A comment written after a value moves to its own line below it. The number 1e999
// keeps its spelling, so formatting does not hide it from the loader.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentFormatTest,
    ::testing::Values(
        FormatCase{
            "VectorsStayOnOneLineAndFloatsTakeTheirShortestText",
            "{\n\"Size\": [\n 0.49500000000000005,\n 1.0,\n 2.5e-1\n], \"Count\": 300, \"Tiny\": 0.000001}",
            "{\n  \"Size\": [0.495, 1, 0.25],\n  \"Count\": 300,\n  \"Tiny\": 0.000001\n}\n"},
        FormatCase{
            "LadderStepsOneALineAndChildrenAlwaysOpen",
            R"({ "name": "A", "Ladder": [ { "Value": 1.2, "Price": 0 }, { "Value": 1, "Price": 50 } ], "children": [] })",
            "{\n"
            "  \"name\": \"A\",\n"
            "  \"Ladder\": [\n"
            "    { \"Value\": 1.2, \"Price\": 0 },\n"
            "    { \"Value\": 1, \"Price\": 50 }\n"
            "  ],\n"
            "  \"children\": []\n"
            "}\n"},
        FormatCase{
            "AnObjectTooLongForTheLineOpensUp",
            R"({ "components": [ { "type": "MeshRenderer", "Shape": "Cylinder", "Color": "#8B5A2B" } ] })",
            "{\n"
            "  \"components\": [\n"
            "    {\n"
            "      \"type\": \"MeshRenderer\",\n"
            "      \"Shape\": \"Cylinder\",\n"
            "      \"Color\": \"#8B5A2B\"\n"
            "    }\n"
            "  ]\n"
            "}\n"},
        FormatCase{"CommentsStayBeforeWhatTheyDescribe",
                   "// a house\n{ \"a\": 1, // the first\n  /* the second */ \"b\": [1, 2] }\n",
                   "// a house\n"
                   "{\n"
                   "  \"a\": 1,\n"
                   "  // the first\n"
                   "  /* the second */\n"
                   "  \"b\": [1, 2]\n"
                   "}\n"},
        FormatCase{"NumbersNoFloatCanHoldAreLeftForTheLoaderToReport", R"({ "Huge": 1e999, "Neg": -0.0 })",
                   "{\n  \"Huge\": 1e999,\n  \"Neg\": -0\n}\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.Name); });

TEST(ContentFormat, MalformedTextIsRefusedWithItsLine)
{
    const FormatResult result = FormatContent("{\n  \"a\": 1,\n  \"b\" 2\n}");
    EXPECT_FALSE(result.Ok);
    // The missing colon is on the third line of the text. Comparing seven characters fixes the
    // line number and leaves the wording after it free.
    EXPECT_EQ(result.Error.substr(0, 7), "line 3:") << result.Error;
    EXPECT_FALSE(FormatContent(R"({ "a": [1, 2,] })").Ok);
    EXPECT_FALSE(FormatContent(R"({ "a": 1 } extra)").Ok);
}

TEST(ContentFormat, TheShortestTextOfAFloatReadsBackAsTheSameFloat)
{
    for (float f : {0.1f, 1.0f / 3.0f, 3.3000000000000003f, 1e-7f, 123456.789f, -2.5f, 16777216.0f, 1e30f,
                    0.000123f, 57.29578f, 1.17549435e-38f})
    {
        const std::string text = ShortestFloatText(f);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        // Widened to double, 0.1f is about 0.10000000149, while its text reads back as the double
        // nearest 0.1. Both must give the same text, or formatting twice could alter a file.
        EXPECT_EQ(ShortestFloatText(std::strtod(text.c_str(), nullptr)), text) << "stable: " << text;
    }
    EXPECT_EQ(ShortestFloatText(3.3000000000000003), "3.3");
    EXPECT_EQ(ShortestFloatText(0.05), "0.05");
    EXPECT_EQ(ShortestFloatText(2.0), "2");
}

TEST(ContentFormat, AFolderCheckNamesTheFilesOutOfFormAndTouchesNothingWhileWritingFixesThem)
{
    tidewood::test::TempFolder folder;
    std::filesystem::create_directories(folder / "prefabs");
    // Each stream is a temporary that closes at the end of its statement, so the text is written
    // out before the folder is read.
    std::ofstream(folder / "prefabs/a.prefab.json") << "{\n  \"name\": \"A\"\n}\n";
    std::ofstream(folder / "prefabs/b.prefab.json") << "{\"name\":\"B\",\"Size\":[1.0,2.0,3.0]}";
    std::ofstream(folder / "broken.json") << "{ \"name\": ";
    std::ofstream(folder / "notes.txt") << "not content";
    auto read = [&](const char* name)
    {
        std::stringstream s;
        s << std::ifstream(folder / name).rdbuf();
        return s.str();
    };

    FolderFormatResult check = FormatContentFolder(folder.Path(), false);
    EXPECT_EQ(check.NotCanonical, std::vector<std::string>{"prefabs/b.prefab.json"});
    ASSERT_EQ(check.Errors.size(), 1u);
    EXPECT_EQ(check.Errors[0].substr(0, 16), "broken.json: lin") << check.Errors[0];
    EXPECT_EQ(read("prefabs/b.prefab.json"), "{\"name\":\"B\",\"Size\":[1.0,2.0,3.0]}");

    FolderFormatResult write = FormatContentFolder(folder.Path(), true);
    // The writing pass still lists the file it has rewritten: the list tells what was out of form
    // on entry, not what is left.
    EXPECT_EQ(write.NotCanonical, std::vector<std::string>{"prefabs/b.prefab.json"});
    EXPECT_EQ(read("prefabs/b.prefab.json"), "{\n  \"name\": \"B\",\n  \"Size\": [1, 2, 3]\n}\n");
    EXPECT_EQ(read("broken.json"), "{ \"name\": ");
    EXPECT_TRUE(FormatContentFolder(folder.Path(), false).NotCanonical.empty());
}

TEST(ContentFormat, AFileThatCannotBeRewrittenIsReportedAndKeptWhole)
{
    tidewood::test::TempFolder folder;
    const std::string written = "{\"name\":\"B\"}";
    std::ofstream(folder / "b.prefab.json") << written;
    tidewood::test::ReadOnlyFolder readOnly(folder.Path());
    // Folder permissions do not bind some users, such as root on Linux. The write would then
    // succeed and leave no failure to test.
    if (!readOnly.Works())
        GTEST_SKIP() << "this user can write into a read-only folder";

    FolderFormatResult result = FormatContentFolder(folder.Path(), true);
    EXPECT_EQ(result.NotCanonical, std::vector<std::string>{"b.prefab.json"});
    ASSERT_EQ(result.Errors, std::vector<std::string>{"b.prefab.json: cannot be written"});
    std::stringstream s;
    s << std::ifstream(folder / "b.prefab.json").rdbuf();
    EXPECT_EQ(s.str(), written);
    readOnly.MakeWritable();
    // A single entry shows that the failed rewrite left no second file beside the original.
    EXPECT_EQ(tidewood::test::FolderEntries(folder.Path()), std::vector<std::string>{"b.prefab.json"});
}

} // namespace
