// Draws real frames in a hidden window and looks at the pixels. Skipped without a display.

#include "gl_test_window.h"
#include "platform/animation/particle_system.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/resolution_scale.h"
#include "support/scene_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace
{
using namespace platform;

constexpr int Width = 540;
constexpr int Height = 960;

/// Where the pictures go for a person to look at: the temp folder, kept after the run.
std::string Artifact(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

/// A full-screen circle wipe driven by `Cutoff`, as the teleporter's transition uses.
class CircleWipe final : public Component
{
public:
    TIDEWOOD_COMPONENT(CircleWipe)
    float Cutoff = 0.0f;
    Material Wipe{ShaderKind::ScreenTransition};
    int Calls = 0;

    // The call is counted before the blit, so Calls tells how often the renderer ran this pass,
    // whatever the picture shows.
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override
    {
        ++Calls;
        Wipe.SetFloat(Shader::CutoffId, Cutoff);
        Graphics::Blit(source, destination, &Wipe);
    }
};

// Owns the hidden window and keeps the picture of the latest Draw. Tests build a scene with
// MakeCamera and MakeShape, call Draw, then look up colours with PixelAt or directly in _image.
class RenderWindowTest : public tidewood::test::SceneFixture
{
protected:
    void SetUp() override
    {
        std::string why;
        // The window comes first because the render system needs a current GL context. Without one
        // the skip leaves SetUp at once, and the test body does not run.
        _window = tidewood::test::GlTestWindow::Open(Width, Height, why);
        if (!_window)
            GTEST_SKIP() << why;
        // Kept equal to the size Draw renders at, so screen points and image pixels use the same
        // units.
        GetScene().GetInput().ScreenSize = {Width, Height};
        _renderer = &GetScene().System<RenderSystem>();
        ASSERT_TRUE(_renderer->Ready());
    }
    // Runs after a skipped SetUp too, when _window is still null. The resolution factor is shared
    // by the whole process, so it is put back here, or the next test would start at half size.
    void TearDown() override
    {
        ResolutionScale::Reset();
        ResetScene(); // the renderer's GL objects go while the context is still current
        _window.reset();
    }

    // The camera stands 5 up and 7 back, pitched down 35 degrees. Its view axis drops 5 over 5 /
    // tan 35 = 7.14 units, so it meets the ground near z = 0.14, and the tests place their objects
    // around the origin.
    Camera& MakeCamera()
    {
        GameObject& go = Make("Main Camera");
        go.SetTag("MainCamera");
        go.GetTransform().SetPosition({0, 5, -7});
        go.GetTransform().SetEulerAngles({35, 0, 0});
        return go.AddComponent<Camera>();
    }
    // Position is the centre of the shape, and Size scales a unit mesh: a height of 0.2 centred at
    // y = -0.1 puts the top of the ground at exactly y = 0. The returned renderer lets a test
    // adjust its material before drawing.
    MeshRenderer& MakeShape(const char* name, PrimitiveShape shape, glm::vec3 position, glm::vec4 color,
                            glm::vec3 size = glm::vec3(1.0f))
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        auto& r = go.AddComponent<MeshRenderer>();
        r.Shape = shape;
        r.Color = color;
        r.Size = size;
        return r;
    }
    // Replaces _image, so a test that compares two frames has to copy the first one before drawing
    // again.
    void Draw()
    {
        _renderer->Render(GetScene(), {Width, Height});
        _image = _renderer->ReadPixels();
    }
    // Reads the latest picture, so Draw has to come first, and a main camera must exist. The
    // result is whatever is visible at that pixel, not necessarily the object at the given point.
    // Tests therefore pass points on a surface that faces the camera, such as z = -0.5 for a unit
    // box at the origin.
    glm::ivec4 PixelAt(const glm::vec3& world) const
    {
        const glm::vec3 s = Camera::Main()->WorldToScreenPoint(world);
        return _image.At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    std::unique_ptr<tidewood::test::GlTestWindow> _window;
    RenderSystem* _renderer = nullptr;
    RenderSystem::Image _image;
};

// Each colour has a clearly leading or trailing channel. Lighting changes the brightness of a
// surface, so most checks compare channels with a margin instead of expecting these exact values.
constexpr glm::vec4 Grass{0.62f, 0.85f, 0.55f, 1.0f};
constexpr glm::vec4 Coral{0.95f, 0.45f, 0.42f, 1.0f};
constexpr glm::vec4 Sky{0.45f, 0.62f, 0.95f, 1.0f};
constexpr glm::vec4 Butter{0.98f, 0.85f, 0.40f, 1.0f};

TEST_F(RenderWindowTest, ASceneOfPrimitivesShowsEachObjectsColourOverTheGroundAndSky)
{
    Camera& camera = MakeCamera();
    MakeShape("Ground", PrimitiveShape::Box, {0, -0.1f, 0}, Grass, {20, 0.2f, 20});
    MakeShape("Crate", PrimitiveShape::Box, {-1.5f, 0.5f, 0}, Coral);
    MakeShape("Ball", PrimitiveShape::Sphere, {1.5f, 0.5f, 0}, Sky);
    MakeShape("Drum", PrimitiveShape::Cylinder, {0, 0.5f, 2}, Butter);
    MakeShape("Roof", PrimitiveShape::Wedge, {-1.5f, 1.4f, 0}, Butter, {1.2f, 0.8f, 1.2f});
    MakeShape("Tree", PrimitiveShape::Cone, {2.5f, 0.75f, 3}, {0.35f, 0.7f, 0.45f, 1}, {1, 1.5f, 1});
    MakeShape("Visitor", PrimitiveShape::Capsule, {-2.5f, 0.9f, 3}, {0.9f, 0.6f, 0.8f, 1},
              {0.5f, 1.8f, 0.5f});
    Draw();
    ASSERT_EQ(_image.Width, Width);
    ASSERT_EQ(_image.Height, Height);
    ASSERT_TRUE(_renderer->WriteScreenshotPng(Artifact("tidewood_render_scene.png")));

    std::set<int> colours;
    // A step of 7 takes 78 by 138 samples, enough to meet each object without reading the whole
    // picture. The three colour channels are packed into one int so that the set counts distinct
    // colours.
    for (int y = 0; y < Height; y += 7)
        for (int x = 0; x < Width; x += 7)
        {
            const glm::ivec4 p = _image.At(x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 8u);

    // Row 2 is at the top of the picture. The far edge of the ground lies 17 ahead of the camera
    // and 5 below it, about 16 degrees down, so this pixel looks past it and shows the clear
    // colour, which no light changes.
    const glm::ivec4 sky = _image.At(Width / 2, 2);
    EXPECT_NEAR(sky.r, camera.ClearColor.r * 255, 2);
    EXPECT_NEAR(sky.b, camera.ClearColor.b * 255, 2);
    EXPECT_EQ(sky.a, 255);

    const glm::ivec4 crate = PixelAt({-1.5f, 0.5f, -0.5f});
    EXPECT_GT(crate.r, crate.g + 40) << crate.r << " " << crate.g << " " << crate.b;
    EXPECT_GT(crate.r, crate.b + 40);
    const glm::ivec4 ball = PixelAt({1.5f, 0.5f, -0.5f});
    EXPECT_GT(ball.b, ball.r + 40) << ball.r << " " << ball.g << " " << ball.b;
    // The drum is centred at z = 2 with a radius of 0.5, so its nearest point is at z = 1.5.
    const glm::ivec4 drum = PixelAt({0, 0.5f, 1.5f});
    EXPECT_GT(drum.r, drum.b + 60) << drum.r << " " << drum.g << " " << drum.b;
    EXPECT_GT(drum.g, drum.b + 40);
    const glm::ivec4 ground = PixelAt({0, 0, -3});
    EXPECT_GT(ground.g, ground.r + 20) << ground.r << " " << ground.g << " " << ground.b;
    EXPECT_GT(ground.g, ground.b + 20);
}

TEST_F(RenderWindowTest, TheTopOfABoxIsLitBrighterThanItsShadedSide)
{
    MakeCamera();
    MakeShape("Crate", PrimitiveShape::Box, {0, 0.5f, 0}, {0.9f, 0.9f, 0.9f, 1}, {2, 1, 2});
    Draw();
    // A box 2 wide, 1 high and 2 deep at y = 0.5 has its top at y = 1 and its front at z = -1.
    // Both faces share one grey, so a difference between the pixels comes from the lighting.
    const glm::ivec4 top = PixelAt({0, 1.0f, 0.2f});
    const glm::ivec4 front = PixelAt({0, 0.5f, -1.0f});
    EXPECT_GT(top.g, front.g + 10) << top.g << " vs " << front.g;
}

TEST_F(RenderWindowTest, SaturationAlphaAndTintAreReadFromTheRenderersOwnMaterial)
{
    MakeCamera();
    MakeShape("Ground", PrimitiveShape::Box, {0, -0.1f, 0}, Grass, {20, 0.2f, 20});
    auto& grey = MakeShape("Grey", PrimitiveShape::Box, {-1.5f, 0.5f, 0}, Coral);
    // Without saturation the three channels become equal. Coral normally has red at 0.95 and green
    // at 0.45, far outside the tolerance of 3 used below.
    grey.GetMaterial().SetFloat(Shader::SaturationId, 0.0f);
    auto& ghost = MakeShape("Ghost", PrimitiveShape::Box, {1.5f, 0.5f, 0}, {0.1f, 0.1f, 0.9f, 1});
    ghost.GetMaterial().SetFloat(Shader::AlphaId, 0.5f);
    auto& tinted = MakeShape("Tinted", PrimitiveShape::Box, {0, 0.5f, 1.5f}, {1, 1, 1, 1});
    tinted.GetMaterial().SetColor(Shader::TintId, {1, 0.2f, 0.2f, 1});
    Draw();

    const glm::ivec4 g = PixelAt({-1.5f, 0.5f, -0.5f});
    EXPECT_NEAR(g.r, g.g, 3) << g.r << " " << g.g << " " << g.b;
    EXPECT_NEAR(g.g, g.b, 3);
    const glm::ivec4 half = PixelAt({1.5f, 0.5f, -0.5f});
    const glm::ivec4 groundBehind = PixelAt({3.5f, 0.0f, -2.0f});
    EXPECT_GT(half.b, half.r + 20) << "some of the blue box";
    // The box's own green is 0.1, about 26 of 255, so a value above 50 has to come from the ground
    // behind it.
    EXPECT_GT(half.g, 50) << "and some of the green ground through it";
    EXPECT_GT(groundBehind.g, groundBehind.b);
    // The box is white, so the lead of red over green comes from the tint alone. Its front face is
    // at 1.5 - 0.5 = 1.0.
    const glm::ivec4 t = PixelAt({0, 0.5f, 1.0f});
    EXPECT_GT(t.r, t.g + 60) << t.r << " " << t.g << " " << t.b;
}

TEST_F(RenderWindowTest, AProgressBarFillsFromItsLeftEdgeAsItsTextureOffsetSlides)
{
    MakeCamera();
    // A bar standing up, facing the camera: the Plane turned so its +Y looks back along -Z.
    GameObject& go = Make("Bar");
    go.GetTransform().SetPosition({0, 2, 0});
    go.GetTransform().SetEulerAngles({-90, 0, 0});
    auto& bar = go.AddComponent<MeshRenderer>();
    bar.Shape = PrimitiveShape::Plane;
    // The plane is flat in its own Y, so the middle value has no effect. X gives a bar from -2 to
    // 2, and Z becomes its height of 0.5 once it is turned upright.
    bar.Size = {4, 1, 0.5f};
    Material barMaterial(ShaderKind::ProgressBar);
    bar.Material = &barMaterial;
    // The offset is half the fill fraction: 0.4 gives 0.2, and a full bar gives 0.5.
    bar.GetMaterial().SetMainTextureOffset({0.5f * 0.4f, 0}); // a bar at 0.4
    Draw();

    const glm::vec4 fill = barMaterial.Color() * 255.0f;
    const glm::vec4 empty = barMaterial.GetColor(Shader::BackColorId) * 255.0f;
    // Samples at 20% and 80% of the width, x = -1.2 and x = 1.2, lie on either side of the fill's
    // end at 40%, x = -0.4. Both expected colours are read from the material.
    const glm::ivec4 at20 = PixelAt({-2 + 4 * 0.2f, 2, 0});
    const glm::ivec4 at80 = PixelAt({-2 + 4 * 0.8f, 2, 0});
    EXPECT_NEAR(at20.g, fill.g, 4) << at20.r << " " << at20.g << " " << at20.b;
    EXPECT_NEAR(at80.g, empty.g, 4) << at80.r << " " << at80.g << " " << at80.b;

    bar.GetMaterial().SetMainTextureOffset({0.5f, 0});
    Draw();
    // 95% of the width is x = 1.8, close to the right end but clear of the edge pixels.
    EXPECT_NEAR(PixelAt({-2 + 4 * 0.95f, 2, 0}).g, fill.g, 4) << "full at half a width of offset";
}

TEST_F(RenderWindowTest, ABlobShadowDarkensTheGroundUnderAFloatingBall)
{
    MakeCamera();
    MakeShape("Ground", PrimitiveShape::Box, {0, -0.1f, 0}, Grass, {20, 0.2f, 20});
    auto& ball = MakeShape("Ball", PrimitiveShape::Sphere, {1, 1.5f, 1}, Sky, glm::vec3(0.6f));
    ball.GetGameObject().AddComponent<BlobShadow>().Radius = 0.8f;
    Draw();
    // The camera looks down at an angle, so its line to this ground point passes well in front of
    // the ball and reaches the shadow. The second point has the same depth but lies 2 units to the
    // side, outside the radius of 0.8.
    const glm::ivec4 under = PixelAt({1, 0, 1});
    const glm::ivec4 away = PixelAt({-1, 0, 1});
    EXPECT_LT(under.g, away.g - 10) << under.g << " vs " << away.g;
}

TEST_F(RenderWindowTest, RepeatedShapesWithOneMaterialDrawInOneInstancedCall)
{
    MakeCamera();
    Material wood;
    // Lays out 30 logs in 5 rows of 6: i = 7 gives column 1 and row 1, so x = -1.5 and z = 1. They
    // all point at the same material, which is what lets them share a call.
    for (int i = 0; i < 30; ++i)
        MakeShape("Log", PrimitiveShape::Cylinder,
                  {static_cast<float>(i % 6) - 2.5f, 0.3f, static_cast<float>(i / 6)}, Butter,
                  glm::vec3(0.4f))
            .Material = &wood;
    MakeShape("Crate", PrimitiveShape::Box, {0, 0.5f, -1}, Coral);
    Draw();
    // One call for the logs and one for the crate, whose shape and material differ. The instances
    // are 30 + 1.
    EXPECT_EQ(_renderer->LastFrameStats().DrawCalls, 2);
    EXPECT_EQ(_renderer->LastFrameStats().Instances, 31);
}

TEST_F(RenderWindowTest, APostPassOnTheCameraClosesACircleToBlackAsCutoffRises)
{
    Camera& camera = MakeCamera();
    auto& wipe = camera.GetGameObject().AddComponent<CircleWipe>();
    MakeShape("Ground", PrimitiveShape::Box, {0, -0.1f, 0}, Grass, {20, 0.2f, 20});

    wipe.Cutoff = 0.0f;
    Draw();
    EXPECT_GT(_image.At(5, 5).b, 100) << "nothing is cut at 0";
    EXPECT_GT(_image.At(Width / 2, Height / 2).g, 100);

    wipe.Cutoff = 0.5f;
    Draw();
    // Halfway through, the circle still covers the centre while the corners, which are farthest
    // from it, are already outside.
    EXPECT_GT(_image.At(Width / 2, Height / 2).g, 100) << "the middle still shows the scene";
    const glm::ivec4 corner = _image.At(2, 2);
    EXPECT_LT(corner.r + corner.g + corner.b, 10) << "the corners are black";
    ASSERT_TRUE(_renderer->WriteScreenshotPng(Artifact("tidewood_render_wipe.png")));

    wipe.Cutoff = 1.0f;
    Draw();
    const glm::ivec4 middle = _image.At(Width / 2, Height / 2);
    EXPECT_LT(middle.r + middle.g + middle.b, 10);

    wipe.SetEnabled(false);
    Draw();
    EXPECT_GT(_image.At(Width / 2, Height / 2).g, 100) << "a disabled pass does not run";
    // Three frames were drawn with the pass enabled, and the fourth must not add a call.
    EXPECT_EQ(wipe.Calls, 3);
}

TEST_F(RenderWindowTest, ParticlesDrawAsSoftDiscsFacingTheCamera)
{
    MakeCamera();
    MakeShape("Ground", PrimitiveShape::Box, {0, -0.1f, 0}, Grass, {20, 0.2f, 20});
    GameObject& go = Make("Sparks");
    go.GetTransform().SetPosition({0, 1, 0});
    auto& sparks = go.AddComponent<ParticleSystem>();
    // With emission off, the only particles are the three emitted below. Zero speed keeps them on
    // the emitter, so the sampled points do not depend on time.
    sparks.Emission = false;
    sparks.StartSpeed = {0, 0};
    sparks.StartSize = {0.8f, 0.8f};
    sparks.StartColor = {1, 0, 1, 1};
    sparks.Emit(3);
    Draw();
    const glm::ivec4 middle = PixelAt({0, 1, 0});
    EXPECT_GT(middle.r, middle.g + 60) << middle.r << " " << middle.g << " " << middle.b;
    EXPECT_GT(middle.b, middle.g + 60);
    // A size of 0.8 means a radius of 0.4, so a point 0.6 to the side is outside the disc.
    const glm::ivec4 rim = PixelAt({0.6f, 1, 0});
    EXPECT_GT(rim.g, rim.b) << "past its radius the ground shows";

    sparks.Clear();
    Draw();
    EXPECT_GT(PixelAt({0, 1, 0}).g, 100);
}

TEST_F(RenderWindowTest, TheScenesRenderPhaseDrawsAtTheDrawableSize)
{
    MakeCamera();
    GetScene().SetRenderingEnabled(true);
    _renderer->SetDrawableSize({Width / 2, Height / 2});
    // The scene renders by itself during this step and Draw is not called, so _image stays
    // untouched and the pixels are read from the renderer directly.
    Step(1, 0.125f);
    EXPECT_EQ(_renderer->LastFrameStats().Cameras, 1);
    EXPECT_EQ(_renderer->ReadPixels().Width, Width / 2);
}

TEST_F(RenderWindowTest, CamerasDrawInAscendingDepthSoTheDeeperOneDrawsOnTop)
{
    // The camera with the higher depth is created first, so drawing in creation order would leave
    // blue on top and fail. With no objects in the scene, the pixel shows only what the cameras
    // clear.
    auto& overlay = Make("Overlay").AddComponent<Camera>();
    overlay.Depth = 1;
    overlay.ClearColor = {1, 0, 0, 1};
    auto& world = Make("World").AddComponent<Camera>();
    world.ClearColor = {0, 0, 1, 1};
    Draw();
    EXPECT_EQ(_renderer->LastFrameStats().Cameras, 2);
    EXPECT_EQ(_image.At(10, 10), glm::ivec4(255, 0, 0, 255));
    overlay.ClearFlags = CameraClearFlags::DepthOnly;
    Draw();
    EXPECT_EQ(_image.At(10, 10), glm::ivec4(0, 0, 255, 255)) << "a depth-only camera keeps what is under it";
}

TEST_F(RenderWindowTest, AtHalfResolutionTheWorldIsDrawnSmallerAndStretchedOverTheWholeWindow)
{
    MakeCamera();
    MakeShape("Ground", PrimitiveShape::Box, {0, -0.1f, 0}, Grass, {20, 0.2f, 20});
    MakeShape("Crate", PrimitiveShape::Box, {-1.5f, 0.5f, 0}, Coral);
    MakeShape("Ball", PrimitiveShape::Sphere, {1.5f, 0.5f, 0}, Sky);
    Draw();
    EXPECT_EQ(_renderer->LastFrameStats().WorldSize, glm::ivec2(Width, Height));
    // A copy, because the next Draw overwrites _image.
    const RenderSystem::Image full = _image;

    ResolutionScale::SetFactor(0.5f);
    Draw();
    ASSERT_TRUE(_renderer->WriteScreenshotPng(Artifact("tidewood_render_half_resolution.png")));
    // WorldSize shrinks to 270 by 480, while the picture read back keeps the full window size.
    EXPECT_EQ(_renderer->LastFrameStats().WorldSize, glm::ivec2(Width / 2, Height / 2));
    ASSERT_EQ(_image.Width, Width);
    // The same picture, only softer: every corner of the window and each object keep their colour.
    for (const glm::vec3 world : {glm::vec3(-1.5f, 0.5f, -0.5f), glm::vec3(0.0f, 0.0f, -3.0f)})
    {
        // The camera has not moved, so the same world point falls on the same pixel in both
        // pictures.
        const glm::ivec4 was = full.At(int(Camera::Main()->WorldToScreenPoint(world).x),
                                       int(Camera::Main()->WorldToScreenPoint(world).y));
        const glm::ivec4 now = PixelAt(world);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(now[c], was[c], 6) << "channel " << c;
    }
    for (const glm::ivec2 corner : {glm::ivec2(1, 1), glm::ivec2(Width - 2, 1), glm::ivec2(1, Height - 2),
                                    glm::ivec2(Width - 2, Height - 2)})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(_image.At(corner.x, corner.y)[c], full.At(corner.x, corner.y)[c], 6);
    // ...and yet not the full-resolution picture: the edges were rasterised on coarser pixels.
    int changed = 0;
    // Counts pixels in which at least one channel moved by more than 8. The lower bound shows that
    // the scaling had an effect. The upper bound, 540 * 960 / 20 = 25920 or 5% of the picture,
    // keeps the change to the edges.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            changed += glm::any(glm::greaterThan(glm::abs(_image.At(x, y) - full.At(x, y)), glm::ivec4(8)));
    EXPECT_GT(changed, 200);
    EXPECT_LT(changed, Width * Height / 20);
}

TEST_F(RenderWindowTest, AScreenshotIsAPngFileOfTheBackBuffer)
{
    MakeCamera();
    MakeShape("Crate", PrimitiveShape::Box, {0, 0.5f, 0}, Coral);
    Draw();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "tidewood_render_screenshot.png";
    ASSERT_TRUE(_renderer->WriteScreenshotPng(path.string()));
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file starts with one non-text byte followed by the letters PNG, so the comparison
    // begins at index 1. If the read fails, the zeroed buffer cannot match.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
    // A folder that does not exist must give a plain false.
    EXPECT_FALSE(_renderer->WriteScreenshotPng("/nonexistent-folder/shot.png"));
}

} // namespace
