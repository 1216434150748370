#pragma once
// MeshRenderer: draws one primitive shape with a material at its object's transform.
//
// Materials: `Material` is the shared one (an asset, or null for the default flat-shaded white).
// `GetMaterial()` gives this renderer its own copy on first call and returns it from then on, so
// game code writes shader properties there and never on the shared asset. Reading through
// `SharedMaterial()` never makes a copy. Pointing `Material` at another asset drops the copy.

#include "platform/core/component.h"
#include "platform/render/bounds.h"
#include "platform/render/material.h"
#include "platform/render/primitive_shape.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

namespace platform
{

class MeshRenderer : public Component
{
public:
    TIDEWOOD_COMPONENT(MeshRenderer)

    PrimitiveShape Shape = PrimitiveShape::Box;   ///< which unit mesh
    glm::vec3 Size{1.0f};                         ///< extent in local units, before the object's scale [>= 0]
    glm::vec3 Offset{0.0f};                       ///< mesh centre in the object's local space
    glm::vec4 Color{1.0f};                        ///< multiplies the material's _Color; rgba 0..1
    const platform::Material* Material = nullptr; ///< shared material asset; null: the default one
    bool CastShadow = false;                      ///< also lays a blob shadow the size of its footprint
    std::int32_t SortingOrder = 0; ///< blended renderers draw in ascending order, then far to near

    void Reflect(FieldVisitor& v) override;

    /// World-space box around the drawn mesh (object transform, Offset and Size applied).
    platform::Bounds Bounds() const;
    /// Object transform times the mesh's own offset and size: what the draw uses.
    glm::mat4 ModelMatrix() const;

    /// This renderer's own material, copied from the shared one the first time. Valid until the
    /// renderer is destroyed or `Material` changes.
    platform::Material& GetMaterial();
    /// The shared material (the default one when `Material` is null). Never copies.
    const platform::Material& SharedMaterial() const;
    void SetSharedMaterial(const platform::Material* material);
    /// The material the draw reads: the own copy when there is one, else the shared one.
    const platform::Material& CurrentMaterial() const;
    bool HasOwnMaterial() const { return _instance && _instanceOf == Material; }

private:
    std::unique_ptr<platform::Material> _instance;
    const platform::Material* _instanceOf = nullptr; ///< the shared material the copy was made from
};

} // namespace platform
