#pragma once
// A small playable scene around the player, written as content files and loaded through the real
// asset database: the locator, the save/load controller, a canvas with the joystick, the money label,
// the hoverboard button and its panel, the player with its model children, and the pools. Zones are
// added per test before `Load`.
//
// Window 540 x 960 pixels over a 1080 x 1920 canvas: one pixel is two canvas units, and canvas
// (x, y) is pixel (x / 2, 960 - y / 2). The joystick's Range is 100 units, 50 pixels.

#include "game/data/enums.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <filesystem>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform
{
class Animator;
class Button;
class Image;
class Text;
class UiRect;
} // namespace platform

namespace game
{
class GameObjectPool;
class Joystick;
class Player;
} // namespace game

namespace tidewood::test
{

class PlayerFixture : public SceneFixture
{
protected:
    using json = nlohmann::json;

    PlayerFixture();
    ~PlayerFixture() override;

    // --- Before Load: content ------------------------------------------------------------------
    json PlayerFields;       ///< the Player component's fields (defaults in the constructor)
    json JoystickFields;     ///< the Joystick component's fields
    json PlayerTuning;       ///< data/player.data.json
    json ForestTuning;       ///< data/forest.zone.json
    std::vector<json> Extra; ///< more root objects

    /// A trigger box tagged `tag` at `position` (2 x 2 x 2 unless given) with `components` added.
    static json Zone(const std::string& name, const std::string& tag, glm::vec3 position, json components,
                     json children = json::array(), glm::vec3 size = glm::vec3{2.0f});
    /// A station of `type`; with the fixture's tuning its pile grows by an item a frame, up to 8.
    static json Producer(const std::string& name, game::ResourceTypes type, glm::vec3 position);
    /// A Forest house plot needing `requiredWood`, with its bar and an exit point at `exit`.
    static json Site(const std::string& name, glm::vec3 position, int requiredWood, glm::vec3 exit);
    /// A Forest house standing in the scene (no appear clip: it accepts goods after its first frame)
    /// and the drop-off area that feeds it.
    static json House(const std::string& name, glm::vec3 position);
    static json Dropoff(const std::string& name, const std::string& housePath, glm::vec3 position);
    /// A trash can with its bar.
    static json Bin(const std::string& name, glm::vec3 position);

    /// Writes the content and loads it, then runs one frame without input so that every Start and
    /// the save record's load have run. Saving is switched on and haptics too; the logs, haptics and
    /// design events of that first frame are dropped unless `clearCaptures` is false.
    void Load(bool clearCaptures = true);
    /// Writes a save file into the data folder before Load.
    void WriteSave(const std::vector<std::uint8_t>& bytes);

    // --- After Load ------------------------------------------------------------------------------
    game::Player& GetPlayer() const { return *_player; }
    game::Joystick& GetJoystick() const { return *_joystick; }
    platform::Animator& GetAnimator() const;
    platform::GameObject& Object(const std::string& path);
    template <class T> T& Get(const std::string& path) { return *Object(path).template GetComponent<T>(); }

    /// Puts the player at `position` (ground height); contacts change at the next frame.
    void PlaceAt(glm::vec3 position);
    /// Takes items of `kinds` (bottom first) from their pools and puts them on the player's stack at
    /// once, as if they had landed.
    void Carry(const std::vector<game::ResourceTypes>& kinds);
    /// The kinds on the player's stack, bottom first.
    std::vector<game::ResourceTypes> StackKinds() const;
    /// Holds the pointer at a window pixel for `frames` frames.
    void Hold(float x, float y, int frames = 1, float dt = DefaultDt);
    /// Lets the pointer go and runs `frames` frames.
    void Release(int frames = 1, float dt = DefaultDt);
    /// Presses at `from` for one frame, then holds at `to` for `frames` frames.
    void Drag(glm::vec2 from, glm::vec2 to, int frames = 1, float dt = DefaultDt);
    /// A press and a release on one pixel, a frame each.
    void Tap(glm::vec2 pixel);
    /// Saves handed to the writer since the log capture was last cleared (refused ones not counted).
    int SaveCount() const;

    static constexpr glm::vec2 StickCentre{270.0f, 600.0f}; ///< pixels, open ground for the joystick
    static constexpr glm::vec2 HoverboardButtonCentre{450.0f, 885.0f}; ///< pixels
    static constexpr glm::vec2 BuyButtonCentre{270.0f, 260.0f};        ///< pixels, on the hoverboard panel

    TempContent Content;
    std::filesystem::path DataFolder;
    platform::HapticCapture Haptics;
    platform::AnalyticsCapture Analytics;

private:
    json Scene() const;

    game::Player* _player = nullptr;
    game::Joystick* _joystick = nullptr;
};

} // namespace tidewood::test
