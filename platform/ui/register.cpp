/*
 * Adds the UI component types to the registry it is given. Graphic is absent because it serves
 * only as a base and is never put on an object itself.
 */
#include "platform/ui/register.h"

#include "platform/assets/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fill_bar.h"
#include "platform/ui/image.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_text.h"

namespace platform
{

void RegisterUiComponents(ComponentRegistry& registry)
{
    registry.Add<Canvas>();
    registry.Add<UiRect>();
    registry.Add<SafeArea>();
    registry.Add<Image>();
    registry.Add<FillBar>();
    registry.Add<Text>();
    registry.Add<Button>();
    registry.Add<WorldText>();
}

} // namespace platform
