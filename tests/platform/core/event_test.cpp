// Events: what handlers may do while the event is being raised, and connections that outlive it.

#include "platform/core/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace platform;
using ::testing::ElementsAre;

TEST(EventTest, HandlersAreCalledInSubscriptionOrderWithTheRaisedArguments)
{
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    // Builds a handler that holds who by value, since the parameter is gone once note returns, and
    // calls by reference, so that all handlers write to one list.
    auto note = [&](const char* who)
    { return [&calls, who](int n, const std::string& s) { calls.push_back(who + s + std::to_string(n)); }; };
    Connection first = event.Subscribe(note("first "));
    Connection second = event.Subscribe(note("second "));

    event.Raise(7, "x");
    EXPECT_THAT(calls, ElementsAre("first x7", "second x7"));
    EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(EventTest, DroppingAConnectionUnsubscribesAndMovingOneKeepsTheHandler)
{
    Event<> event;
    int calls = 0;
    Connection a = event.Subscribe([&] { ++calls; });
    // The handler now belongs to b alone; a is left unconnected, so its end does not unsubscribe
    // anything.
    Connection b = std::move(a);
    EXPECT_FALSE(a.Connected());
    EXPECT_TRUE(b.Connected());
    event.Raise();
    EXPECT_EQ(calls, 1);

    b = event.Subscribe([&] { calls += 10; }); // assigning over a connection drops the old handler
    event.Raise();
    // Only the new handler ran: 1 + 10 = 11, where a surviving old one would have made it 12.
    EXPECT_EQ(calls, 11);

    b.Disconnect();
    event.Raise();
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(event.HandlerCount(), 0u);
}

TEST(EventTest, AHandlerThatDropsItsOwnConnectionRunsOnceAndTheOthersStillRun)
{
    Event<> event;
    std::vector<std::string> calls;
    // Declared before it is assigned, because the handler captures it by reference and needs it
    // only once the event is raised.
    Connection self;
    Connection before = event.Subscribe([&] { calls.push_back("before"); });
    self = event.Subscribe(
        [&]
        {
            calls.push_back("self");
            self.Disconnect();
        });
    Connection after = event.Subscribe([&] { calls.push_back("after"); });

    event.Raise();
    event.Raise();
    // The first raise reaches all three handlers, the second only the two that remain.
    EXPECT_THAT(calls, ElementsAre("before", "self", "after", "before", "after"));
    EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(EventTest, AHandlerThatDropsALaterHandlerStopsItWithinTheSameRaise)
{
    Event<> event;
    std::vector<std::string> calls;
    Connection later;
    Connection earlier = event.Subscribe(
        [&]
        {
            calls.push_back("earlier");
            later.Disconnect();
        });
    // Subscribed second on purpose: the drop has to hit a handler that this raise has not reached
    // yet.
    later = event.Subscribe([&] { calls.push_back("later"); });

    event.Raise();
    EXPECT_THAT(calls, ElementsAre("earlier"));
}

TEST(EventTest, AHandlerThatDropsAnEarlierHandlerLeavesTheRestOfTheRaiseIntact)
{
    Event<> event;
    std::vector<std::string> calls;
    Connection first = event.Subscribe([&] { calls.push_back("first"); });
    Connection dropper = event.Subscribe(
        [&]
        {
            calls.push_back("dropper");
            // The dropped handler stands before the running one, so a list that closed the gap at
            // once would make the raise skip "last". The second raise disconnects again, with
            // nothing left to drop.
            first.Disconnect();
        });
    Connection last = event.Subscribe([&] { calls.push_back("last"); });

    event.Raise();
    event.Raise();
    EXPECT_THAT(calls, ElementsAre("first", "dropper", "last", "dropper", "last"));
}

TEST(EventTest, AHandlerSubscribedDuringARaiseIsFirstCalledByTheNextRaise)
{
    Event<int> event;
    std::vector<int> lateCalls;
    // Keeps the new connections alive past the handler; a connection that is let go would
    // unsubscribe at once.
    std::vector<Connection> added;
    Connection adder = event.Subscribe(
        [&](int n)
        {
            // Many subscriptions: the slot list grows under the running handler.
            if (n == 1)
                for (int i = 0; i < 100; ++i)
                    added.push_back(event.Subscribe(
                        [&lateCalls, i](int m)
                        {
                            if (i == 0)
                                lateCalls.push_back(m);
                        }));
        });

    // Raising 1 triggers the subscriptions, and raising 2 does not, so the hundred are added just
    // once. Only the one with i == 0 records, which leaves a single 2 in the list.
    event.Raise(1);
    EXPECT_TRUE(lateCalls.empty());
    event.Raise(2);
    EXPECT_THAT(lateCalls, ElementsAre(2));
    // The adder plus the hundred handlers it subscribed.
    EXPECT_EQ(event.HandlerCount(), 101u);
}

TEST(EventTest, AConnectionDroppedAfterTheEventIsClearedIsHarmless)
{
    Event<> event;
    int calls = 0;
    Connection old = event.Subscribe([&] { ++calls; });
    event.Clear();
    EXPECT_EQ(event.HandlerCount(), 0u);
    EXPECT_FALSE(old.Connected());

    Connection fresh = event.Subscribe([&] { calls += 10; });
    old.Disconnect(); // must not reach the new handler, whatever its id
    event.Raise();
    // The old handler would have added 1, and a fresh one lost to old.Disconnect would have left
    // 0.
    EXPECT_EQ(calls, 10);
    EXPECT_TRUE(fresh.Connected());
}

TEST(EventTest, AConnectionThatOutlivesItsEventIsHarmless)
{
    // Declared outside the block, so that it outlives the event destroyed at the block's end.
    Connection survivor;
    {
        auto event = std::make_unique<Event<>>();
        survivor = event->Subscribe([] {});
        EXPECT_TRUE(survivor.Connected());
    }
    EXPECT_FALSE(survivor.Connected());
    survivor.Disconnect();
}

TEST(EventTest, AConnectionsBagDropsEveryHandlerOnClearAndWhenItGoes)
{
    Event<> a;
    Event<int> b;
    int calls = 0;
    {
        // The bag lives in an inner block while both events live outside it, so the counts after
        // the block show what its destructor did. One bag holds connections to events with
        // different argument types.
        Connections bag;
        EXPECT_TRUE(bag.Empty());
        bag += a.Subscribe([&] { ++calls; });
        bag.Add(b.Subscribe([&](int) { ++calls; }));
        EXPECT_FALSE(bag.Empty());
        a.Raise();
        b.Raise(0);
        EXPECT_EQ(calls, 2);

        bag.Clear();
        EXPECT_TRUE(bag.Empty());
        a.Raise();
        b.Raise(0);
        EXPECT_EQ(calls, 2);

        // A cleared bag can be filled again. This connection is not cleared by hand, so only the
        // bag's end can drop it.
        bag += a.Subscribe([&] { ++calls; });
    }
    a.Raise();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(a.HandlerCount(), 0u);
}

TEST(EventTest, AHandlerMayRaiseAnotherEvent)
{
    Event<> outer;
    Event<int> inner;
    std::vector<std::string> calls;
    Connection o = outer.Subscribe(
        [&]
        {
            calls.push_back("outer");
            // The inner raise runs to its end inside the outer handler, before outer.Raise
            // returns.
            inner.Raise(3);
        });
    // Subscribed after the handler that raises inner, which is fine because nothing is raised
    // before both are in place.
    Connection i = inner.Subscribe([&](int n) { calls.push_back("inner " + std::to_string(n)); });

    outer.Raise();
    EXPECT_THAT(calls, ElementsAre("outer", "inner 3"));
}

} // namespace
