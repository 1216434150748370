#pragma once
// The walk shared by hit testing and drawing: canvases in drawing order, and inside each canvas its
// active objects parents first with their layout. Later in the walk means drawn later, on top.

#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include <vector>

namespace platform::detail
{

/// Active, enabled, outermost canvases, lowest SortOrder first, ties in hierarchy order.
inline std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene)
{
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() && FindCanvas(c->GetGameObject()) == c)
            canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortOrder < b->SortOrder; });
    return canvases;
}

template <class F> void WalkLayout(GameObject& object, const UiLayout& layout, F& visit)
{
    visit(object, layout);
    for (Transform* child : object.GetTransform().Children())
    {
        GameObject& go = child->GetGameObject();
        if (!go.ActiveInHierarchy())
            continue;
        WalkLayout(go, ChildLayout(layout, go), visit);
    }
}

/// Calls `visit(GameObject&, const UiLayout&)` for the canvas's object and every active object below.
template <class F> void WalkCanvas(Canvas& canvas, glm::vec2 windowSize, F&& visit)
{
    WalkLayout(canvas.GetGameObject(), CanvasLayout(canvas, windowSize), visit);
}

} // namespace platform::detail
