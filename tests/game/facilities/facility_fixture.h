#pragma once
// A small income scene for the facility tests, written as content and loaded through the real
// asset database: the locator with both zones' data, the item, money and visitor pools, walkable
// ground, both zones' expecting lists, a player to pay, and whatever houses, tables and piles a
// test adds.
//
// Forest and Beach house levels (N = goods per filling, C = visitors per use):
//   level 0: N 3 Burger, C 3, use 4 s, income 25    level 1: N 1, C 1, use 0.5 s, income 1
//   level 2: N 1, C 1, use 0.5 s, income 24
// Table level 0: N 2 Cocktail, C 2, use 1 s, income 6.
// Clips: the appear wait lasts 1 s; the call-out clips and the visitor-accept clip last 0.125 s, so
// at frame times of 0.125 s or more each has ended by the next frame and a new play shows.

#include "game/core/game_object_pool.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/world/locator.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/event.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tidewood::test
{

class FacilityFixture : public SceneFixture
{
protected:
    FacilityFixture();
    ~FacilityFixture() override;

    /// Loads the common scene plus `objects` (JSON objects, comma-separated) at the root.
    void Load(const std::string& objects = "");

    /// A house prefab instance named `name` at `position` ("[x, y, z]").
    /// `fields` adds more fields to the instance's Facility (", \"AppearClip\": ...").
    static std::string House(const std::string& name, const std::string& position,
                             const std::string& type = "HouseForest", int level = 0,
                             const std::string& fields = "");
    /// A table prefab instance: two seats, `Seat0` and `Seat1`, beside it.
    static std::string Table(const std::string& name, const std::string& position,
                             const std::string& type = "TableForest");
    /// A lone money pile at `position`: XCount 3, ZCount 2, its glow a hidden child `Glow`.
    static std::string Pile(const std::string& name, const std::string& position);

    game::Facility& FacilityAt(const std::string& path);
    game::MoneyStack& PileAt(const std::string& path);
    game::Locator& Services();

    /// Lands `count` items on `facility`, one frame of `dt` after each, as carriers' flights do.
    void Land(game::Facility& facility, int count, float dt = 0.25f);
    /// Runs a whole house cycle from accepting to paid: stocks, fills and waits out the use and the
    /// evacuation at 0.25 s a frame.
    void RunHouseCycle(game::Facility& house);

    TempContent Content;
};

/// Records, for one facility, its three events and its call-out clip plays in the order they
/// happen: "Expecting", "Satisfied", "Ready" and "clip <name>". A clip play is seen at the event
/// that follows it or at `Poll()`, which tests call after each landing; a visitor-accept play is
/// recorded as "accept" in the animation phase of the frame it played in.
class CycleRecorder
{
public:
    explicit CycleRecorder(game::Facility& facility);

    /// Notes the call-out clips that have started since the last look.
    void Poll();
    /// Takes the entries so far, leaving the log empty.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }

    std::vector<std::string> Log;

private:
    void Note(const char* what);

    game::Facility& _facility;
    std::map<std::string, std::int64_t>
        _seen; ///< clips noted at their start, with the frame they were seen in
    platform::Connections _connections;
};

} // namespace tidewood::test
