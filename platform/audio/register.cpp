/*
 * Registers the audio asset types Sound and MusicLoop with the registry it is given.
 */
#include "platform/audio/register.h"

#include "platform/assets/registry.h"
#include "platform/audio/sound.h"

namespace platform
{

void RegisterAudioAssets(AssetRegistry& assets)
{
    assets.Add<Sound>();
    assets.Add<MusicLoop>();
}

} // namespace platform
