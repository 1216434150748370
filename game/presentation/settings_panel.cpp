/*
 * Runs the settings panel on one PlayerSettings copy: Awake fills it from the file or leaves the
 * defaults, Start applies it, and the sound, music and frame-rate buttons edit it and then call
 * Changed, which applies, writes and redraws. Vibration takes another path, through HapticToggle
 * into the save record, and bypasses Changed. Confirming a start over hands a callback to the
 * restart request; that callback moves the save, not the button press itself. Refresh turns the
 * current state into what the rows show.
 */
#include "game/presentation/settings_panel.h"

#include "game/data/save_file.h"
#include "game/presentation/haptic_toggler.h"
#include "game/world/locator.h"
#include "platform/core/log.h"
#include "platform/services/durable_file.h"
#include "platform/services/persistent_data.h"
#include "platform/services/restart_request.h"
#include "platform/services/settings_file.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <cmath>
#include <fmt/format.h>

#ifndef TIDEWOOD_VERSION
// Stands in when the build defines no version of its own.
#define TIDEWOOD_VERSION "0.0.0"
#endif

namespace game
{

namespace
{
// A null text is skipped; VersionText needs this, being the one text field that Reflect does not
// mark Required.
void SetText(platform::Text* text, std::string value)
{
    if (text)
        text->Value = std::move(value);
}

/// With no scene alive: the save goes aside under its reset name, so the next load finds none.
void KeepSaveAside(const std::filesystem::path& folder)
{
    const std::filesystem::path save = folder / SaveFile::FileName;
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // save to put aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(save, error)))
    {
        platform::Log::Info("Starting over: there was no save to keep");
        return;
    }
    std::filesystem::path keptAs;
    const platform::FileStatus kept = platform::KeepFileAside(save, SettingsPanel::ResetTag, &keptAs);
    if (kept.Ok)
        platform::Log::Info("Starting over: the save was kept as " + keptAs.string());
    else
        platform::Log::Error("Starting over failed, the game goes on from the save: " + kept.Message);
}
} // namespace

// Both are defined here because the header only forward-declares SettingsFile, and unique_ptr
// needs the complete type to delete it.
SettingsPanel::SettingsPanel() = default;
SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::Reflect(platform::FieldVisitor& v)
{
    using platform::Required;
    Field(v, "Panel", Panel, Required);
    Field(v, "ConfirmPanel", ConfirmPanel, Required);
    Field(v, "SoundToggle", SoundToggle, Required);
    Field(v, "SoundToggleText", SoundToggleText, Required);
    Field(v, "SoundVolumeText", SoundVolumeText, Required);
    Field(v, "MusicToggle", MusicToggle, Required);
    Field(v, "MusicToggleText", MusicToggleText, Required);
    Field(v, "MusicVolumeText", MusicVolumeText, Required);
    Field(v, "VibrationToggle", VibrationToggle, Required);
    Field(v, "VibrationToggleText", VibrationToggleText, Required);
    // Outside the prefab, so its instance in the scene sets it; without one the row stays off.
    Field(v, "HapticToggle", HapticToggle);
    Field(v, "FrameRateText", FrameRateText, Required);
    Field(v, "VersionText", VersionText);
    Field(v, "OnColor", OnColor);
    Field(v, "OffColor", OffColor);
    Operation(v, "Open", [this] { Open(); });
    Operation(v, "Close", [this] { Close(); });
    Operation(v, "ToggleSound", [this] { ToggleSound(); });
    Operation(v, "SoundDown", [this] { SoundDown(); });
    Operation(v, "SoundUp", [this] { SoundUp(); });
    Operation(v, "ToggleMusic", [this] { ToggleMusic(); });
    Operation(v, "MusicDown", [this] { MusicDown(); });
    Operation(v, "MusicUp", [this] { MusicUp(); });
    Operation(v, "ToggleVibration", [this] { ToggleVibration(); });
    Operation(v, "ToggleFrameRate", [this] { ToggleFrameRate(); });
    Operation(v, "StartOver", [this] { StartOver(); });
    Operation(v, "CancelStartOver", [this] { CancelStartOver(); });
    Operation(v, "ConfirmStartOver", [this] { ConfirmStartOver(); });

    State(v, "SoundOn", _settings.SoundOn);
    State(v, "SoundVolume", _settings.SoundVolume);
    State(v, "MusicOn", _settings.MusicOn);
    State(v, "MusicVolume", _settings.MusicVolume);
    State(v, "FrameRate", _settings.FrameRate);
}

void SettingsPanel::Awake()
{
    _settings = PlayerSettings{};
    const platform::PersistentDataFolder folder = platform::PersistentData::GetFolder();
    // _file stays null on this path, so later changes still take effect but are not written;
    // Changed and OnDestroy both test for it.
    if (!folder.Ok)
        return; // the save controller says so loudly; the defaults are played
    _file = std::make_unique<platform::SettingsFile>(folder.Folder);
    platform::SettingsFile::ReadResult read = _file->Read();
    switch (read.What)
    {
    case platform::SettingsFile::Outcome::Read:
    {
        std::string problem;
        // FromJson returns all or nothing, so _settings holds either the whole file's values or
        // the defaults set above, not a mix of good keys and a rejected one.
        if (std::optional<PlayerSettings> s = PlayerSettings::FromJson(read.Values, problem))
            _settings = *s;
        else
        {
            // Readable JSON that says something this build cannot use: kept aside like any damage.
            std::filesystem::path keptAs;
            const platform::FileStatus kept =
                platform::KeepFileAside(_file->Path(), platform::SettingsFile::DamagedTag, &keptAs);
            platform::Log::Warning(fmt::format("The settings were damaged ({}); {}, using the defaults",
                                               problem,
                                               kept.Ok ? "kept as " + keptAs.string() : kept.Message));
        }
        break;
    }
    case platform::SettingsFile::Outcome::Damaged:
        platform::Log::Warning(read.Message);
        break;
    case platform::SettingsFile::Outcome::NotFound:
        break;
    }
}

void SettingsPanel::Start()
{
    // After every Awake: content's own frame-rate choice (TargetFPSSetter) gives way to the player's.
    _settings.Apply();
    // Written once, since the version cannot change during a run and Refresh leaves it out.
    SetText(VersionText, std::string("Version ") + TIDEWOOD_VERSION);
    Refresh();
}

void SettingsPanel::OnDestroy()
{
    if (_file)
        _file->Flush();
}

bool SettingsPanel::IsOpen() const
{
    return Panel->ActiveSelf();
}

void SettingsPanel::Open()
{
    // The HUD's toggle can change vibration while the panel is closed, so the rows are redrawn
    // before they are shown.
    Refresh();
    // Hidden before the panel appears, so that it opens without the start-over question on top.
    ConfirmPanel->SetActive(false);
    Panel->SetActive(true);
    Locator::Instance()->SetJoystickEnabled(false);
}

void SettingsPanel::Close()
{
    ConfirmPanel->SetActive(false);
    Panel->SetActive(false);
    Locator::Instance()->SetJoystickEnabled(true);
}

void SettingsPanel::ToggleSound()
{
    _settings.SoundOn = !_settings.SoundOn;
    Changed();
}

void SettingsPanel::ToggleMusic()
{
    _settings.MusicOn = !_settings.MusicOn;
    Changed();
}

// Counts in whole steps so that repeated presses do not pile up float error, and a value between
// steps snaps to the grid. From 0.83, up gives 8 + 1 = 9 steps, or 0.9, and down gives 0.7. At
// 1.0, up gives 11 steps, which the clamp brings back to 1.0. The reference is to a field of
// _settings, so it must be assigned before Changed writes the settings out.
void SettingsPanel::StepVolume(float& volume, int direction)
{
    const float steps = std::round(volume / PlayerSettings::VolumeStep) + float(direction);
    volume = std::clamp(steps * PlayerSettings::VolumeStep, 0.0f, 1.0f);
    Changed();
}

void SettingsPanel::ToggleVibration()
{
    // The toggler stores this setting itself, so there is nothing in _settings to apply or write
    // and only the rows are redrawn.
    if (HapticToggle)
        HapticToggle->Toggle();
    Refresh();
}

void SettingsPanel::ToggleFrameRate()
{
    _settings.FrameRate = _settings.FrameRate == PlayerSettings::HighFrameRate
                              ? PlayerSettings::LowFrameRate
                              : PlayerSettings::HighFrameRate;
    Changed();
}

void SettingsPanel::StartOver()
{
    ConfirmPanel->SetActive(true);
}

void SettingsPanel::CancelStartOver()
{
    ConfirmPanel->SetActive(false);
}

void SettingsPanel::ConfirmStartOver()
{
    ConfirmPanel->SetActive(false);
    const platform::PersistentDataFolder folder = platform::PersistentData::GetFolder();
    // Without a folder there is no save to find, so no restart is asked for and play goes on.
    if (!folder.Ok)
    {
        platform::Log::Warning("Cannot start over: " + folder.Message);
        return;
    }
    platform::Log::Info("Starting over from the tutorial");
    // The lambda copies the folder instead of capturing this, because the panel goes down with the
    // scene before the callback runs. Moving the save any earlier would let the closing scene's
    // pending save put a new one in its place.
    platform::RestartRequest::Ask([dir = folder.Folder] { KeepSaveAside(dir); });
}

// Every edit of _settings by a button ends here. The whole record is written each time, not just
// the changed key.
void SettingsPanel::Changed()
{
    _settings.Apply();
    if (_file)
        _file->Write(_settings.ToJson());
    Refresh();
}

// The image must be set; the callers pass fields that Reflect marks Required.
void SettingsPanel::ShowToggle(platform::Image* image, platform::Text* text, bool on) const
{
    image->Color = on ? OnColor : OffColor;
    SetText(text, on ? "ON" : "OFF");
}

void SettingsPanel::Refresh()
{
    ShowToggle(SoundToggle, SoundToggleText, _settings.SoundOn);
    ShowToggle(MusicToggle, MusicToggleText, _settings.MusicOn);
    ShowToggle(VibrationToggle, VibrationToggleText, HapticToggle && HapticToggle->Active());
    // lround keeps a product that lands just under a whole number from showing one percent too
    // little.
    SetText(SoundVolumeText, fmt::format("{}%", int(std::lround(_settings.SoundVolume * 100.0f))));
    SetText(MusicVolumeText, fmt::format("{}%", int(std::lround(_settings.MusicVolume * 100.0f))));
    SetText(FrameRateText, fmt::format("{} FPS", _settings.FrameRate));
}

} // namespace game
