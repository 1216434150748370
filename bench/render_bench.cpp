// One rendered frame of a village of ~300 primitives at the phone's 540 x 960, on whatever GL the
// display offers (Mesa llvmpipe under Xvfb in CI), on desktop GL 3.3 core and on GL ES 3.0, at full
// and at half resolution:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/render_bench

#include "bench/wall_clock.h"
#include "platform/animation/particle_system.h"
#include "platform/core/class_state.h"
#include "platform/core/scene.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/resolution_scale.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>

namespace
{
using namespace platform;

// Width and Height size the window, the scene's input screen and the target passed to Render, so
// the three agree as long as these two are the only place the size is written.
constexpr int Width = 540;
constexpr int Height = 960;

// Owns the SDL window and its GL context for one benchmark run. Whatever uses GL has to be
// destroyed before this object, because its destructor takes the context away.
class Window
{
public:
    bool Open(bool gles)
    {
        // Without DISPLAY the open fails before SDL is started, so a machine with no display skips
        // the benchmark.
        if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        // SDL reads these attributes when it creates the window and context, so they must be set
        // first. The minor version gives ES 3.0 or desktop 3.3.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        _window =
            SDL_CreateWindow("render bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        _context = _window ? SDL_GL_CreateContext(_window) : nullptr;
        // A driver may hand back the other kind of GL than the one asked for, so the flavour is
        // compared too: with gles true, a desktop context makes this false. The epoxy query needs
        // a current context, which SDL_GL_CreateContext has just provided; the null test in front
        // keeps it from running without one.
        return _context != nullptr && epoxy_is_desktop_gl() != gles;
    }
    ~Window()
    {
        // This also runs after an Open that failed halfway, so each handle is tested. The context
        // goes before its window, and SDL_Quit comes last.
        if (_context)
            SDL_GL_DeleteContext(_context);
        if (_window)
            SDL_DestroyWindow(_window);
        SDL_Quit();
    }

private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

// A full-screen pass for the post-pass variant: it blits the source image to the destination
// through its own material. The cutoff is constant, so each frame asks for the same work.
class Wipe final : public Component
{
public:
    TIDEWOOD_COMPONENT(Wipe)
    Material Pass{ShaderKind::ScreenTransition};
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override
    {
        Pass.SetFloat(Shader::CutoffId, 0.3f);
        Graphics::Blit(source, destination, &Pass);
    }
};

// Creates one object with a mesh renderer and returns the renderer, through which callers reach
// the object again to add a shadow, turn it or adjust its material. A null material is the
// default.
MeshRenderer& Shape(Scene& scene, PrimitiveShape shape, glm::vec3 position, glm::vec3 size, glm::vec4 color,
                    const Material* material = nullptr)
{
    GameObject& go = scene.CreateObject("Shape");
    go.GetTransform().SetPosition(position);
    auto& r = go.AddComponent<MeshRenderer>();
    r.Shape = shape;
    r.Size = size;
    r.Color = color;
    r.Material = material;
    return r;
}

/// Houses with roofs, trees, stacks of wood, a few glows and bars: 305 renderers; smoke from ten
/// chimneys.
int BuildVillage(Scene& scene, const Material& bar, const Material& glow)
{
    // Counts mesh renderers only: 1 ground + 80 for houses + 100 for trees + 90 logs + 14 people +
    // 20 glows and bars = 305. Smoke and blob shadows are left out, so a new Shape call needs its
    // own increment here.
    int count = 0;
    Shape(scene, PrimitiveShape::Box, {0, -0.1f, 10}, {30, 0.2f, 40}, {0.62f, 0.85f, 0.55f, 1});
    ++count;
    const glm::vec4 walls[] = {{0.98f, 0.9f, 0.8f, 1}, {0.9f, 0.8f, 0.95f, 1}, {0.8f, 0.92f, 0.98f, 1}};
    for (int i = 0; i < 40; ++i)
    {
        // Five houses to a row, 4 m apart: i = 7 gives column 2 and row 1, so x = 0 and z = 4. The
        // wall's height of 1.5 and the roof's centre at 1.9 with height 0.8 make the two meet at
        // 1.5.
        const glm::vec3 at(static_cast<float>(i % 5) * 4.0f - 8.0f, 0.0f, static_cast<float>(i / 5) * 4.0f);
        Shape(scene, PrimitiveShape::Box, at + glm::vec3(0, 0.75f, 0), {2, 1.5f, 2}, walls[i % 3]);
        Shape(scene, PrimitiveShape::Wedge, at + glm::vec3(0, 1.9f, 0), {2.3f, 0.8f, 2.3f},
              {0.95f, 0.5f, 0.45f, 1});
        count += 2;
        if (i % 4 == 0)
        {
            GameObject& chimney = scene.CreateObject("Smoke");
            chimney.GetTransform().SetPosition(at + glm::vec3(0.5f, 2.4f, 0));
            auto& smoke = chimney.AddComponent<ParticleSystem>();
            // Ten particles a second living 1.5 to 2 seconds settle at roughly 15 to 20 per
            // chimney.
            smoke.RateOverTime = 10.0f;
            smoke.StartLifetime = {1.5f, 2.0f};
            smoke.StartSpeed = {0.5f, 0.8f};
            smoke.StartSize = {0.3f, 0.5f};
            smoke.StartColor = {0.95f, 0.95f, 0.95f, 0.7f};
        }
    }
    for (int i = 0; i < 50; ++i)
    {
        // Ten trees to a row: i = 23 gives x = 3 * 2.8 - 13 = -4.6 and z = 2 * 7 + 2 = 16.
        const glm::vec3 at(static_cast<float>(i % 10) * 2.8f - 13.0f, 0.0f,
                           static_cast<float>(i / 10) * 7.0f + 2.0f);
        Shape(scene, PrimitiveShape::Cylinder, at + glm::vec3(0, 0.4f, 0), {0.3f, 0.8f, 0.3f},
              {0.6f, 0.42f, 0.3f, 1});
        auto& crown = Shape(scene, PrimitiveShape::Cone, at + glm::vec3(0, 1.5f, 0), {1.2f, 1.6f, 1.2f},
                            {0.4f, 0.72f, 0.45f, 1});
        crown.GetGameObject().AddComponent<BlobShadow>().Radius = 0.7f;
        count += 2;
    }
    for (int i = 0; i < 90; ++i)
    {
        // Ten layers of 3 x 3 logs, with the layer step equal to a log's height so that they
        // touch. For i = 50 the column is 2, the layer 5 and the row 1, giving (-1.3, 1.1, -1.5).
        const glm::vec3 at(-2.0f + static_cast<float>(i % 3) * 0.35f, 0.1f + static_cast<float>(i / 9) * 0.2f,
                           -2.0f + static_cast<float>((i / 3) % 3) * 0.5f);
        Shape(scene, PrimitiveShape::Cylinder, at, {0.3f, 0.2f, 0.3f}, {0.75f, 0.55f, 0.35f, 1});
        ++count;
    }
    for (int i = 0; i < 14; ++i)
    {
        auto& person = Shape(scene, PrimitiveShape::Capsule, {static_cast<float>(i) - 7.0f, 0.9f, 1.0f},
                             {0.5f, 1.8f, 0.5f}, {0.9f, 0.65f, 0.8f, 1});
        person.GetGameObject().AddComponent<BlobShadow>();
        ++count;
    }
    for (int i = 0; i < 10; ++i)
    {
        auto& g = Shape(scene, PrimitiveShape::Cylinder, {static_cast<float>(i) * 2.0f - 9.0f, 0.05f, -1.0f},
                        {1.5f, 0.1f, 1.5f}, {1, 1, 0.6f, 1}, &glow);
        g.GetMaterial().SetFloat(Shader::AlphaId, 0.5f);
        auto& b = Shape(scene, PrimitiveShape::Plane, {static_cast<float>(i) * 2.0f - 9.0f, 2.5f, -1.0f},
                        {1.5f, 1, 0.3f}, {1, 1, 1, 1}, &bar);
        b.GetTransform().SetEulerAngles({-90, 0, 0});
        // Each bar gets its own offset, from 0 to 0.45, so the ten bars differ in material values
        // as well as in position.
        b.GetMaterial().SetMainTextureOffset({0.05f * static_cast<float>(i), 0});
        count += 2;
    }
    return count;
}

// What sets one variant apart from the plain frame. The defaults are that plain frame, so each
// benchmark names only the field it changes.
struct Options
{
    bool PostPass = false;
    bool Gles = false;
    float Scale = 1.0f;
};

void RenderFrame(benchmark::State& state, Options options)
{
    // Declared outside the inner block so that it is destroyed after the scene.
    Window window;
    if (!window.Open(options.Gles))
    {
        state.SkipWithError(options.Gles ? "no display with GL ES 3.0: run under xvfb-run"
                                         : "no display with GL 3.3 core: run under xvfb-run");
        return;
    }
    {
        ResetClassState();
        // Set on every run, full scale included, so a half-resolution run cannot leave its factor
        // to the next one.
        ResolutionScale::SetFactor(options.Scale);
        Scene scene;
        scene.GetInput().ScreenSize = {Width, Height};
        GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.GetTransform().SetPosition({0, 12, -10});
        cameraObject.GetTransform().SetEulerAngles({45, 0, 0});
        cameraObject.AddComponent<Camera>();
        if (options.PostPass)
            cameraObject.AddComponent<Wipe>();
        const Material bar(ShaderKind::ProgressBar);
        const Material glow(ShaderKind::Unlit);
        const int renderers = BuildVillage(scene, bar, glow);

        // 16 steps of 0.125 s cover the longest particle lifetime, so the smoke has reached its
        // steady amount. The timed loop never ticks, which keeps simulation out of the figures and
        // the scene unchanged between frames.
        for (int frame = 0; frame < 16; ++frame)
            scene.Tick(0.125f); // two seconds of smoke
        RenderSystem& renderer = scene.System<RenderSystem>();
        tidewood::bench::WallClock clock;
        for (auto _ : state)
        {
            renderer.Render(scene, {Width, Height});
            glFinish(); // the frame is done when the pixels are, not when the commands are queued
        }
        clock.Report(state, renderers);
        state.counters["renderers"] = renderers;
        // These come from the last frame alone, which can stand for the others because the scene
        // does not advance while it is timed.
        state.counters["draw_calls"] = renderer.LastFrameStats().DrawCalls;
        state.counters["instances"] = renderer.LastFrameStats().Instances;
    } // the scene and its renderer go while the context is current
}

void BM_RenderVillageFrame(benchmark::State& state)
{
    RenderFrame(state, {});
}
void BM_RenderVillageFrameWithPostPass(benchmark::State& state)
{
    RenderFrame(state, {.PostPass = true});
}
void BM_RenderVillageFrameOnGles(benchmark::State& state)
{
    RenderFrame(state, {.Gles = true});
}
void BM_RenderVillageFrameAtHalfResolution(benchmark::State& state)
{
    RenderFrame(state, {.Scale = 0.5f});
}

// Real time decides the iteration count and the result, since a software rasteriser works on
// threads whose CPU time the calling thread would not show.
BENCHMARK(BM_RenderVillageFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RenderVillageFrameWithPostPass)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RenderVillageFrameOnGles)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RenderVillageFrameAtHalfResolution)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
