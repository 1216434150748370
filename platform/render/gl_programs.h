#pragma once
// Internal to the draw system: the GLSL programs. Sources are written once for GLSL 3.30 core
// and GLSL ES 3.00; only the version line differs, chosen from the running context.

#include <string_view>

namespace platform::gl
{

/// Programs that draw scene geometry from a mesh plus per-instance attributes.
enum class SceneProgram
{
    Lit = 0,
    Unlit = 1,
    ProgressBar = 2,
    Blob = 3,
    Particle = 4, ///< soft discs that face the camera; the model matrix holds centre and size only
};
inline constexpr int SceneProgramCount = 5;

/// Vertex attribute slots shared by every scene program.
struct Attribute
{
    static constexpr unsigned Position = 0;
    static constexpr unsigned Normal = 1;
    static constexpr unsigned Uv = 2;
    static constexpr unsigned Model = 3; ///< four slots, 3..6, one per column
    static constexpr unsigned Color = 7;
    static constexpr unsigned Color2 = 8;
    static constexpr unsigned Params = 9; ///< saturation, alpha, texture offset x, y
};

/// Compiles and links; logs the driver's message and returns 0 on failure.
unsigned BuildSceneProgram(SceneProgram program);
unsigned BuildCopyProgram();
unsigned BuildTransitionProgram();

} // namespace platform::gl
