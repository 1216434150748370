#pragma once
// The audio area's asset types: Sound and MusicLoop definitions.

namespace platform
{

class AssetRegistry;

void RegisterAudioAssets(AssetRegistry& assets);

} // namespace platform
