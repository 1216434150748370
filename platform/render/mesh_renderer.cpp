/*
 * Places a primitive mesh in the world and picks its material. Bounds goes through ModelMatrix, so
 * box and matrix agree. GetMaterial's private copy wins over the shared asset while HasOwnMaterial
 * finds it was made from the current Material.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/transform.h"
#include "platform/render/mesh.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform
{

void MeshRenderer::Reflect(FieldVisitor& v)
{
    Field(v, "Shape", Shape);
    Field(v, "Size", Size);
    Field(v, "Offset", Offset);
    Field(v, "Color", Color);
    Field(v, "Material", Material);
    Field(v, "CastShadow", CastShadow);
    Field(v, "SortingOrder", SortingOrder);
}

// Size does not stretch Offset: with Offset.y 1 and Size.y 2, a vertex at y 0.5 lands at 1 + 0.5 *
// 2 = 2 in the object's space.
glm::mat4 MeshRenderer::ModelMatrix() const
{
    glm::mat4 m = glm::translate(GetTransform().LocalToWorldMatrix(), Offset);
    return glm::scale(m, Size);
}

platform::Bounds MeshRenderer::Bounds() const
{
    return PrimitiveMesh(Shape).LocalBounds.Transformed(ModelMatrix());
}

platform::Material& MeshRenderer::GetMaterial()
{
    if (!HasOwnMaterial())
    {
        _instance = std::make_unique<platform::Material>(SharedMaterial());
        _instanceOf = Material;
    }
    return *_instance;
}

const platform::Material& MeshRenderer::SharedMaterial() const
{
    return Material ? *Material : platform::Material::Default();
}

void MeshRenderer::SetSharedMaterial(const platform::Material* material)
{
    Material = material;
    _instance.reset();
    _instanceOf = nullptr;
}

const platform::Material& MeshRenderer::CurrentMaterial() const
{
    return HasOwnMaterial() ? *_instance : SharedMaterial();
}

} // namespace platform
