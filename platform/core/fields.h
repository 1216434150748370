#pragma once
// Field reflection: every component, data asset and plain record declares its fields once, in one
// `Reflect(FieldVisitor&)` function, and the same declaration serves loading, validation, the
// `--dump` writer and any inspector.
//
//   void Reflect(FieldVisitor& v) override
//   {
//       Field(v, "Range", Range);             // numbers, bools, text, vectors, enums, curves
//       Field(v, "Target", Target);           // Transform*, GameObject*, SomeComponent*: object paths
//       Field(v, "Data", Data);               // const SomeAsset*: asset file paths
//       Field(v, "Prefabs", Prefabs);         // std::vector<...> of any of these; records with Reflect
//       Operation(v, "Toggle", [this] { Toggle(); }); // bound by name in content (button calls, clip events)
//       State(v, "Money", _money);            // play state: dumped under "state", never read from content
//   }
//
// A field may declare what its value must keep beyond its type; the loader checks it once the
// content is set and its references resolved, and an inspector can show it beside the field:
//
//       Field(v, "Range", Range, Above(0));                // a number: > 0
//       Field(v, "Prefabs", Prefabs, AtLeast(1));          // a list: its length, >= 1
//       Field(v, "Bar", Bar, Required);                    // a reference that must be set
//       Field(v, "PoolWood", PoolWood, RequiredWith<Resource>()); // ...to something providing these
//       Field(v, "Pools", Pools, AtLeast(1), Providing<Resource>()); // both; unset elements allowed

#include "platform/math/curve.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform
{

class Component;
class GameObject;
class Transform;
class Asset;
class Prefab;

/// Names of an enumeration's values, for text in files. Specialise `EnumNames<E>::Get()`.
struct EnumEntry
{
    std::int32_t Value;
    std::string_view Name;
};
template <class E> struct EnumNames;

/// Text name of an enumeration value, or "" when it has none.
template <class E> std::string_view EnumName(E value)
{
    for (const EnumEntry& e : EnumNames<E>::Get())
        if (e.Value == static_cast<std::int32_t>(value))
            return e.Name;
    return {};
}

/// A reference slot to a scene object, a transform or a component of a given type.
struct ObjectRefSlot
{
    enum class Kind
    {
        GameObject,
        Transform,
        Component,
    };
    Kind RefKind;
    std::string_view TypeName;                      ///< component type name, for messages
    std::function<bool(GameObject* object)> Assign; ///< false when the object lacks the type
    std::function<GameObject*()> Current;           ///< the object referred to now, or null
};

/// A reference slot to a file-backed asset (data asset, prefab, clip) of a given type.
struct AssetRefSlot
{
    std::string_view TypeName;                      ///< registered asset type, "Prefab" for prefabs
    std::function<bool(const Asset* asset)> Assign; ///< false when the asset is of another type
    std::function<const Asset*()> Current;
};

/// A resizable sequence; `Element(i, v)` visits element i with an empty field name.
struct ArraySlot
{
    std::function<std::size_t()> Size;
    std::function<void(std::size_t)> Resize;
    std::function<void(std::size_t index, class FieldVisitor& v)> Element;
};

/// A fault a component or data asset finds in its own values after loading (an empty ladder, a
/// grid of zero columns); the loader reports it as bad content, naming the file, object and field.
struct ContentProblem
{
    std::string Field;   ///< the declared field at fault; empty when the fault is the component's as a whole
    std::string Message; ///< what is wrong, e.g. "must be at least 1"; empty (with Field) when all is well
    explicit operator bool() const { return !Field.empty() || !Message.empty(); }
};

/// A bound a number, or a list's length, must keep; declared with the field (see the top).
struct FieldLimit
{
    double Low = -std::numeric_limits<double>::infinity();
    double High = std::numeric_limits<double>::infinity();
    bool LowOpen = false;  ///< Low itself is outside
    bool HighOpen = false; ///< High itself is outside

    bool Admits(double value) const
    {
        return (LowOpen ? value > Low : value >= Low) && (HighOpen ? value < High : value <= High);
    }
    /// As the headers write limits: "> 0", ">= 1", "<= 255", "[0, 1]".
    std::string Text() const;
};
constexpr FieldLimit Above(double low)
{
    return {low, std::numeric_limits<double>::infinity(), true, false};
}
constexpr FieldLimit AtLeast(double low)
{
    return {low, std::numeric_limits<double>::infinity(), false, false};
}
constexpr FieldLimit AtMost(double high)
{
    return {-std::numeric_limits<double>::infinity(), high, false, false};
}
constexpr FieldLimit Between(double low, double high)
{
    return {low, high, false, false};
}

/// What a reference field needs of what it refers to; declared with the field (see the top).
struct FieldNeeds
{
    bool Set = false; ///< null is bad content
    /// Component types the referred component must provide: on its own object, or for a component
    /// that makes objects (a pool), on each object it makes (Component::CheckProvides).
    std::span<const std::string_view> Components;
};
inline constexpr FieldNeeds Required{true, {}};
template <class... C> FieldNeeds RequiredWith()
{
    static constexpr std::string_view Names[] = {C::TypeName...};
    return {true, Names};
}
/// Needs of a reference that may stay unset: when set, what it refers to provides these.
template <class... C> FieldNeeds Providing()
{
    static constexpr std::string_view Names[] = {C::TypeName...};
    return {false, Names};
}

/// What a reference holds now, for checks and inspectors; at most one of the three is set.
struct FieldTarget
{
    const GameObject* Object = nullptr;      ///< a GameObject or Transform reference
    const Component* ComponentRef = nullptr; ///< a component reference
    const Asset* AssetRef = nullptr;         ///< an asset or prefab reference
    bool Empty() const { return !Object && !ComponentRef && !AssetRef; }
};

class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    virtual void Value(std::string_view name, bool& v) = 0;
    virtual void Value(std::string_view name, std::int32_t& v) = 0;
    virtual void Value(std::string_view name, std::uint8_t& v) = 0;
    virtual void Value(std::string_view name, std::uint16_t& v) = 0;
    virtual void Value(std::string_view name, std::uint32_t& v) = 0;
    virtual void Value(std::string_view name, float& v) = 0;
    virtual void Value(std::string_view name, std::string& v) = 0;
    virtual void Value(std::string_view name, glm::vec2& v) = 0;
    virtual void Value(std::string_view name, glm::vec3& v) = 0;
    virtual void Value(std::string_view name, glm::vec4& v) = 0; ///< colours: r, g, b, a
    virtual void Value(std::string_view name, glm::quat& v) = 0; ///< written as Euler degrees
    virtual void Value(std::string_view name, AnimationCurve& v) = 0;
    virtual void Enum(std::string_view name, std::int32_t& v, std::span<const EnumEntry> names) = 0;
    virtual void ObjectRef(std::string_view name, const ObjectRefSlot& slot) = 0;
    virtual void AssetRef(std::string_view name, const AssetRefSlot& slot) = 0;
    virtual void Array(std::string_view name, const ArraySlot& slot) = 0;
    /// A nested record: `body` visits its fields.
    virtual void Struct(std::string_view name, const std::function<void(FieldVisitor&)>& body) = 0;
    /// Read-only play state, declared with `State`: `body` visits a copy of it as one field of the
    /// same name. Skipped unless a visitor asks for it, so no loader, clip or inspector edit can
    /// reach play state; the dump writes it under the component's "state" key.
    virtual void StateField(std::string_view /*name*/, const std::function<void(FieldVisitor&)>& /*body*/) {}

    // Declarations beside the fields; visitors that only move values ignore them.
    /// The limit declared for the field just visited as `name` ("name[i].Value" for a part of an
    /// element), with the value it holds now; for a list (`length`), the number of its elements.
    virtual void Limit(std::string_view /*name*/, double /*value*/, const FieldLimit& /*limit*/,
                       bool /*length*/)
    {
    }
    /// The needs declared for the reference field just visited as `name` ("name[i]" for each element
    /// of a list), with what it refers to now.
    virtual void Needs(std::string_view /*name*/, const FieldNeeds& /*needs*/, const FieldTarget& /*target*/)
    {
    }
    /// An operation content binds by name; `run` stays valid while the declaring object lives.
    virtual void Operation(std::string_view /*name*/, const std::function<void()>& /*run*/) {}
};

/// A visitor for what a Reflect declares beside its values (rules, needs, operations): every value,
/// list and record passes by unless the visitor overrides it.
class DeclarationVisitor : public FieldVisitor
{
public:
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
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v)
{
    t.Reflect(v);
};

/// The registered type name of a component or asset type: its `TypeName` constant.
template <class T> std::string_view TypeNameOf()
{
    return T::TypeName;
}

/// Declares one field. Dispatches on the field's C++ type; see the header comment for the kinds.
template <class T> void Field(FieldVisitor& v, std::string_view name, T& field);

namespace detail
{
GameObject* OwnerOf(const Component& component);
std::function<bool(GameObject*)> AssignTransform(Transform*& field);
std::function<GameObject*()> CurrentOfTransform(Transform*& field);
template <class C> C* FindComponent(GameObject& object); // defined in game_object.h

template <class T> struct IsVector : std::false_type
{
};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type
{
};

GameObject* OwnerOf(const Transform& transform);
template <class T> FieldTarget TargetOf(T* const& field)
{
    if constexpr (std::is_same_v<std::remove_cv_t<T>, GameObject>)
        return {field, nullptr, nullptr};
    else if constexpr (std::is_same_v<std::remove_cv_t<T>, Transform>)
        return {field ? OwnerOf(*field) : nullptr, nullptr, nullptr};
    else if constexpr (std::is_base_of_v<Component, std::remove_cv_t<T>>)
        return {nullptr, field, nullptr};
    else
    {
        static_assert(std::is_base_of_v<Asset, std::remove_cv_t<T>>,
                      "needs are declared on reference fields");
        return {nullptr, nullptr, field};
    }
}
} // namespace detail

namespace detail
{
template <class T>
void DeclareLimit(FieldVisitor& v, std::string_view name, T& field, const FieldLimit& limit)
{
    if constexpr (IsVector<T>::value)
        v.Limit(name, static_cast<double>(field.size()), limit, true);
    else
    {
        static_assert(std::is_arithmetic_v<T>, "a limit bounds a number or a list's length");
        v.Limit(name, static_cast<double>(field), limit, false);
    }
}
template <class T>
void DeclareNeeds(FieldVisitor& v, std::string_view name, T& field, const FieldNeeds& needs)
{
    if constexpr (IsVector<T>::value)
    {
        for (std::size_t i = 0; i < field.size(); ++i)
            v.Needs(std::string(name) + "[" + std::to_string(i) + "]", needs, TargetOf(field[i]));
    }
    else
        v.Needs(name, needs, TargetOf(field));
}
} // namespace detail

/// Declares one field with a limit: a number's value or a list's length (see the top).
template <class T> void Field(FieldVisitor& v, std::string_view name, T& field, const FieldLimit& limit)
{
    Field(v, name, field);
    detail::DeclareLimit(v, name, field, limit);
}
/// Declares one reference field (or list of references) with its needs (see the top).
template <class T> void Field(FieldVisitor& v, std::string_view name, T& field, const FieldNeeds& needs)
{
    Field(v, name, field);
    detail::DeclareNeeds(v, name, field, needs);
}
/// A list of references with a limit on its length and needs of each element.
template <class T>
void Field(FieldVisitor& v, std::string_view name, T& field, const FieldLimit& limit, const FieldNeeds& needs)
{
    Field(v, name, field);
    detail::DeclareLimit(v, name, field, limit);
    detail::DeclareNeeds(v, name, field, needs);
}

/// Declares an operation content can bind by name (see the top).
inline void Operation(FieldVisitor& v, std::string_view name, const std::function<void()>& run)
{
    v.Operation(name, run);
}

template <class T> void Field(FieldVisitor& v, std::string_view name, T& field)
{
    if constexpr (std::is_enum_v<T>)
    {
        static_assert(sizeof(T) == sizeof(std::int32_t), "enumerations in files are 32-bit");
        auto raw = static_cast<std::int32_t>(field);
        v.Enum(name, raw, EnumNames<T>::Get());
        field = static_cast<T>(raw);
    }
    else if constexpr (std::is_same_v<T, GameObject*>)
    {
        v.ObjectRef(name, {ObjectRefSlot::Kind::GameObject, "GameObject",
                           [&field](GameObject* o)
                           {
                               field = o;
                               return true;
                           },
                           [&field] { return field; }});
    }
    else if constexpr (std::is_same_v<T, Transform*>)
    {
        v.ObjectRef(name, {ObjectRefSlot::Kind::Transform, "Transform", detail::AssignTransform(field),
                           detail::CurrentOfTransform(field)});
    }
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>)
    {
        using C = std::remove_pointer_t<T>;
        v.ObjectRef(name, {ObjectRefSlot::Kind::Component, TypeNameOf<C>(),
                           [&field](GameObject* o)
                           {
                               field = o ? detail::FindComponent<C>(*o) : nullptr;
                               return o == nullptr || field != nullptr;
                           },
                           [&field] { return field ? detail::OwnerOf(*field) : nullptr; }});
    }
    else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<Asset, std::remove_cv_t<std::remove_pointer_t<T>>>)
    {
        using A = std::remove_cv_t<std::remove_pointer_t<T>>;
        v.AssetRef(name, {TypeNameOf<A>(),
                          [&field](const Asset* a)
                          {
                              field = a ? dynamic_cast<const A*>(a) : nullptr;
                              return a == nullptr || field != nullptr;
                          },
                          [&field]() -> const Asset* { return field; }});
    }
    else if constexpr (detail::IsVector<T>::value)
    {
        v.Array(name, {[&field] { return field.size(); }, [&field](std::size_t n) { field.resize(n); },
                       [&field](std::size_t i, FieldVisitor& ev) { Field(ev, "", field[i]); }});
    }
    else if constexpr (Reflectable<T> && !std::is_base_of_v<Component, T>)
    {
        v.Struct(name, [&field](FieldVisitor& sv) { field.Reflect(sv); });
    }
    else
    {
        static_assert(!std::is_pointer_v<T>,
                      "a reference field needs the complete type it points to: include that type's header");
        v.Value(name, field);
    }
}

/// Declares one read-only piece of play state (money, levels reached, timers, counts): the value
/// that the game changes as it plays, shown by the dump and never read from content. Takes the
/// value by copy, so a count or an accessor's result can be declared as well as a member.
template <class T> void State(FieldVisitor& v, std::string_view name, const T& value)
{
    v.StateField(name,
                 [&value, name](FieldVisitor& sv)
                 {
                     T copy = value;
                     Field(sv, name, copy);
                 });
}

} // namespace platform
