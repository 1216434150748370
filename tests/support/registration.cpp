/*
 * Registers the platform's components first and the game's after them.
 */
#include "support/registration.h"

#include "game/register.h"
#include "platform/app/app.h"

namespace tidewood::test
{
void RegisterAllTypes()
{
    platform::RegisterPlatformComponents();
    game::RegisterGameComponents();
}
} // namespace tidewood::test
