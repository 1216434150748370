#pragma once
// A small visitor world loaded through the real asset database: a flat 60 x 60 ground baked into a
// navigation mesh, the locator with both zones' visitor pools, exits and tuning, and whatever
// queues and facilities a test adds. Visitors are Forest or Beach templates with a navigation
// agent and idle, walk and sit clips. Their stopping distance exceeds their radius: two visitors
// sent to one point (the exit) shoulder each other a radius off it, and both must still arrive.
//
//   Forest exit (20, 0, 0), Beach exit (-20, 0, 0).
//   Zone tuning: house level 0 takes HouseCapacity visitors, table level 0 takes TableCapacity;
//   one burger fills either; a use lasts far longer than any test.

#include "game/core/game_object_pool.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/facility.h"
#include "game/facilities/visitor_queue.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_system.h"
#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <fmt/format.h>
#include <functional>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <string>

namespace tidewood::test
{

class VisitorScene : public SceneFixture
{
protected:
    static constexpr glm::vec3 ForestExit{20.0f, 0.0f, 0.0f};
    static constexpr glm::vec3 BeachExit{-20.0f, 0.0f, 0.0f};

    VisitorScene() { RegisterAllTypes(); }

    /// A queue object at `position` (its line runs toward -Z), newcomers appearing `spawn` away.
    static std::string Queue(const std::string& name, const std::string& zone, int capacity,
                             glm::vec3 position, glm::vec3 spawn = {0.0f, 0.0f, -6.0f})
    {
        return "{ \"name\": \"" + name + "\", \"transform\": { \"position\": " + Vec(position) +
               " }, \"components\": [ { \"type\": \"VisitorQueue\", \"Capacity\": " +
               std::to_string(capacity) + ", \"ZoneType\": \"" + zone +
               "\", \"GapBetweenVisitors\": 1.0, \"NewVisitorSpawnPosition\": " + Vec(spawn) + " } ] }";
    }

    /// A house of `type` at `position`; visitors walk to its child "Door", 2 in front of it.
    static std::string House(const std::string& name, const std::string& type, glm::vec3 position)
    {
        return "{ \"name\": \"" + name + "\", \"transform\": { \"position\": " + Vec(position) +
               " }, \"components\": [ { \"type\": \"Facility\", \"Type\": \"" + type +
               "\", \"PathfindingTarget\": \"/" + name + "/Door\", \"MoneyStackReference\": \"/" + name +
               "\" }, { \"type\": \"MoneyStack\" }, { \"type\": \"BoxCollider\", \"IsTrigger\": true } ], "
               "\"children\": [ { \"name\": \"Door\", \"transform\": { "
               "\"position\": [0, 0, -2] "
               "} } ] }";
    }

    /// A Forest table at `position` with seats at the given local points, in anchor order.
    static std::string Table(const std::string& name, glm::vec3 position, const std::vector<glm::vec3>& seats)
    {
        std::string anchors;
        std::string children;
        for (std::size_t i = 0; i < seats.size(); ++i)
        {
            const std::string seat = "Seat" + std::to_string(i);
            anchors += (i ? ", \"/" : "\"/") + name + "/" + seat + "\"";
            children += std::string(i ? ", " : "") + "{ \"name\": \"" + seat +
                        "\", \"transform\": { \"position\": " + Vec(seats[i]) +
                        ", \"rotation\": [0, 90, 0] } }";
        }
        return "{ \"name\": \"" + name + "\", \"transform\": { \"position\": " + Vec(position) +
               " }, \"components\": [ { \"type\": \"Facility\", \"Type\": \"TableForest\", "
               "\"PathfindingTarget\": \"/" +
               name + "\", \"MoneyStackReference\": \"/" + name + "\", \"VisitorAnchors\": [" + anchors +
               "] }, { \"type\": \"MoneyStack\" }, { \"type\": \"BoxCollider\", \"IsTrigger\": true } ], "
               "\"children\": [" +
               children + "] }";
    }

    /// Writes the content and loads the scene with `objects` (JSON objects, comma-separated) after the
    /// ground, the services and the pools.
    void Load(const std::string& objects, int houseCapacity = 2, int tableCapacity = 2)
    {
        WriteContent(houseCapacity, tableCapacity);
        Content.Write("main.scene.json", R"({ "objects": [
            { "name": "Ground", "components": [ { "type": "NavMeshSurface", "Size": [60, 60] } ] },
            { "name": "Services", "components": [ { "type": "Locator",
                "ForestVisitorPool": "/ForestVisitors", "BeachVisitorPool": "/BeachVisitors",
                "ForestVisitorExitPoint": "/ForestExit", "BeachVisitorExitPoint": "/BeachExit",
                "ForestData": "data/zone.zone.json", "BeachData": "data/zone.zone.json",
                "PoolMoney": "/Money" } ] },
            { "name": "Money", "components": [ { "type": "GameObjectPool",
                "Prefabs": ["prefabs/money.prefab.json"] } ] },
            { "name": "ForestVisitors", "components": [ { "type": "GameObjectPool",
                "Prefabs": ["prefabs/visitor_forest.prefab.json"] } ] },
            { "name": "BeachVisitors", "components": [ { "type": "GameObjectPool",
                "Prefabs": ["prefabs/visitor_beach.prefab.json"] } ] },
            { "name": "ForestExit", "transform": { "position": [20, 0, 0] } },
            { "name": "BeachExit", "transform": { "position": [-20, 0, 0] } })" +
                                             std::string(objects.empty() ? "" : ", ") + objects + "] }");
        const platform::LoadStatus status = Content.LoadScene(GetScene());
        ASSERT_TRUE(status.Ok()) << status.Message();
    }

    template <class T> T& Get(const std::string& path)
    {
        platform::GameObject* go = GetScene().Find(path);
        EXPECT_NE(go, nullptr) << path;
        T* c = go ? go->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    game::GameObjectPool& ForestPool() { return Get<game::GameObjectPool>("/ForestVisitors"); }
    game::GameObjectPool& BeachPool() { return Get<game::GameObjectPool>("/BeachVisitors"); }
    platform::NavigationSystem& Navigation() { return GetScene().System<platform::NavigationSystem>(); }

    static platform::NavMeshAgent& Agent(game::AIVisitor& v)
    {
        return *v.GetGameObject().GetComponent<platform::NavMeshAgent>();
    }
    static glm::vec3 Position(const game::AIVisitor& v) { return v.GetTransform().Position(); }
    static bool Active(const game::AIVisitor& v) { return v.GetGameObject().ActiveInHierarchy(); }
    static platform::ClipAnimation& Clips(game::AIVisitor& v) { return *v.AnimationReference; }

    /// Steps frames of `dt` until `done` holds after one; the frames taken, or -1 after `maxFrames`.
    int StepUntil(const std::function<bool()>& done, int maxFrames, float dt = 0.125f)
    {
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            Step(1, dt);
            if (done())
                return frame;
        }
        return -1;
    }

    static std::string Vec(glm::vec3 v)
    {
        // One format call, not a chain of string additions: GCC 12 at -O3 warns falsely (-Wrestrict)
        // about `"literal" + std::string&&`.
        return fmt::format("[{:f}, {:f}, {:f}]", v.x, v.y, v.z);
    }

    TempContent Content;

private:
    void WriteContent(int houseCapacity, int tableCapacity)
    {
        for (const char* clip : {"idle", "walk", "sit"})
            Content.Write(std::string("clips/") + clip + ".clip.json",
                          std::string(R"({ "type": "Clip", "Length": 2, "WrapMode": "Loop" })"));
        Content.Write("prefabs/money.prefab.json", R"({ "name": "Money", "components": [
            { "type": "Resource", "ResourceType": "Money", "RendererInstance": "/" },
            { "type": "MeshRenderer", "Shape": "Box", "Size": [0.4, 0.1, 0.2] } ] })");
        const std::string ladder = R"([{ "Value": 1, "Price": 0 }])";
        const std::string house = R"({ "Capacity": )" + std::to_string(houseCapacity) +
                                  R"(, "UsageDuration": 1000, "RequiredResourceCount": 1 })";
        Content.Write(
            "data/zone.zone.json",
            R"({ "type": "ZoneData", "WoodProductionInterval": )" + ladder + R"(, "WoodProductionLimit": )" +
                ladder + R"(, "BurgerProductionInterval": )" + ladder + R"(, "BurgerProductionLimit": )" +
                ladder + R"(, "CocktailProductionInterval": )" + ladder + R"(, "CocktailProductionLimit": )" +
                ladder + R"(, "HelperMovementSpeed": )" + ladder + R"(, "HelperCarryLimit": )" + ladder +
                R"(, "HouseData": [)" + house + ", " + house + ", " + house +
                R"(], "TableData": [{ "Capacity": )" + std::to_string(tableCapacity) +
                R"(, "UsageDuration": 1000, "RequiredResourceCount": 1 }] })");
        for (const char* zone : {"Forest", "Beach"})
        {
            std::string file =
                std::string("prefabs/visitor_") + (zone[0] == 'F' ? "forest" : "beach") + ".prefab.json";
            Content.Write(file, std::string(R"({ "name": "Visitor", "components": [
                { "type": "AIVisitor", "ZoneType": ")") +
                                    zone + R"(", "AnimationReference": "/",
                  "IdleClip": "clips/idle.clip.json", "WalkClip": "clips/walk.clip.json", "SitClip": "clips/sit.clip.json" },
                { "type": "NavMeshAgent", "Speed": 4, "Acceleration": 40, "Radius": 0.3, "StoppingDistance": 0.5 },
                { "type": "ClipAnimation", "Clips": ["clips/idle.clip.json", "clips/walk.clip.json", "clips/sit.clip.json"],
                  "DefaultClip": "clips/idle.clip.json" } ] })");
        }
    }
};

} // namespace tidewood::test
