// Components of one size lie side by side in the order they were made, and a destroyed one's
// memory serves the next of its size.

#include "platform/core/component_arena.h"
#include "support/scene_fixture.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace platform;

class Ticker final : public Component
{
public:
    TIDEWOOD_COMPONENT(Ticker)
    void Update() override { ++Ticks; }
    int Ticks = 0;
};

/// Ticker's size, another kind.
class Tocker final : public Component
{
public:
    TIDEWOOD_COMPONENT(Tocker)
    void Update() override { ++Tocks; }
    int Tocks = 0;
};

class ComponentArenaTest : public tidewood::test::SceneFixture
{
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool OnOwnHeap = true; // the sanitizer watches each component on its own
#else
constexpr bool OnOwnHeap = false;
#endif

/// How many of `made` follow the one made before them directly in memory.
template <class T> int DirectNeighbours(const std::vector<T*>& made)
{
    const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    constexpr std::size_t Align = alignof(std::max_align_t);
    constexpr std::size_t Slot = (sizeof(T) + Align - 1) / Align * Align;
    int neighbours = 0;
    for (std::size_t i = 1; i < made.size(); ++i)
        neighbours += address(made[i]) - address(made[i - 1]) == Slot ? 1 : 0;
    return neighbours;
}

TEST_F(ComponentArenaTest, ComponentsOfOneSizeLieSideBySideAndAGoneOnesPlaceIsTakenAgain)
{
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 8; ++i)
        tickers.push_back(&Make("Object").AddComponent<Ticker>());
    Step(2);
    for (const Ticker* t : tickers)
        EXPECT_EQ(t->Ticks, 2);
    if (OnOwnHeap)
        GTEST_SKIP() << "sanitizer build: components come from the heap";

    // Between the objects' own allocations, the components still follow one another.
    EXPECT_GE(DirectNeighbours(tickers), 6) << "at most one step into a new block";

    // Straight from the arena: a slot given back is the next one handed out.
    void* a = detail::AllocateComponent(sizeof(Ticker));
    detail::FreeComponent(a, sizeof(Ticker));
    void* b = detail::AllocateComponent(sizeof(Ticker));
    EXPECT_EQ(a, b);
    detail::FreeComponent(b, sizeof(Ticker));
    // Beyond the arena's sizes the heap serves, and takes it back.
    void* big = detail::AllocateComponent(4096);
    ASSERT_NE(big, nullptr);
    detail::FreeComponent(big, 4096);
}

TEST_F(ComponentArenaTest, KindsOfOneSizeKeepToTheirOwnBlocksAndAGoneOnesPlaceServesItsKind)
{
    static_assert(sizeof(Ticker) == sizeof(Tocker));
    if (OnOwnHeap)
        GTEST_SKIP() << "sanitizer build: components come from the heap";
    // Made in turns, as a scene's objects carry several kinds: each kind's still follow one another.
    std::vector<Ticker*> tickers;
    std::vector<Tocker*> tockers;
    for (int i = 0; i < 8; ++i)
    {
        tickers.push_back(&Make("Object").AddComponent<Ticker>());
        tockers.push_back(&Make("Object").AddComponent<Tocker>());
    }
    EXPECT_GE(DirectNeighbours(tickers) + DirectNeighbours(tockers), 12)
        << "at most one step into a new block for each kind";

    // A destroyed ticker's place goes to the next ticker, not to a tocker.
    void* gone = tickers[3];
    GetScene().Destroy(tickers[3]->GetGameObject());
    Step(1);
    EXPECT_NE(static_cast<void*>(&Make("Object").AddComponent<Tocker>()), gone);
    EXPECT_EQ(static_cast<void*>(&Make("Object").AddComponent<Ticker>()), gone);
}

} // namespace
