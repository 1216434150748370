#include "game/register.h"

#include "game/data/tuning.h"
#include "game/player/follow_camera.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/player/player_smoke.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/haptic_toggler.h"
#include "game/production/building_site.h"
#include "game/production/resource_producer.h"
#include "game/services/save_load.h"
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
    components.Add<SaveLoad>();
    components.Add<Joystick>();
    components.Add<Player>();
    components.Add<PlayerSmoke>();
    components.Add<PlayerAnimatorIK>();
    components.Add<FollowCamera>();
    components.Add<HapticToggler>();
    components.Add<AnalyticsIntegration>();
    components.Add<BuildingSite>();
    components.Add<ResourceProducer>();
}

void RegisterGameComponents()
{
    RegisterGameComponents(platform::ComponentRegistry::Global(), platform::AssetRegistry::Global());
}

} // namespace game
