/*
 * Registers the body with its scene's NavigationSystem on enable and takes it out on disable.
 */
#include "platform/nav/crowd_body.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/nav/navigation_system.h"

namespace platform
{

void CrowdBody::Reflect(FieldVisitor& v)
{
    Field(v, "Radius", Radius, Above(0));
    Field(v, "RestingRadius", RestingRadius, Above(0));
}

void CrowdBody::OnEnable()
{
    // Discards the position from before a disable, so it is not compared with the new one.
    _seen = false;
    GetScene().System<NavigationSystem>().AddBody(*this);
}

void CrowdBody::OnDisable()
{
    if (_system)
        _system->RemoveBody(*this);
}

} // namespace platform
