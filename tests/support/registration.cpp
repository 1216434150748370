#include "support/registration.h"

#include "game/register.h"

namespace tidewood::test
{
void RegisterAllTypes()
{
    game::RegisterGameComponents();
}
} // namespace tidewood::test
