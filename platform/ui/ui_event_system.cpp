/*
 * Turns the scene's pointer state into button presses and clicks. Step finds the topmost graphic
 * under the pointer, climbs from it to a button and holds that button in _pressed until the
 * release, when a second hit test decides whether it was clicked. Forget empties _pressed when its
 * button goes away, so the release then does nothing. The static queries keep no state and can be
 * called at any time.
 */
#include "platform/ui/ui_event_system.h"

#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_walk.h"

namespace platform
{

void UiEventSystem::Step(float /*dt*/)
{
    const InputState& input = _scene.GetInput();
    if (input.PressedThisFrame)
    {
        // A new press while an earlier one is still held lets the old button go without a click.
        if (_pressed)
            _pressed->SetPressed(false);
        _pressed = OwningButton(Raycast(_scene, input.Position));
        if (_pressed)
            _pressed->SetPressed(true);
    }
    // Tested after the press, so a press and release within one frame still click.
    if (input.ReleasedThisFrame && _pressed)
    {
        // Cleared before any handler runs, so a click that disables the button or reads
        // PressedButton finds the press already over.
        Button* pressed = _pressed;
        _pressed = nullptr;
        pressed->SetPressed(false);
        if (OwningButton(Raycast(_scene, input.Position)) == pressed)
            Button::Tapped.Raise(*pressed, pressed->Click());
    }
}

bool UiEventSystem::IsPointerOverUI()
{
    if (!Scene::HasCurrent())
        return false;
    Scene& scene = Scene::Current();
    return Raycast(scene, scene.GetInput().Position) != nullptr;
}

Graphic* UiEventSystem::Raycast(Scene& scene, glm::vec2 pixel, glm::vec2 windowSize)
{
    Graphic* top = nullptr;
    for (Canvas* canvas : detail::CanvasesInDrawOrder(scene))
    {
        const glm::vec2 point = canvas->ScreenToCanvas(pixel, windowSize);
        detail::WalkCanvas(*canvas, windowSize,
                           [&](GameObject& object, const UiLayout& layout)
                           {
                               if (!layout.Bounds.Contains(point))
                                   return;
                               // There is no early exit: the walk goes from back to front, so the
                               // last match is the topmost.
                               for (const auto& c : object.Components())
                                   if (auto* g = dynamic_cast<Graphic*>(c.get());
                                       g && g->RaycastTarget && g->IsActiveAndEnabled())
                                       top = g;
                           });
    }
    return top;
}

Graphic* UiEventSystem::Raycast(Scene& scene, glm::vec2 pixel)
{
    return Raycast(scene, pixel, scene.GetInput().ScreenSize);
}

Button* UiEventSystem::OwningButton(const Graphic* hit)
{
    if (!hit)
        return nullptr;
    // Starts at the hit object itself; a disabled button is passed over and the search goes on
    // upwards.
    for (const Transform* t = &hit->GetTransform(); t; t = t->Parent())
        for (Button* b : t->GetGameObject().GetComponents<Button>())
            if (b->IsActiveAndEnabled())
                return b;
    return nullptr;
}

void UiEventSystem::Forget(const Button& button)
{
    if (_pressed == &button)
        _pressed = nullptr;
}

} // namespace platform
