/*
 * Holds the GLSL sources and turns them into linked GL programs. Each build function hands Link a
 * vertex source, a fragment source and the defines that pick branches in them; Link puts a common
 * head in front, compiles both stages through Compile and links the result. The scene programs
 * share one source pair, so a change there reaches all of them. A GL context must be current
 * during these calls, and the caller owns the program it gets back.
 */
#include "platform/render/gl_programs.h"

#include "platform/core/log.h"

#include <epoxy/gl.h>
#include <string>

namespace platform::gl
{
namespace
{

// Flat look: every vertex of a face has the face normal, so lighting in the vertex stage with
// `flat` outputs gives one colour per facet at no fragment cost.
constexpr std::string_view SceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aColor2;
layout(location = 9) in vec4 aParams;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;

flat out vec4 vColor;
flat out vec4 vColor2;
flat out vec4 vParams;
out vec2 vUv;

void main()
{
#if defined(PARTICLE)
    // The Plane's top face turned to the camera: local X along its right, local Z along its up.
    vec3 corner = uCameraRight * aPosition.x + uCameraUp * aPosition.z;
    gl_Position = uViewProjection * vec4(aModel[3].xyz + corner * aModel[0][0], 1.0);
    vec3 n = vec3(0.0, 1.0, 0.0);
#else
    gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
    // The cofactor matrix keeps normals perpendicular under non-uniform scale.
    mat3 m = mat3(aModel);
    vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal);
#endif
#if defined(LIT)
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = ambient + uLightColor * max(dot(n, uToLight), 0.0);
#else
    vec3 light = vec3(1.0);
#endif
    vColor = vec4(aColor.rgb * light, aColor.a);
    vColor2 = vec4(aColor2.rgb * light, aColor2.a);
    vParams = aParams;
    vUv = aUv;
}
)";

// For the progress bar, s falls by half across the width and the part above 0.5 is filled. Offset
// 0 runs from 0.5 to 0 and is empty; 0.25 runs from 0.75 to 0.25 and fills the half with the lower
// vUv.x; 0.5 runs from 1 to 0.5 and is full. Only values outside 0..1 wrap, since fract would turn
// an s of exactly 1 into 0. The edge width comes from s before wrapping, so the jump in fract does
// not widen it. The disc branch takes its opacity from the colour alone, not from vParams.
constexpr std::string_view SceneFragment = R"(
flat in vec4 vColor;
flat in vec4 vColor2;
flat in vec4 vParams;
in vec2 vUv;

layout(location = 0) out vec4 FragColor;

vec3 Desaturate(vec3 c, float saturation)
{
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    return mix(vec3(grey), c, saturation);
}

void main()
{
#if defined(BLOB) || defined(PARTICLE)
    // A soft disc: full in the middle, gone at the rim.
    float r = length(vUv * 2.0 - 1.0);
    float falloff = 1.0 - smoothstep(0.25, 1.0, r);
    FragColor = vec4(vColor.rgb, vColor.a * falloff);
#else
    vec4 c = vColor;
#if defined(PROGRESS_BAR)
    // The bar's texture: its right half is the fill colour, its left half the empty colour,
    // repeating; the texture offset slides it so half a width of offset takes empty to full.
    float s = vParams.z + 0.5 * (1.0 - vUv.x);
    float f = s > 1.0 || s < 0.0 ? fract(s) : s;
    float edge = max(fwidth(s), 1e-4);
    float filled = smoothstep(0.5 - edge, 0.5 + edge, f);
    c = mix(vColor2, vColor, filled);
#endif
    FragColor = vec4(Desaturate(c.rgb, vParams.x), c.a * vParams.y);
#endif
}
)";

// Draw it with three vertices: ids 0, 1 and 2 give p (0, 0), (2, 0) and (0, 2), so clip corners
// (-1, -1), (3, -1) and (-1, 3). The part on screen has vUv from 0 to 1.
constexpr std::string_view FullScreenVertex = R"(
out vec2 vUv;
void main()
{
    // One triangle that covers the screen; no vertex buffer needed.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Writes alpha 1 whatever the source holds, so the copy is opaque.
constexpr std::string_view CopyFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
layout(location = 0) out vec4 FragColor;
void main()
{
    FragColor = vec4(texture(uSource, vUv).rgb, 1.0);
}
)";

// A cutoff of 0 shows the scene and 1 covers it with uColor, as far as its alpha allows. The
// softness is added to the radius so that the fade starts outside the screen at cutoff 0: centre
// (0.5, 0.5), aspect 2 and softness 0.02 give a corner distance of 1.118 and a radius of 1.138, so
// the fade begins at 1.118. At cutoff 1 the radius is 0 and even the centre is covered. uSoftness
// must be above 0, because smoothstep is undefined for equal edges.
constexpr std::string_view TransitionFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform float uCutoff;
uniform vec4 uColor;
uniform vec2 uCenter;
uniform float uSoftness;
uniform float uAspect;
layout(location = 0) out vec4 FragColor;
void main()
{
    // Distances in screen heights, so the circle stays round on any window.
    vec2 scale = vec2(uAspect, 1.0);
    vec2 farCorner = max(uCenter, 1.0 - uCenter) * scale;
    float radius = (1.0 - clamp(uCutoff, 0.0, 1.0)) * (length(farCorner) + uSoftness);
    float inside = 1.0 - smoothstep(radius - uSoftness, radius, length((vUv - uCenter) * scale));
    vec3 scene = texture(uSource, vUv).rgb;
    FragColor = vec4(mix(scene, uColor.rgb, (1.0 - inside) * uColor.a), 1.0);
}
)";

// GLSL wants the version line before all other code, so Link puts this first.
std::string VersionHeader()
{
    return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
}

unsigned Compile(GLenum stage, const std::string& source, std::string_view label)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // Longer driver messages are cut to fit the buffer, terminator included.
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof(message), nullptr, message);
        Log::Error("Renderer: {} shader '{}' did not compile: {}",
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", label, message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned Link(std::string_view defines, std::string_view vertex, std::string_view fragment,
              std::string_view label)
{
    // GLSL ES has no default float precision in fragment shaders, so the head sets one; desktop
    // GLSL accepts the line too. The defines must end in a newline, or the source would continue
    // on their last line.
    const std::string head = VersionHeader() + "precision highp float;\n" + std::string(defines);
    const GLuint vs = Compile(GL_VERTEX_SHADER, head + std::string(vertex), label);
    // Compiled even if the vertex stage failed, so one run logs the errors of both.
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, head + std::string(fragment), label);
    if (!vs || !fs)
    {
        // glDeleteShader ignores 0, so the stage that failed needs no test of its own.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here and go away with the program, which leaves the caller
    // a single object to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char message[2048] = {};
        glGetProgramInfoLog(program, sizeof(message), nullptr, message);
        Log::Error("Renderer: program '{}' did not link: {}", label, message);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

// Only Lit defines LIT; the other programs use a light factor of 1 and show their colours
// unshaded.
unsigned BuildSceneProgram(SceneProgram program)
{
    switch (program)
    {
    case SceneProgram::Lit:
        return Link("#define LIT\n", SceneVertex, SceneFragment, "lit");
    case SceneProgram::Unlit:
        return Link("#define UNLIT\n", SceneVertex, SceneFragment, "unlit");
    case SceneProgram::ProgressBar:
        return Link("#define PROGRESS_BAR\n", SceneVertex, SceneFragment, "progress bar");
    case SceneProgram::Blob:
        return Link("#define BLOB\n", SceneVertex, SceneFragment, "blob shadow");
    case SceneProgram::Particle:
        return Link("#define PARTICLE\n", SceneVertex, SceneFragment, "particle");
    }
    // Reached only for a value outside the enumerators, and reads as a failed build.
    return 0;
}

unsigned BuildCopyProgram()
{
    return Link("", FullScreenVertex, CopyFragment, "copy");
}

// Uniforms start at 0 after linking, so the caller must set the colour, softness and aspect before
// drawing.
unsigned BuildTransitionProgram()
{
    return Link("", FullScreenVertex, TransitionFragment, "screen transition");
}

} // namespace platform::gl
