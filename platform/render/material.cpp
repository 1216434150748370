/*
 * Keeps a material's shader properties as short lists of id and value, and owns the table that
 * maps property names to ids. A setter writes to the list of its type; a getter looks there first,
 * then at the default for the material's shader kind, then falls back to zero. Files store names,
 * because ids given out at run time depend on the order of first use, and Reflect translates both
 * ways. CheckContent reports properties filed under the wrong type.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <cassert>
#include <fmt/format.h>
#include <map>
#include <optional>

namespace platform
{
namespace
{

// The two members are opposite directions of one mapping, and Add extends both so that they stay
// in step. The transparent std::less<> lets find take a string_view without building a string.
struct PropertyTable
{
    std::map<std::string, int, std::less<>> Ids;
    std::vector<std::string> Names{""}; ///< index = id; id 0 is never handed out

    PropertyTable()
    {
        // Seeded in the order of the Shader::…Id constants so those ids hold in every run.
        for (const char* name : {"_Color", "_Tint", "_Saturation", "_Alpha", "_Cutoff", "_MainTex",
                                 "_BackColor", "_Center", "_Softness", "_MinSaturation"})
            Add(name);
        // Ids count up from 1 in seed order, so a name added or removed earlier in the list moves
        // this last one off its constant.
        assert(Ids.at("_MinSaturation") == Shader::MinSaturationId &&
               "seed order must match the Shader id constants");
    }
    // The new id is the size of Names before the append. The name must not be in the table yet: a
    // repeat would use up a new id while Ids kept the old one.
    int Add(std::string_view name)
    {
        const int id = static_cast<int>(Names.size());
        Names.emplace_back(name);
        Ids.emplace(std::string(name), id);
        return id;
    }
};

// Built on the first call, so ids can also be requested while other files' static objects are
// being initialised.
PropertyTable& Table()
{
    // Only ever grows, and ids must outlive scene loads (classes cache them), so it is never reset.
    static PropertyTable table;
    return table;
}

// What each shader reads, with the value it assumes when a material does not say.
std::optional<float> DefaultFloat(ShaderKind shader, int id)
{
    // An empty result means that this shader kind has no such float, which differs from a default
    // of 0. HasProperty and CheckContent rely on the difference.
    switch (id)
    {
    case Shader::SaturationId:
    case Shader::AlphaId:
        return shader == ShaderKind::ScreenTransition ? std::nullopt : std::optional<float>(1.0f);
    case Shader::CutoffId:
        return shader == ShaderKind::ScreenTransition ? std::optional<float>(0.0f) : std::nullopt;
    case Shader::SoftnessId:
        return shader == ShaderKind::ScreenTransition ? std::optional<float>(0.02f) : std::nullopt;
    case Shader::MinSaturationId:
        return shader == ShaderKind::ScreenTransition ? std::nullopt : std::optional<float>(0.0f);
    default:
        return std::nullopt;
    }
}

std::optional<glm::vec4> DefaultColor(ShaderKind shader, int id)
{
    switch (id)
    {
    case Shader::ColorId:
        if (shader == ShaderKind::ScreenTransition)
            return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        if (shader == ShaderKind::ProgressBar)
            return glm::vec4(0.45f, 0.85f, 0.4f, 1.0f);
        return glm::vec4(1.0f);
    case Shader::TintId:
        return shader == ShaderKind::ScreenTransition ? std::nullopt
                                                      : std::optional<glm::vec4>(glm::vec4(1.0f));
    case Shader::BackColorId:
        return shader == ShaderKind::ProgressBar
                   ? std::optional<glm::vec4>(glm::vec4(0.2f, 0.22f, 0.28f, 1.0f))
                   : std::nullopt;
    default:
        return std::nullopt;
    }
}

// Two-number properties share this type, so the transition's centre sits beside real texture
// offsets.
std::optional<glm::vec2> DefaultOffset(ShaderKind shader, int id)
{
    if (id == Shader::MainTexId && shader == ShaderKind::ProgressBar)
        return glm::vec2(0.0f);
    if (id == Shader::CenterId && shader == ShaderKind::ScreenTransition)
        return glm::vec2(0.5f);
    return std::nullopt;
}

// Overwrites in place or appends, so a list holds at most one entry per id. T is deduced from the
// list alone, which lets the value argument convert.
template <class T> void Store(std::vector<T>& list, int id, const decltype(T::Value)& value)
{
    for (T& p : list)
        if (p.Id == id)
        {
            p.Value = value;
            return;
        }
    list.push_back({id, value});
}

// The pointer aims into the list and lasts only until the list changes; the getters copy the value
// out at once.
template <class T> const T* Lookup(const std::vector<T>& list, int id)
{
    for (const T& p : list)
        if (p.Id == id)
            return &p;
    return nullptr;
}

/// A property as files write it: by name.
template <class T> struct NamedProperty
{
    std::string Name;
    T Value{};

    void Reflect(FieldVisitor& v)
    {
        Field(v, "Name", Name);
        Field(v, "Value", Value);
    }
};

/// Visits `list` as named records, then stores back whatever the visitor set. The visitors that
/// load and dump finish with a field before they return, so the temporary is enough.
template <class T> void ReflectProperties(FieldVisitor& v, std::string_view field, std::vector<T>& list)
{
    using Value = decltype(T::Value);
    std::vector<NamedProperty<Value>> named;
    for (const T& p : list)
        named.push_back({std::string(Shader::PropertyName(p.Id)), p.Value});
    Field(v, field, named);
    // Rebuilt from the names in both directions, for a dump as well as a load. Store merges
    // repeats: two entries named _Alpha with 0.5 and then 0.8 leave one entry of 0.8. Entries
    // without a name are dropped.
    list.clear();
    for (const auto& p : named)
        if (!p.Name.empty())
            Store(list, Shader::PropertyToID(p.Name), p.Value);
}

} // namespace

// An unknown name is registered on the spot, so the result is never 0 and stays the same for the
// rest of the run.
int Shader::PropertyToID(std::string_view name)
{
    PropertyTable& t = Table();
    auto it = t.Ids.find(name);
    return it != t.Ids.end() ? it->second : t.Add(name);
}

// The view points into the table. Registering another name can move the strings, so copy the
// result if PropertyToID may run before it is used, as ReflectProperties does. Ids out of range
// give an empty view.
std::string_view Shader::PropertyName(int id)
{
    const PropertyTable& t = Table();
    if (id <= 0 || static_cast<std::size_t>(id) >= t.Names.size())
        return {};
    return t.Names[static_cast<std::size_t>(id)];
}

// Shared by its callers and const, with nothing set, so its values are the Lit defaults.
const Material& Material::Default()
{
    static const Material material(ShaderKind::Lit);
    return material;
}

void Material::SetFloat(int id, float value)
{
    Store(_floats, id, value);
}

// A fresh Lit material gives 1 for AlphaId, its default, and 0 for CutoffId, which Lit does not
// have; HasProperty tells such a 0 from a real one.
float Material::GetFloat(int id) const
{
    if (const auto* p = Lookup(_floats, id))
        return p->Value;
    return DefaultFloat(_shader, id).value_or(0.0f);
}

void Material::SetColor(int id, const glm::vec4& value)
{
    Store(_colors, id, value);
}

glm::vec4 Material::GetColor(int id) const
{
    if (const auto* p = Lookup(_colors, id))
        return p->Value;
    return DefaultColor(_shader, id).value_or(glm::vec4(0.0f));
}

void Material::SetTextureOffset(int id, const glm::vec2& value)
{
    Store(_offsets, id, value);
}

glm::vec2 Material::GetTextureOffset(int id) const
{
    if (const auto* p = Lookup(_offsets, id))
        return p->Value;
    return DefaultOffset(_shader, id).value_or(glm::vec2(0.0f));
}

// Tests whether a value exists, not what it is, so a default of 0 counts. A value set under an id
// the shader does not read counts as well.
bool Material::HasProperty(int id) const
{
    return Lookup(_floats, id) || Lookup(_colors, id) || Lookup(_offsets, id) || DefaultFloat(_shader, id) ||
           DefaultColor(_shader, id) || DefaultOffset(_shader, id);
}

// A property in the wrong list is never found by the getter of its right type: _Alpha stored as a
// colour leaves GetFloat at the default 1. The first misplaced entry is returned, and an empty
// problem means none was found. Names the shader has no default for pass.
ContentProblem Material::CheckContent() const
{
    const std::string_view shader = EnumName(_shader);
    // The kind passed in is the type the shader expects, not the list the entry was found in.
    auto misplaced = [&](std::string_view list, int id, std::string_view kind)
    {
        return ContentProblem{std::string(list), fmt::format("{} is a {} property of the {} shader",
                                                             Shader::PropertyName(id), kind, shader)};
    };
    for (const auto& p : _floats)
    {
        if (DefaultColor(_shader, p.Id))
            return misplaced("Floats", p.Id, "colour");
        if (DefaultOffset(_shader, p.Id))
            return misplaced("Floats", p.Id, "texture offset");
    }
    for (const auto& p : _colors)
    {
        if (DefaultFloat(_shader, p.Id))
            return misplaced("Colors", p.Id, "float");
        if (DefaultOffset(_shader, p.Id))
            return misplaced("Colors", p.Id, "texture offset");
    }
    for (const auto& p : _offsets)
    {
        if (DefaultFloat(_shader, p.Id))
            return misplaced("TextureOffsets", p.Id, "float");
        if (DefaultColor(_shader, p.Id))
            return misplaced("TextureOffsets", p.Id, "colour");
    }
    return {};
}

void Material::Reflect(FieldVisitor& v)
{
    // CheckContent reports the three list names below as plain strings, so a renamed field must be
    // changed there too.
    Field(v, "Shader", _shader);
    ReflectProperties(v, "Floats", _floats);
    ReflectProperties(v, "Colors", _colors);
    ReflectProperties(v, "TextureOffsets", _offsets);
}

} // namespace platform
