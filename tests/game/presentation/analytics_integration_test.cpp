/*
 * Runs the analytics component in a real scene and checks where its events end up. The fixture
 * points the persistent data folder at a temporary one, so the tests read back the JSON lines that
 * a started SDK writes, or prove that no file appeared when a capture was already the sink. The
 * sink is process-wide state, so it is removed after each test. An event counts only once the
 * first frame has started the SDK.
 */
#include "game/presentation/analytics_integration.h"
#include "platform/services/analytics.h"
#include "platform/services/persistent_data.h"
#include "support/file_fixtures.h"
#include "support/scene_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace
{
using game::AnalyticsIntegration;
using platform::Analytics;
using platform::AnalyticsCapture;
using tidewood::test::FolderEntries;
using tidewood::test::TempFolder;

class AnalyticsIntegrationTest : public tidewood::test::SceneFixture
{
protected:
    AnalyticsIntegrationTest() { platform::PersistentData::SetFolderOverride(Folder.Path()); }
    ~AnalyticsIntegrationTest() override
    {
        // The SDK lives for the process; the next test starts without it.
        Analytics::SetSink(nullptr);
        // The destructor body runs before the members are destroyed, so the override is gone
        // before Folder is.
        platform::PersistentData::SetFolderOverride({});
    }

    std::vector<nlohmann::json> Lines() const
    {
        // Reads one JSON object per line; a line that is not valid JSON makes parse throw and
        // fails the test.
        std::vector<nlohmann::json> lines;
        std::ifstream in(Folder.Path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    TempFolder Folder;
};

TEST_F(AnalyticsIntegrationTest, StartsTheSdkBeforeItsFirstFrameAndEventsGoToTheDataFolder)
{
    Make("Analytics").AddComponent<AnalyticsIntegration>();
    AnalyticsIntegration::SendEvent("built:houseforest", 1.0f); // before the SDK started: dropped
    EXPECT_FALSE(Analytics::Initialized());

    Step(1, 0.25f);
    ASSERT_TRUE(Analytics::Initialized());
    AnalyticsIntegration::SendEvent("purchase:chef:speed_upgrade", 2.0f);
    AnalyticsIntegration::SendEvent("onboarding_completed", 1.0f);
    // Lines opens the file separately, so pending events have to be written out first.
    Analytics::Flush();

    EXPECT_EQ(FolderEntries(Folder.Path()), std::vector<std::string>{"analytics.jsonl"});
    const std::vector<nlohmann::json> lines = Lines();
    // Three events were sent, but the one from before the first frame must not turn up late.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["id"], "purchase:chef:speed_upgrade");
    EXPECT_EQ(lines[0]["value"], 2.0);
    EXPECT_EQ(lines[1]["id"], "onboarding_completed");
    EXPECT_EQ(lines[1]["value"], 1.0);
}

TEST_F(AnalyticsIntegrationTest, SendEventPassesTheIdAndValueToTheInstalledSink)
{
    AnalyticsCapture capture;
    Make("Analytics").AddComponent<AnalyticsIntegration>();
    Step(1, 0.25f); // an installed sink is kept: no file sink replaces it

    AnalyticsIntegration::SendEvent("purchase:house_upgrade:beach", 2.0f);

    EXPECT_EQ(capture.Events(),
              (std::vector<AnalyticsCapture::Event>{{"purchase:house_upgrade:beach", 2.0f}}));
    EXPECT_TRUE(FolderEntries(Folder.Path()).empty());
}

} // namespace
