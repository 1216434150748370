/*
 * Turns JSON content files into prefabs, data assets and scenes, and reports the first fault it
 * meets by file, object path and field. Load answers from a cache, or parses, checks and then
 * caches; a prefab is checked by building it once in a scratch scene. A builder creates dormant
 * objects, gathers references while components are read, and resolves them once the tree stands. A
 * prefab placed in a file goes back through Load and gets a nested builder that shares the outer
 * budget. Faults travel as ContentException to Load or LoadScene, which return a failed
 * LoadStatus, or to Build, which aborts.
 */
#include "platform/assets/asset_database.h"

#include "platform/assets/field_rules.h"
#include "platform/assets/json_fields.h"
#include "platform/assets/prefab.h"
#include "platform/core/class_state.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace platform
{
using content::ContentException;
using content::JsonFieldReader;
using content::ListTooLong;
using content::Location;
using content::PendingRef;
using content::Shown;
using content::TextTooLong;
using content::ToFiniteFloat;
using nlohmann::json;

std::string ContentError::ToString() const
{
    // Empty parts are left out with their separators, so a fault in the file as a whole reads
    // "a.json: message" and one in a field reads "a.json: /House: tag: message".
    std::string s = File;
    if (!ObjectPath.empty())
        s += ": " + ObjectPath;
    if (!Field.empty())
        s += ": " + Field;
    return s + ": " + Message;
}

/// What one file's load has built so far, the prefabs it places included; shared by the builders of
/// that load, so a file that places a prefab a thousand times pays for every copy.
struct BuildBudget
{
    std::string File; ///< the file whose load it is, which a message about the totals names
    std::size_t Objects = 0;
    std::size_t Components = 0;
};

/// Builds objects from parsed files. One builder per file being built ("unit"): it collects that
/// file's references and resolves them against that file's own objects.
class ContentBuilder
{
public:
    /// `prefabUnit`: the file is a prefab, whose references start at its root ("/" is the root itself,
    /// "/Pile" its child), so a variant or an instance may rename the root without breaking them.
    ContentBuilder(AssetDatabase& db, Scene& scene, std::string file, bool prefabUnit)
        : _db(db), _scene(scene), _file(std::move(file)), _prefabUnit(prefabUnit)
    {
        // Totals are blamed on the file whose load started the count. A nested builder is pointed
        // at the outer budget instead, so its own stays at zero.
        _ownBudget.File = _file;
    }

    /// Builds one object (and its children) dormant under `parent`. `filePath` is the object's path
    /// inside the file, for messages.
    GameObject& BuildObject(const json& j, Transform* parent, const std::string& parentFilePath,
                            bool top = true)
    {
        if (!j.is_object())
            Fail(parentFilePath, "", "an object entry must be a JSON object");
        // The depth is checked before anything is created and before the prefab branch, so a
        // placed prefab is refused at the same level as a plain object.
        CheckDepth(parent, parentFilePath);
        if (auto p = j.find("prefab"); p != j.end())
            return BuildPrefabInstance(j, *p, parent, parentFilePath, top);

        const std::string name = StringOr(j, "name", "", parentFilePath);
        // Without a name there is no path to report yet, so the message points at "/?" below the
        // parent.
        if (name.empty())
            Fail(parentFilePath + "/?", "name", "every object needs a non-empty \"name\"");
        // A slash separates the names in reference and override paths, so Below could never match
        // a name that contains one.
        if (name.find('/') != std::string::npos)
            Fail(parentFilePath + "/" + name, "name", "object names cannot contain '/'");
        const std::string path = parentFilePath + "/" + name;

        // The count goes up before the object is made, so exactly MaxObjectsPerFile objects pass
        // and the next one throws. A placed prefab's objects are counted here too, by the nested
        // builder through the shared budget, and the message names the outer file.
        if (++_budget->Objects > AssetDatabase::MaxObjectsPerFile)
            throw ContentException{
                {_budget->File, "", "",
                 fmt::format("builds more than {} objects (prefabs included), the most one "
                             "content file may",
                             AssetDatabase::MaxObjectsPerFile)}};
        GameObject& go = _scene.CreateDormant(name, parent);
        // Children arrive with top false and stay out of _roots. That list is where path lookups
        // start, where validation starts and what LoadScene makes live, so a child in it would be
        // handled twice.
        if (top)
            _roots.push_back({name, &go});
        ApplyCommon(j, go, path);
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            // Unlisted keys are refused, so a misspelled field is reported instead of being
            // ignored. "overrides" is missing on purpose: it has a meaning only beside "prefab".
            static constexpr std::string_view known[] = {"name",      "tag",        "active",
                                                         "transform", "components", "children"};
            if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
                Fail(path, Shown(it.key()), "unknown field");
        }
        // With patching off, each entry asks the factory for a component of its own, even when two
        // entries name the same type.
        if (auto c = j.find("components"); c != j.end())
            BuildComponents(*c, go, path, false);
        if (auto c = j.find("children"); c != j.end())
            BuildChildren(*c, go, path);
        return go;
    }

    /// Resolves every reference read so far against this unit's objects.
    void ResolveReferences()
    {
        // This has to wait until the whole unit is built: a reference may name an object that
        // comes later in the file than the component holding it.
        for (PendingRef& ref : _refs)
        {
            std::vector<GameObject*> found = FindInUnit(ref.Path);
            const std::string& where = ref.Field;
            if (found.empty())
                throw ContentException{
                    {_file, RefOwner(ref), where, "no object at \"" + ref.Path + "\"" + Hint(ref.Path)}};
            // Siblings may share a name, and nothing in the path tells them apart, so an ambiguous
            // reference is refused rather than bound to whichever comes first.
            if (found.size() > 1)
                throw ContentException{{_file, RefOwner(ref), where,
                                        "\"" + ref.Path + "\" names " + std::to_string(found.size()) +
                                            " objects; rename one of them"}};
            // The object exists but the slot wants a component type it does not carry; Assign
            // reports that by returning false.
            if (!ref.Slot.Assign(found.front()))
                throw ContentException{
                    {_file, RefOwner(ref), where,
                     "\"" + ref.Path + "\" has no " + std::string(ref.Slot.TypeName) + " component"}};
        }
        // Resolved references are dropped, so a second call handles just those read since.
        _refs.clear();
    }

    /// Runs OnValidate on everything this unit built, then the tags' and each component's own
    /// content rules.
    void Validate()
    {
        // Tags are checked under all roots before any OnValidate runs, so a missing required
        // component is reported ahead of a fault in a component's values.
        for (auto& [name, root] : _roots)
            CheckTagsBelow(*root);
        for (auto& [name, root] : _roots)
        {
            std::vector<Component*> all;
            root->GetComponentsInChildren<Component>(all, true);
            // OnValidate finishes for the whole tree below this root before the first rule is
            // checked, so the rules judge the values as OnValidate left them, whichever component
            // changed them.
            for (Component* c : all)
                c->OnValidate();
            for (Component* c : all)
            {
                // The declared rules come first and the component's own CheckContent is asked only
                // when they find nothing, so one component yields one problem.
                ContentProblem problem = content::CheckDeclaredRules(*c);
                if (!problem)
                    problem = c->CheckContent();
                // The field part reads "Type.field", or just "Type" when the problem names no
                // field.
                if (problem)
                    throw ContentException{
                        {_file, FilePathOf(*c),
                         std::string(c->GetTypeName()) + (problem.Field.empty() ? "" : "." + problem.Field),
                         problem.Message}};
            }
        }
    }

    const std::vector<std::pair<std::string, GameObject*>>& Roots() const { return _roots; }

    /// A tagged object carries the component its tag asks for (TagRegistry).
    void CheckTagsBelow(GameObject& root) const
    {
        // The walk keeps its own stack instead of recursing. Children are pushed before the tag is
        // looked at, so the early continue for an untagged object does not skip what lies below
        // it.
        std::vector<GameObject*> open{&root};
        while (!open.empty())
        {
            GameObject* go = open.back();
            open.pop_back();
            for (Transform* child : go->GetTransform().Children())
                open.push_back(&child->GetGameObject());
            const TagRegistry::Entry* entry =
                go->Tag().empty() ? nullptr : TagRegistry::Global().Find(go->Tag());
            if (!entry || entry->RequiredComponent.empty())
                continue;
            // The match is on the exact type name; a component of another type does not satisfy
            // the tag, even if it is derived from the required one.
            bool found = false;
            for (const auto& c : go->Components())
                found = found || c->GetTypeName() == entry->RequiredComponent;
            if (!found)
                Fail(ObjectFilePath(*go), "tag",
                     "an object tagged \"" + entry->Tag + "\" needs a " + entry->RequiredComponent +
                         " component");
        }
    }
    /// An object's path as this file names it ("/Body" in a prefab: its root is "/").
    std::string PathInUnit(const GameObject& object) const
    {
        if (!_prefabUnit)
            return ObjectFilePath(object);
        std::string path;
        // The walk stops at the object without a parent and leaves its name out: Body under the
        // root Wood gives "/Body", and Wood itself gives "/". This holds while the prefab's root
        // has no parent, as in the scratch scene; under a parent the path would run on up to the
        // scene's top.
        for (const Transform* t = &object.GetTransform(); t && t->Parent(); t = t->Parent())
            path.insert(0, "/" + t->GetGameObject().Name());
        return path.empty() ? "/" : path;
    }
    /// Nesting limits count from `floor` down instead of from the scene root.
    void CountDepthBelow(const Transform* floor) { _depthFloor = floor; }

private:
    // Callers lean on this never returning: the lines after a failed check go on to use the
    // iterator or value that the check was about.
    [[noreturn]] void Fail(const std::string& objectPath, const std::string& field, std::string message) const
    {
        throw ContentException{{_file, objectPath, field, std::move(message)}};
    }

    // A missing key gives the fallback, but a key that is present with another type, null
    // included, is a fault.
    std::string StringOr(const json& j, const char* key, std::string fallback, const std::string& path) const
    {
        auto it = j.find(key);
        if (it == j.end())
            return fallback;
        if (!it->is_string())
            Fail(path, key, "expected a string");
        // The length is tested through a reference, before the text is copied.
        if (std::string tooLong = TextTooLong(it->get_ref<const std::string&>()); !tooLong.empty())
            Fail(path, key, std::move(tooLong));
        return it->get<std::string>();
    }

    /// Refuses an object nested deeper than MaxObjectDepth below a scene root: every walk of the
    /// hierarchy (activation, paths, world transforms) recurses, and a runaway file must not take
    /// the stack with it.
    void CheckDepth(const Transform* parent, const std::string& parentFilePath) const
    {
        // An object without a parent is at depth 1, a child of it at depth 2. The test is "greater
        // than", so an object at exactly MaxObjectDepth is still accepted. The walk also ends at
        // _depthFloor, which is not counted. The path in the message is cut to its last 200
        // characters, since a deeply nested path can be very long.
        int depth = 1;
        for (const Transform* t = parent; t && t != _depthFloor; t = t->Parent())
            if (++depth > AssetDatabase::MaxObjectDepth)
                Fail(parentFilePath.size() > 200 ? "..." + parentFilePath.substr(parentFilePath.size() - 200)
                                                 : parentFilePath,
                     "children",
                     "objects nest more than " + std::to_string(AssetDatabase::MaxObjectDepth) +
                         " levels deep (prefabs included)");
    }

    // Shared by plain objects, prefab instances and overrides. A key that is absent leaves the
    // object's current value alone, which is what lets an instance change its tag and keep the
    // rest of its prefab's settings.
    void ApplyCommon(const json& j, GameObject& go, const std::string& path)
    {
        if (auto t = j.find("tag"); t != j.end())
        {
            if (!t->is_string())
                Fail(path, "tag", "expected a string");
            if (std::string tooLong = TextTooLong(t->get_ref<const std::string&>()); !tooLong.empty())
                Fail(path, "tag", std::move(tooLong));
            const std::string& tag = t->get_ref<const std::string&>();
            // An empty tag is accepted without a lookup, so an instance or override can clear the
            // tag its prefab set.
            if (!tag.empty() && !TagRegistry::Global().Find(tag))
                Fail(path, "tag",
                     "\"" + tag + "\" is not a known tag (" + TagRegistry::Global().Names() + ")");
            go.SetTag(tag);
        }
        if (auto a = j.find("active"); a != j.end())
        {
            if (!a->is_boolean())
                Fail(path, "active", "expected true or false");
            go.SetActive(a->get<bool>());
        }
        if (auto t = j.find("transform"); t != j.end())
            ApplyTransform(*t, go, path);
    }

    void ApplyTransform(const json& t, GameObject& go, const std::string& path)
    {
        if (!t.is_object())
            Fail(path, "transform", "expected an object with position, rotation and scale");
        // Returns false when the key is absent, and then out is untouched; a malformed value
        // throws. Only scale may be a single number: 2 becomes (2, 2, 2).
        auto vec3 = [&](const char* key, glm::vec3& out, bool allowScalar)
        {
            auto it = t.find(key);
            if (it == t.end())
                return false;
            float s = 0.0f;
            if (allowScalar && it->is_number())
            {
                // JSON numbers are read as doubles, so 1e300 parses well and still has no float
                // value.
                if (!ToFiniteFloat(*it, s))
                    Fail(path, std::string("transform.") + key, it->dump() + " does not fit a float");
                out = glm::vec3(s);
                return true;
            }
            // The tests run in this order because the size and the elements mean something only
            // once the value is known to be an array.
            if (!it->is_array() || it->size() != 3 ||
                !std::all_of(it->begin(), it->end(), [](const json& e) { return e.is_number(); }))
                Fail(path, std::string("transform.") + key, "expected an array of 3 numbers");
            for (int i = 0; i < 3; ++i)
                if (!ToFiniteFloat((*it)[static_cast<std::size_t>(i)], out[i]))
                    Fail(path, std::string("transform.") + key,
                         "element " + std::to_string(i) + " (" + (*it)[static_cast<std::size_t>(i)].dump() +
                             ") does not fit a float");
            return true;
        };
        // Unknown keys are looked for before the first setter runs, so a misspelled "postion" is
        // refused before the transform is changed.
        for (auto it = t.begin(); it != t.end(); ++it)
            if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
                Fail(path, "transform." + Shown(it.key()), "unknown field");
        Transform& tr = go.GetTransform();
        // One variable serves all three calls. It starts without a value and is read only after
        // vec3 returned true, by which time all three elements are set.
        glm::vec3 v;
        if (vec3("position", v, false))
            tr.SetLocalPosition(v);
        if (vec3("rotation", v, false))
            tr.SetLocalEulerAngles(v);
        if (vec3("scale", v, true))
            tr.SetLocalScale(v);
    }

    // Adds the listed components to the object or, with patchExisting, first looks for one of the
    // same type to change. Plain objects pass false; instances and overrides pass true.
    void BuildComponents(const json& list, GameObject& go, const std::string& path, bool patchExisting)
    {
        if (!list.is_array())
            Fail(path, "components", "expected an array of components");
        // This bounds the list itself. The object may already carry components from its prefab, so
        // the number it ends up with is checked again before each addition.
        if (std::string tooLong = ListTooLong(list.size(), AssetDatabase::MaxComponentsPerObject);
            !tooLong.empty())
            Fail(path, "components", std::move(tooLong));
        for (const json& c : list)
        {
            if (!c.is_object())
                Fail(path, "components", "each component must be an object with a \"type\"");
            auto t = c.find("type");
            if (t == c.end() || !t->is_string())
                Fail(path, "components", "each component needs a \"type\" string");
            const std::string type = t->get<std::string>();
            if (std::string tooLong = TextTooLong(type); !tooLong.empty())
                Fail(path, "components", std::move(tooLong));
            Component* component = nullptr;
            // The first component of that type is taken, so when an object has two, the second
            // cannot be reached from here. The search sees additions too: if an instance lists a
            // new type twice, the first entry adds it and the second patches it.
            if (patchExisting)
            {
                for (auto& existing : go.Components())
                    if (existing->GetTypeName() == type)
                    {
                        component = existing.get();
                        break;
                    }
            }
            if (!component)
            {
                if (go.Components().size() >= AssetDatabase::MaxComponentsPerObject)
                    Fail(path, "components",
                         fmt::format("the object would carry more than {} components, the most one may",
                                     AssetDatabase::MaxComponentsPerObject));
                // Only additions count towards the file's total; patching a component that exists
                // costs nothing here. The prefab's own components were counted when the nested
                // builder made them.
                if (++_budget->Components > AssetDatabase::MaxComponentsPerFile)
                    throw ContentException{
                        {_budget->File, "", "",
                         fmt::format("builds more than {} components (prefabs included), the "
                                     "most one content file may",
                                     AssetDatabase::MaxComponentsPerFile)}};
                ComponentRegistry::Factory factory = ComponentRegistry::Global().Find(type);
                if (!factory)
                    Fail(path, type, "unknown component type \"" + type + "\"");
                component = &factory(go);
            }
            // The enabled flag is common to all components and handled here, not in Reflect, which
            // is why CheckAllConsumed is told about it below along with "type".
            if (auto e = c.find("enabled"); e != c.end())
            {
                if (!e->is_boolean())
                    Fail(path, type + ".enabled", "expected true or false");
                component->SetEnabled(e->get<bool>());
            }
            // The reader works on this one entry and puts the object references it meets into
            // _refs, to be resolved when the unit is complete.
            JsonFieldReader reader(_db, c, {_file, path}, type, _refs);
            component->Reflect(reader);
            // This must follow Reflect: the keys that nothing has asked for by then are the ones
            // the component does not know.
            reader.CheckAllConsumed({"type", "enabled"});
        }
    }

    void BuildChildren(const json& list, GameObject& go, const std::string& path)
    {
        if (!list.is_array())
            Fail(path, "children", "expected an array of objects");
        if (std::string tooLong = ListTooLong(list.size()); !tooLong.empty())
            Fail(path, "children", std::move(tooLong));
        // Children are built in file order under this object. The recursion ends where the file's
        // nesting does, or at CheckDepth's limit.
        for (const json& child : list)
            BuildObject(child, &go.GetTransform(), path, false);
    }

    // Builds the prefab with a builder of its own, then lays the placing entry over the result:
    // name, common fields, components, children, and overrides last. The order decides which value
    // wins when both files set one.
    GameObject& BuildPrefabInstance(const json& j, const json& prefabPath, Transform* parent,
                                    const std::string& parentFilePath, bool top)
    {
        if (!prefabPath.is_string())
            Fail(parentFilePath, "prefab", "expected a prefab path such as \"prefabs/wood.prefab.json\"");
        const std::string file = prefabPath.get<std::string>();
        if (std::string tooLong = TextTooLong(file); !tooLong.empty())
            Fail(parentFilePath, "prefab", std::move(tooLong));
        const Prefab* prefab = nullptr;
        // The first use loads the file and tries it out; later uses come from the cache. If the
        // prefab is still being loaded further up the call stack, Load answers "contains itself",
        // which ends a cycle such as A placing B placing A.
        LoadStatus status = _db.Load(file, prefab);
        if (!status.Ok())
            Fail(parentFilePath, "prefab", "cannot use \"" + file + "\": " + status.Message());

        // The inner builder reads paths from the prefab's root and blames the prefab's file, since
        // the faults it finds are in that file's text.
        ContentBuilder inner(_db, _scene, prefab->AssetPath(), true);
        inner._depthFloor = _depthFloor;
        // Both settings must be handed over before BuildObject. With budgets of their own, many
        // placed prefabs would each stay under the limit while the file as a whole went far beyond
        // it.
        inner._budget = _budget;
        GameObject& go = inner.BuildObject(prefab->Root(), parent, "");
        // The prefab's references are bound now, while its tree is just as its file describes it.
        // Children added later by the instance or its overrides could share a name and make a path
        // ambiguous, and the list of references goes away with the inner builder.
        inner.ResolveReferences();

        // The instance may leave "name" out and then keeps the name of the prefab's root.
        const std::string name = StringOr(j, "name", go.Name(), parentFilePath);
        go.SetName(name);
        const std::string path = parentFilePath + "/" + name;
        // Recorded under the instance's name, since that is what a reference in the placing file
        // uses.
        if (top)
            _roots.push_back({name, &go});
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            static constexpr std::string_view known[] = {"prefab",    "name",       "tag",      "active",
                                                         "transform", "components", "children", "overrides"};
            if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
                Fail(path, Shown(it.key()), "unknown field");
        }
        // Applied after the prefab's own values, so what the instance says wins.
        ApplyCommon(j, go, path);
        // References in these components go to this builder's list, not the inner one's, so their
        // paths are read as the placing file's.
        if (auto c = j.find("components"); c != j.end())
            BuildComponents(*c, go, path, true);
        if (auto c = j.find("children"); c != j.end())
            BuildChildren(*c, go, path);
        // Overrides run last, so their paths can also reach the children added just above.
        if (auto o = j.find("overrides"); o != j.end())
            ApplyOverrides(*o, go, path, file);
        return go;
    }

    /// Patches objects inside a prefab instance, each named by its path below the instance root
    /// ("Model/Roof"): its tag, active flag, transform and components (patched by type, or added),
    /// and children added under it.
    void ApplyOverrides(const json& list, GameObject& instance, const std::string& path,
                        const std::string& prefabFile)
    {
        if (!list.is_array())
            Fail(path, "overrides", "expected an array of { \"path\": \"Child/Grandchild\", ... } entries");
        if (std::string tooLong = ListTooLong(list.size()); !tooLong.empty())
            Fail(path, "overrides", std::move(tooLong));
        // Entries apply in file order: a later one can reach a child that an earlier one added,
        // and wins where both set the same field.
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const json& o = list[i];
            const std::string where = "overrides[" + std::to_string(i) + "]";
            if (!o.is_object())
                Fail(path, where, "expected an object with a \"path\"");
            auto p = o.find("path");
            if (p == o.end() || !p->is_string() || p->get<std::string>().empty())
                Fail(path, where + ".path",
                     "each override names the object it changes by its path below the instance, such as "
                     "\"Model/Roof\"");
            const std::string relative = p->get<std::string>();
            // Reading the first and last character relies on the check above having refused an
            // empty path.
            if (relative.front() == '/' || relative.back() == '/')
                Fail(path, where + ".path",
                     "\"" + relative +
                         "\" should be a path below the instance, such as \"Model/Roof\", without a leading "
                         "or trailing '/'");
            for (auto it = o.begin(); it != o.end(); ++it)
            {
                static constexpr std::string_view known[] = {"path",      "tag",        "active",
                                                             "transform", "components", "children"};
                if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
                    Fail(path, where + "." + it.key(), "unknown field");
            }
            // The search starts below the instance, so renaming the instance does not affect
            // override paths.
            const std::vector<GameObject*> level = Below({&instance}, relative);
            if (level.empty())
                Fail(path, where + ".path", "\"" + prefabFile + "\" has no object at \"" + relative + "\"");
            if (level.size() > 1)
                Fail(path, where + ".path",
                     "\"" + relative + "\" names " + std::to_string(level.size()) + " objects in \"" +
                         prefabFile + "\"");
            GameObject& target = *level.front();
            // For an instance at "/House" and the path "Model/Roof", messages say
            // "/House/Model/Roof", as the placing file sees it.
            const std::string targetPath = path + "/" + relative;
            ApplyCommon(o, target, targetPath);
            if (auto c = o.find("components"); c != o.end())
                BuildComponents(*c, target, targetPath, true);
            if (auto c = o.find("children"); c != o.end())
                BuildChildren(*c, target, targetPath);
        }
    }

    /// For a reference that finds nothing: the likely slip of writing a prefab's root name first.
    std::string Hint(const std::string& refPath) const
    {
        if (!_prefabUnit || _roots.empty())
            return "";
        const std::string rootPrefix = "/" + _roots.front().first;
        // With the root Wood, "/Wood/Body" is answered with "/Body": the prefix has 5 characters
        // and the text is taken from position 6. "/Wood" alone is only 5 long, so the min keeps
        // substr inside the string and the advice becomes "/".
        if (refPath == rootPrefix || refPath.rfind(rootPrefix + "/", 0) == 0)
            return "; paths inside a prefab start at its root: write \"/" +
                   refPath.substr(std::min(refPath.size(), rootPrefix.size() + 1)) + "\"";
        return "";
    }

    /// Every object at `relative` ("Model/Roof") below one of `level`; empty names (doubled or
    /// leading slashes) are skipped.
    static std::vector<GameObject*> Below(std::vector<GameObject*> level, std::string_view relative)
    {
        // Each round consumes one name and replaces the level with the matching children:
        // "Model/Roof" first finds the children called Model, then those called Roof below them.
        // An empty path returns the starting objects themselves.
        while (!relative.empty() && !level.empty())
        {
            const auto slash = relative.find('/');
            const std::string_view name = relative.substr(0, slash);
            relative = slash == std::string_view::npos ? std::string_view{} : relative.substr(slash + 1);
            if (name.empty())
                continue;
            // All matches are kept, not just the first, so callers can tell a missing object from
            // an ambiguous name by the size of the result.
            std::vector<GameObject*> next;
            for (GameObject* go : level)
                for (Transform* child : go->GetTransform().Children())
                    if (child->GetGameObject().Name() == name)
                        next.push_back(&child->GetGameObject());
            level = std::move(next);
        }
        return level;
    }

    std::vector<GameObject*> FindInUnit(const std::string& path) const
    {
        std::string_view rest = path;
        // Leading slashes carry no meaning, so "Pile" and "/Pile" find the same object.
        while (rest.starts_with('/'))
            rest.remove_prefix(1);
        // A prefab has one root, and "/" is that root whatever it is called.
        if (_prefabUnit)
            return _roots.empty() ? std::vector<GameObject*>{} : Below({_roots.front().second}, rest);
        // A scene's path starts with one of its top objects' names.
        const auto slash = rest.find('/');
        const std::string_view top = rest.substr(0, slash);
        std::vector<GameObject*> level;
        // A scene has no single root, so "/" names nothing there and the caller reports that no
        // object was found.
        if (top.empty())
            return level;
        // For "/House/Door" this collects the top objects called House, and Door is then looked
        // for below them. Two top objects with the same name are both kept, so the reference is
        // reported as ambiguous.
        for (auto& [name, root] : _roots)
            if (name == top)
                level.push_back(root);
        return Below(std::move(level),
                     slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1));
    }

    static const std::string& RefOwner(const PendingRef& ref) { return ref.OwnerPath; }

    /// A component's object path as this file names it: from the file's top object down.
    std::string FilePathOf(const Component& c) const { return ObjectFilePath(c.GetGameObject()); }
    // Climbs from the object to the unit's top object and stops there, using the name recorded in
    // _roots. A prefab copied under some parent is therefore reported from its own root down,
    // without the objects above it.
    std::string ObjectFilePath(const GameObject& object) const
    {
        std::string path;
        for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        {
            const GameObject* go = &t->GetGameObject();
            for (auto& [name, root] : _roots)
                if (root == go)
                    return "/" + name + path;
            path.insert(0, "/" + go->Name());
        }
        // Reached when the object lies under none of the recorded roots; the path then runs from
        // the top of the hierarchy.
        return path;
    }

    // The builder holds the database and the scene by reference, so both must outlive it.
    AssetDatabase& _db;
    Scene& _scene;
    std::string _file;
    bool _prefabUnit;
    std::vector<std::pair<std::string, GameObject*>> _roots; ///< top-level objects, by their name in the file
    std::vector<PendingRef> _refs;
    /// Nesting is counted up to here: a copy made in play counts from where it is put, as its prefab
    /// was checked on its own when it loaded.
    const Transform* _depthFloor = nullptr;
    BuildBudget _ownBudget;
    // This points into the builder itself unless a nested builder is redirected, so a copied
    // builder would go on counting into the original's budget.
    BuildBudget* _budget = &_ownBudget; ///< the load's, shared with the builders of the prefabs it places
};

namespace
{
/// "line L, column C" of byte `position` (0-based) in `text`.
std::string LineOf(const std::string& text, std::size_t position)
{
    const std::size_t end = std::min(position, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Reads at most what the ContentFile limit allows and throws ContentException on failure, so a
// return value is always a parsed document.
json ParseFile(const std::filesystem::path& root, const std::string& relative)
{
    FileRead read = ReadBoundedFile(root / relative, AssetDatabase::ContentFile);
    // A missing file gets a message of its own with the full path tried, since the relative path
    // alone does not show which root was searched.
    if (read.Outcome == FileReadOutcome::NotFound)
        throw ContentException{
            {relative, "", "", "file not found (looked in " + (root / relative).string() + ")"}};
    if (!read.Ok())
        throw ContentException{{relative, "", "", read.Message}};
    // The text is kept beyond the parse because the second handler below searches it for the
    // offending number.
    const std::string text = std::move(read.Bytes);
    try
    {
        return json::parse(text, nullptr, true, /*ignore_comments=*/true);
    }
    catch (const json::parse_error& e)
    {
        throw ContentException{
            {relative, "", "", std::string("malformed JSON: ") + e.what()}}; // names the line
    }
    catch (const json::exception& e)
    {
        // A number past a double ("1e999") is the library's out_of_range, thrown without a position;
        // the number's own text, quoted in the message, finds the line.
        std::string where;
        // For a message ending in " '1e999'" the text between the quotes is cut out: it starts two
        // past the space, and the closing quote is left off. Its first occurrence in the file
        // gives the position. If the message has no such ending, or the text is not found, the
        // position is left out.
        const std::string what = e.what();
        if (auto open = what.rfind(" '"); open != std::string::npos && what.back() == '\'')
            if (auto at = text.find(what.substr(open + 2, what.size() - open - 3)); at != std::string::npos)
                where = " at " + LineOf(text, at);
        throw ContentException{{relative, "", "", "malformed JSON" + where + ": " + what}};
    }
}

/// A scene made only to try a prefab out; the scene that was current before is current again after.
class ScratchScene
{
public:
    // The current scene is noted in the initializer, before the new one is created in the body.
    // With no current scene there is nothing to restore.
    ScratchScene() : _previous(Scene::HasCurrent() ? &Scene::Current() : nullptr) { _scene.emplace(); }
    ~ScratchScene()
    {
        // The scratch scene is destroyed first, so whatever its teardown does to the current scene
        // is over before the earlier one is made current again.
        _scene.reset();
        if (_previous)
            _previous->MakeCurrent();
    }
    Scene& Get() { return *_scene; }

private:
    // Not owned; the earlier scene has to outlive this object.
    Scene* _previous;
    std::optional<Scene> _scene;
};
} // namespace

AssetDatabase::AssetDatabase(std::filesystem::path root) : _root(std::move(root)) {}

AssetDatabase::~AssetDatabase() = default;

// The path is stored in the asset before it is moved into the map key. Adding at a path already in
// use replaces the asset held there and destroys it, so pointers that Load gave out for it end
// with it.
void AssetDatabase::Add(std::string path, std::unique_ptr<Asset> asset)
{
    asset->_assetPath = path;
    _assets[std::move(path)] = std::move(asset);
}

// The database owns the asset and out merely points to it. Failures are not cached, so asking
// again after one reads the file anew.
LoadStatus AssetDatabase::Load(std::string_view pathView, std::string_view expectedType, const Asset*& out)
{
    out = nullptr;
    const std::string path(pathView);
    if (auto it = _assets.find(path); it != _assets.end())
    {
        out = it->second.get();
        if (out->GetTypeName() != expectedType)
            return LoadStatus::Failure(
                {path, "", "",
                 "is a " + std::string(out->GetTypeName()) + ", not a " + std::string(expectedType)});
        return LoadStatus::Success();
    }
    // The lookup adds an entry of false for a path not being loaded. It is true only when this
    // call came, through a placed prefab or a reading field, from the load of the same path.
    if (_loading[path])
        return LoadStatus::Failure({path, "", "", "contains itself"});
    _loading[path] = true;
    // Removes the mark on each way out, failure included; a mark left behind would make the next
    // attempt at this path report "contains itself". It refers to path, which is declared earlier
    // and so outlives it.
    struct Unmark
    {
        std::map<std::string, bool, std::less<>>& Loading;
        const std::string& Path;
        ~Unmark() { Loading.erase(Path); }
    } unmark{_loading, path};

    try
    {
        // The parsed tree is shared with the prefab, which keeps it, because later copies are
        // built from it again.
        auto root = std::make_shared<const json>(ParseFile(_root, path));
        std::unique_ptr<Asset> asset;
        if (expectedType == Prefab::TypeName)
        {
            auto prefab = std::make_unique<Prefab>(*this, root);
            prefab->_assetPath = path;
            // Try the prefab out once so that a fault shows at load, never at Instantiate.
            ScratchScene scratch;
            // This builder starts a count of its own. A prefab first met during a scene's load is
            // therefore measured alone here, and its objects count again towards the scene when
            // they are built there.
            ContentBuilder builder(*this, scratch.Get(), path, true);
            const GameObject& built = builder.BuildObject(*root, nullptr, "");
            builder.ResolveReferences();
            builder.Validate();
            std::vector<Component*> everything;
            built.GetComponentsInChildren<Component>(everything, true);
            // The first component the registry calls scene-only is remembered as text, such as its
            // type followed by " at /Body"; later ones do not replace it.
            for (const Component* c : everything)
                if (prefab->_sceneOnlyPart.empty() &&
                    ComponentRegistry::Global().IsSceneOnly(c->GetTypeName()))
                    prefab->_sceneOnlyPart =
                        std::string(c->GetTypeName()) + " at " + builder.PathInUnit(c->GetGameObject());
            // The root's components are recorded so that questions about a prefab can be answered
            // without building a copy. They are taken from the built object, not the JSON, since a
            // root that itself places another prefab gets components its own file never lists.
            for (const auto& c : built.Components())
            {
                prefab->_rootComponents.emplace_back(c->GetTypeName());
                json fields = json::object();
                content::JsonFieldWriter writer(fields);
                c->Reflect(writer);
                // An entry is added for each component even if it ends up empty: _rootTexts and
                // _rootCounts are looked up by the component's index in _rootComponents, and a
                // skipped entry would shift those after it.
                auto& texts = prefab->_rootTexts.emplace_back();
                auto& counts = prefab->_rootCounts.emplace_back();
                // Strings keep their text and arrays just their length; other kinds of value are
                // not recorded.
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    if (it->is_string())
                        texts.emplace_back(it.key(), it->get<std::string>());
                    else if (it->is_array())
                        counts.emplace_back(it.key(), it->size());
            }
            asset = std::move(prefab);
        }
        else
        {
            if (!root->is_object())
                throw ContentException{{path, "", "", "a data asset must be a JSON object with a \"type\""}};
            auto t = root->find("type");
            if (t == root->end() || !t->is_string())
                throw ContentException{{path, "", "type", "a data asset needs a \"type\" string"}};
            const std::string type = t->get<std::string>();
            AssetRegistry::Factory factory = AssetRegistry::Global().Find(type);
            if (!factory)
                throw ContentException{{path, "", "type", "unknown asset type \"" + type + "\""}};
            // Compared after the registry lookup, so a type nobody registered is reported as
            // unknown and a known one as the wrong kind.
            if (type != expectedType)
                throw ContentException{
                    {path, "", "type", "is a " + type + ", not a " + std::string(expectedType)}};
            std::unique_ptr<DataAsset> data = factory();
            // References are collected just to be refused: a data asset belongs to no scene, so
            // there is nothing to resolve them against.
            std::vector<PendingRef> refs;
            JsonFieldReader reader(*this, *root, {path, ""}, type, refs);
            data->Reflect(reader);
            reader.CheckAllConsumed({"type"});
            if (!refs.empty())
                throw ContentException{
                    {path, "", refs.front().Field, "data assets cannot refer to scene objects"}};
            ContentProblem problem = content::CheckDeclaredRules(*data);
            if (!problem)
                problem = data->CheckContent();
            if (problem)
                throw ContentException{{path, "", type + "." + problem.Field, problem.Message}};
            asset = std::move(data);
        }
        // An asset enters the cache only here, after its checks have passed. The raw pointer is
        // taken before ownership moves into the map and stays valid, since the move does not
        // relocate the asset.
        asset->_assetPath = path;
        out = asset.get();
        _assets[path] = std::move(asset);
        return LoadStatus::Success();
    }
    catch (ContentException& e)
    {
        // The error is passed on as thrown, with the file and path the builder gave it.
        return LoadStatus::Failure(std::move(e.Error));
    }
    catch (const std::exception& e)
    {
        return LoadStatus::Failure({path, "", "", std::string("loading failed: ") + e.what()});
    }
}

// Makes the given scene current and fills it from the file. The class state reset and the switch
// of scene come before the file is read, so they stay in force even if the load then fails.
LoadStatus AssetDatabase::LoadScene(Scene& scene, std::string_view pathView)
{
    const std::string path(pathView);
    ResetClassState();
    scene.MakeCurrent();
    scene.SetContentSource(this);
    try
    {
        const json root = ParseFile(_root, path);
        // The order matters: indexing a const JSON object with a key it lacks is not allowed, so
        // contains must be asked first.
        if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array())
            throw ContentException{
                {path, "", "objects", "a scene file is an object with an \"objects\" array"}};
        if (std::string tooLong = ListTooLong(root["objects"].size()); !tooLong.empty())
            throw ContentException{{path, "", "objects", std::move(tooLong)}};
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "objects")
                throw ContentException{{path, "", Shown(it.key()), "unknown field"}};
        ContentBuilder builder(*this, scene, path, false);
        for (const json& object : root["objects"])
            builder.BuildObject(object, nullptr, "");
        builder.ResolveReferences();
        builder.Validate();
        // Objects go live only once all of them are built, linked and validated, in file order. A
        // fault found earlier therefore leaves the objects built so far dormant, and none has
        // started.
        for (auto& [name, go] : builder.Roots())
            scene.GoLive(*go);
        return LoadStatus::Success();
    }
    catch (ContentException& e)
    {
        return LoadStatus::Failure(std::move(e.Error));
    }
    catch (const std::exception& e)
    {
        // Game code never throws; a library's throw (an .at() past the end, an allocation) that the
        // checks above did not foresee still ends as bad content, not as an abort. FIXME: each one
        // that shows here wants a check of its own that names the object and field.
        return LoadStatus::Failure({path, "", "", std::string("setting the scene up failed: ") + e.what()});
    }
}

// --- Prefabs -------------------------------------------------------------------------------------

Prefab::Prefab(AssetDatabase& database, std::shared_ptr<const json> root)
    : _database(&database), _root(std::move(root))
{
}

bool Prefab::RootHas(std::string_view typeName) const
{
    return std::find(_rootComponents.begin(), _rootComponents.end(), typeName) != _rootComponents.end();
}

std::string Prefab::RootFieldText(std::string_view typeName, std::string_view field) const
{
    // If the root has two components of the type, the first one holding the field answers. A
    // missing component, a missing field and an empty text all give the same empty result.
    for (std::size_t i = 0; i < _rootComponents.size(); ++i)
        if (_rootComponents[i] == typeName)
            for (const auto& [name, text] : _rootTexts[i])
                if (name == field)
                    return text;
    return {};
}

std::size_t Prefab::RootFieldCount(std::string_view typeName, std::string_view field) const
{
    for (std::size_t i = 0; i < _rootComponents.size(); ++i)
        if (_rootComponents[i] == typeName)
            for (const auto& [name, count] : _rootCounts[i])
                if (name == field)
                    return count;
    // Zero stands for an empty list as well as for a component or list field that is not there.
    return 0;
}

namespace
{
GameObject& Build(const Prefab& prefab, Transform* parent, bool live)
{
    // A copy goes into its parent's scene, which need not be the current one; without a parent a
    // current scene must exist.
    Scene& scene = parent ? parent->GetGameObject().GetScene() : Scene::Current();
    ContentBuilder builder(prefab.Database(), scene, prefab.AssetPath(), true);
    // The parent is the floor, so the copy's root counts as depth 1 however deep the parent sits,
    // and a prefab that passed at load passes here too. A null parent leaves the count starting
    // from the scene's top.
    builder.CountDepthBelow(parent);
    try
    {
        GameObject& go = builder.BuildObject(prefab.Root(), parent, "");
        // References are bound before the copy goes live, so components start with their links in
        // place. Validate is not run again, as Load did that for this prefab.
        builder.ResolveReferences();
        if (live)
            scene.GoLive(go);
        return go;
    }
    catch (ContentException& e)
    {
        // Validated at load; reaching here means the prefab changed under us.
        Log::Error("Instantiate: " + e.Error.ToString());
        // The function returns a reference and so has no way to report failure to its caller.
        std::abort();
    }
}
} // namespace

GameObject& Instantiate(const Prefab& prefab, Transform* parent)
{
    return Build(prefab, parent, true);
}

// The copy is complete and its references are bound, but it stays dormant, so a caller can still
// change it before making it live.
GameObject& InstantiateDormant(const Prefab& prefab, Transform* parent)
{
    return Build(prefab, parent, false);
}

} // namespace platform
