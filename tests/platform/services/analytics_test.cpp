/*
 * Checks how design events become JSON lines in a file, how the endpoint setting is loaded, and
 * how the static Analytics front end picks its sink. The sink tests work in a fresh temporary
 * folder: they send events, then flush or destroy the sink, and parse the file back or count
 * captured log entries. The Analytics tests share one process-wide sink, so each has to leave it
 * unset for the next. Several cases would hang rather than fail if a FIFO were opened the ordinary
 * way.
 */
#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "support/file_fixtures.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using platform::Analytics;
using platform::AnalyticsCapture;
using tidewood::test::FolderEntries;
using tidewood::test::TempFolder;

// A missing file gives an empty vector, so callers assert the size before indexing. A half-written
// or blank line makes the parser throw, which fails the test.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Seconds since the epoch with a fraction, the same unit and clock base as the "time" field it is
// compared with.
double Now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(AnalyticsFileSink, WritesOneJsonLineOfTimeRunIdAndValuePerEventInOrder)
{
    TempFolder folder;
    const std::filesystem::path file = folder / "analytics.jsonl";
    const double before = Now();
    {
        auto sink = platform::MakeFileAnalyticsSink(file);
        sink->DesignEvent("purchase:player:movement_speed_upgrade", 1.0f);
        sink->DesignEvent("purchase:barrista:capacity_upgrade", 3.0f);
        sink->DesignEvent("built:tableforest", 1.0f);
        // The file is read while the sink is still open, so the three lines must be there because
        // of the flush and not because of the destructor.
        sink->Flush();

        const std::vector<nlohmann::json> lines = ReadLines(file);
        ASSERT_EQ(lines.size(), 3u);
        const std::vector<std::string> ids{"purchase:player:movement_speed_upgrade",
                                           "purchase:barrista:capacity_upgrade", "built:tableforest"};
        const std::vector<double> values{1.0, 3.0, 1.0};
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Exactly four fields: id, value, run and time. A field added to the format fails here
            // until this count is changed too.
            EXPECT_EQ(lines[i].size(), 4u) << lines[i].dump();
            EXPECT_EQ(lines[i]["id"], ids[i]);
            EXPECT_EQ(lines[i]["value"], values[i]);
            EXPECT_EQ(lines[i]["run"], lines[0]["run"]);
            // A second of slack on each side tolerates a time that was rounded when written, while
            // a wrong unit or epoch still falls far outside.
            EXPECT_GE(lines[i]["time"].get<double>(), before - 1.0);
            EXPECT_LE(lines[i]["time"].get<double>(), Now() + 1.0);
            if (i > 0)
            {
                // Not strictly greater, since two events in quick succession may carry the same
                // time.
                EXPECT_GE(lines[i]["time"].get<double>(), lines[i - 1]["time"].get<double>());
            }
        }
        EXPECT_EQ(lines[0]["run"].get<std::string>().size(), 32u);
    }
    // Checked after the sink is gone, so a temporary or lock file left behind by closing would
    // show up as a second entry.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"analytics.jsonl"});
}

TEST(AnalyticsFileSink, ALaterRunAppendsUnderItsOwnRunId)
{
    TempFolder folder;
    const std::filesystem::path file = folder / "analytics.jsonl";
    // Each pass opens and closes a sink of its own on the same path. The second must add to the
    // file: truncating it would leave one line instead of two.
    for (const char* id : {"onboarding_completed", "purchase:teleporter"})
    {
        auto sink = platform::MakeFileAnalyticsSink(file);
        sink->DesignEvent(id, 1.0f);
    } // closing the sink writes what is pending

    const std::vector<nlohmann::json> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["id"], "onboarding_completed");
    EXPECT_EQ(lines[1]["id"], "purchase:teleporter");
    // Both sinks live in the same process, so the run id has to be made per sink and not once per
    // process.
    EXPECT_NE(lines[0]["run"], lines[1]["run"]);
}

TEST(AnalyticsFileSink, AManyEventBurstArrivesWholeAndInOrder)
{
    TempFolder folder;
    const std::filesystem::path file = folder / "analytics.jsonl";
    auto sink = platform::MakeFileAnalyticsSink(file);
    // The values 0 to 1999 double as sequence numbers. A float holds each of them exactly, so the
    // comparison with a double below needs no tolerance.
    constexpr int Count = 2000;
    for (int i = 0; i < Count; ++i)
        sink->DesignEvent("purchase:helper:forest", static_cast<float>(i));
    sink->Flush();

    const std::vector<nlohmann::json> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Count));
    // ASSERT stops at the first event out of place; EXPECT could print up to 2000 failures for one
    // lost line.
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(lines[static_cast<std::size_t>(i)]["value"], static_cast<double>(i)) << i;
}

TEST(AnalyticsFileSink, AnUnwritableFileIsReportedOnceAndFlushStillReturns)
{
    platform::LogCapture logs;
    TempFolder folder;
    // The folder "missing" is never created, so the file cannot be opened. The last check shows
    // that the sink does not create the folder either.
    auto sink = platform::MakeFileAnalyticsSink(folder / "missing" / "analytics.jsonl");
    // Three separate rounds of event and flush: a warning per failed attempt would count 3 instead
    // of 1. Reaching the count at all shows that no flush blocked.
    for (int i = 0; i < 3; ++i)
    {
        sink->DesignEvent("purchase:hoverboard", 1.0f);
        sink->Flush();
    }
    int warnings = 0;
    for (const auto& entry : logs.Entries())
        warnings +=
            entry.Type == platform::LogType::Warning && entry.Message.find("Analytics: cannot write") == 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(AnalyticsFileSink, WhatIsNotARegularFileOfOursIsNeverWrittenAndTheEventsGoToTheLog)
{
    // Each case prepares what stands at the sink's path. The lambdas capture nothing, so they
    // convert to the plain function pointer; an ASSERT inside one leaves only that lambda, not the
    // test.
    const struct
    {
        const char* What;
        void (*Make)(const std::filesystem::path& file, const std::filesystem::path& elsewhere);
    } cases[] = {
        {"a link to a file",
         [](const auto& file, const auto& elsewhere)
         {
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before the link and the sink exist.
             std::ofstream(elsewhere) << "someone else's\n";
             std::filesystem::create_symlink(elsewhere, file);
         }},
        {"a dangling link",
         [](const auto& file, const auto& elsewhere) { std::filesystem::create_symlink(elsewhere, file); }},
        {"a FIFO", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"a folder", [](const auto& file, const auto&) { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        platform::LogCapture logs;
        TempFolder folder;
        const std::filesystem::path file = folder / "analytics.jsonl";
        const std::filesystem::path elsewhere = folder / "elsewhere.txt";
        c.Make(file, elsewhere);
        {
            // Opening a FIFO for writing normally blocks until a reader appears, and there is none
            // here, so a sink that opened it that way would hang the test.
            auto sink = platform::MakeFileAnalyticsSink(file);
            sink->DesignEvent("purchase:hoverboard", 1.0f);
            sink->Flush();
            // Sent after the flush, so this event is left for the destructor to deliver. It must
            // reach the log as the first one did.
            sink->DesignEvent("purchase:teleporter", 1.0f);
        }
        std::error_code ec;
        // Only the first case creates this file, and its 15 bytes must be unchanged. In the
        // dangling link case, its appearance would mean that a write had followed the link.
        if (std::filesystem::exists(elsewhere, ec))
            EXPECT_EQ(tidewood::test::ReadBytes(elsewhere).size(), std::string("someone else's\n").size());
        else
            EXPECT_FALSE(std::filesystem::exists(elsewhere, ec)) << "nothing made through the link";
        int warnings = 0;
        int events = 0;
        for (const auto& entry : logs.Entries())
        {
            warnings += entry.Type == platform::LogType::Warning &&
                        entry.Message.find("is not a regular file of the game's") != std::string::npos;
            events += entry.Message.starts_with("Analytics event: {") &&
                      (entry.Message.find("purchase:hoverboard") != std::string::npos ||
                       entry.Message.find("purchase:teleporter") != std::string::npos);
        }
        // One warning for the path, though two events were sent; both events are still found in
        // the log.
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(events, 2);
    }
}

TEST(AnalyticsSettings, TheContentSettingNamesTheEndpointAndEveryFaultIsLocated)
{
    const struct
    {
        const char* What;
        const char* Text; ///< null: no file at all
        const char* Endpoint;
        const char* Error; ///< a piece of the message; null when the file is good
    } cases[] = {
        {"no file", nullptr, "", nullptr},
        {"the shipped form", "// where events go\n{ \"Endpoint\": \"\" }\n", "", nullptr},
        {"an endpoint", R"({ "Endpoint": "https://collector.example/events" })",
         "https://collector.example/events", nullptr},
        {"not JSON", "{ Endpoint: }", "", "data/analytics.json: not a JSON object"},
        {"a list", "[]", "", "data/analytics.json: not a JSON object"},
        {"no endpoint", "{}", "", "data/analytics.json: Endpoint: missing"},
        {"a number", R"({ "Endpoint": 8123 })", "", "data/analytics.json: Endpoint: needs a text, got 8123"},
        {"another scheme", R"({ "Endpoint": "file:///etc/passwd" })", "",
         "data/analytics.json: Endpoint: an http:// or https:// address"},
        {"a password", R"({ "Endpoint": "http://admin:pw@127.0.0.1/" })", "",
         "data/analytics.json: Endpoint: an address without a user or password"},
        {"an unknown field", R"({ "Endpoint": "", "Password": "x" })", "",
         "data/analytics.json: Password: not a field of the analytics settings"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        TempFolder folder;
        const std::filesystem::path file = folder / "analytics.json";
        // A null text leaves the file absent, which has to load as a success with an empty
        // endpoint.
        if (c.Text)
            std::ofstream(file) << c.Text;
        platform::AnalyticsSettings settings;
        // The second argument is the name used in messages: the errors expected above begin with
        // it, although the file read lies in a temporary folder.
        const platform::AnalyticsSettingsStatus status =
            platform::LoadAnalyticsSettings(file, "data/analytics.json", settings);
        if (!c.Error)
        {
            EXPECT_TRUE(status.Ok()) << status.Error;
            EXPECT_EQ(settings.Endpoint, c.Endpoint);
            continue;
        }
        EXPECT_FALSE(status.Ok());
        EXPECT_NE(status.Error.find(c.Error), std::string::npos) << status.Error;
        // Run for every faulty case, though only the password case contains this piece. The
        // message may quote a bad number such as 8123, but not an address with credentials.
        EXPECT_EQ(status.Error.find("pw@"), std::string::npos) << "a password is never repeated";
    }
}

TEST(AnalyticsSettings, ASettingsFileThatIsALinkOrAFifoIsRefusedWithoutBeingRead)
{
    TempFolder folder;
    // The link's target is a valid settings file, so a refusal can only come from its being a
    // link.
    std::ofstream(folder / "real.json") << R"({ "Endpoint": "http://127.0.0.1/" })";
    std::filesystem::create_symlink(folder / "real.json", folder / "link.json");
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would never return.
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0644), 0);
    for (const char* name : {"link.json", "fifo.json"})
    {
        SCOPED_TRACE(name);
        platform::AnalyticsSettings settings;
        const platform::AnalyticsSettingsStatus status =
            platform::LoadAnalyticsSettings(folder / name, "data/analytics.json", settings);
        EXPECT_FALSE(status.Ok());
        EXPECT_TRUE(status.Error.starts_with("data/analytics.json: ")) << status.Error;
        EXPECT_TRUE(settings.Endpoint.empty());
    }
}

TEST(Analytics, EventsBeforeInitialiseGoNowhereAndInitialiseWritesIntoTheDataFolder)
{
    TempFolder folder;
    // Holds only if the tests that ran earlier in this process left no sink installed.
    ASSERT_FALSE(Analytics::Initialized());
    Analytics::NewDesignEvent("purchase:hoverboard", 1.0f);

    Analytics::Initialize(folder.Path());
    ASSERT_TRUE(Analytics::Initialized());
    Analytics::NewDesignEvent("purchase:teleporter", 1.0f);
    Analytics::Flush();

    const std::vector<nlohmann::json> lines = ReadLines(folder / "analytics.jsonl");
    // One line, not two: the event sent before initialising is dropped, not held back and written
    // later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["id"], "purchase:teleporter");
    // Uninstalls the shared sink, so that it does not outlast this test and its folder.
    Analytics::SetSink(nullptr);
    EXPECT_FALSE(Analytics::Initialized());
}

TEST(Analytics, ACaptureRecordsEventsAndInitialiseKeepsItInPlace)
{
    TempFolder folder;
    {
        AnalyticsCapture capture;
        // The capture is already installed, so this call must not replace it. The empty folder at
        // the end confirms that no file sink was opened beside it.
        Analytics::Initialize(folder.Path());
        Analytics::NewDesignEvent("purchase:beach_helper:carry_limit_upgrade", 2.0f);
        Analytics::NewDesignEvent("built:housebeach", 1.0f);
        EXPECT_EQ(capture.Events(),
                  (std::vector<AnalyticsCapture::Event>{{"purchase:beach_helper:carry_limit_upgrade", 2.0f},
                                                        {"built:housebeach", 1.0f}}));
    }
    EXPECT_FALSE(Analytics::Initialized());
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

} // namespace
