#pragma once
// Keeps a widget clear of the screen's notch, camera hole and gesture bar: its UiRect is laid out
// in the canvas's safe area (the screen less the scene's `SafeAreaInsets`) instead of in its
// parent's rectangle. Put it on the HUD's top-level widgets and on a panel's card, never on a
// full-screen dimmer, which should cover the notch too. Without a UiRect it does nothing.

#include "platform/core/component.h"

namespace platform
{

class SafeArea final : public Component
{
public:
    TIDEWOOD_COMPONENT(SafeArea)

    void Reflect(FieldVisitor&) override {}
};

} // namespace platform
