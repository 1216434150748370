#pragma once
// Reading declared fields from JSON, and writing them back. Internal to the asset loader and the
// scene dump; game code never sees JSON.

#include "platform/assets/asset_database.h"
#include "platform/core/fields.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform::content
{

/// The member of a written object that holds its play state (see `State` in fields.h). Tools that
/// compare dumps with content skip it by this name.
inline constexpr std::string_view StateKey = "state";

/// Thrown inside the loader only; the database turns it into a LoadStatus at its boundary.
struct ContentException
{
    ContentError Error;
};

/// `j` as a float; false when it is not a number or does not fit one (1e39, -3e40): a field that
/// is infinite would poison every position or timer it touches.
[[nodiscard]] bool ToFiniteFloat(const nlohmann::json& j, float& out);
/// Content text as a message quotes it: cut short past a line's worth, so a runaway value stays readable.
std::string Shown(std::string_view text);
/// The fault with `text` when it is longer than AssetDatabase::MaxStringLength, or "".
std::string TextTooLong(std::string_view text);
/// The fault with a list of `count` elements when it holds more than `limit` (by default
/// AssetDatabase::MaxListLength), or "". Checked before any element is read.
std::string ListTooLong(std::size_t count, std::size_t limit = 0);

/// Where a value came from, for messages.
struct Location
{
    std::string File;
    std::string ObjectPath;
};

/// A reference read from a file, resolved once every object of the file exists.
struct PendingRef
{
    ObjectRefSlot Slot;
    std::string Path;
    std::string Field;
    std::string OwnerPath; ///< the object whose field refers, for messages
};

/// Sets fields from one JSON object (or, in element mode, from one JSON value for the unnamed field).
class JsonFieldReader final : public FieldVisitor
{
public:
    JsonFieldReader(AssetDatabase& db, const nlohmann::json& source, Location location,
                    std::string fieldPrefix, std::vector<PendingRef>& refs, bool elementMode = false);

    /// Keys the declaration did not visit, except `ignored` ones: each is an unknown field.
    void CheckAllConsumed(std::initializer_list<std::string_view> ignored = {}) const;

    void Value(std::string_view name, bool& v) override;
    void Value(std::string_view name, std::int32_t& v) override;
    void Value(std::string_view name, std::uint8_t& v) override;
    void Value(std::string_view name, std::uint16_t& v) override;
    void Value(std::string_view name, std::uint32_t& v) override;
    void Value(std::string_view name, float& v) override;
    void Value(std::string_view name, std::string& v) override;
    void Value(std::string_view name, glm::vec2& v) override;
    void Value(std::string_view name, glm::vec3& v) override;
    void Value(std::string_view name, glm::vec4& v) override;
    void Value(std::string_view name, glm::quat& v) override;
    void Value(std::string_view name, AnimationCurve& v) override;
    void Enum(std::string_view name, std::int32_t& v, std::span<const EnumEntry> names) override;
    void ObjectRef(std::string_view name, const ObjectRefSlot& slot) override;
    void AssetRef(std::string_view name, const AssetRefSlot& slot) override;
    void Array(std::string_view name, const ArraySlot& slot) override;
    void Struct(std::string_view name, const std::function<void(FieldVisitor&)>& body) override;
    /// Never reads: only notes the name, so that content naming play state is told why it cannot.
    void StateField(std::string_view name, const std::function<void(FieldVisitor&)>& body) override;

    [[noreturn]] void Fail(std::string_view name, std::string message) const;

private:
    const nlohmann::json* Lookup(std::string_view name);
    /// A reference field: absent (keep what the object has), null, or a path in `path`.
    enum class Reference
    {
        Absent,
        Null,
        Path,
    };
    Reference ReadReference(std::string_view name, std::string_view expected, std::string& path);
    std::string FieldName(std::string_view name) const;
    template <class I> void Integer(std::string_view name, I& v);
    template <int N> void FloatVector(std::string_view name, float* out);

    AssetDatabase& _db;
    const nlohmann::json& _source;
    Location _location;
    std::string _prefix;
    std::vector<PendingRef>& _refs;
    bool _elementMode;
    std::vector<std::string> _consumed;
    std::vector<std::string> _stateNames; ///< play state the declaration named; never read
};

/// Writes declared fields into a JSON object (or, in element mode, as one value).
class JsonFieldWriter final : public FieldVisitor
{
public:
    explicit JsonFieldWriter(nlohmann::json& out, bool elementMode = false)
        : _out(out), _elementMode(elementMode)
    {
    }

    void Value(std::string_view name, bool& v) override { Put(name, v); }
    void Value(std::string_view name, std::int32_t& v) override { Put(name, v); }
    void Value(std::string_view name, std::uint8_t& v) override { Put(name, v); }
    void Value(std::string_view name, std::uint16_t& v) override { Put(name, v); }
    void Value(std::string_view name, std::uint32_t& v) override { Put(name, v); }
    void Value(std::string_view name, float& v) override { Put(name, v); }
    void Value(std::string_view name, std::string& v) override { Put(name, v); }
    void Value(std::string_view name, glm::vec2& v) override { Put(name, nlohmann::json::array({v.x, v.y})); }
    void Value(std::string_view name, glm::vec3& v) override;
    void Value(std::string_view name, glm::vec4& v) override;
    void Value(std::string_view name, glm::quat& v) override;
    void Value(std::string_view name, AnimationCurve& v) override;
    void Enum(std::string_view name, std::int32_t& v, std::span<const EnumEntry> names) override;
    void ObjectRef(std::string_view name, const ObjectRefSlot& slot) override;
    void AssetRef(std::string_view name, const AssetRefSlot& slot) override;
    void Array(std::string_view name, const ArraySlot& slot) override;
    void Struct(std::string_view name, const std::function<void(FieldVisitor&)>& body) override;
    /// Writes play state into the object's "state" member, apart from its scene fields.
    void StateField(std::string_view name, const std::function<void(FieldVisitor&)>& body) override;

    static nlohmann::json Vec3(const glm::vec3& v);

private:
    void Put(std::string_view name, nlohmann::json value);

    nlohmann::json& _out;
    bool _elementMode;
};

} // namespace platform::content
