#include "platform/assets/json_fields.h"

#include "platform/core/game_object.h"
#include "platform/math/conventions.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace platform::content
{
using nlohmann::json;

namespace
{
std::string TypeOf(const json& j)
{
    switch (j.type())
    {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    // Integers are told apart from other numbers so that 2.0 in an integer field reads as
    // "expected an integer, found a number".
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "an unknown value";
    }
}

// The value 0 to 15 of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool ToFiniteFloat(const json& j, float& out)
{
    if (!j.is_number())
        return false;
    // Going through double lets 1e39 be compared with the largest float, about 3.4e38, before it
    // is narrowed. On false, `out` keeps its old value.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

std::string Shown(std::string_view text)
{
    constexpr std::size_t MaxShown = 60;
    // Exactly 60 bytes still pass whole; a text of 200 bytes becomes its first 60 followed by "...
    // (200 bytes)".
    if (text.size() <= MaxShown)
        return std::string(text);
    return fmt::format("{}... ({} bytes)", text.substr(0, MaxShown), text.size());
}

std::string TextTooLong(std::string_view text)
{
    if (text.size() <= AssetDatabase::MaxStringLength)
        return {};
    return fmt::format("text of {} bytes is longer than the {} a content text may hold (\"{}\")", text.size(),
                       AssetDatabase::MaxStringLength, Shown(text));
}

std::string ListTooLong(std::size_t count, std::size_t limit)
{
    if (limit == 0)
        limit = AssetDatabase::MaxListLength;
    if (count <= limit)
        return {};
    return fmt::format("has {} elements, more than the {} a content list may hold", count, limit);
}

JsonFieldReader::JsonFieldReader(AssetDatabase& db, const json& source, Location location,
                                 std::string fieldPrefix, std::vector<PendingRef>& refs, bool elementMode)
    : _db(db), _source(source), _location(std::move(location)), _prefix(std::move(fieldPrefix)), _refs(refs),
      _elementMode(elementMode)
{
}

std::string JsonFieldReader::FieldName(std::string_view name) const
{
    // An array element is visited without a name, so its own prefix, such as "HouseData[2]", is
    // the full field name.
    if (name.empty())
        return _prefix;
    if (_prefix.empty())
        return std::string(name);
    return _prefix + "." + std::string(name);
}

void JsonFieldReader::Fail(std::string_view name, std::string message) const
{
    throw ContentException{{_location.File, _location.ObjectPath, FieldName(name), std::move(message)}};
}

const json* JsonFieldReader::Lookup(std::string_view name)
{
    // In element mode the whole source is the value, whatever name is asked for, and no key is
    // noted as consumed.
    if (_elementMode)
        return &_source;
    auto it = _source.find(name);
    if (it == _source.end())
        return nullptr;
    // Only keys that were found are noted. A field read without passing through here would later
    // be reported as unknown.
    _consumed.emplace_back(name);
    return &*it;
}

void JsonFieldReader::CheckAllConsumed(std::initializer_list<std::string_view> ignored) const
{
    // An element reader has no keys of its own to check; when the element is an object, Struct
    // checks it with an inner reader.
    if (_elementMode || !_source.is_object())
        return;
    for (auto it = _source.begin(); it != _source.end(); ++it)
    {
        const std::string& key = it.key();
        if (std::find(ignored.begin(), ignored.end(), key) != ignored.end())
            continue;
        // This test comes before the play state ones, so a declared field that happens to be
        // called "state" is accepted.
        if (std::find(_consumed.begin(), _consumed.end(), key) != _consumed.end())
            continue;
        // A dump pasted back into content, or a designer trying to start a run half-played: both
        // would otherwise read as a misspelling.
        if (key == StateKey)
            Fail(key, "is play state as the dump writes it; content cannot set it");
        if (std::find(_stateNames.begin(), _stateNames.end(), key) != _stateNames.end())
            Fail(Shown(key), "is play state, which the game keeps; content cannot set it");
        Fail(Shown(key), "unknown field");
    }
}

void JsonFieldReader::Value(std::string_view name, bool& v)
{
    if (const json* j = Lookup(name))
    {
        if (!j->is_boolean())
            Fail(name, "expected true or false, found " + TypeOf(*j));
        v = j->get<bool>();
    }
}

// Shared by the integer overloads; the range comes from the type of `v`, so 300 is refused for a
// std::uint8_t, whose maximum is 255.
template <class I> void JsonFieldReader::Integer(std::string_view name, I& v)
{
    const json* j = Lookup(name);
    if (!j)
        return;
    if (!j->is_number_integer())
        Fail(name, "expected an integer, found " + TypeOf(*j));
    // The library keeps unsigned and signed integers apart. Comparing the unsigned ones as 64-bit
    // unsigned values keeps a number above the signed maximum from turning negative and slipping
    // past the check.
    if (j->is_number_unsigned())
    {
        const auto u = j->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            Fail(name, fmt::format("{} is out of range [{}, {}]", u, std::numeric_limits<I>::min(),
                                   std::numeric_limits<I>::max()));
        v = static_cast<I>(u);
        return;
    }
    // Negative numbers from a parsed file arrive here: -1 for a std::uint32_t is below its minimum
    // of 0 and fails. The limits of the four types used all fit std::int64_t.
    const auto s = j->get<std::int64_t>();
    if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        s > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
        Fail(name, fmt::format("{} is out of range [{}, {}]", s, std::numeric_limits<I>::min(),
                               std::numeric_limits<I>::max()));
    v = static_cast<I>(s);
}

void JsonFieldReader::Value(std::string_view name, std::int32_t& v)
{
    Integer(name, v);
}
void JsonFieldReader::Value(std::string_view name, std::uint8_t& v)
{
    Integer(name, v);
}
void JsonFieldReader::Value(std::string_view name, std::uint16_t& v)
{
    Integer(name, v);
}
void JsonFieldReader::Value(std::string_view name, std::uint32_t& v)
{
    Integer(name, v);
}

void JsonFieldReader::Value(std::string_view name, float& v)
{
    if (const json* j = Lookup(name))
    {
        if (!j->is_number())
            Fail(name, "expected a number, found " + TypeOf(*j));
        if (!ToFiniteFloat(*j, v))
            Fail(name, fmt::format("{} does not fit a float", j->dump()));
    }
}

void JsonFieldReader::Value(std::string_view name, std::string& v)
{
    if (const json* j = Lookup(name))
    {
        if (!j->is_string())
            Fail(name, "expected a string, found " + TypeOf(*j));
        // The length is checked on a reference to the stored string, before any copy is made.
        if (std::string tooLong = TextTooLong(j->get_ref<const std::string&>()); !tooLong.empty())
            Fail(name, std::move(tooLong));
        v = j->get<std::string>();
    }
}

// Writes N consecutive floats starting at `out`, so callers pass the address of a vector's first
// component. The array must have exactly N elements; a missing field writes nothing.
template <int N> void JsonFieldReader::FloatVector(std::string_view name, float* out)
{
    const json* j = Lookup(name);
    if (!j)
        return;
    if (!j->is_array() || j->size() != static_cast<std::size_t>(N))
        Fail(name, fmt::format("expected an array of {} numbers, found {}", N, TypeOf(*j)));
    for (int i = 0; i < N; ++i)
    {
        const json& e = (*j)[static_cast<std::size_t>(i)];
        if (!e.is_number())
            Fail(name, fmt::format("element {} should be a number, found {}", i, TypeOf(e)));
        if (!ToFiniteFloat(e, out[i]))
            Fail(name, fmt::format("element {} ({}) does not fit a float", i, e.dump()));
    }
}

void JsonFieldReader::Value(std::string_view name, glm::vec2& v)
{
    FloatVector<2>(name, &v.x);
}
void JsonFieldReader::Value(std::string_view name, glm::vec3& v)
{
    FloatVector<3>(name, &v.x);
}

void JsonFieldReader::Value(std::string_view name, glm::vec4& v)
{
    // Colours: [r, g, b, a] in 0..1, [r, g, b] with alpha 1, or "#RRGGBB" / "#RRGGBBAA".
    const json* j =
        _elementMode ? &_source : (_source.contains(name) ? &_source.at(std::string(name)) : nullptr);
    // The value is only peeked at so far, because its shape decides which branch reads it. Each
    // branch then calls Lookup itself, directly or through FloatVector.
    if (!j)
        return;
    if (j->is_string())
    {
        // Called for its side effect: it marks the key as consumed. Without it CheckAllConsumed
        // would report a valid colour string as an unknown field.
        Lookup(name);
        const std::string s = j->get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + Shown(s) + "\"");
        // Alpha starts at 1 and is overwritten only by a fourth pair: seven characters give (7 -
        // 1) / 2 = 3 rounds, nine give 4.
        float c[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i)
        {
            const int hi = HexDigit(s[1 + 2 * i]);
            const int lo = HexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0)
                Fail(name, "\"" + s + "\" is not a hexadecimal colour");
            // Each pair maps 0..255 onto 0..1: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about
            // 0.502.
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        v = {c[0], c[1], c[2], c[3]};
        return;
    }
    if (j->is_array() && j->size() == 3)
    {
        glm::vec3 rgb;
        FloatVector<3>(name, &rgb.x);
        v = {rgb, 1.0f};
        return;
    }
    // Takes what is left, including wrong types and lengths, which FloatVector reports as not
    // being an array of 4 numbers.
    FloatVector<4>(name, &v.x);
}

void JsonFieldReader::Value(std::string_view name, glm::quat& v)
{
    glm::vec3 euler{0.0f};
    const json* probe =
        _elementMode ? &_source : (_source.contains(name) ? &_source.at(std::string(name)) : nullptr);
    // FloatVector does not tell its caller that a field is missing. Without this return, the zero
    // angles would replace the rotation the object already has.
    if (!probe)
        return;
    FloatVector<3>(name, &euler.x);
    v = EulerToQuat(euler);
}

void JsonFieldReader::Value(std::string_view name, AnimationCurve& v)
{
    // [[time, value], [time, value, inTangent, outTangent], ...] or { "keys": [...] }.
    const json* j = Lookup(name);
    if (!j)
        return;
    const json* keys = j;
    if (j->is_object())
    {
        auto it = j->find("keys");
        if (it == j->end() || j->size() != 1)
            Fail(name, "a curve object holds exactly one field, \"keys\"");
        keys = &*it;
    }
    if (!keys->is_array())
        Fail(name, "expected a curve (an array of [time, value] keys), found " + TypeOf(*keys));
    if (std::string tooLong = ListTooLong(keys->size()); !tooLong.empty())
        Fail(name, std::move(tooLong));
    AnimationCurve curve;
    for (std::size_t i = 0; i < keys->size(); ++i)
    {
        const json& k = (*keys)[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4) ||
            !std::all_of(k.begin(), k.end(), [](const json& e) { return e.is_number(); }))
            Fail(name,
                 fmt::format("key {} should be [time, value] or [time, value, inTangent, outTangent]", i));
        float parts[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::size_t p = 0; p < k.size(); ++p)
            if (!ToFiniteFloat(k[p], parts[p]))
                Fail(name, fmt::format("key {}: {} does not fit a float", i, k[p].dump()));
        Keyframe key{parts[0], parts[1], parts[2], parts[3]};
        if (!curve.Keys.empty() && key.Time < curve.Keys.back().Time)
            Fail(name, fmt::format("key {} comes before the key above it; keys must be in time order", i));
        curve.Keys.push_back(key);
    }
    v = std::move(curve);
}

void JsonFieldReader::Enum(std::string_view name, std::int32_t& v, std::span<const EnumEntry> names)
{
    const json* j = Lookup(name);
    if (!j)
        return;
    if (j->is_string())
    {
        const std::string s = j->get<std::string>();
        // Names must match exactly, including case.
        for (const EnumEntry& e : names)
        {
            if (e.Name == s)
            {
                v = e.Value;
                return;
            }
        }
        std::string known;
        for (const EnumEntry& e : names)
            known += (known.empty() ? "" : ", ") + std::string(e.Name);
        Fail(name, "\"" + Shown(s) + "\" is not one of " + known);
    }
    if (j->is_number_integer())
    {
        // The number is compared at 64 bits, so 4294967297 is not cut down to 1 and taken for a
        // declared value.
        const auto raw = j->get<std::int64_t>();
        for (const EnumEntry& e : names)
        {
            if (e.Value == raw)
            {
                v = e.Value;
                return;
            }
        }
        Fail(name, fmt::format("{} is not a value of this enumeration", raw));
    }
    Fail(name, "expected a name, found " + TypeOf(*j));
}

// Keeps a missing field apart from an explicit null, since the first leaves the reference alone
// and the second clears it. `path` is set only when the value is a string.
JsonFieldReader::Reference JsonFieldReader::ReadReference(std::string_view name, std::string_view expected,
                                                          std::string& path)
{
    const json* j = Lookup(name);
    if (!j)
        return Reference::Absent;
    if (j->is_null())
        return Reference::Null;
    if (!j->is_string())
        Fail(name, "expected " + std::string(expected) + ", found " + TypeOf(*j));
    path = j->get<std::string>();
    if (std::string tooLong = TextTooLong(path); !tooLong.empty())
        Fail(name, std::move(tooLong));
    return Reference::Path;
}

void JsonFieldReader::ObjectRef(std::string_view name, const ObjectRefSlot& slot)
{
    std::string path;
    const Reference read = ReadReference(name, "an object path such as \"/World/Player\"", path);
    if (read != Reference::Path)
    {
        if (read == Reference::Null)
            slot.Assign(nullptr);
        return;
    }
    // An empty string is a fault, not another way to clear the reference; null does that.
    if (path.empty() || path[0] != '/')
        Fail(name, "object paths start with '/', found \"" + Shown(path) + "\"");
    // The target may not have been built yet, so the slot is queued with the names a later message
    // needs, and nothing is assigned here.
    _refs.push_back({slot, path, FieldName(name), _location.ObjectPath});
}

void JsonFieldReader::AssetRef(std::string_view name, const AssetRefSlot& slot)
{
    std::string path;
    const Reference read = ReadReference(name, "an asset path such as \"data/player.data.json\"", path);
    if (read != Reference::Path)
    {
        if (read == Reference::Null)
            slot.Assign(nullptr);
        return;
    }
    const Asset* asset = nullptr;
    // Unlike an object reference, an asset is loaded on the spot, so a fault in that asset
    // surfaces while this field is being read.
    LoadStatus status = _db.Load(path, slot.TypeName, asset);
    if (!status.Ok())
    {
        // The inner fault names its own file; say where it was needed too.
        Fail(name, "cannot use \"" + path + "\": " + status.Message());
    }
    // Assign has the last word on the type: a false from it means the loaded asset does not suit
    // the slot.
    if (!slot.Assign(asset))
        Fail(name, "\"" + path + "\" is not a " + std::string(slot.TypeName));
}

void JsonFieldReader::Array(std::string_view name, const ArraySlot& slot)
{
    const json* j = Lookup(name);
    if (!j)
        return;
    if (!j->is_array())
        Fail(name, "expected an array, found " + TypeOf(*j));
    if (std::string tooLong = ListTooLong(j->size()); !tooLong.empty())
        Fail(name, std::move(tooLong));
    slot.Resize(j->size());
    for (std::size_t i = 0; i < j->size(); ++i)
    {
        JsonFieldReader element(_db, (*j)[i], _location, fmt::format("{}[{}]", FieldName(name), i), _refs,
                                true);
        slot.Element(i, element);
    }
}

void JsonFieldReader::Struct(std::string_view name, const std::function<void(FieldVisitor&)>& body)
{
    const json* j = Lookup(name);
    if (!j)
        return;
    if (!j->is_object())
        Fail(name, "expected an object, found " + TypeOf(*j));
    // Element mode is off here even when this reader is an element, so the struct's fields are
    // looked up by name again.
    JsonFieldReader inner(_db, *j, _location, FieldName(name), _refs, false);
    body(inner);
    // Only `inner` knows which of the struct's keys were visited, so the check has to happen here,
    // after the body.
    inner.CheckAllConsumed();
}

void JsonFieldReader::StateField(std::string_view name, const std::function<void(FieldVisitor&)>&)
{
    // The body is not run, so nothing inside it is read; CheckAllConsumed uses the name to pick
    // its message.
    _stateNames.emplace_back(name);
}

// --- Writing -------------------------------------------------------------------------------------

void JsonFieldWriter::Put(std::string_view name, json value)
{
    // In element mode the value replaces the whole output and the name is ignored; otherwise it
    // becomes a member, replacing one of the same name.
    if (_elementMode)
        _out = std::move(value);
    else
        _out[std::string(name)] = std::move(value);
}

json JsonFieldWriter::Vec3(const glm::vec3& v)
{
    return json::array({v.x, v.y, v.z});
}

void JsonFieldWriter::Value(std::string_view name, glm::vec3& v)
{
    Put(name, Vec3(v));
}
void JsonFieldWriter::Value(std::string_view name, glm::vec4& v)
{
    Put(name, json::array({v.x, v.y, v.z, v.w}));
}
void JsonFieldWriter::Value(std::string_view name, glm::quat& v)
{
    // Written as three Euler angles, the form the reader takes for a rotation.
    Put(name, Vec3(QuatToEuler(v)));
}
void JsonFieldWriter::Value(std::string_view name, AnimationCurve& v)
{
    json keys = json::array();
    // Tangents are written even when zero, giving the four-number form of a key that the reader
    // also accepts.
    for (const Keyframe& k : v.Keys)
        keys.push_back(json::array({k.Time, k.Value, k.InTangent, k.OutTangent}));
    Put(name, std::move(keys));
}
void JsonFieldWriter::Enum(std::string_view name, std::int32_t& v, std::span<const EnumEntry> names)
{
    for (const EnumEntry& e : names)
    {
        if (e.Value == v)
        {
            Put(name, std::string(e.Name));
            return;
        }
    }
    // A value without a declared name is written as its number, which the reader refuses because
    // it accepts only declared values.
    Put(name, v);
}
void JsonFieldWriter::ObjectRef(std::string_view name, const ObjectRefSlot& slot)
{
    GameObject* o = slot.Current();
    // A null pointer becomes JSON null, which on reading clears the reference instead of leaving
    // it alone.
    Put(name, o ? json(o->Path()) : json(nullptr));
}
void JsonFieldWriter::AssetRef(std::string_view name, const AssetRefSlot& slot)
{
    const Asset* a = slot.Current();
    Put(name, a ? json(a->AssetPath()) : json(nullptr));
}
void JsonFieldWriter::Array(std::string_view name, const ArraySlot& slot)
{
    json arr = json::array();
    const std::size_t n = slot.Size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // Starts as JSON null and stays so if the slot writes nothing, which keeps the output
        // array as long as the source.
        json element;
        JsonFieldWriter w(element, true);
        slot.Element(i, w);
        arr.push_back(std::move(element));
    }
    Put(name, std::move(arr));
}
void JsonFieldWriter::Struct(std::string_view name, const std::function<void(FieldVisitor&)>& body)
{
    json obj = json::object();
    JsonFieldWriter w(obj, false);
    body(w);
    Put(name, std::move(obj));
}
void JsonFieldWriter::StateField(std::string_view, const std::function<void(FieldVisitor&)>& body)
{
    // Indexing creates the member as null on first use, and it is then made an object. Later state
    // fields of the same object find it there and add to it, so their bodies share one "state" and
    // their own names are not written.
    json& state = _out[std::string(StateKey)];
    if (!state.is_object())
        state = json::object();
    JsonFieldWriter w(state, false);
    body(w);
}

} // namespace platform::content
