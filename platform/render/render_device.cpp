/*
 * Holds the GL objects behind rendering and issues the draws: instanced primitive meshes for the
 * scene, then full-screen passes between render textures. The constructor builds programs and mesh
 * buffers once. For scene draws, UploadInstances sends the Upload array to one shared buffer,
 * UseSceneProgram selects a program and its camera and light values, and DrawInstances draws a
 * range of that buffer. Graphics::Blit forwards to the device in RenderDevice::Active. GL bindings
 * are shared state: these methods set the ones they need and mostly leave them changed.
 */
#include "platform/render/render_device.h"

#include "platform/core/log.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

#include <algorithm>
#include <cstddef>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace platform
{
namespace
{

const void* ByteOffset(std::size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

} // namespace

// Ready becomes true only when the context is recent enough and every program builds. On the early
// return no GL object exists and InstanceVbo stays 0, which the destructor tests.
RenderDevice::RenderDevice()
{
    BackBuffer._backBuffer = true;
    Scaled._backBuffer = true; // the last destination of every chain of passes while it is in use
    // Without a current context GL calls go nowhere (or worse); say what is missing instead.
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30))
    {
        Log::Error(
            "RenderSystem needs a current OpenGL 3.3 core or GLES 3 context: make the window's context "
            "current before creating it, and never create it headless");
        return;
    }
    Ready = true;
    // Programs is indexed by the SceneProgram value, as UseSceneProgram expects. One failed build
    // leaves Ready false for good, but the loop still fills the remaining entries.
    for (int i = 0; i < gl::SceneProgramCount; ++i)
    {
        SceneProgramGl& p = Programs[static_cast<std::size_t>(i)];
        p.Program = gl::BuildSceneProgram(static_cast<gl::SceneProgram>(i));
        Ready = Ready && p.Program != 0;
        p.ViewProjection = glGetUniformLocation(p.Program, "uViewProjection");
        p.CameraRight = glGetUniformLocation(p.Program, "uCameraRight");
        p.CameraUp = glGetUniformLocation(p.Program, "uCameraUp");
        p.ToLight = glGetUniformLocation(p.Program, "uToLight");
        p.LightColor = glGetUniformLocation(p.Program, "uLightColor");
        p.SkyAmbient = glGetUniformLocation(p.Program, "uSkyAmbient");
        p.GroundAmbient = glGetUniformLocation(p.Program, "uGroundAmbient");
    }
    CopyProgram = gl::BuildCopyProgram();
    TransitionProgram = gl::BuildTransitionProgram();
    Ready = Ready && CopyProgram != 0 && TransitionProgram != 0;
    TransitionCutoff = glGetUniformLocation(TransitionProgram, "uCutoff");
    TransitionColor = glGetUniformLocation(TransitionProgram, "uColor");
    TransitionCenter = glGetUniformLocation(TransitionProgram, "uCenter");
    TransitionSoftness = glGetUniformLocation(TransitionProgram, "uSoftness");
    TransitionAspect = glGetUniformLocation(TransitionProgram, "uAspect");
    // A sampler's texture unit is stored in the program, so setting it once is enough. Unit 0
    // matches the GL_TEXTURE0 that Blit binds its source to.
    for (unsigned program : {CopyProgram, TransitionProgram})
    {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uSource"), 0);
    }
    glUseProgram(0);

    glGenBuffers(1, &InstanceVbo);
    // A core profile refuses to draw without a vertex array bound, even when no attribute is read.
    // Blit binds this one.
    glGenVertexArrays(1, &EmptyVao);
    // Meshes is indexed by the PrimitiveShape value, the same cast DrawInstances uses.
    for (int s = 0; s < PrimitiveShapeCount; ++s)
    {
        const Mesh& mesh = PrimitiveMesh(static_cast<PrimitiveShape>(s));
        MeshGl& m = Meshes[static_cast<std::size_t>(s)];
        m.VertexCount = static_cast<int>(mesh.Vertices.size());
        glGenVertexArrays(1, &m.Vao);
        glGenBuffers(1, &m.Vbo);
        glBindVertexArray(m.Vao);
        // Must be bound before the attribute pointers are set: glVertexAttribPointer records
        // whichever buffer is bound to GL_ARRAY_BUFFER at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, m.Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices.size() * sizeof(MeshVertex)),
                     mesh.Vertices.data(), GL_STATIC_DRAW);
        constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(gl::Attribute::Position);
        glVertexAttribPointer(gl::Attribute::Position, 3, GL_FLOAT, GL_FALSE, stride,
                              ByteOffset(offsetof(MeshVertex, Position)));
        glEnableVertexAttribArray(gl::Attribute::Normal);
        glVertexAttribPointer(gl::Attribute::Normal, 3, GL_FLOAT, GL_FALSE, stride,
                              ByteOffset(offsetof(MeshVertex, Normal)));
        glEnableVertexAttribArray(gl::Attribute::Uv);
        glVertexAttribPointer(gl::Attribute::Uv, 2, GL_FLOAT, GL_FALSE, stride,
                              ByteOffset(offsetof(MeshVertex, Uv)));
        // Instance attributes advance once per instance; their pointers are set per batch.
        for (unsigned a = gl::Attribute::Model; a <= gl::Attribute::Params; ++a)
        {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Deletes GL objects, so the context they were made in must still be current.
RenderDevice::~RenderDevice()
{
    if (InstanceVbo == 0)
        return; // never reached GL
    for (RenderTexture& t : Targets)
        ReleaseTarget(t);
    ReleaseTarget(Scaled);
    for (MeshGl& m : Meshes)
    {
        glDeleteVertexArrays(1, &m.Vao);
        glDeleteBuffers(1, &m.Vbo);
    }
    glDeleteBuffers(1, &InstanceVbo);
    glDeleteVertexArrays(1, &EmptyVao);
    for (SceneProgramGl& p : Programs)
        glDeleteProgram(p.Program);
    glDeleteProgram(CopyProgram);
    glDeleteProgram(TransitionProgram);
}

// Leaves a target of the wanted size alone, contents included; any other size frees the old
// objects and allocates new ones with undefined contents. Binds framebuffer 0 after allocating, so
// callers must bind their own target afterwards.
void RenderDevice::EnsureTarget(RenderTexture& target, const glm::ivec2& size)
{
    if (target._framebuffer != 0 && target._width == size.x && target._height == size.y)
        return;
    ReleaseTarget(target);
    target._width = size.x;
    target._height = size.y;
    glGenTextures(1, &target._colorTexture);
    glBindTexture(GL_TEXTURE_2D, target._colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. This texture has a single level and would be
    // incomplete without a plain filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &target._depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target._depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &target._framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target._framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target._colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target._depthBuffer);
    // An incomplete target keeps its handles and size, so the next call with the same size returns
    // early and the error is logged once per allocation, not once per call.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer: the {}x{} post-pass target is incomplete on this driver", size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderDevice::ReleaseTarget(RenderTexture& target)
{
    if (target._framebuffer == 0)
        return;
    glDeleteFramebuffers(1, &target._framebuffer);
    glDeleteTextures(1, &target._colorTexture);
    glDeleteRenderbuffers(1, &target._depthBuffer);
    // Zeroed handles make a second release a no-op and make EnsureTarget allocate again.
    target._framebuffer = target._colorTexture = target._depthBuffer = 0;
    target._width = target._height = 0;
}

// Has to run before the DrawInstances calls that use the data, since their first index counts
// records in Upload.
void RenderDevice::UploadInstances()
{
    const std::size_t bytes = Upload.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
    // Growing to twice the need spares repeated resizing: 40,000 bytes reserve 80,000, so a later
    // 70,000 still fits. Small uploads get at least 65,536. The capacity never shrinks here.
    if (bytes > InstanceCapacity)
        InstanceCapacity = std::max<std::size_t>(bytes * 2, 64 * 1024);
    // Fresh storage every time, so the driver need not wait for draws still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(InstanceCapacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), Upload.data());
}

// Uniform values belong to a program, so camera and light are sent again on each call. Light must
// be filled in beforehand.
void RenderDevice::UseSceneProgram(gl::SceneProgram program, const CameraState& camera)
{
    const SceneProgramGl& p = Programs[static_cast<std::size_t>(program)];
    glUseProgram(p.Program);
    glUniformMatrix4fv(p.ViewProjection, 1, GL_FALSE, glm::value_ptr(camera.ViewProjection));
    glUniform3fv(p.CameraRight, 1, glm::value_ptr(camera.Right));
    glUniform3fv(p.CameraUp, 1, glm::value_ptr(camera.Up));
    glUniform3fv(p.ToLight, 1, glm::value_ptr(Light.ToLight));
    glUniform3fv(p.LightColor, 1, glm::value_ptr(Light.Color));
    glUniform3fv(p.SkyAmbient, 1, glm::value_ptr(Light.SkyAmbient));
    glUniform3fv(p.GroundAmbient, 1, glm::value_ptr(Light.GroundAmbient));
}

// Draws count records starting at first, using whichever program is current, so UseSceneProgram
// comes first.
void RenderDevice::DrawInstances(gl::SceneProgram /*program*/, PrimitiveShape shape, std::size_t first,
                                 std::size_t count)
{
    if (count == 0)
        return;
    const MeshGl& mesh = Meshes[static_cast<std::size_t>(shape)];
    glBindVertexArray(mesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
    // GL 3.3 and GLES 3 have no base instance, so the batch's start goes into the pointers.
    const std::size_t base = first * sizeof(InstanceData);
    constexpr auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    // A mat4 attribute takes four consecutive vec4 slots. Column 2 of the batch's first matrix
    // starts 32 bytes after that matrix does; the stride then steps to the next instance.
    for (unsigned column = 0; column < 4; ++column)
        glVertexAttribPointer(gl::Attribute::Model + column, 4, GL_FLOAT, GL_FALSE, stride,
                              ByteOffset(base + offsetof(InstanceData, Model) + column * sizeof(glm::vec4)));
    glVertexAttribPointer(gl::Attribute::Color, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(InstanceData, Color)));
    glVertexAttribPointer(gl::Attribute::Color2, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(InstanceData, Color2)));
    glVertexAttribPointer(gl::Attribute::Params, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(InstanceData, Params)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.VertexCount, static_cast<GLsizei>(count));
    ++Stats.DrawCalls;
    Stats.Instances += static_cast<int>(count);
}

// Draws source over the whole of destination, through the transition shader if the material asks
// for it. A null material or another shader kind gives a plain copy. Sampling a texture while
// rendering into it is undefined in GL, hence the check for identical arguments.
void RenderDevice::Blit(RenderTexture& source, RenderTexture& destination, const Material* material)
{
    if (source._colorTexture == 0 || &source == &destination)
    {
        Log::Error(
            "Graphics::Blit: the source must be a pass's source texture, distinct from the destination");
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, destination._framebuffer);
    glViewport(0, 0, destination._width, destination._height);
    // These states are not restored, so scene drawing after a blit has to enable what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source._colorTexture);
    if (material && material->GetShader() == ShaderKind::ScreenTransition)
    {
        glUseProgram(TransitionProgram);
        glUniform1f(TransitionCutoff, material->GetFloat(Shader::CutoffId));
        glUniform4fv(TransitionColor, 1, glm::value_ptr(material->GetColor(Shader::ColorId)));
        glUniform2fv(TransitionCenter, 1, glm::value_ptr(material->GetTextureOffset(Shader::CenterId)));
        glUniform1f(TransitionSoftness, material->GetFloat(Shader::SoftnessId));
        // Width over height: 1920x1080 gives about 1.78. A zero height gives 1 instead of a
        // division by zero.
        glUniform1f(TransitionAspect, destination._height > 0 ? static_cast<float>(destination._width) /
                                                                    static_cast<float>(destination._height)
                                                              : 1.0f);
    }
    else
    {
        glUseProgram(CopyProgram);
    }
    glBindVertexArray(EmptyVao);
    // No attributes are supplied, so the vertex shader has to derive the positions of this one
    // triangle itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A rejected blit returns earlier and leaves this flag as it was.
    destination._written = true;
    ++Stats.DrawCalls;
}

// Copies colour only; the target's depth is untouched. Equal sizes copy pixel for pixel, others
// are scaled with nearest sampling. Screen must be set, and framebuffer 0 is bound on return.
void RenderDevice::CopyBackBufferInto(RenderTexture& target)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Screen->_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target._framebuffer);
    glBlitFramebuffer(0, 0, Screen->_width, Screen->_height, 0, 0, target._width, target._height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// With no active device this logs and draws nothing, leaving the destination unchanged.
void Graphics::Blit(RenderTexture& source, RenderTexture& destination, const Material* material)
{
    if (!RenderDevice::Active)
    {
        Log::Error("Graphics::Blit called outside OnRenderImage; it only works while a camera's passes run");
        return;
    }
    RenderDevice::Active->Blit(source, destination, material);
}

} // namespace platform
