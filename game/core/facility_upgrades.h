#pragma once
// The class-wide announcement that a house is being replaced by a higher level (raised by the
// house purchase, with the house that goes). Visitors walking to that house give up.

#include "platform/core/class_state.h"
#include "platform/core/event.h"

namespace game
{

class Facility;

struct FacilityUpgrades
{
    static inline platform::ClassEvent<Facility*> FacilityUpgraded;
};

} // namespace game
