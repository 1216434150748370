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
class OperationFinder final : public DeclarationVisitor
{
public:
    explicit OperationFinder(std::string_view method) : _method(method) {}
    std::function<void()> Found;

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
