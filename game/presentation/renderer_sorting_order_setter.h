#pragma once
// Puts a renderer in its place among the see-through things: blended renderers draw in ascending
// sorting order, then far to near (docs/rendering.md), so a glow or a bar that must stay on top of
// its neighbours gets a higher order here rather than in the renderer's own content.
//
// Set once before the first frame, and again whenever the fields are loaded or edited (then only
// when a renderer is set).

#include "platform/core/game_object.h"

#include <cstdint>

namespace platform
{
class MeshRenderer;
}

namespace game
{

class RendererSortingOrderSetter final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(RendererSortingOrderSetter)

    platform::MeshRenderer* RendererReference = nullptr; ///< the renderer to order [set]
    std::int32_t SortingOrder = 0;                       ///< higher draws later, on top

    void Reflect(platform::FieldVisitor& v) override;
    void OnValidate() override;
    void Start() override;
};

} // namespace game
