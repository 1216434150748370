#pragma once
// The settings button and its panel: sound effects on/off and volume, music on/off and volume,
// vibration (the HUD toggle's own setting, changed through it), 30 or 60 frames a second, start
// over, and the game's version.
//
// The settings are read from their file at Awake and applied before the first frame, panel opened
// or not; each change is applied at once and written back (player_settings.h, settings_file.h).
// The panel freezes the joystick while it is open, as every panel does.
//
// Start over asks once more. On yes the app is asked to restart: the scene goes down (every pending
// save made durable), then, with no scene alive, the save is kept aside as
// "save.vorn.reset-<UTC yyyymmdd-hhmmss>", and the scene loads again, finds no save and starts the
// tutorial. Nothing else in the data folder is touched; the settings stay as they were.

#include "game/presentation/player_settings.h"
#include "platform/core/game_object.h"

#include <glm/vec4.hpp>
#include <memory>

namespace platform
{
class Image;
class SettingsFile;
class Text;
} // namespace platform

namespace game
{

class HapticToggler;

class SettingsPanel final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SettingsPanel)

    SettingsPanel();
    ~SettingsPanel() override;

    /// The save's tag when start over keeps it aside.
    static constexpr std::string_view ResetTag = "reset";

    platform::GameObject* Panel = nullptr;        ///< the dimmer and card, hidden until opened
    platform::GameObject* ConfirmPanel = nullptr; ///< "start over?", inside the panel
    platform::Image* SoundToggle = nullptr;       ///< coloured by the setting
    platform::Text* SoundToggleText = nullptr;    ///< "ON" / "OFF"
    platform::Text* SoundVolumeText = nullptr;    ///< "80%"
    platform::Image* MusicToggle = nullptr;
    platform::Text* MusicToggleText = nullptr;
    platform::Text* MusicVolumeText = nullptr;
    platform::Image* VibrationToggle = nullptr;
    platform::Text* VibrationToggleText = nullptr;
    HapticToggler* HapticToggle = nullptr;   ///< the HUD's toggle: vibration is its setting; set by the scene
    platform::Text* FrameRateText = nullptr; ///< "60 FPS"
    platform::Text* VersionText = nullptr;   ///< "Version 0.1.0"
    glm::vec4 OnColor{0.49f, 0.85f, 0.34f, 1.0f};  ///< a toggle that is on, rgba [0, 1]
    glm::vec4 OffColor{0.68f, 0.71f, 0.75f, 1.0f}; ///< a toggle that is off, rgba [0, 1]

    const PlayerSettings& Settings() const { return _settings; }
    bool IsOpen() const;

    // --- Bound to the panel's buttons -----------------------------------------------------------
    void Open();
    void Close();
    void ToggleSound();
    void SoundDown() { StepVolume(_settings.SoundVolume, -1); }
    void SoundUp() { StepVolume(_settings.SoundVolume, +1); }
    void ToggleMusic();
    void MusicDown() { StepVolume(_settings.MusicVolume, -1); }
    void MusicUp() { StepVolume(_settings.MusicVolume, +1); }
    void ToggleVibration();
    void ToggleFrameRate();
    /// Asks once more.
    void StartOver();
    void CancelStartOver();
    /// Keeps the save aside and restarts the game from the tutorial.
    void ConfirmStartOver();

    void Reflect(platform::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StepVolume(float& volume, int direction);
    void Changed();
    void Refresh();
    void ShowToggle(platform::Image* image, platform::Text* text, bool on) const;

    PlayerSettings _settings;
    std::unique_ptr<platform::SettingsFile> _file;
};

} // namespace game
