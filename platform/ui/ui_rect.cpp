/*
 * Places a UI object by finding the outermost canvas above it, then working out layouts from that
 * canvas down to the object, each from its parent's. No layout is kept between calls: the getters
 * recompute the whole chain from the current fields, so a change to an ancestor shows in the next
 * call. The work is done in canvas units, and window pixels come only as a last step.
 */
#include "platform/ui/ui_rect.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/safe_area.h"

namespace platform
{

void UiRect::Reflect(FieldVisitor& v)
{
    Field(v, "AnchorMin", AnchorMin);
    Field(v, "AnchorMax", AnchorMax);
    Field(v, "Pivot", Pivot);
    Field(v, "AnchoredPosition", AnchoredPosition);
    Field(v, "SizeDelta", SizeDelta);
}

UiBounds UiRect::CanvasRect() const
{
    return CanvasRect(GetScene().GetInput().ScreenSize);
}

UiBounds UiRect::CanvasRect(glm::vec2 windowSize) const
{
    const auto layout = TryComputeLayout(GetGameObject(), windowSize);
    return layout ? layout->Bounds : UiBounds{};
}

UiBounds UiRect::ScreenRect() const
{
    return ScreenRect(GetScene().GetInput().ScreenSize);
}

UiBounds UiRect::ScreenRect(glm::vec2 windowSize) const
{
    const Canvas* canvas = GetCanvas();
    const auto layout = TryComputeLayout(GetGameObject(), windowSize);
    if (!canvas || !layout)
        return {};
    return CanvasToScreenBounds(*canvas, layout->Bounds, windowSize);
}

glm::vec3 UiRect::CanvasPosition() const
{
    const auto layout = TryComputeLayout(GetGameObject(), GetScene().GetInput().ScreenSize);
    return layout ? glm::vec3(layout->PivotPoint, 0.0f) : glm::vec3(0.0f);
}

void UiRect::SetCanvasPosition(const glm::vec3& point)
{
    const auto layout = TryComputeLayout(GetGameObject(), GetScene().GetInput().ScreenSize);
    if (!layout)
        return;
    // AnchoredPosition is in the parent's units: undo the scale the parent passes down.
    const glm::vec3& own = GetTransform().LocalScale();
    // The layout's scale includes this object's own, so dividing that out leaves the parent's. A
    // zero in own gives infinity or NaN here, so own is tested too before the result is used. With
    // a parent scale of 2, a point 30 units right of the pivot adds 15 to AnchoredPosition.x.
    const glm::vec2 parentScale = layout->Scale / glm::vec2(own.x, own.y);
    if (parentScale.x == 0.0f || parentScale.y == 0.0f || own.x == 0.0f || own.y == 0.0f)
        return;
    AnchoredPosition += (glm::vec2(point) - layout->PivotPoint) / parentScale;
}

Canvas* UiRect::GetCanvas() const
{
    return FindCanvas(GetGameObject());
}

Canvas* FindCanvas(const GameObject& object)
{
    Canvas* found = nullptr;
    // The loop goes on past the first canvas it meets, so a canvas nested in another is laid out
    // as an ordinary child.
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->GetGameObject().GetComponent<Canvas>())
            found = c;
    return found;
}

UiLayout CanvasLayout(const Canvas& canvas, glm::vec2 windowSize)
{
    const glm::vec2 size = canvas.CanvasSize(windowSize);
    return {{glm::vec2(0.0f), size},
            size * 0.5f,
            glm::vec2(1.0f),
            {canvas.SafeMin(windowSize), canvas.SafeMax(windowSize)}};
}

UiLayout ChildLayout(const UiLayout& parent, const UiRect* rect, const glm::vec3& localScale, bool inSafeArea)
{
    if (!rect)
        return parent;
    const UiBounds& within = inSafeArea ? parent.Safe : parent.Bounds;
    const glm::vec2 parentSize = within.Size();
    const glm::vec2 anchorMin = within.Min + rect->AnchorMin * parentSize;
    const glm::vec2 anchorMax = within.Min + rect->AnchorMax * parentSize;
    // On one axis, take a parent from 0 to 200 with scale 2, anchors and pivot 0.5,
    // AnchoredPosition 10, SizeDelta 100 and own scale 0.5. The size is 200 and the pivot 100 + 20
    // = 120; own scale then shrinks the rectangle about that pivot to 70..170.
    const glm::vec2 size = (anchorMax - anchorMin) + rect->SizeDelta * parent.Scale;
    const glm::vec2 pivot =
        anchorMin + (anchorMax - anchorMin) * rect->Pivot + rect->AnchoredPosition * parent.Scale;
    const glm::vec2 own(localScale.x, localScale.y);
    const glm::vec2 a = pivot - size * rect->Pivot * own;
    const glm::vec2 b = a + size * own;
    // A negative scale mirrors the rectangle; keep Min below and left of Max.
    return {{glm::min(a, b), glm::max(a, b)}, pivot, parent.Scale * own, parent.Safe};
}

UiLayout ChildLayout(const UiLayout& parent, const GameObject& object)
{
    return ChildLayout(parent, object.GetComponent<UiRect>(), object.GetTransform().LocalScale(),
                       object.GetComponent<SafeArea>() != nullptr);
}

namespace
{
UiLayout LayoutUnder(const Canvas& canvas, const GameObject& object, glm::vec2 windowSize)
{
    // The recursion ends here, so the canvas must be on the object's ancestor chain;
    // TryComputeLayout ensures that, and Parent() below is then never null.
    if (&canvas.GetGameObject() == &object)
        return CanvasLayout(canvas, windowSize);
    const UiLayout parent = LayoutUnder(canvas, object.GetTransform().Parent()->GetGameObject(), windowSize);
    return ChildLayout(parent, object);
}
} // namespace

std::optional<UiLayout> TryComputeLayout(const GameObject& object, glm::vec2 windowSize)
{
    const Canvas* canvas = FindCanvas(object);
    if (!canvas)
        return std::nullopt;
    return LayoutUnder(*canvas, object, windowSize);
}

UiBounds CanvasToScreenBounds(const Canvas& canvas, const UiBounds& bounds, glm::vec2 windowSize)
{
    // Canvas y points up and window y down, so the window's top left comes from Min.x and Max.y.
    const glm::vec2 topLeft = canvas.CanvasToScreen({bounds.Min.x, bounds.Max.y}, windowSize);
    const glm::vec2 bottomRight = canvas.CanvasToScreen({bounds.Max.x, bounds.Min.y}, windowSize);
    return {topLeft, bottomRight};
}

} // namespace platform
