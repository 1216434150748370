// A dump names every object by its own path: copies that share a name under one parent (a pool's
// copies of a template) are told apart by their index among those siblings, the same every run.

#include "platform/assets/asset_database.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace
{

class DumpPathTest : public tidewood::test::SceneFixture
{
protected:
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        const nlohmann::json dump = nlohmann::json::parse(platform::DumpToString(GetScene()));
        for (const nlohmann::json& o : dump["objects"])
            paths.push_back(o["path"].get<std::string>());
        return paths;
    }
};

TEST_F(DumpPathTest, CopiesOfOneNameAreNumberedInSiblingOrderAndUniqueNamesStayPlain)
{
    platform::GameObject& pool = Make("HouseBeach0_objects");
    for (int i = 0; i < 2; ++i)
        Make("Roof", &Make("HouseBeach0", &pool));
    Make("Sign", &pool);
    Make("Lamp");
    Make("Lamp");

    const std::vector<std::string> expected = {
        "/HouseBeach0_objects",
        "/HouseBeach0_objects/HouseBeach0[0]",
        "/HouseBeach0_objects/HouseBeach0[0]/Roof",
        "/HouseBeach0_objects/HouseBeach0[1]",
        "/HouseBeach0_objects/HouseBeach0[1]/Roof",
        "/HouseBeach0_objects/Sign",
        "/Lamp[0]",
        "/Lamp[1]",
    };
    EXPECT_EQ(Paths(), expected);
    EXPECT_EQ(Paths(), expected) << "the same scene, the same paths";
}

} // namespace
