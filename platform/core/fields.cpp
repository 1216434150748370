#include "platform/core/fields.h"

#include "platform/core/game_object.h"

#include <cmath>
#include <fmt/format.h>

namespace platform
{

std::string FieldLimit::Text() const
{
    const bool low = std::isfinite(Low);
    const bool high = std::isfinite(High);
    if (low && high)
        return fmt::format("{}{}, {}{}", LowOpen ? '(' : '[', Low, High, HighOpen ? ')' : ']');
    if (low)
        return fmt::format("{} {}", LowOpen ? ">" : ">=", Low);
    if (high)
        return fmt::format("{} {}", HighOpen ? "<" : "<=", High);
    return "any";
}

namespace detail
{
GameObject* OwnerOf(const Transform& transform)
{
    return &transform.GetGameObject();
}
} // namespace detail

// --- Operations ------------------------------------------------------------------------------------

namespace
{
/// Finds one declared operation by name; every other declaration passes through untouched.
class OperationFinder final : public FieldVisitor
{
public:
    explicit OperationFinder(std::string_view method) : _method(method) {}
    std::function<void()> Found;

    void Value(std::string_view, bool&) override {}
    void Value(std::string_view, std::int32_t&) override {}
    void Value(std::string_view, std::uint8_t&) override {}
    void Value(std::string_view, std::uint16_t&) override {}
    void Value(std::string_view, std::uint32_t&) override {}
    void Value(std::string_view, float&) override {}
    void Value(std::string_view, std::string&) override {}
    void Value(std::string_view, glm::vec2&) override {}
    void Value(std::string_view, glm::vec3&) override {}
    void Value(std::string_view, glm::vec4&) override {}
    void Value(std::string_view, glm::quat&) override {}
    void Value(std::string_view, AnimationCurve&) override {}
    void Enum(std::string_view, std::int32_t&, std::span<const EnumEntry>) override {}
    void ObjectRef(std::string_view, const ObjectRefSlot&) override {}
    void AssetRef(std::string_view, const AssetRefSlot&) override {}
    void Array(std::string_view, const ArraySlot&) override {}
    void Struct(std::string_view, const std::function<void(FieldVisitor&)>&) override {}
    void Operation(std::string_view name, const std::function<void()>& run) override
    {
        if (!Found && name == _method)
            Found = run;
    }

private:
    std::string_view _method;
};
} // namespace

bool Component::HasOperation(std::string_view method) const
{
    OperationFinder finder(method);
    // Reflect only declares here: the finder neither reads nor writes a field.
    const_cast<Component*>(this)->Reflect(finder);
    return static_cast<bool>(finder.Found);
}

bool Component::InvokeMethod(std::string_view method)
{
    OperationFinder finder(method);
    Reflect(finder);
    if (!finder.Found)
        return false;
    // Run after the declarations are done with: the operation may change the very fields they name.
    finder.Found();
    return true;
}

std::string Component::CheckProvides(std::span<const std::string_view> types) const
{
    for (std::string_view type : types)
    {
        bool found = false;
        for (const auto& c : GetGameObject().Components())
            found = found || c->GetTypeName() == type;
        if (!found)
            return GetGameObject().Path() + " has no " + std::string(type) + " component";
    }
    return {};
}

} // namespace platform
