#pragma once
// The on/off toggle for vibrations. The setting lives in the save record; a new game starts with
// vibrations on.

#include "game/data/save_data.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

namespace platform
{
class Image;
}

namespace game
{

class HapticToggler final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(HapticToggler)

    platform::Image* OnImage = nullptr;  ///< shown while vibrations are on
    platform::Image* OffImage = nullptr; ///< shown while vibrations are off

    bool Active() const { return _active; }
    /// Stores the setting, shows the matching image, writes the record and saves.
    void SetActive(bool value);
    /// Flips the setting; bound to the toggle's button.
    void Toggle() { SetActive(!_active); }

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;

private:
    void OnSaveLoaded(SaveData& data, bool saveFileFound);

    bool _active = false;
};

} // namespace game
