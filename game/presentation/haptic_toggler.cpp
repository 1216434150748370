/*
 * Keeps the two images, the cached flag and the save record's HapticEnabled in step by sending
 * button presses and loaded saves alike through SetActive.
 */
#include "game/presentation/haptic_toggler.h"

#include "game/world/save_load.h"
#include "platform/ui/image.h"

namespace game
{

void HapticToggler::Reflect(platform::FieldVisitor& v)
{
    // Both are shown or hidden as the setting is restored at start.
    Field(v, "OnImage", OnImage, platform::Required);
    Field(v, "OffImage", OffImage, platform::Required);
    Operation(v, "Toggle", [this] { Toggle(); });

    State(v, "Active", _active);
}

void HapticToggler::SetActive(bool value)
{
    _active = value;
    OnImage->GetGameObject().SetActive(value);
    OffImage->GetGameObject().SetActive(!value);
    SaveLoad::Data().HapticEnabled = value;
    SaveLoad::MarkChanged();
}

void HapticToggler::OnEnable()
{
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
}

void HapticToggler::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    // Without a save file the record's own value is ignored: true is written into it and marked as
    // changed.
    SetActive(saveFileFound ? data.HapticEnabled : true);
}

} // namespace game
