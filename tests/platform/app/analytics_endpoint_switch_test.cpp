#include "platform/app/command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

TEST(AnalyticsEndpointSwitch, TakesAnHttpAddressAndRefusesOtherSchemesCredentialsAndSpaces)
{
    const struct
    {
        const char* Value;
        const char* Error; ///< a piece of the message; null when the value is taken
    } cases[] = {
        {"http://127.0.0.1:18440/events", nullptr},
        {"https://collector.example/v1/events?game=tidewood", nullptr},
        {"", "needs an http:// or https:// address"},
        {"ftp://127.0.0.1/events", "an http:// or https:// address, got 'ftp://127.0.0.1/events'"},
        {"127.0.0.1:18440/events", "an http:// or https:// address"},
        {"http:///events", "an address with a host"},
        {"https://user:secret@collector.example/events", "without a user or password"},
        {"http://127.0.0.1/ev ents", "without spaces or control characters"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Value);
        platform::AppOptions options;
        const std::vector<std::string> args{"--headless", "--frames", "1",
                                            std::string("--analytics-endpoint=") + c.Value};
        const platform::ParseStatus status = platform::ParseCommandLine(args, options);
        if (!c.Error)
        {
            ASSERT_TRUE(status.Ok()) << status.Error;
            EXPECT_EQ(options.AnalyticsEndpoint, c.Value);
            continue;
        }
        EXPECT_FALSE(status.Ok());
        EXPECT_NE(status.Error.find(c.Error), std::string::npos) << status.Error;
        EXPECT_EQ(status.Error.find("secret"), std::string::npos) << "a password is never repeated";
    }
}

} // namespace
