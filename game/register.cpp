/*
 * Makes the game's types known to the platform's registries and connects the listeners of gameplay
 * events. The two-argument RegisterGameComponents does the work: listeners first, then data
 * assets, trigger tags and components. The overload without arguments passes it the process-wide
 * registries.
 */
#include "game/register.h"

#include "game/agents/ai_helper.h"
#include "game/core/game_object_pool.h"
#include "game/data/trigger_tags.h"
#include "game/data/tuning.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/facilities/visitor_queue.h"
#include "game/facilities/walkway_updater.h"
#include "game/player/follow_camera.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/player/player_smoke.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/animation_random_time_on_startup.h"
#include "game/presentation/debug_log_printer.h"
#include "game/presentation/fps_counter.h"
#include "game/presentation/gameplay_listeners.h"
#include "game/presentation/haptic_toggler.h"
#include "game/presentation/look_at.h"
#include "game/presentation/particle_animation_event_methods.h"
#include "game/presentation/pp_transition.h"
#include "game/presentation/renderer_sorting_order_setter.h"
#include "game/presentation/scale_randomizer.h"
#include "game/presentation/set_depth_texture_mode.h"
#include "game/presentation/set_dpi_on_startup.h"
#include "game/presentation/settings_panel.h"
#include "game/presentation/sound_cues.h"
#include "game/presentation/sound_effects.h"
#include "game/presentation/target_fps_setter.h"
#include "game/presentation/transition_animation_methods.h"
#include "game/production/progress_bar.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/production/scale_animator.h"
#include "game/tutorial/onboarding.h"
#include "game/widgets/price_tag.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/teleporter.h"
#include "game/zones/trashcan.h"
#include "game/zones/upgrade_widgets.h"
#include "game/zones/upgrade_zone.h"
#include "platform/assets/registry.h"

namespace game
{

// Connects both sets of listeners in a fixed order. It stands apart from the registration so that
// a scene can have its events heard without registering any types.
void ConnectGameplayListeners()
{
    // Presentation first: the balance is felt and shown before the record keeps it.
    ListenToGameplay();
    SaveLoad::ListenToGameplay();
}

void RegisterGameComponents(platform::ComponentRegistry& components, platform::AssetRegistry& assets)
{
    ConnectGameplayListeners();
    // These are the data types that components refer to instead of owning: ZoneData, for one, is
    // what a ResourceProducer reads its interval and limit ladders from, and what Locator hands
    // out for each zone.
    assets.Add<PlayerData>();
    assets.Add<ZoneData>();
    assets.Add<SoundCues>();
    // Tags go to the process-wide registry even when the caller passes registries of its own, so a
    // call with separate registries still changes global state. Each entry pairs a tag with the
    // component it stands for.
    for (const TriggerTag& t : TriggerTags::All)
        platform::TagRegistry::Global().Add(t.Tag, t.Component);
    // A new component class needs a line in this list as well as its include above. Some types
    // listed here, such as PlayerAnimatorIK, UpgradeRow and HouseCard, have no include of their
    // own name and come in with another header.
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
    components.Add<SoundEffects>();
    components.Add<SettingsPanel>();
    components.Add<BuildingSite>();
    components.Add<ResourceProducer>();
    // Locator's item pools name Resource as the component their copies must carry, and
    // ResourceProducer asks each item it takes for one, so the three types are used together.
    components.Add<Resource>();
    components.Add<ProgressBar>();
    components.Add<ScaleAnimator>();
    // Locator names this type too, as what the copies from its house and table pools must carry.
    components.Add<Facility>();
    components.Add<ResourceExpectingFacilityList>();
    components.Add<ResourceDropoffZone>();
    components.Add<MoneyStack>();
    components.Add<AIVisitor>();
    components.Add<AIHelper>();
    components.Add<VisitorQueue>();
    components.Add<Trashcan>();
    components.Add<UpgradeZone>();
    components.Add<UpgradeRow>();
    components.Add<HouseCard>();
    components.Add<PriceTag>();
    components.Add<UpgradePanel>();
    components.Add<WalkwayUpdater>();
    components.Add<DebugLogPrinter>();
    components.Add<FpsCounter>();
    components.Add<RendererSortingOrderSetter>();
    components.Add<SetDepthTextureMode>();
    components.Add<SetDPIOnStartup>();
    components.Add<TargetFPSSetter>();
    components.Add<Onboarding>();
    components.Add<Teleporter>();
    components.Add<LookAt>();
    components.Add<ScaleRandomizer>();
    components.Add<AnimationRandomTimeOnStartup>();
    components.Add<TransitionAnimationMethods>();
    components.Add<ParticleAnimationEventMethods>();
    components.Add<PPTransition>();
}

// Only the component and asset registries differ between the two overloads; the tags and listeners
// are handled the same way in both.
void RegisterGameComponents()
{
    RegisterGameComponents(platform::ComponentRegistry::Global(), platform::AssetRegistry::Global());
}

} // namespace game
