/*
 * Turns the player's settings into JSON and back, and pushes them to the audio buses and the
 * frame-rate target. Reading fills a local copy that starts from the defaults, and the first bad
 * value drops that copy.
 */
#include "game/presentation/player_settings.h"

#include "platform/audio/audio.h"
#include "platform/core/frame_rate.h"

#include <cmath>

namespace game
{

nlohmann::json PlayerSettings::ToJson() const
{
    // Volumes in whole steps, so the file reads 0.8 and not 0.80000001.
    auto rounded = [](float v) { return std::round(v * 100.0f) / 100.0; };
    // rounded divides in double: 0.8f becomes 80, then the double nearest 0.8, which prints short.
    return {{"SoundOn", SoundOn},
            {"SoundVolume", rounded(SoundVolume)},
            {"MusicOn", MusicOn},
            {"MusicVolume", rounded(MusicVolume)},
            {"FrameRate", FrameRate}};
}

std::optional<PlayerSettings> PlayerSettings::FromJson(const nlohmann::json& values, std::string& problem)
{
    PlayerSettings s;
    for (const auto& [key, value] : values.items())
    {
        if (key == "SoundOn" || key == "MusicOn")
        {
            if (!value.is_boolean())
            {
                problem = key + " must be true or false";
                return std::nullopt;
            }
            (key == "SoundOn" ? s.SoundOn : s.MusicOn) = value.get<bool>();
        }
        else if (key == "SoundVolume" || key == "MusicVolume")
        {
            // The type test comes first because get would throw on a string. The range test is
            // negated so that NaN, which fails both comparisons, is refused as well.
            if (!value.is_number() || !(value.get<double>() >= 0.0 && value.get<double>() <= 1.0))
            {
                problem = key + " must be a number from 0 to 1";
                return std::nullopt;
            }
            (key == "SoundVolume" ? s.SoundVolume : s.MusicVolume) = value.get<float>();
        }
        else if (key == "FrameRate")
        {
            // Compared in 64 bits before narrowing to int, so 4294967326 (2^32 + 30) cannot pass
            // as 30. A value written as 60.0 is refused, being no integer.
            if (!value.is_number_integer() ||
                (value.get<std::int64_t>() != LowFrameRate && value.get<std::int64_t>() != HighFrameRate))
            {
                problem = "FrameRate must be 30 or 60";
                return std::nullopt;
            }
            s.FrameRate = value.get<int>();
        }
        // Keys of a newer build are left alone: this build has nothing to do with them.
    }
    return s;
}

void PlayerSettings::Apply() const
{
    // Off silences the bus but leaves SoundVolume alone, so switching on brings back the earlier
    // level.
    platform::Audio::SetBusVolume(platform::AudioBus::Effects, SoundOn ? SoundVolume : 0.0f);
    platform::Audio::SetBusVolume(platform::AudioBus::Music, MusicOn ? MusicVolume : 0.0f);
    platform::FrameRate::SetTarget(FrameRate);
}

} // namespace game
