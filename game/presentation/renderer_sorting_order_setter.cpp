/*
 * Copies the order to the renderer from two places: OnValidate, which can run before a renderer is
 * set and so tests for it, and Start, which relies on the required reference.
 */
#include "game/presentation/renderer_sorting_order_setter.h"

#include "platform/render/mesh_renderer.h"

namespace game
{

void RendererSortingOrderSetter::Reflect(platform::FieldVisitor& v)
{
    Field(v, "RendererReference", RendererReference, platform::Required);
    Field(v, "SortingOrder", SortingOrder);
}

void RendererSortingOrderSetter::OnValidate()
{
    if (RendererReference)
        RendererReference->SortingOrder = SortingOrder;
}

void RendererSortingOrderSetter::Start()
{
    RendererReference->SortingOrder = SortingOrder;
}

} // namespace game
