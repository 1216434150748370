// What a type declares beside its fields (limits, needs of references, bound operations) can be read
// by any visitor, as a debug inspector would, and an operation runs by its name.

#include "platform/core/game_object.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace platform;

class Dial final : public Component
{
public:
    TIDEWOOD_COMPONENT(Dial)

    float Gain = 2.0f;
    std::vector<std::int32_t> Steps{1, 2};
    Dial* Partner = nullptr;
    int Turns = 0;

    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Gain", Gain, Between(0, 10));
        Field(v, "Steps", Steps, AtLeast(1));
        Field(v, "Partner", Partner, RequiredWith<Dial>());
        Operation(v, "Turn", [this] { ++Turns; });
    }
};

/// Writes one line per declaration, as an inspector would list them.
class Lister final : public DeclarationVisitor
{
public:
    std::vector<std::string> Lines;

    void Limit(std::string_view name, double value, const FieldLimit& limit, bool length) override
    {
        Lines.push_back(std::string(name) + (length ? " length " : " ") +
                        std::to_string(static_cast<int>(value)) + " " + limit.Text());
    }
    void Needs(std::string_view name, const FieldNeeds& needs, const FieldTarget& target) override
    {
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in a chain of + here.
        std::string line(name);
        line.append(needs.Set ? " required" : " optional");
        for (std::string_view type : needs.Components)
            line.append(" ").append(type);
        line.append(target.Empty() ? " unset" : " set");
        Lines.push_back(std::move(line));
    }
    void Operation(std::string_view name, const std::function<void()>&) override
    {
        Lines.push_back("operation " + std::string(name));
    }
};

class FieldDeclarationsTest : public tidewood::test::SceneFixture
{
};

TEST_F(FieldDeclarationsTest, AVisitorReadsEveryLimitNeedAndOperationWithTheValuesHeldNow)
{
    Dial& dial = GetScene().CreateObject("Dial").AddComponent<Dial>();
    Lister lister;
    dial.Reflect(lister);
    EXPECT_EQ(lister.Lines, (std::vector<std::string>{"Gain 2 [0, 10]", "Steps length 2 >= 1",
                                                      "Partner required Dial unset", "operation Turn"}));
}

TEST_F(FieldDeclarationsTest, AnOperationRunsByItsNameAndAnUnknownNameRunsNothing)
{
    Dial& dial = GetScene().CreateObject("Dial").AddComponent<Dial>();
    EXPECT_TRUE(dial.HasOperation("Turn"));
    EXPECT_FALSE(dial.HasOperation("turn"));
    EXPECT_TRUE(dial.InvokeMethod("Turn"));
    EXPECT_FALSE(dial.InvokeMethod("Spin"));
    EXPECT_EQ(dial.Turns, 1);
}

TEST(FieldLimitText, ReadsAsTheHeadersWriteLimits)
{
    EXPECT_EQ(Above(0).Text(), "> 0");
    EXPECT_EQ(AtLeast(1).Text(), ">= 1");
    EXPECT_EQ(AtMost(255).Text(), "<= 255");
    EXPECT_EQ(Between(0, 1).Text(), "[0, 1]");
    EXPECT_TRUE(Above(0).Admits(0.5));
    EXPECT_FALSE(Above(0).Admits(0.0));
    EXPECT_TRUE(Between(0, 1).Admits(1.0));
    EXPECT_FALSE(Between(0, 1).Admits(1.5));
}

} // namespace
