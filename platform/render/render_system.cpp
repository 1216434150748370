/*
 * Turns a scene into one finished GL frame. Render drives it: Gather flattens the active objects
 * into the opaque, blob and blended lists, the light and the camera list, then DrawCamera runs for
 * each camera in turn, uploading the three lists into one instance buffer and drawing them in
 * runs. When a camera has passes, it draws off screen and RunPasses carries the picture on to
 * Screen. The lists, Screen and Stats sit in the shared RenderDevice and describe the current
 * frame, so Gather has to come before DrawCamera.
 */
#include "platform/render/render_system.h"

#include "platform/animation/particle_system.h"
#include "platform/core/log.h"
#include "platform/math/conventions.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/directional_light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_device.h"
#include "platform/render/resolution_scale.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace platform
{

// Writes the PNG; in png_writer.cpp so the third-party implementation stays in one file.
bool WritePngRgba(const std::string& path, int width, int height, const std::uint8_t* rgba);

namespace
{

// Alpha from here up counts as opaque, so a product that rounding leaves just under 1 still gets
// depth writes and batching: 0.9995 is drawn opaque, 0.99 is blended.
constexpr float OpaqueAlpha = 0.999f;
constexpr glm::vec3 ShadowColor{0.16f, 0.18f, 0.28f}; ///< a cool blue-grey, kinder than black on pastels
constexpr float ShadowLift = 0.01f;                   ///< above the ground, with polygon offset on top
constexpr float CastShadowOpacity = 0.3f;
constexpr float CastShadowFadeHeight = 4.0f;

// Kinds that leave the switch by break share the Unlit program, so a mesh with a ScreenTransition
// material is drawn unlit instead of being skipped.
gl::SceneProgram ProgramFor(ShaderKind shader)
{
    switch (shader)
    {
    case ShaderKind::Lit:
        return gl::SceneProgram::Lit;
    case ShaderKind::ProgressBar:
        return gl::SceneProgram::ProgressBar;
    case ShaderKind::Unlit:
    case ShaderKind::ScreenTransition:
        break;
    }
    return gl::SceneProgram::Unlit;
}

LightState LightFrom(const DirectionalLight& light)
{
    LightState s;
    // Forward is the way the light travels, while the programs want the direction toward the
    // light, hence the minus sign. Intensity scales the direct colour alone; both ambient colours
    // go through as set.
    s.ToLight = -glm::normalize(light.GetTransform().Forward());
    s.Color = light.Color * light.Intensity;
    s.SkyAmbient = light.SkyAmbient;
    s.GroundAmbient = light.GroundAmbient;
    return s;
}

LightState DefaultLight()
{
    // A warm afternoon sun from behind the viewer's right shoulder; the shade side keeps some sky.
    const DirectionalLight defaults;
    LightState s;
    s.ToLight = -glm::normalize(EulerToQuat({50.0f, -30.0f, 0.0f}) * WorldForward);
    s.Color = defaults.Color * defaults.Intensity;
    s.SkyAmbient = defaults.SkyAmbient;
    s.GroundAmbient = defaults.GroundAmbient;
    return s;
}

// The plane is scaled by the diameter, so a radius of 0.5 gives a scale of 1 in x and z. Shadows
// with nothing to show are dropped here, which lets callers pass a fade of 0 without testing for
// it.
void PushBlob(std::vector<DrawItem>& blobs, const glm::vec3& ground, float radius, float opacity)
{
    if (opacity <= 0.0f || radius <= 0.0f)
        return;
    DrawItem item;
    item.Program = gl::SceneProgram::Blob;
    item.Shape = PrimitiveShape::Plane;
    item.Data.Model = glm::scale(glm::translate(glm::mat4(1.0f), ground + glm::vec3(0.0f, ShadowLift, 0.0f)),
                                 glm::vec3(radius * 2.0f, 1.0f, radius * 2.0f));
    item.Data.Color = glm::vec4(ShadowColor, std::min(opacity, 1.0f));
    item.Center = ground;
    blobs.push_back(item);
}

/// How much of a shadow is left at `height` above the ground: 1 on it, 0 at `fadeHeight`.
float ShadowFade(float height, float fadeHeight)
{
    // Heights below the ground count as 0, and the floor under fadeHeight keeps the division away
    // from zero. With a fadeHeight of 4, a height of 1 leaves 0.75 and a height of 5 is clamped to
    // 0.
    return std::clamp(1.0f - std::max(height, 0.0f) / std::max(fadeHeight, 1e-3f), 0.0f, 1.0f);
}

void AddBlobShadow(std::vector<DrawItem>& blobs, const BlobShadow& shadow)
{
    const Transform& t = shadow.GetTransform();
    const glm::vec3 p = t.Position();
    // A mirrored object has a negative scale; without abs its radius could turn negative and
    // PushBlob would drop the shadow.
    const glm::vec3 scale = glm::abs(t.LossyScale());
    // Halfway up, fade is 0.5: the radius shrinks to 0.6 + 0.4 * 0.5 = 0.8 of its full size while
    // the opacity halves.
    const float fade = ShadowFade(p.y - shadow.GroundHeight, shadow.FadeHeight);
    // Rising objects cast smaller, fainter shadows.
    const float radius = shadow.Radius * std::max(scale.x, scale.z) * (0.6f + 0.4f * fade);
    PushBlob(blobs, {p.x, shadow.GroundHeight, p.z}, radius, shadow.Opacity * fade);
}

// The matrix holds position and size but no rotation, so the same list serves every camera.
// Particles keep the default SortingOrder of 0 and so mix by depth with renderers of that order.
void AddParticles(std::vector<DrawItem>& blended, const ParticleSystem& system)
{
    for (const Particle& p : system.Particles())
    {
        if (p.Color.a <= 0.0f || p.Size <= 0.0f)
            continue;
        DrawItem item;
        item.Program = gl::SceneProgram::Particle;
        item.Shape = PrimitiveShape::Plane;
        item.Data.Model = glm::scale(glm::translate(glm::mat4(1.0f), p.Position), glm::vec3(p.Size));
        item.Data.Color = p.Color;
        item.Center = p.Position;
        blended.push_back(item);
    }
}

} // namespace

// --- Gathering -----------------------------------------------------------------------------------

void RenderDevice::Gather(const Scene& scene)
{
    Opaque.clear();
    Blended.clear();
    Blobs.clear();
    Cameras.clear();
    bool haveLight = false;
    auto add = [this](DrawItem& item, float alpha)
    {
        if (alpha < OpaqueAlpha)
            Blended.push_back(item);
        else
            Opaque.push_back(item);
    };
    scene.ForEachObject(
        [&](GameObject& object)
        {
            if (!object.ActiveInHierarchy())
                return;
            for (const auto& owned : object.Components())
            {
                Component* component = owned.get();
                if (!component->Enabled())
                    continue;
                if (auto* r = dynamic_cast<MeshRenderer*>(component))
                {
                    const Material& m = r->CurrentMaterial();
                    DrawItem item;
                    item.Program = ProgramFor(m.GetShader());
                    item.Shape = r->Shape;
                    item.Data.Model = r->ModelMatrix();
                    const glm::vec4 tint = m.GetColor(Shader::TintId);
                    // Renderer colour, material colour and tint multiply together. Color2 is the
                    // same product with the material's back colour in place of its main one.
                    item.Data.Color = r->Color * m.Color() * tint;
                    item.Data.Color2 = r->Color * m.GetColor(Shader::BackColorId) * tint;
                    const glm::vec2 offset = m.MainTextureOffset();
                    // _Saturation runs from the material's least saturation (0: grey) to full.
                    const float least = m.GetFloat(Shader::MinSaturationId);
                    // With a least saturation of 0.2, a _Saturation of 0.5 gives 0.2 + 0.8 * 0.5 =
                    // 0.6.
                    const float saturation = least + (1.0f - least) * m.GetFloat(Shader::SaturationId);
                    item.Data.Params = {saturation, m.GetFloat(Shader::AlphaId), offset.x, offset.y};
                    item.Center = glm::vec3(item.Data.Model[3]);
                    item.SortingOrder = r->SortingOrder;
                    float alpha = item.Data.Color.a * item.Data.Params.y;
                    // A progress bar carries two colours, and the fainter one picks the list: if
                    // either is see-through, the whole bar has to be blended.
                    if (item.Program == gl::SceneProgram::ProgressBar)
                        alpha = std::min(alpha, item.Data.Color2.a * item.Data.Params.y);
                    if (alpha > 0.0f)
                        add(item, alpha);
                    if (r->CastShadow)
                    {
                        const platform::Bounds b = r->Bounds();
                        // The fade is measured from the underside of the bounds to a ground at y =
                        // 0. An underside at y = 2 gives a fade of 0.5 and so an opacity of 0.15.
                        const float fade = ShadowFade(b.Min().y, CastShadowFadeHeight);
                        PushBlob(Blobs, {b.Center.x, 0.0f, b.Center.z},
                                 std::max(b.Extents.x, b.Extents.z) * 1.1f, CastShadowOpacity * fade);
                    }
                }
                else if (auto* shadow = dynamic_cast<BlobShadow*>(component))
                    AddBlobShadow(Blobs, *shadow);
                else if (auto* particles = dynamic_cast<ParticleSystem*>(component))
                    AddParticles(Blended, *particles);
                else if (auto* camera = dynamic_cast<Camera*>(component))
                    Cameras.push_back(camera);
                else if (auto* light = dynamic_cast<DirectionalLight*>(component); light && !haveLight)
                {
                    // The first enabled light met wins and later ones are ignored, so the visiting
                    // order of the scene decides between several.
                    Light = LightFrom(*light);
                    haveLight = true;
                }
            }
        });
    if (!haveLight)
        Light = DefaultLight();

    // Sorting puts equal keys side by side, which is what lets DrawRuns merge them into one draw.
    // The program is the major part of the key, so each program's shapes follow one another and it
    // is bound once for the list.
    std::stable_sort(Opaque.begin(), Opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.Key() < b.Key(); });
    // Being stable, the sort leaves cameras of equal Depth in the order the scene gave them.
    std::stable_sort(Cameras.begin(), Cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });
}

// --- Drawing -------------------------------------------------------------------------------------

void RenderDevice::BindTarget(RenderTexture& target)
{
    // The viewport is set along with the framebuffer because targets differ in size: a scaled
    // world target is smaller than the back buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, target._framebuffer);
    glViewport(0, 0, target._width, target._height);
}

void RenderDevice::DrawRuns(const std::vector<DrawItem>& items, std::size_t base, const CameraState& camera)
{
    // No program has index -1, so the first run always calls UseSceneProgram, which hands over
    // this camera's state. Later runs call it again just when the program changes.
    int program = -1;
    for (std::size_t start = 0; start < items.size();)
    {
        // Only neighbours merge, so the list order is kept: keys A A B A make three draws, not
        // two. This matters for the blended list, whose order is its depth order.
        std::size_t end = start + 1;
        while (end < items.size() && items[end].Key() == items[start].Key())
            ++end;
        const DrawItem& first = items[start];
        if (static_cast<int>(first.Program) != program)
        {
            UseSceneProgram(first.Program, camera);
            program = static_cast<int>(first.Program);
        }
        DrawInstances(first.Program, first.Shape, base + start, end - start);
        start = end;
    }
}

void RenderDevice::DrawCamera(Camera& camera, const glm::ivec2& size)
{
    // The passes are taken from the camera's own object in component order, and RunPasses runs
    // them in that order.
    Passes.clear();
    for (const auto& c : camera.GetGameObject().Components())
        if (c->HasRenderImage() && c->IsActiveAndEnabled())
            Passes.push_back(c.get());

    RenderTexture* target = Screen;
    if (!Passes.empty())
    {
        // Passes sample the camera's picture as a texture, which the back buffer cannot offer, so
        // the camera draws into a target instead. A camera that keeps the existing colour needs
        // the earlier cameras' picture copied there first.
        EnsureTarget(Targets[0], size);
        target = &Targets[0];
        if (camera.ClearFlags != CameraClearFlags::SolidColor)
            CopyBackBufferInto(*target);
    }
    BindTarget(*target);
    // glClear obeys the depth mask, so with the mask left off the old depths would survive the
    // clear.
    glDepthMask(GL_TRUE);
    if (camera.ClearFlags == CameraClearFlags::SolidColor)
    {
        const glm::vec4& c = camera.ClearColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    else if (camera.ClearFlags == CameraClearFlags::DepthOnly)
    {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // The height is not zero here, because Render raises the world size to at least one pixel each
    // way.
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const glm::mat4 view = camera.ViewMatrix();
    CameraState state;
    state.ViewProjection = camera.ProjectionMatrix(aspect) * view;
    state.Right = camera.GetTransform().Right();
    state.Up = camera.GetTransform().Up();
    // In this left-handed view a larger z is farther away. The depths belong to one camera, so
    // they are refilled and the list sorted again for each.
    for (DrawItem& item : Blended)
        item.ViewDepth = (view * glm::vec4(item.Center, 1.0f)).z;
    std::stable_sort(Blended.begin(), Blended.end(),
                     [](const DrawItem& a, const DrawItem& b)
                     {
                         // SortingOrder outranks distance: an item of order 0 at depth 2 is drawn
                         // before one of order 1 at depth 9, which then lands on top. Within one
                         // order, depth 9 goes before depth 2.
                         if (a.SortingOrder != b.SortingOrder)
                             return a.SortingOrder < b.SortingOrder;
                         return a.ViewDepth > b.ViewDepth;
                     });

    Upload.clear();
    // The order of the lists here must match the bases given to DrawRuns below: with 10 opaque
    // items and 4 blobs, the blobs start at instance 10 and the blended items at 14. The blended
    // list must already be sorted, since the upload fixes which instance each index means.
    for (const auto* list : {&Opaque, &Blobs, &Blended})
        for (const DrawItem& item : *list)
            Upload.push_back(item.Data);
    UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // meshes wind clockwise as seen from outside in this left-handed view
    glDisable(GL_BLEND);
    DrawRuns(Opaque, 0, state);

    // Blended layers keep the back buffer's alpha at 1 so screenshots stay opaque.
    glEnable(GL_BLEND);
    // Alpha has its own factors: a layer of 0.4 over an alpha of 1 gives 0.4 + 1 * (1 - 0.4) = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested but no longer written, so opaque meshes hide blended layers while the
    // layers do not cut holes in one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls blobs slightly toward the viewer in depth, so they win against the
    // ground they lie on. It is switched off again before the blended items.
    glPolygonOffset(-1.0f, -1.0f);
    DrawRuns(Blobs, Opaque.size(), state);
    glDisable(GL_POLYGON_OFFSET_FILL);
    DrawRuns(Blended, Opaque.size() + Blobs.size(), state);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    if (!Passes.empty())
        RunPasses(size);
}

void RenderDevice::RunPasses(const glm::ivec2& size)
{
    // Three passes go Targets[0] to Targets[1], back to Targets[0], then to Screen; a single pass
    // goes straight from Targets[0] to Screen. Source and destination always differ, since GL does
    // not define reading a texture while drawing into it.
    RenderTexture* source = &Targets[0];
    for (std::size_t i = 0; i < Passes.size(); ++i)
    {
        RenderTexture* destination = Screen;
        if (i + 1 < Passes.size())
        {
            destination = source == &Targets[0] ? &Targets[1] : &Targets[0];
            EnsureTarget(*destination, size);
        }
        // Targets are reused between passes and frames, so a flag left true from before would
        // suppress the fallback copy below.
        destination->_written = false;
        Active = this;
        Passes[i]->OnRenderImage(*source, *destination);
        Active = nullptr;
        if (!destination->_written)
            Blit(*source, *destination, nullptr); // a pass that drew nothing passes the picture on
        source = destination;
    }
}

// --- The system ----------------------------------------------------------------------------------

glm::ivec4 RenderSystem::Image::At(int x, int y) const
{
    // With a Width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The caller must keep
    // x and y inside the image.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
    return {Rgba[i], Rgba[i + 1], Rgba[i + 2], Rgba[i + 3]};
}

RenderSystem::RenderSystem(Scene& scene)
    : _scene(scene), _drawableSize(glm::ivec2(scene.GetInput().ScreenSize)),
      _device(std::make_unique<RenderDevice>())
{
}

// Defined here because the header only forward-declares RenderDevice, and unique_ptr needs the
// full type to delete it.
RenderSystem::~RenderSystem() = default;

bool RenderSystem::Ready() const
{
    return _device->Ready;
}

void RenderSystem::Step(float /*dt*/)
{
    Render(_scene, _drawableSize);
}

const RenderSystem::FrameStats& RenderSystem::LastFrameStats() const
{
    return _device->Stats;
}

void RenderSystem::Render(Scene& scene, const glm::ivec2& windowSizePixels)
{
    RenderDevice& d = *_device;
    // The reset comes before the early return, so a skipped frame reports zeros and not the
    // previous frame's counts.
    d.Stats = {};
    if (!d.Ready || windowSizePixels.x <= 0 || windowSizePixels.y <= 0)
        return;
    d.BackBuffer._width = windowSizePixels.x;
    d.BackBuffer._height = windowSizePixels.y;

    d.Gather(scene);
    if (d.Cameras.empty())
    {
        // Nothing looks at the scene: show the sky rather than last frame's leftovers.
        const Camera defaults;
        d.BindTarget(d.BackBuffer);
        glClearColor(defaults.ClearColor.r, defaults.ClearColor.g, defaults.ClearColor.b, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // A scaled world is drawn into its own target and stretched onto the back buffer afterwards.
    const float scale = ResolutionScale::Factor();
    // A width of 1170 at a factor of 0.5 becomes 585. One pixel at 0.25 would round to 0, and the
    // lower bound lifts it back to 1.
    const glm::ivec2 worldSize = glm::max(glm::ivec2(glm::round(glm::vec2(windowSizePixels) * scale)), 1);
    d.Screen = &d.BackBuffer;
    if (worldSize != windowSizePixels && !d.Cameras.empty())
    {
        d.EnsureTarget(d.Scaled, worldSize);
        d.Screen = &d.Scaled;
    }
    d.Stats.WorldSize = d.Cameras.empty() ? glm::ivec2(0) : worldSize;
    for (Camera* camera : d.Cameras)
    {
        d.DrawCamera(*camera, worldSize);
        ++d.Stats.Cameras;
    }
    // The stretch waits for the last camera because later cameras may draw over the picture of
    // earlier ones in the same target.
    if (d.Screen != &d.BackBuffer)
    {
        d.Blit(d.Scaled, d.BackBuffer, nullptr);
        d.Screen = &d.BackBuffer;
    }

    // Hand the back buffer to the UI in plain state.
    d.BindTarget(d.BackBuffer);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // GL can hold several error flags and returns one per call, so the loop runs until none is
    // left. Errors raised before the frame and not yet read show up here too.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        Log::Error("Renderer: GL error 0x{:04x} during the frame", static_cast<unsigned>(error));
}

RenderSystem::Image RenderSystem::ReadPixels() const
{
    return ReadPixels(0, 0, _device->BackBuffer.Width(), _device->BackBuffer.Height());
}

RenderSystem::Image RenderSystem::ReadPixels(int x, int y, int width, int height) const
{
    Image image;
    const int bufferHeight = _device->BackBuffer.Height();
    // An empty image, with Width and Height still 0, answers an empty rectangle or a back buffer
    // that has no size yet.
    if (width <= 0 || height <= 0 || bufferHeight <= 0)
        return image;
    image.Width = width;
    image.Height = height;
    image.Rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: in a buffer 600 high, a rectangle 50 high at y = 10 starts
    // at row 540.
    glReadPixels(x, bufferHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    // GL reads bottom row first; images here are top row first.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Rows are swapped in pairs from the outside in; of five rows, 0 and 4 then 1 and 3 trade
    // places and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(
            image.Rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top)),
            image.Rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top + 1)),
            image.Rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(bottom)));
    return image;
}

bool RenderSystem::WriteScreenshotPng(const std::string& path) const
{
    Image image = ReadPixels();
    // False therefore also means there were no pixels to write.
    if (image.Rgba.empty())
        return false;
    for (std::size_t i = 3; i < image.Rgba.size(); i += 4)
        image.Rgba[i] = 255; // the window is opaque whatever its alpha channel says
    return WritePngRgba(path, image.Width, image.Height, image.Rgba.data());
}

} // namespace platform
