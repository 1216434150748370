#pragma once

namespace platform
{

class ComponentRegistry;

/// Adds Canvas, UiRect, Image, FillBar, Text, Button and WorldText.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace platform
