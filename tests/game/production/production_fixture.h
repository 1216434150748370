#pragma once
// A small production scene written as content files and loaded through the real asset database:
// the locator and the save/load controller, pools of wood, three house levels and a table, the
// Forest tuning, and whatever stations and sites a test adds. The save file lives in a throw-away
// data folder.

#include "game/core/game_object_pool.h"
#include "game/data/save_data.h"
#include "platform/core/game_object.h"
#include "support/file_fixtures.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tidewood::test
{

class ProductionFixture : public SceneFixture
{
protected:
    /// A wood item drawn as a box this wide and high: the pile spaces its slots by these.
    static constexpr float ItemWidth = 0.5f;
    static constexpr float ItemHeight = 0.25f;

    ProductionFixture();
    ~ProductionFixture() override;

    /// The Forest tuning, with one element per level in each wood ladder.
    void WriteZone(const std::vector<float>& woodIntervals, const std::vector<int>& woodLimits);
    /// Writes the scene from the services, the pools and `objects` (JSON objects, comma separated),
    /// loads it and fails the test when the content is refused.
    void LoadScene(const std::string& objects);
    /// The save file the next load reads.
    void WriteSave(const game::SaveData& data);
    /// The next load starts without a save file.
    void DeleteSave();

    /// JSON of a wood station at `x`, turned 90 degrees, whose pile origin is its child "Pile".
    static std::string StationJson(const std::string& name, float x);
    /// JSON of a building site of `type` needing `requiredWood`, at (x, 0, z).
    static std::string SiteJson(const std::string& name, const std::string& type, int requiredWood, float x,
                                float z);

    template <class T> T& Get(const std::string& path)
    {
        platform::GameObject* object = GetScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
    game::GameObjectPool& Pool(const std::string& name)
    {
        return Get<game::GameObjectPool>("/Pools/" + name);
    }

    TempContent Content;
    TempFolder DataFolder;
};

} // namespace tidewood::test
