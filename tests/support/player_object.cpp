/*
 * Assembles scene JSON as text for a complete player and for the pool of its running puffs.
 * Arguments are pasted in unescaped and nothing is parsed here, so they must already be valid JSON
 * pieces. SmokePool also writes the prefab that its pool refers to.
 */
#include "support/player_object.h"

namespace tidewood::test
{

std::string PlayerObject(const std::string& name, const std::string& position, const std::string& smokePool,
                         const std::string& fields)
{
    // References are scene paths from the root: "Hero" gives "/Hero" and "/Hero/Graphics/Board".
    // Placed under a parent, the object would no longer match them.
    const std::string at = "/" + name;
    return R"({ "name": ")" + name + R"(", "transform": { "position": )" + position + R"( },
        "components": [ { "type": "CharacterMover" }, { "type": "Animator" },
            { "type": "Player", )" +
           fields + R"( "ControllerInstance": ")" + at + R"(", "AnimatorInstance": ")" + at +
           R"(", "GraphicsTransform": ")" + at + R"(/Graphics", "SkateboardInstance": ")" + at +
           R"(/Graphics/Board", )" +
           (smokePool.empty() ? "" : R"("PlayerSmokePool": ")" + smokePool + R"(", )") +
           R"("LeftHandIKTarget": ")" + at + R"(/Graphics/LeftHand", "RightHandIKTarget": ")" + at +
           R"(/Graphics/RightHand", "StackLookatIKTarget": ")" + at +
           R"(/Graphics/LookAt", "ResourceStackPivot": ")" + at + R"(/Pivot" } ],
        "children": [ { "name": "Pivot", "transform": { "position": [0, 1, 0] } },
            { "name": "Graphics", "children": [ { "name": "Board", "active": false },
                { "name": "LeftHand" }, { "name": "RightHand" }, { "name": "LookAt" } ] } ] })";
}

std::string SmokePool(TempContent& content, const std::string& name)
{
    // This path must stay the same as the entry in the pool's "Prefabs" below.
    content.Write("prefabs/puff.prefab.json", R"({ "name": "Puff", "components": [
        { "type": "PlayerSmoke", "ScaleAnimationCurve": [[0, 0], [1, 1]] } ] })");
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "GameObjectPool",
        "Prefabs": ["prefabs/puff.prefab.json"] } ] })";
}

} // namespace tidewood::test
