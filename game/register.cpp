#include "game/register.h"

#include "game/data/tuning.h"
#include "game/services/game_object_pool.h"
#include "game/services/locator.h"
#include "platform/assets/registry.h"

namespace game
{

void RegisterGameComponents(platform::ComponentRegistry& components, platform::AssetRegistry& assets)
{
    assets.Add<PlayerData>();
    assets.Add<ZoneData>();
    components.Add<Locator>();
    components.Add<GameObjectPool>();
}

void RegisterGameComponents()
{
    RegisterGameComponents(platform::ComponentRegistry::Global(), platform::AssetRegistry::Global());
}

} // namespace game
