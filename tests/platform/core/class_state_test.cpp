// Class-wide events and values start clean in every loaded scene.

#include "platform/core/event.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace platform;

// The way a game class declares its class-wide state.
class Beacon final : public Component
{
public:
    TIDEWOOD_COMPONENT(Beacon)

    static inline ClassEvent<int> Signalled;
    // The value in braces is also the one that a scene reset brings back, as the test below checks
    // for both values.
    static inline ClassValue<bool> Lit{false};
    static inline ClassValue<std::string> Owner{"nobody"};

    // Sums the raised numbers and belongs to the instance, so a new Beacon starts from 0 whatever
    // the last one heard.
    int Heard = 0;

    void OnEnable() override
    {
        // The handler captures this, so it must not stay subscribed beyond the component's enabled
        // time. Dropping it on disable also means that enabling again leaves one handler, not two.
        KeepWhileEnabled(Signalled.Subscribe([this](int n) { Heard += n; }));
    }
};

class ClassStateTest : public tidewood::test::SceneFixture
{
};

TEST_F(ClassStateTest, ClassWideEventsAndValuesAreCleanInTheNextLoadedScene)
{
    Beacon& beacon = Make("Beacon").AddComponent<Beacon>();
    Beacon::Lit = true;
    Beacon::Owner = "player";
    // A handler left behind by code that forgot to keep its connection's owner in the scene.
    int strayCalls = 0;
    Connection stray = Beacon::Signalled.Subscribe([&](int) { ++strayCalls; });
    Beacon::Signalled.Raise(2);
    EXPECT_EQ(beacon.Heard, 2);
    EXPECT_EQ(strayCalls, 1);
    EXPECT_EQ(Beacon::Signalled.HandlerCount(), 2u);

    // From here on beacon is not read again, as it belonged to the scene that is now gone; stray
    // is a local and lives on, which is the case under test.
    ResetScene();
    EXPECT_EQ(Beacon::Signalled.HandlerCount(), 0u);
    EXPECT_FALSE(Beacon::Lit);
    EXPECT_EQ(Beacon::Owner.Get(), "nobody");
    // With the stray handler still subscribed, this raise would take strayCalls to 2.
    Beacon::Signalled.Raise(5);
    EXPECT_EQ(strayCalls, 1);
    EXPECT_FALSE(stray.Connected());

    Beacon& next = Make("Beacon").AddComponent<Beacon>();
    Beacon::Signalled.Raise(3);
    EXPECT_EQ(next.Heard, 3);
    EXPECT_EQ(Beacon::Signalled.HandlerCount(), 1u);
}

TEST_F(ClassStateTest, AComponentThatDropsItsConnectionsOnDisableStopsHearing)
{
    Beacon& beacon = Make("Beacon").AddComponent<Beacon>();
    beacon.GetGameObject().SetActive(false);
    Beacon::Signalled.Raise(1);
    EXPECT_EQ(beacon.Heard, 0);
    EXPECT_EQ(Beacon::Signalled.HandlerCount(), 0u);

    beacon.GetGameObject().SetActive(true);
    Beacon::Signalled.Raise(1);
    // The raise made while the object was inactive is not delivered later, so the sum is 1 and not
    // 2.
    EXPECT_EQ(beacon.Heard, 1);
}

} // namespace
