#pragma once
// What the player sets in the settings panel, as stored in the settings file
// (platform/services/settings_file.h), and how it takes effect. Vibration is not here: it is the
// save record's HapticEnabled, the same setting as the HUD's toggle.
//
//   { "SoundOn": true, "SoundVolume": 0.8, "MusicOn": true, "MusicVolume": 0.6, "FrameRate": 60 }
//
// A key that is missing takes its default (a file from an older build); a key of the wrong kind
// or out of range makes the whole file damaged, so a half-understood file is never half-applied.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace game
{

struct PlayerSettings
{
    static constexpr float VolumeStep = 0.1f;
    static constexpr int LowFrameRate = 30;
    static constexpr int HighFrameRate = 60;

    bool SoundOn = true;
    float SoundVolume = 0.8f; ///< [0, 1]
    bool MusicOn = true;
    float MusicVolume = 0.6f;      ///< [0, 1]
    int FrameRate = HighFrameRate; ///< LowFrameRate or HighFrameRate

    bool operator==(const PlayerSettings&) const = default;

    nlohmann::json ToJson() const;
    /// The settings in `values`, or none with `problem` saying what is wrong.
    static std::optional<PlayerSettings> FromJson(const nlohmann::json& values, std::string& problem);

    /// Sets the buses' volumes and the frame rate.
    void Apply() const;
};

} // namespace game
