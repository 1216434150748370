#pragma once
// Materials: a shader kind plus float, colour and texture-offset properties addressed by numeric id.
//
// Shared materials are data assets (`assets/materials/*.material.json`), immutable once loaded;
// a renderer that is written to gets its own copy (MeshRenderer::GetMaterial). File shape:
//   { "type": "Material", "Shader": "Lit",
//     "Floats": [ { "Name": "_Saturation", "Value": 1 } ],
//     "Colors": [ { "Name": "_Color", "Value": [1, 0.8, 0.6, 1] } ],
//     "TextureOffsets": [ { "Name": "_MainTex", "Value": [0, 0] } ] }
//
// Shader kinds and the properties they read (anything else is stored and ignored):
//   Lit, Unlit     _Color (base colour, times the renderer's Color), _Tint (colour multiply),
//                  _Saturation (0 grey .. 1 full colour), _MinSaturation (what _Saturation 0
//                  shows, default 0: a material can fade to a paler colour instead of to grey),
//                  _Alpha (0..1; below 1 it is drawn blended, back to front). Unlit skips the
//                  light: glows, light cones.
//   ProgressBar    a two-colour horizontal texture on a Plane: _Color where filled, _BackColor where
//                  empty, plus _Tint, _Saturation, _Alpha. The texture is half fill, half empty and
//                  repeats; the "_MainTex" offset x slides it: 0 shows the bar empty, 0.5 full, so a
//                  bar shows value v with offset (0.5 * v, 0). The fill grows from the Plane's -X edge.
//   ScreenTransition  a full-screen pass for Graphics::Blit: a circle closing on _Center (screen
//                  UV, default the middle) from _Cutoff 0 (all of the picture) to 1 (all _Color,
//                  default black), with an edge _Softness wide (fraction of the screen height).

#include "platform/assets/registry.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class ShaderKind : std::int32_t
{
    Lit = 0,
    Unlit = 1,
    ProgressBar = 2,
    ScreenTransition = 3,
};

template <> struct EnumNames<ShaderKind>
{
    static std::span<const EnumEntry> Get()
    {
        static constexpr EnumEntry names[] = {
            {0, "Lit"}, {1, "Unlit"}, {2, "ProgressBar"}, {3, "ScreenTransition"}};
        return names;
    }
};

/// Property names to ids. Ids are stable for the life of the process (the well-known ones are the
/// constants below in every run); the table only grows. Main thread only.
class Shader
{
public:
    static constexpr int ColorId = 1;          ///< "_Color"
    static constexpr int TintId = 2;           ///< "_Tint"
    static constexpr int SaturationId = 3;     ///< "_Saturation"
    static constexpr int AlphaId = 4;          ///< "_Alpha"
    static constexpr int CutoffId = 5;         ///< "_Cutoff"
    static constexpr int MainTexId = 6;        ///< "_MainTex" (texture offset)
    static constexpr int BackColorId = 7;      ///< "_BackColor"
    static constexpr int CenterId = 8;         ///< "_Center" (texture offset slot holding a screen UV)
    static constexpr int SoftnessId = 9;       ///< "_Softness"
    static constexpr int MinSaturationId = 10; ///< "_MinSaturation"

    /// The id of `name`, made on first use. Never 0.
    static int PropertyToID(std::string_view name);
    /// The name of `id`, or "" when no property has that id.
    static std::string_view PropertyName(int id);
};

class Material final : public DataAsset
{
public:
    TIDEWOOD_ASSET(Material)

    Material() = default;
    explicit Material(ShaderKind shader) : _shader(shader) {}

    /// The flat-shaded white material renderers use when they name none.
    static const Material& Default();

    ShaderKind GetShader() const { return _shader; }
    void SetShader(ShaderKind shader) { _shader = shader; }

    // --- Properties ----------------------------------------------------------------------------
    // Getters give the stored value, else the shader's default for a property it reads, else zero.
    void SetFloat(int id, float value);
    float GetFloat(int id) const;
    void SetColor(int id, const glm::vec4& value);
    glm::vec4 GetColor(int id) const;
    void SetTextureOffset(int id, const glm::vec2& value);
    glm::vec2 GetTextureOffset(int id) const;
    /// Stored on this material, or read by its shader.
    bool HasProperty(int id) const;

    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetColor(std::string_view name, const glm::vec4& v) { SetColor(Shader::PropertyToID(name), v); }
    glm::vec4 GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

    /// "_Color" and the "_MainTex" offset, the two every material has.
    glm::vec4 Color() const { return GetColor(Shader::ColorId); }
    void SetColor(const glm::vec4& value) { SetColor(Shader::ColorId, value); }
    glm::vec2 MainTextureOffset() const { return GetTextureOffset(Shader::MainTexId); }
    void SetMainTextureOffset(const glm::vec2& value) { SetTextureOffset(Shader::MainTexId, value); }

    void Reflect(FieldVisitor& v) override;
    /// A property listed as the wrong kind for the shader ("_Tint" among the floats) would do nothing.
    ContentProblem CheckContent() const override;

private:
    template <class T> struct Property
    {
        int Id;
        T Value;
    };

    ShaderKind _shader = ShaderKind::Lit;
    std::vector<Property<float>> _floats;
    std::vector<Property<glm::vec4>> _colors;
    std::vector<Property<glm::vec2>> _offsets;
};

} // namespace platform
