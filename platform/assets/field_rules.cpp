#include "platform/assets/field_rules.h"

#include "platform/core/game_object.h"

#include <cmath>
#include <fmt/format.h>

namespace platform::content
{
namespace
{
/// Walks a Reflect and keeps the first broken rule. Values are read where the rules are declared;
/// everything else passes by.
class RuleChecker final : public FieldVisitor
{
public:
    RuleChecker(std::string prefix, ContentProblem& problem) : _prefix(std::move(prefix)), _problem(problem)
    {
    }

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

    void Array(std::string_view name, const ArraySlot& slot) override
    {
        const std::size_t n = slot.Size();
        for (std::size_t i = 0; i < n && !_problem; ++i)
        {
            RuleChecker element(fmt::format("{}[{}]", FieldName(name), i), _problem);
            slot.Element(i, element);
        }
    }
    void Struct(std::string_view name, const std::function<void(FieldVisitor&)>& body) override
    {
        if (_problem)
            return;
        RuleChecker inner(FieldName(name), _problem);
        body(inner);
    }

    void Limit(std::string_view name, double value, const FieldLimit& limit, bool length) override
    {
        if (_problem || limit.Admits(value))
            return;
        _problem = {FieldName(name), length ? fmt::format("has {} elements; needs {}", value, limit.Text())
                                            : fmt::format("{} is outside its limit {}", value, limit.Text())};
    }
    void Needs(std::string_view name, const FieldNeeds& needs, const FieldTarget& target) override
    {
        if (_problem)
            return;
        if (target.Empty())
        {
            if (needs.Set)
                _problem = {FieldName(name), "must be set"};
            return;
        }
        if (target.ComponentRef && !needs.Components.empty())
            if (std::string missing = target.ComponentRef->CheckProvides(needs.Components); !missing.empty())
                _problem = {FieldName(name), std::move(missing)};
    }

private:
    std::string FieldName(std::string_view name) const
    {
        if (name.empty())
            return _prefix;
        if (_prefix.empty())
            return std::string(name);
        return _prefix + "." + std::string(name);
    }

    std::string _prefix;
    ContentProblem& _problem;
};
} // namespace

ContentProblem CheckDeclaredRules(Component& c)
{
    ContentProblem problem;
    RuleChecker checker("", problem);
    c.Reflect(checker);
    return problem;
}

ContentProblem CheckDeclaredRules(DataAsset& asset)
{
    ContentProblem problem;
    RuleChecker checker("", problem);
    asset.Reflect(checker);
    return problem;
}

} // namespace platform::content
