/*
 * Checks how a GameObjectPool hands out, takes back and parents its copies, in a real scene loaded
 * from JSON. The fixture writes two small prefabs; each test calls Load with the pool settings it
 * needs and works on the pool that call returns. Tests then pass objects out and back and compare
 * pointers, names, parents and the pool's two lists, so the order of calls inside a test decides
 * what it expects.
 */
#include "game/core/game_object_pool.h"
#include "game/register.h"
#include "platform/core/scene.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>

namespace
{
using game::GameObjectPool;
using platform::GameObject;

class PoolTest : public tidewood::test::SceneFixture
{
protected:
    PoolTest()
    {
        game::RegisterGameComponents();
        _content.Write("a.prefab.json", R"({ "name": "A" })");
        _content.Write("b.prefab.json", R"({ "name": "B" })");
    }

    // The fields are pasted as raw JSON after the type and its comma, so they must be one or more
    // complete members with no comma at the end. The returned pool belongs to the scene.
    GameObjectPool& Load(const std::string& poolFields)
    {
        _content.Write("main.scene.json", R"({ "objects": [ { "name": "Pool", "components": [
            { "type": "GameObjectPool", )" + poolFields +
                                              R"( } ] }, { "name": "Shelf" } ] })");
        auto status = _content.LoadScene(GetScene());
        EXPECT_TRUE(status.Ok()) << status.Message();
        return *GetScene().Find("/Pool")->GetComponent<GameObjectPool>();
    }

    tidewood::test::TempContent _content;
};

TEST_F(PoolTest, TheMostRecentlyReturnedObjectIsHandedOutFirst)
{
    auto& pool = Load(R"("Prefabs": ["a.prefab.json"])");
    GameObject* a = pool.EnableOrCreateObject();
    GameObject* b = pool.EnableOrCreateObject();
    ASSERT_NE(a, b);
    pool.DisableObject(a);
    pool.DisableObject(b);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(pool.EnableOrCreateObject(), b);
    EXPECT_EQ(pool.EnableOrCreateObject(), a);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(pool.EnabledList, (std::vector<GameObject*>{b, a}));
    EXPECT_TRUE(pool.DisabledList.empty());
}

TEST_F(PoolTest, InOrderCopiesCycleThroughTheTemplatesAndReuseDoesNotAdvanceTheCycle)
{
    auto& pool = Load(R"("CreatePrefabsInOrder": true, "Prefabs": ["a.prefab.json", "b.prefab.json"])");
    std::vector<std::string> names;
    GameObject* first = pool.EnableOrCreateObject();
    names.push_back(first->Name());
    // A was made first, so the cycle stands at B. Handing A out again must leave it there: the
    // three new copies are then B, A, B.
    pool.DisableObject(first);
    EXPECT_EQ(pool.EnableOrCreateObject(), first); // reuse, no new copy
    for (int i = 0; i < 3; ++i)
        names.push_back(pool.EnableOrCreateObject()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A", "B"}));
}

TEST_F(PoolTest, OneTemplateNeverDrawsARandomNumber)
{
    auto& pool = Load(R"("Prefabs": ["a.prefab.json"])");
    // Seeded after the load, so draws made while loading don't count. The next number matches a
    // fresh generator's first only if the pool drew none.
    GetScene().GetRandom().Seed(7);
    for (int i = 0; i < 3; ++i)
        pool.EnableOrCreateObject();
    platform::RandomSource fresh(7);
    EXPECT_EQ(GetScene().GetRandom().NextU32(), fresh.NextU32());
}

TEST_F(PoolTest, RandomTemplateChoiceUsesTheScenesGenerator)
{
    auto& pool = Load(R"("Prefabs": ["a.prefab.json", "b.prefab.json"])");
    int a = 0;
    // No copy is returned, so each of the 40 calls makes a new one. An even choice gives about 20
    // of A; 6 to 34 pass.
    for (int i = 0; i < 40; ++i)
        a += pool.EnableOrCreateObject()->Name() == "A";
    EXPECT_GT(a, 5);
    EXPECT_LT(a, 35);
}

TEST_F(PoolTest, CopiesGoUnderTheHolderOrTheGivenParentAndKeepTheirParentWhenReused)
{
    auto& pool = Load(R"("Prefabs": ["a.prefab.json"])");
    GameObject* held = pool.EnableOrCreateObject();
    ASSERT_NE(held->GetTransform().Parent(), nullptr);
    EXPECT_EQ(held->GetTransform().Parent()->GetGameObject().Path(), "/Pool_objects");

    platform::Transform& shelf = GetScene().Find("/Shelf")->GetTransform();
    GameObject* placed = pool.EnableOrCreateObject(true, &shelf);
    EXPECT_EQ(placed->GetTransform().Parent(), &shelf);
    pool.DisableObject(placed);
    // The flag decides, not the null: false leaves the reused copy on the shelf, while true with
    // null, further down, puts a copy at the scene root.
    GameObject* again = pool.EnableOrCreateObject(false, nullptr);
    EXPECT_EQ(again, placed);
    EXPECT_EQ(again->GetTransform().Parent(), &shelf);

    // The holder is made once.
    pool.EnableOrCreateObject();
    EXPECT_EQ(GetScene().FindAll("/Pool_objects").size(), 1u);

    GameObject* rooted = pool.EnableOrCreateObject(true, nullptr);
    EXPECT_EQ(rooted->GetTransform().Parent(), nullptr);
}

TEST_F(PoolTest, DisableAllObjectsReturnsEverythingInReverseHandOutOrder)
{
    auto& pool = Load(R"("Prefabs": ["a.prefab.json"])");
    GameObject* a = pool.EnableOrCreateObject();
    GameObject* b = pool.EnableOrCreateObject();
    GameObject* c = pool.EnableOrCreateObject();
    pool.DisableAllObjects();
    EXPECT_TRUE(pool.EnabledList.empty());
    EXPECT_EQ(pool.DisabledList, (std::vector<GameObject*>{c, b, a}));
}

} // namespace
