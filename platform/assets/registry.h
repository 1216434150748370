#pragma once
// The component and asset type registries: how a file's "type" text becomes a C++ object.
//
// Registration is explicit (no static self-registration, which static libraries drop): each area
// has one `Register…` function that the app and the tests call before loading content.
//
//   void RegisterPhysicsComponents(ComponentRegistry& r) { r.Add<BoxCollider>(); r.Add<CapsuleCollider>(); }

#include "platform/core/fields.h"
#include "platform/core/game_object.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// Base of every file-backed asset: data assets, prefabs, clips. Immutable once loaded.
class Asset
{
public:
    virtual ~Asset() = default;
    virtual std::string_view GetTypeName() const = 0;
    /// Path relative to the content root, as files refer to it ("data/player.data.json").
    const std::string& AssetPath() const { return _assetPath; }

private:
    friend class AssetDatabase;
    std::string _assetPath;
};

/// A designer-tuned record in its own file: `{ "type": "PlayerData", ...fields }`.
class DataAsset : public Asset
{
public:
    virtual void Reflect(FieldVisitor&) {}
    /// Rules the values must keep beyond their types; the loader reports a problem as bad content.
    virtual ContentProblem CheckContent() const { return {}; }
};

#define TIDEWOOD_ASSET(Name)                                                                                 \
    static constexpr std::string_view TypeName = #Name;                                                      \
    std::string_view GetTypeName() const override                                                            \
    {                                                                                                        \
        return TypeName;                                                                                     \
    }

class ComponentRegistry
{
public:
    using Factory = Component& (*)(GameObject&);

    /// The process-wide registry. Types are static facts of the program, so it is never reset.
    static ComponentRegistry& Global();

    /// Registers `T`. A type that works for the scene as a whole (one per zone, say) declares
    /// `static constexpr bool SceneOnly = true;`: it may stand in a scene, or in a prefab the scene
    /// places, but never in a prefab that something copies in play (a pool), where every copy would
    /// be one more of it; the loader refuses such a prefab at the field that holds it.
    template <ComponentType T> void Add()
    {
        _factories[std::string(T::TypeName)] = [](GameObject& go) -> Component&
        { return go.AddComponent<T>(); };
        if constexpr (requires { T::SceneOnly; })
            if (T::SceneOnly)
                _sceneOnly.insert(std::string(T::TypeName));
    }
    /// The factory for `typeName`, or null when no such component type is registered.
    Factory Find(std::string_view typeName) const;
    /// Whether `typeName` declares itself scene-only (see Add).
    bool IsSceneOnly(std::string_view typeName) const;
    /// Every registered type name, in order: what a tool that places each kind walks.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory, std::less<>> _factories;
    std::set<std::string, std::less<>> _sceneOnly;
};

/// The tags content may give objects, each with the component type a tagged object must carry
/// (code that meets the tag, in a trigger contact say, goes straight for that component), or ""
/// when the tag asks for none. A tag in content that is not here is bad content: tags are compared
/// as text, so a typo would otherwise only show as a zone that does nothing.
class TagRegistry
{
public:
    struct Entry
    {
        std::string Tag;
        std::string RequiredComponent; ///< type name, or "" for none
    };

    static TagRegistry& Global();

    void Add(std::string_view tag, std::string_view requiredComponent = {});
    /// The entry for `tag`, or null when content may not use it.
    const Entry* Find(std::string_view tag) const;
    /// "a, b, c", for messages.
    std::string Names() const;

private:
    std::vector<Entry> _entries;
};

class AssetRegistry
{
public:
    using Factory = std::unique_ptr<DataAsset> (*)();

    static AssetRegistry& Global();

    template <class T> void Add()
    {
        _factories[std::string(T::TypeName)] = []() -> std::unique_ptr<DataAsset>
        { return std::make_unique<T>(); };
    }
    Factory Find(std::string_view typeName) const;

private:
    std::map<std::string, Factory, std::less<>> _factories;
};

} // namespace platform
