/*
 * Applies the factor a single time in Start; with no OnValidate here, a field edited later is not
 * passed on.
 */
#include "game/presentation/set_dpi_on_startup.h"

#include "platform/render/resolution_scale.h"

namespace game
{

void SetDPIOnStartup::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Factor", Factor,
          platform::Between(platform::ResolutionScale::Min, platform::ResolutionScale::Max));
}

void SetDPIOnStartup::Start()
{
    platform::ResolutionScale::SetFactor(Factor);
}

} // namespace game
