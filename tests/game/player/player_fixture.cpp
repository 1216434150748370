/*
 * Builds a small playable scene as JSON, writes it with its tuning data and prefabs into the
 * test's content folder, loads it, and then lets a test press, drag and step through it. The
 * constructor fills editable defaults, and nothing reaches the disk until Load, so a test changes
 * the field and tuning objects or appends to Extra first. Load also looks up the player and the
 * joystick, on which the later helpers depend. Parts of the scene refer to each other by path
 * strings, so a renamed object must be renamed in every path that names it.
 */
#include "player_fixture.h"

#include "game/core/game_object_pool.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/animator.h"
#include "platform/services/persistent_data.h"
#include "support/registration.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{
using json = nlohmann::json;

json Vec(glm::vec3 v)
{
    return json::array({v.x, v.y, v.z});
}

// The position is relative to the parent object, and the name becomes one segment of the path by
// which other components refer to this object.
json Obj(const std::string& name, json components = json::array(), json children = json::array(),
         glm::vec3 position = glm::vec3{0.0f})
{
    return {{"name", name},
            {"transform", {{"position", Vec(position)}}},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

/// A widget placed by its centre, in canvas units from the canvas's bottom left.
json Rect(glm::vec2 centre, glm::vec2 size)
{
    // With both anchors in the bottom left corner the anchored position is a plain canvas
    // coordinate. The hoverboard button at (900, 150) with size 160 covers x from 820 to 980 and y
    // from 70 to 230.
    return {{"type", "UiRect"},
            {"AnchorMin", {0, 0}},
            {"AnchorMax", {0, 0}},
            {"Pivot", {0.5, 0.5}},
            {"AnchoredPosition", {centre.x, centre.y}},
            {"SizeDelta", {size.x, size.y}}};
}

json Pool(const std::string& name, const std::string& prefab)
{
    return Obj(name, json::array({{{"type", "GameObjectPool"}, {"Prefabs", json::array({prefab})}}}));
}

// Height goes into the y of the bounds scale, so wood at 0.25 is half as tall as a burger at 0.5.
// The item has no renderer of its own; Load adds one for money only.
json Item(const std::string& name, const std::string& kind, float height)
{
    const json resource = {{"type", "Resource"},
                           {"ResourceType", kind},
                           {"MovementCurve", {{0, 0}, {1, 1}}},
                           {"RendererBoundsScale", {0.3, height, 0.3}}};
    return {{"name", name}, {"components", json::array({resource})}};
}

// A ladder with a single free step. The value is taken as json so that a whole number such as 8
// stays an integer while 3.0 stays a float.
json Ladder(json value)
{
    // The explicit array call keeps this a list of one object; bare braces leave it to the json
    // library to choose between a list and an object.
    return json::array({{{"Value", value}, {"Price", 0}}});
}

// The progress bar draws with the mesh renderer on its own object and finds it through the owner's
// path, so the result must be a direct child of that owner.
json Bar(const std::string& owner)
{
    return Obj("Bar", {{{"type", "ProgressBar"}, {"RendererInstance", owner + "/Bar"}},
                       {{"type", "MeshRenderer"}, {"Shape", "Plane"}, {"Size", {2, 1, 0.3}}}});
}
} // namespace

// Prepares the defaults only; each Load writes them out as they stand at that moment.
PlayerFixture::PlayerFixture()
{
    RegisterAllTypes();
    DataFolder = Content.Root() / "data-folder";
    std::filesystem::create_directories(DataFolder);
    // The override is static and so shared by the whole test process, which is why the destructor
    // has to clear it.
    platform::PersistentData::SetFolderOverride(DataFolder);

    PlayerFields = {{"type", "Player"},
                    {"JoystickInstance", "/UI/Joystick"},
                    {"ControllerInstance", "/Player"},
                    {"AnimatorInstance", "/Player"},
                    {"GraphicsTransform", "/Player/Graphics"},
                    {"SkateboardInstance", "/Player/Graphics/Hoverboard"},
                    {"PlayerSmokePool", "/Pools/Smoke"},
                    {"LeftHandIKTarget", "/Player/Graphics/LeftHandTarget"},
                    {"RightHandIKTarget", "/Player/Graphics/RightHandTarget"},
                    {"StackLookatIKTarget", "/Player/Graphics/StackLookAt"},
                    {"SkateTiltIntensity", 1.0},
                    {"RunRotationPerSecond", 720.0},
                    {"SkateRotationPerSecond", 80.0}, // 10 degrees in a frame of 1/8 s
                    {"ResourceStackPivot", "/Player/Graphics/StackPivot"},
                    {"ResourceCollectionInterval", 0.25},
                    {"ResourceDropInterval", 0.25},
                    {"StandStillDurationToStartBuilding", 0.5},
                    {"BuildProgressInterval", 0.25}};
    // Range is in canvas units, two to a pixel in the joystick tests: a drag of 25 pixels is 50
    // units, and 50 / 100 gives a value of 0.5.
    JoystickFields = {{"type", "Joystick"},
                      {"Enabled", true},
                      {"JoystickBackgroundTransform", "/UI/Joystick/Ring"},
                      {"JoystickThumbTransform", "/UI/Joystick/Knob"},
                      {"JoystickBackgroundImage", "/UI/Joystick/Ring"},
                      {"JoystickThumbImage", "/UI/Joystick/Knob"},
                      {"StartsHidden", false},
                      {"Range", 100.0},
                      {"Normalized", false},
                      {"FadeInDuration", 0.0},
                      {"FadeOutDuration", 0.0},
                      {"ActiveAlpha", 1.0},
                      {"InactiveAlpha", 0.5}};
    // Speed and carry limit have two steps each, the first free and the second at a price of 20,
    // so an upgrade has somewhere to go.
    PlayerTuning = {{"type", "PlayerData"},
                    {"MovementSpeed", {{{"Value", 4.0}, {"Price", 0}}, {{"Value", 6.0}, {"Price", 20}}}},
                    {"SkateExtraSpeed", 4.0},
                    {"CarryLimit", {{{"Value", 3}, {"Price", 0}}, {{"Value", 10}, {"Price", 20}}}},
                    {"HoverboardPrice", 10}};
    // The json is copied into each entry below, so a later change to one house entry in
    // ForestTuning leaves the others as they are.
    const json house = {{"Price", 0},
                        {"Capacity", 1},
                        {"UsageDuration", 1.0},
                        {"IncomePerUsage", 4},
                        {"RequiredResourceType", "Burger"},
                        {"RequiredResourceCount", 2}};
    // Scene names this file for the Beach zone as well, so a change here reaches both zones. The
    // interval of 1/64 s is exact in binary, so adding it up brings in no rounding.
    ForestTuning = {{"type", "ZoneData"},
                    {"WoodProductionInterval", Ladder(1.0 / 64.0)},
                    {"WoodProductionLimit", Ladder(8)},
                    {"BurgerProductionInterval", Ladder(1.0 / 64.0)},
                    {"BurgerProductionLimit", Ladder(8)},
                    {"CocktailProductionInterval", Ladder(1.0 / 64.0)},
                    {"CocktailProductionLimit", Ladder(8)},
                    {"HelperMovementSpeed", Ladder(3.0)},
                    {"HelperCarryLimit", Ladder(3)},
                    {"HouseData", {house, house, house}},
                    {"TableData", {house}}};
}

PlayerFixture::~PlayerFixture()
{
    // The save writer must finish before the data folder goes with the content.
    ResetScene();
    // This comes after the reset, so that a save still being written lands in this fixture's
    // folder and not in the default one.
    platform::PersistentData::SetFolderOverride({});
}

// Wraps the given components in a tagged object with a trigger box. The box is centred one unit
// up, so a height of 2 covers 0 to 2 above the object's origin.
PlayerFixture::json PlayerFixture::Zone(const std::string& name, const std::string& tag, glm::vec3 position,
                                        json components, json children, glm::vec3 size)
{
    // Appended last, so the caller's components keep their indices.
    components.push_back(
        json{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", Vec(size)}, {"Center", {0, 1, 0}}});
    json zone = Obj(name, std::move(components), std::move(children), position);
    zone["tag"] = tag;
    return zone;
}

// The producer serves as its own spawn point and stack parent. Its path is built from the name
// alone, so the object has to sit at the top level of the scene, as entries of Extra do.
PlayerFixture::json PlayerFixture::Producer(const std::string& name, game::ResourceTypes type,
                                            glm::vec3 position)
{
    const std::string path = "/" + name;
    const json producer = {{"type", "ResourceProducer"},
                           {"ZoneDataReference", "data/forest.zone.json"},
                           {"ResourceType", std::string(platform::EnumName(type))},
                           {"SpawnPoint", path},
                           {"StackParent", path}};
    return Zone(name, "resource_producer", position, json::array({producer}));
}

// Both points are given in scene coordinates. The site must be a top-level object, since its bar
// and exit are found under a path made from its name.
PlayerFixture::json PlayerFixture::Site(const std::string& name, glm::vec3 position, int requiredWood,
                                        glm::vec3 exit)
{
    const std::string path = "/" + name;
    const json site = {{"type", "BuildingSite"},
                       {"BuildingType", "HouseForest"},
                       {"RequiredWood", requiredWood},
                       {"Bar", path + "/Bar"},
                       {"ExitPointWhenBuilt", path + "/Exit"}};
    // The exit is a child and therefore stored relative to the site: a site at (4, 0, 0) with an
    // exit at (4, 0, -3) stores (0, 0, -3).
    return Zone(name, "building_site", position, json::array({site}),
                json::array({Bar(path), Obj("Exit", json::array(), json::array(), exit - position)}));
}

// Used for houses placed in the scene and, with its paths rewritten by Load, for the house prefab.
// The pile is a child, so for a house at (6, 0, 2) it lies at (6, 0, -1).
PlayerFixture::json PlayerFixture::House(const std::string& name, glm::vec3 position)
{
    return Obj(name,
               json::array({{{"type", "Facility"},
                             {"Type", "HouseForest"},
                             {"PathfindingTarget", "/" + name},
                             {"MoneyStackReference", "/" + name + "/Money"}}}),
               // Its pile behind it, out of the way of the drop-off in front.
               json::array({Zone("Money", "money_stack", glm::vec3{0.0f, 0.0f, -3.0f},
                                 json::array({{{"type", "MoneyStack"}}}))}),
               position);
}

// The zone and its house are separate objects, so the house is passed as a full path such as
// "/House" and not derived from the zone's name.
PlayerFixture::json PlayerFixture::Dropoff(const std::string& name, const std::string& housePath,
                                           glm::vec3 position)
{
    return Zone(name, "resource_dropoff_zone", position,
                json::array({{{"type", "ResourceDropoffZone"}, {"FacilityReference", housePath}}}));
}

PlayerFixture::json PlayerFixture::Bin(const std::string& name, glm::vec3 position)
{
    const std::string path = "/" + name;
    return Zone(name, "resource_waster", position,
                json::array({{{"type", "Trashcan"}, {"ProgressBarReference", path + "/Bar"}}}),
                json::array({Bar(path)}));
}

// Reads PlayerFields, JoystickFields and Extra at the time of the call, so edits made after Load
// have no effect until the next Load.
PlayerFixture::json PlayerFixture::Scene() const
{
    json objects = json::array();
    // Both zones read the forest data file, and the three house entries share one pool, so neither
    // can be told apart in this scene.
    objects.push_back(
        Obj("Services", json::array({{{"type", "Locator"},
                                      {"SaveLoadInstance", "/Services"},
                                      {"PlayerInstance", "/Player"},
                                      {"FollowCameraInstance", "/Camera"},
                                      {"UICanvas", "/UI"},
                                      {"JoystickInstance", "/UI/Joystick"},
                                      {"PlayerDataInstance", "data/player.data.json"},
                                      {"ForestData", "data/forest.zone.json"},
                                      {"BeachData", "data/forest.zone.json"},
                                      {"PoolWood", "/Pools/Wood"},
                                      {"PoolBurger", "/Pools/Burger"},
                                      {"PoolCocktail", "/Pools/Cocktail"},
                                      {"PoolMoney", "/Pools/Money"},
                                      {"PoolHouseForest", {"/Pools/House", "/Pools/House", "/Pools/House"}},
                                      {"UIBuyHoverboardPanel", "/UI/HoverboardPanel"},
                                      {"MoneyText", "/UI/Money"},
                                      {"PurchaseHoverboardButton", "/UI/HoverboardPanel/Buy"},
                                      {"HoverboardPriceText", "/UI/HoverboardPanel/Price"}},
                                     json{{"type", "SaveLoad"}}})));
    // The player stands at the origin, so the camera starts exactly at its follow offset.
    objects.push_back(
        Obj("Camera",
            json::array({{{"type", "FollowCamera"}, {"FollowTarget", "/Player"}, {"Offset", {0, 10, -8}}}}),
            json::array(), {0, 10, -8}));

    const json image = {{"type", "Image"}, {"RaycastTarget", true}};
    // The method is bound by its name as text, so renaming it on the player breaks the button
    // without a compile error.
    auto button = [](const std::string& method)
    {
        const json call = {{"Target", "/Player"}, {"Method", method}};
        return json{{"type", "Button"}, {"OnClick", {{"Calls", json::array({call})}}}};
    };
    // The stick's images take no raycasts: the ring rests where the finger last pressed, and a new
    // press on it has to start a drag as open ground does.
    auto stickImage = [](const std::string& shape) {
        return json{{"type", "Image"}, {"Shape", shape}, {"RaycastTarget", false}};
    };
    json panel = Obj("HoverboardPanel", json::array(),
                     json::array({Obj("Buy", json::array({Rect({540, 1400}, {300, 120}), image,
                                                          button("OnPurchaseHoverboardButton")})),
                                  Obj("Price", json::array({Rect({540, 1600}, {300, 120}),
                                                            json{{"type", "Text"}, {"Value", "?"}}}))}));
    // The panel starts hidden because the joystick tests take a visible panel as proof of a click.
    panel["active"] = false;
    const json joystick =
        Obj("Joystick", json::array({JoystickFields}),
            json::array({Obj("Ring", json::array({Rect({540, 720}, {200, 200}), stickImage("Ring")})),
                         Obj("Knob", json::array({Rect({540, 720}, {80, 80}), stickImage("Circle")}))}));
    // The player comes before the canvas, as in the shipped scene: creation order alone would run
    // its frame before the joystick's.
    json hoverboard = Obj("Hoverboard");
    hoverboard["active"] = false;
    // These points hang under Graphics, which is itself raised by 0.08, so the stack pivot ends up
    // 1.33 above the player's origin.
    auto point = [](const std::string& name, glm::vec3 position)
    { return Obj(name, json::array(), json::array(), position); };
    // A height of 1.8 around a centre at 0.9 puts the bottom of the shape at the player's origin
    // and its top at 1.8.
    const json mover = {{"type", "CharacterMover"},
                        {"Radius", 0.4},
                        {"Height", 1.8},
                        {"Center", {0, 0.9, 0}},
                        {"SkinWidth", 0.125}};
    const json animator = {
        {"type", "Animator"},
        {"Parameters", json::array({json{{"Name", "joystick_magnitude"}, {"Type", "Float"}},
                                    json{{"Name", "skate_active"}, {"Type", "Bool"}}})},
        {"Layers", json::array({json{{"Name", "Base"}, {"Weight", 1}},
                                json{{"Name", "Carry"}, {"Weight", 0}, {"IKPass", true}}})}};
    const json relay = {{"type", "PlayerAnimatorIK"}, {"PlayerInstance", "/Player"}};
    // The player, mover, animator and relay share one object, which is why the controller and
    // animator fields both name "/Player".
    objects.push_back(Obj("Player", json::array({PlayerFields, mover, animator, relay}),
                          json::array({Obj("Graphics", json::array(),
                                           json::array({hoverboard, point("StackPivot", {0, 1.25, -0.5}),
                                                        point("LeftHandTarget", {-0.25, 1.25, 0.25}),
                                                        point("RightHandTarget", {0.25, 1.25, 0.25}),
                                                        point("StackLookAt", {0, 1.5, -0.5})}),
                                           {0, 0.08, 0})})));

    // The authored money text is no number, so a label that was never refreshed is easy to tell
    // from a balance of 0.
    objects.push_back(Obj(
        "UI", json::array({json{{"type", "Canvas"}}}),
        json::array({joystick,
                     Obj("Money", json::array({Rect({540, 1800}, {300, 100}),
                                               json{{"type", "Text"}, {"Value", "as authored"}}})),
                     Obj("HoverboardButton",
                         json::array({Rect({900, 150}, {160, 160}), image, button("OnHoverboardButton")})),
                     panel})));

    // Each prefab path here must match a file that Load writes.
    objects.push_back(Obj(
        "Pools", json::array(),
        json::array(
            {Pool("Smoke", "prefabs/puff.prefab.json"), Pool("Wood", "prefabs/wood.prefab.json"),
             Pool("Burger", "prefabs/burger.prefab.json"), Pool("Cocktail", "prefabs/cocktail.prefab.json"),
             Pool("Money", "prefabs/money.prefab.json"), Pool("House", "prefabs/house.prefab.json")})));
    for (const json& extra : Extra)
        objects.push_back(extra);
    return {{"objects", objects}};
}

// May be called again after ResetScene, which is how one test runs several configurations; the
// files are rewritten and the cached pointers looked up anew. With clearCaptures false the logs,
// haptics and analytics of the loading itself stay for the test to examine.
void PlayerFixture::Load(bool clearCaptures)
{
    Content.Write("data/player.data.json", PlayerTuning.dump(2));
    Content.Write("data/forest.zone.json", ForestTuning.dump(2));
    Content.Write("prefabs/wood.prefab.json", Item("Wood", "Wood", 0.25f).dump(2));
    Content.Write("prefabs/burger.prefab.json", Item("Burger", "Burger", 0.5f).dump(2));
    Content.Write("prefabs/cocktail.prefab.json", Item("Cocktail", "Cocktail", 0.5f).dump(2));
    json money = Item("Money", "Money", 0.1f);
    // Banknotes need a renderer to be spread out: a pile lays those without one all at its origin.
    money["components"][0]["RendererInstance"] = "/";
    money["components"].push_back(
        json{{"type", "MeshRenderer"}, {"Shape", "Box"}, {"Size", {0.4, 0.1, 0.2}}});
    Content.Write("prefabs/money.prefab.json", money.dump(2));
    // Inside a prefab, paths start at the prefab's own root, so the scene paths made by House are
    // replaced. Index 0 is the Facility, which House lists first.
    json housePrefab = House("House", glm::vec3{0.0f});
    housePrefab["components"][0]["PathfindingTarget"] = "/"; // a prefab's own root
    housePrefab["components"][0]["MoneyStackReference"] = "/Money";
    Content.Write("prefabs/house.prefab.json", housePrefab.dump(2));
    const json puff = {{"type", "PlayerSmoke"}, {"ScaleAnimationCurve", {{0, 0}, {1, 1}}}};
    Content.Write("prefabs/puff.prefab.json",
                  json({{"name", "Puff"}, {"components", json::array({puff})}}).dump(2));
    Content.Write("main.scene.json", Scene().dump(2));

    const platform::LoadStatus status = Content.LoadScene(GetScene());
    // On failure this returns from Load before the player and joystick are looked up.
    ASSERT_TRUE(status.Ok()) << status.Message();
    _player = Object("/Player").GetComponent<game::Player>();
    _joystick = Object("/UI/Joystick").GetComponent<game::Joystick>();
    // One frame runs before the flags are set, so nothing done during start-up can overwrite them.
    // They are forced on even when a test has supplied its own save.
    Step();
    game::SaveLoad::Data().OnboardingCompleted = true;
    game::SaveLoad::Data().HapticEnabled = true;
    // Any error logged while loading or in the first frame fails the test, whether or not the
    // captures are cleared afterwards.
    for (const auto& entry : Logs.Entries())
        EXPECT_NE(entry.Type, platform::LogType::Error) << entry.Message;
    if (!clearCaptures)
        return;
    Logs.Clear();
    Haptics.Clear();
    Analytics.Clear();
}

// Replaces the whole save file; call it before Load if the scene is to start from it. The
// temporary stream closes at the end of the statement, so the bytes are written out on return.
void PlayerFixture::WriteSave(const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(DataFolder / "save.vorn", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

platform::Animator& PlayerFixture::GetAnimator() const
{
    return *_player->AnimatorInstance;
}

// The path must name an object in the loaded scene; the expectation puts a wrong path into the
// test output.
platform::GameObject& PlayerFixture::Object(const std::string& path)
{
    platform::GameObject* object = GetScene().Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
}

void PlayerFixture::PlaceAt(glm::vec3 position)
{
    _player->GetTransform().SetPosition(position);
}

// Puts items straight onto the player's stack in the order given, without collecting them. The
// carry limit is not checked here, so a test can go beyond the 3 of the first step.
void PlayerFixture::Carry(const std::vector<game::ResourceTypes>& kinds)
{
    const game::Locator& locator = *game::Locator::Instance();
    for (game::ResourceTypes kind : kinds)
    {
        // Every kind other than wood and burger is drawn from the cocktail pool, so only these
        // three kinds make sense here.
        game::GameObjectPool* pool = kind == game::ResourceTypes::Wood     ? locator.PoolWood
                                     : kind == game::ResourceTypes::Burger ? locator.PoolBurger
                                                                           : locator.PoolCocktail;
        platform::GameObject* item = pool->EnableOrCreateObject();
        auto* resource = item->GetComponent<game::Resource>();
        resource->Pool = pool;
        item->GetTransform().SetParent(_player->ResourceStackPivot, false);
        _player->CollectedResources.Add(resource);
    }
    // Laid out once at the end, when the stack is complete.
    _player->RepositionCollectedResources();
}

// Kinds come in stack order, so after Carry with wood and then burger the result is wood, burger.
// It is a copy and does not follow later changes.
std::vector<game::ResourceTypes> PlayerFixture::StackKinds() const
{
    std::vector<game::ResourceTypes> kinds;
    for (const game::Resource* item : _player->CollectedResources)
        kinds.push_back(item->ResourceType);
    return kinds;
}

// The pointer stays down on return, so several calls in a row are one press dragged from place to
// place, not several presses.
void PlayerFixture::Hold(float x, float y, int frames, float dt)
{
    Pointer(true, x, y);
    Step(frames, dt);
}

// The finger is lifted at pixel (0, 0), away from the buttons, so this ends a drag without a
// click; Tap is the one that clicks.
void PlayerFixture::Release(int frames, float dt)
{
    Pointer(false, 0.0f, 0.0f);
    Step(frames, dt);
}

// The first frame registers the press at the start point, then the finger jumps to the end and
// stays there, still down. The whole takes frames + 1 frames.
void PlayerFixture::Drag(glm::vec2 from, glm::vec2 to, int frames, float dt)
{
    Hold(from.x, from.y, 1, dt);
    Hold(to.x, to.y, frames, dt);
}

// Press and release fall on the same pixel in two separate frames, so the button sees both halves
// of a click.
void PlayerFixture::Tap(glm::vec2 pixel)
{
    Pointer(true, pixel.x, pixel.y);
    Step();
    Pointer(false, pixel.x, pixel.y);
    Step();
}

// Counts the saving messages in the captured log. Load clears that log by default, so saves made
// while loading are left out.
int PlayerFixture::SaveCount() const
{
    return Logs.Count(platform::LogType::Log, game::SaveLoad::SavingMessage);
}

} // namespace tidewood::test
