#pragma once
// Finds one float a component declares in its Reflect, so that clips can drive designer fields
// without the component knowing about animation.

#include "platform/core/fields.h"

#include <string>
#include <string_view>

namespace platform
{

/// Visits a declaration and keeps the address of the float field named `property`, or of one
/// channel of a vector field ("Tint.a", "Offset.y"; x y z w or r g b a). Nested records and arrays
/// are not searched. The address is valid while the component lives.
class FloatFieldFinder final : public FieldVisitor
{
public:
    explicit FloatFieldFinder(std::string_view property);

    /// The field found by the visit, or null.
    float* Found() const { return _found; }
    /// A float (or a vector channel) of that name exists but is of another type (an int, say).
    bool NameMatchedOtherType() const { return _otherType; }

    void Value(std::string_view name, bool&) override { Other(name); }
    void Value(std::string_view name, std::int32_t&) override { Other(name); }
    void Value(std::string_view name, std::uint8_t&) override { Other(name); }
    void Value(std::string_view name, std::uint16_t&) override { Other(name); }
    void Value(std::string_view name, std::uint32_t&) override { Other(name); }
    void Value(std::string_view name, float& v) override;
    void Value(std::string_view name, std::string&) override { Other(name); }
    void Value(std::string_view name, glm::vec2& v) override { Vector(name, &v.x, 2); }
    void Value(std::string_view name, glm::vec3& v) override { Vector(name, &v.x, 3); }
    void Value(std::string_view name, glm::vec4& v) override { Vector(name, &v.x, 4); }
    void Value(std::string_view name, glm::quat&) override { Other(name); }
    void Value(std::string_view name, AnimationCurve&) override { Other(name); }
    void Enum(std::string_view name, std::int32_t&, std::span<const EnumEntry>) override { Other(name); }
    void ObjectRef(std::string_view name, const ObjectRefSlot&) override { Other(name); }
    void AssetRef(std::string_view name, const AssetRefSlot&) override { Other(name); }
    void Array(std::string_view name, const ArraySlot&) override { Other(name); }
    void Struct(std::string_view name, const std::function<void(FieldVisitor&)>&) override { Other(name); }

private:
    void Other(std::string_view name);
    void Vector(std::string_view name, float* first, int size);

    std::string _field; ///< the field's own name
    int _channel = -1;  ///< vector channel, or -1 for a plain float
    float* _found = nullptr;
    bool _otherType = false;
};

} // namespace platform
