#include "platform/assets/field_rules.h"

#include "platform/assets/prefab.h"
#include "platform/core/game_object.h"

#include <cmath>
#include <fmt/format.h>

namespace platform::content
{
namespace
{
/// Walks a Reflect and keeps the first broken rule. Values are read where the rules are declared;
/// everything else passes by.
class RuleChecker final : public DeclarationVisitor
{
public:
    RuleChecker(std::string prefix, ContentProblem& problem) : _prefix(std::move(prefix)), _problem(problem)
    {
    }

    void Array(std::string_view name, const ArraySlot& slot) override
    {
        const std::size_t n = slot.Size();
        for (std::size_t i = 0; i < n && !_problem; ++i)
        {
            // The prefix grows with each level: for i = 2 in HouseData it is "HouseData[2]", and a
            // nested name is joined to that with a dot.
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
        if (target.Object && !needs.Components.empty())
            for (std::string_view type : needs.Components)
                if (!HasComponent(*target.Object, type))
                {
                    // An empty name is the component's own need (NeedsOnObject), not a field's.
                    _problem = {FieldName(name),
                                name.empty() && _prefix.empty()
                                    ? fmt::format("needs a {} component on its own object", type)
                                    : fmt::format("{} has no {} component", target.Object->Path(), type)};
                    return;
                }
    }
    void AssetRef(std::string_view name, const AssetRefSlot& slot) override
    {
        // A prefab held by a field is one its holder may copy in play, any number of times.
        const auto* prefab =
            slot.TypeName == Prefab::TypeName ? dynamic_cast<const Prefab*>(slot.Current()) : nullptr;
        if (_problem || !prefab || prefab->SceneOnlyPart().empty())
            return;
        _problem = {FieldName(name),
                    fmt::format("{} holds a {}, which works for the whole scene: every copy "
                                "made in play would be one more; place it in the scene instead",
                                prefab->AssetPath(), prefab->SceneOnlyPart())};
    }

private:
    static bool HasComponent(const GameObject& object, std::string_view type)
    {
        for (const auto& c : object.Components())
            if (c->GetTypeName() == type)
                return true;
        return false;
    }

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
