#pragma once
// The content database: loads scene, prefab and data-asset files from the content root (the
// `assets/` folder), once each, and keeps them for its own lifetime.
//
// Bad content never crashes. Every kind of fault (malformed JSON, unknown component type, unknown
// field, wrong value type, dangling reference, missing file, a path naming two objects, a number
// past its type, a text, list, count, nesting or file size past the limits below, a file that is not
// a regular file, a component without what it declares it needs) stops the load with one
// `ContentError` naming the file, the object path and the field.
//
// File shapes (JSON, comments allowed):
//   scene:  { "objects": [ object, ... ] }
//   prefab: object
//   object: { "name": "Player", "tag": "", "active": true,
//             "transform": { "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z] },
//             "components": [ { "type": "Joystick", "enabled": true, "Range": 120, ... } ],
//             "children": [ object, ... ] }
//   prefab instance inside a scene or prefab:
//           { "prefab": "prefabs/player.prefab.json", "name": ..., "active": ..., "transform": ...,
//             "components": [ ...patch fields of the instance root's component of that type, or add... ],
//             "children": [ ...added under the instance root... ],
//             "overrides": [ { "path": "Model/Roof", "active": ..., "transform": ..., "components": [...],
//                              "children": [...] }, ... ] }
//   prefab variant: a prefab file whose top object is itself a prefab instance, so it holds only
//           what differs from its base.
//   data asset: { "type": "PlayerData", ...fields }
// References: objects and components by path from the top of the file that holds the reference;
// the component type comes from the field. In a scene the path starts with a top object's name
// ("/World/Forest/Woodcutter"); in a prefab "/" is the prefab's root, whatever it is named, and
// "/Pile" its child. Assets and prefabs by path relative to the content root ("prefabs/wood.prefab.json").

#include "platform/assets/registry.h"
#include "platform/core/file_read.h"
#include "platform/core/scene.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

class Prefab;

/// One fault in content, located as precisely as the loader could.
struct ContentError
{
    std::string File;       ///< relative to the content root
    std::string ObjectPath; ///< "/World/Player", or empty for data assets and file-level faults
    std::string Field;      ///< "Player.MovementSpeed[2].Value", or empty
    std::string Message;    ///< what is wrong, e.g. "unknown field"

    std::string ToString() const;
};

class [[nodiscard]] LoadStatus
{
public:
    static LoadStatus Success() { return LoadStatus(); }
    static LoadStatus Failure(ContentError error)
    {
        LoadStatus s;
        s._ok = false;
        s._error = std::move(error);
        return s;
    }
    bool Ok() const { return _ok; }
    const ContentError& Error() const { return _error; }
    std::string Message() const { return _ok ? std::string() : _error.ToString(); }

private:
    bool _ok = true;
    ContentError _error;
};

class AssetDatabase
{
public:
    // Limits of what a content file may hold; past them the load stops as bad content. They keep a
    // slip (a pasted blob, a generated file gone wrong) from costing every frame or the stack.
    static constexpr std::size_t MaxStringLength = 1024; ///< bytes in any text: names, tags, paths, values
    static constexpr int MaxObjectDepth = 64; ///< levels of nesting from a scene root, prefabs included
    /// Elements in any list a file holds: a field's list (which may declare a lower bound with
    /// `AtMost`), a curve's keys, an object's children, a scene's objects, an instance's overrides.
    static constexpr std::size_t MaxListLength = 1024;
    static constexpr std::size_t MaxComponentsPerObject = 64; ///< components on one object
    /// Objects and components one file's load builds, the prefabs it places included (the shipped
    /// main scene builds about 900 objects and 1,300 components).
    static constexpr std::size_t MaxObjectsPerFile = 16384;
    static constexpr std::size_t MaxComponentsPerFile = 32768;
    /// Any content file: a scene, prefab, data asset, clip or material (the shipped main scene is
    /// under 100 KiB). Read through the shared bounded read, so a pipe, device or folder in its
    /// place is refused at once.
    static constexpr FileKind ContentFile{"content file", std::uint64_t(4) << 20};

    explicit AssetDatabase(std::filesystem::path root);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    const std::filesystem::path& Root() const { return _root; }

    /// Resets class-wide state, builds the scene file's objects into `scene` (which should be empty),
    /// resolves references, runs OnValidate, then makes the objects live (Awake, OnEnable). The scene
    /// remembers this database so that `Instantiate` works. On failure the scene holds dormant objects
    /// that never run; discard it.
    LoadStatus LoadScene(Scene& scene, std::string_view path);

    /// Loads (once) the data asset, prefab or registered asset at `path`, checking its type.
    LoadStatus Load(std::string_view path, std::string_view expectedType, const Asset*& out);
    template <class T> LoadStatus Load(std::string_view path, const T*& out)
    {
        const Asset* a = nullptr;
        LoadStatus s = Load(path, TypeNameOf<T>(), a);
        out = s.Ok() ? dynamic_cast<const T*>(a) : nullptr;
        return s;
    }

    /// Adds an asset made in code (tests, generated content) under `path`.
    void Add(std::string path, std::unique_ptr<Asset> asset);

    /// The database that loaded the current scene's content, or null.
    static AssetDatabase* Of(const Scene& scene)
    {
        return static_cast<AssetDatabase*>(scene.ContentSource());
    }

private:
    friend class ContentBuilder;
    std::filesystem::path _root;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> _assets;
    std::map<std::string, bool, std::less<>> _loading; ///< guards against a prefab that contains itself
};

/// Writes every object of `scene` as JSON (path, active flag, world position, and each component's
/// declared fields) to `path`. Returns false when the file cannot be written.
[[nodiscard]] bool WriteDump(const Scene& scene, const std::filesystem::path& path);
/// The same document as text.
std::string DumpToString(const Scene& scene);

} // namespace platform
