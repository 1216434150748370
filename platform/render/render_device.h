#pragma once
// Internal to the draw system: the GL objects it owns and the per-frame lists it fills.
// Only render_device.cpp and render_system.cpp include this.

#include "platform/render/gl_programs.h"
#include "platform/render/primitive_shape.h"
#include "platform/render/render_system.h"
#include "platform/render/render_texture.h"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace platform
{

class Camera;
class Component;
class Material;
class Scene;

/// What one drawn instance needs; matches the instanced attributes of the scene programs.
struct InstanceData
{
    glm::mat4 Model{1.0f};
    glm::vec4 Color{1.0f};
    glm::vec4 Color2{1.0f};
    glm::vec4 Params{1.0f, 1.0f, 0.0f, 0.0f}; ///< saturation, alpha, texture offset x, y
};

struct DrawItem
{
    gl::SceneProgram Program = gl::SceneProgram::Lit;
    PrimitiveShape Shape = PrimitiveShape::Box;
    InstanceData Data;
    glm::vec3 Center{0.0f}; ///< world, for the far-to-near order of blended items
    std::int32_t SortingOrder = 0;
    float ViewDepth = 0.0f; ///< filled per camera

    int Key() const { return static_cast<int>(Program) * PrimitiveShapeCount + static_cast<int>(Shape); }
};

/// What every scene program needs from the camera being drawn.
struct CameraState
{
    glm::mat4 ViewProjection{1.0f};
    glm::vec3 Right{1.0f, 0.0f, 0.0f}; ///< world
    glm::vec3 Up{0.0f, 1.0f, 0.0f};    ///< world
};

struct LightState
{
    glm::vec3 ToLight{0.0f, 1.0f, 0.0f}; ///< unit, toward the light
    glm::vec3 Color{1.0f};
    glm::vec3 SkyAmbient{0.5f};
    glm::vec3 GroundAmbient{0.4f};
};

struct RenderDevice
{
    struct SceneProgramGl
    {
        unsigned Program = 0;
        int ViewProjection = -1, CameraRight = -1, CameraUp = -1, ToLight = -1, LightColor = -1,
            SkyAmbient = -1, GroundAmbient = -1;
    };
    struct MeshGl
    {
        unsigned Vao = 0;
        unsigned Vbo = 0;
        int VertexCount = 0;
    };

    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    bool Ready = false;
    std::array<SceneProgramGl, gl::SceneProgramCount> Programs{};
    unsigned CopyProgram = 0;
    unsigned TransitionProgram = 0;
    int TransitionCutoff = -1, TransitionColor = -1, TransitionCenter = -1, TransitionSoftness = -1,
        TransitionAspect = -1;
    std::array<MeshGl, PrimitiveShapeCount> Meshes{};
    unsigned InstanceVbo = 0;
    std::size_t InstanceCapacity = 0; ///< bytes
    unsigned EmptyVao = 0;            ///< full-screen passes make their vertices in the shader

    RenderTexture BackBuffer;
    /// The world's picture at a ResolutionScale under 1, stretched onto the back buffer after the
    /// cameras; it stands in for the back buffer while they draw.
    RenderTexture Scaled;
    RenderTexture* Screen = &BackBuffer;  ///< where cameras put their final picture this frame
    std::array<RenderTexture, 2> Targets; ///< a camera with passes draws here, passes ping-pong

    // Per frame, reused to keep allocations out of the steady state.
    std::vector<DrawItem> Opaque;  ///< sorted by key once per frame
    std::vector<DrawItem> Blended; ///< sorted per camera
    std::vector<DrawItem> Blobs;
    std::vector<InstanceData> Upload;
    std::vector<Component*> Passes;
    std::vector<Camera*> Cameras; ///< ascending Depth
    LightState Light;
    RenderSystem::FrameStats Stats;

    // The frame, in render_system.cpp.
    /// Fills the draw lists, the light and the camera list from the scene's active objects;
    /// particles of active particle systems join the blended list.
    void Gather(const Scene& scene);
    void DrawCamera(Camera& camera, const glm::ivec2& size);
    /// Draws `items`, uploaded from `base` on, as one instanced draw per run of equal keys.
    void DrawRuns(const std::vector<DrawItem>& items, std::size_t base, const CameraState& camera);
    void RunPasses(const glm::ivec2& size);
    void BindTarget(RenderTexture& target);

    /// Sizes `target` to `size` pixels, remaking its GL objects when the size changed.
    void EnsureTarget(RenderTexture& target, const glm::ivec2& size);
    void ReleaseTarget(RenderTexture& target);
    /// Sends `Upload` to the instance buffer.
    void UploadInstances();
    /// One instanced draw of `count` instances starting at `first` in the uploaded buffer.
    void DrawInstances(gl::SceneProgram program, PrimitiveShape shape, std::size_t first, std::size_t count);
    void UseSceneProgram(gl::SceneProgram program, const CameraState& camera);
    /// A full-screen pass from `source`'s colour into `destination`.
    void Blit(RenderTexture& source, RenderTexture& destination, const Material* material);
    /// Copies the colour of `Screen` into `target` (cameras that draw on top).
    void CopyBackBufferInto(RenderTexture& target);

    /// The device that runs post passes right now, for Graphics::Blit; null outside them.
    static inline RenderDevice* Active = nullptr;
};

} // namespace platform
