/*
 * Exposes deactivating its own object as an operation, so that a clip event can trigger it.
 */
#include "game/presentation/transition_animation_methods.h"

namespace game
{

void TransitionAnimationMethods::Reflect(platform::FieldVisitor& v)
{
    Operation(v, "DisableGameObject", [this] { DisableGameObject(); });
}

void TransitionAnimationMethods::DisableGameObject()
{
    GetGameObject().SetActive(false);
}

} // namespace game
