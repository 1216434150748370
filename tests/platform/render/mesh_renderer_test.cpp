/*
 * Checks a mesh renderer's world bounds, the registration of the render types, the detection of
 * post passes and how the render system behaves with no GL context. The bounds tests set a
 * transform, size and offset and read the resulting box, so nothing needs to be drawn. No test in
 * this file opens a window, and the last one depends on that.
 */
#include "platform/math/conventions.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/register.h"
#include "platform/render/render_system.h"
#include "support/scene_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using namespace platform;

class MeshRendererTest : public tidewood::test::SceneFixture
{
};

// The first five vectors are the input and the last two the expected world box. Extents are half
// sizes, so a unit box has 0.5 on each axis.
struct BoundsCase
{
    const char* Name;
    glm::vec3 Position, EulerDegrees, Scale, Size, Offset;
    glm::vec3 Center, Extents;
};

TEST_F(MeshRendererTest, BoundsFollowSizeOffsetAndTheObjectsScaleAndTurn)
{
    // Half a unit box turned by 45 degrees reaches 0.5 * cos 45 + 0.5 * sin 45 = 0.7071 along x
    // and z, which is the square root of 0.5.
    const float diagonal = std::sqrt(0.5f);
    const BoundsCase cases[] = {
        {"unit box at the origin",
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {0.5f, 0.5f, 0.5f}},
        {"scaled, then turned a quarter about Y",
         {10, 0, 0},
         {0, 90, 0},
         {2, 1, 1},
         {1, 2, 3},
         {0, 1, 0},
         {10, 1, 0},
         {1.5f, 1.0f, 1.0f}},
        {"turned an eighth about Y grows by the diagonal",
         {0, 0, 0},
         {0, 45, 0},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {diagonal, 0.5f, diagonal}},
        {"the offset is scaled with the object",
         {0, 0, 0},
         {0, 0, 0},
         {3, 3, 3},
         {0.5f, 0.5f, 0.5f},
         {0, 0.5f, 0},
         {0, 1.5f, 0},
         {0.75f, 0.75f, 0.75f}},
    };
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        GameObject& go = Make(c.Name);
        go.GetTransform().SetPosition(c.Position);
        go.GetTransform().SetEulerAngles(c.EulerDegrees);
        go.GetTransform().SetLocalScale(c.Scale);
        auto& r = go.AddComponent<MeshRenderer>();
        r.Size = c.Size;
        r.Offset = c.Offset;
        // Scale applies before the turn. In the second case size (1, 2, 3) times scale (2, 1, 1)
        // gives half sizes (1, 1, 1.5), and the quarter turn swaps x and z to (1.5, 1, 1).
        const Bounds b = r.Bounds();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(b.Center[axis], c.Center[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(b.Extents[axis], c.Extents[axis], 1e-4f) << "axis " << axis;
        }
    }
}

TEST_F(MeshRendererTest, BoundsOfAChildIncludeTheParentsScale)
{
    GameObject& parent = Make("Stack");
    parent.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& item = Make("Banknote", &parent);
    item.GetTransform().SetLocalPosition({0, 1, 0});
    auto& r = item.AddComponent<MeshRenderer>();
    r.Size = {0.6f, 0.1f, 0.3f};
    // The game spaces stacks by twice the half-extents: the drawn world size.
    EXPECT_NEAR(r.Bounds().Size().x, 1.2f, 1e-5f);
    // The parent's scale of 2 doubles the height from 0.1 to 0.2 and also the child's local
    // position, so the centre is at 2 and not 1.
    EXPECT_NEAR(r.Bounds().Size().y, 0.2f, 1e-5f);
    EXPECT_NEAR(r.Bounds().Center.y, 2.0f, 1e-5f);
}

TEST(RenderRegistration, AddsTheComponentsAndTheMaterialAsset)
{
    ComponentRegistry components;
    AssetRegistry assets;
    RegisterRenderComponents(components, assets);
    for (const char* type : {"MeshRenderer", "Camera", "BlobShadow", "DirectionalLight"})
        EXPECT_NE(components.Find(type), nullptr) << type;
    EXPECT_NE(assets.Find("Material"), nullptr);
}

// Overriding the callback is what counts; the empty body shows that it need not draw anything.
class PostPassProbe final : public Component
{
public:
    TIDEWOOD_COMPONENT(PostPassProbe)
    void OnRenderImage(RenderTexture&, RenderTexture&) override {}
};

TEST_F(MeshRendererTest, OnlyComponentsThatOverrideOnRenderImageCountAsPostPasses)
{
    GameObject& go = Make("Camera");
    EXPECT_TRUE(go.AddComponent<PostPassProbe>().HasRenderImage());
    EXPECT_FALSE(go.AddComponent<MeshRenderer>().HasRenderImage());
    EXPECT_FALSE(go.AddComponent<BlobShadow>().HasRenderImage());
}

} // namespace

namespace
{

class RenderSystemWithoutContextTest : public tidewood::test::SceneFixture
{
};

// Without a context the system is still created, but it reports not ready and logs the reason.
// Later calls must then be harmless: no cameras are counted, the pixels are empty and the
// screenshot returns false.
TEST_F(RenderSystemWithoutContextTest, ARendererMadeWithoutAGlContextSaysSoAndDrawsNothing)
{
    platform::RenderSystem& renderer = GetScene().System<platform::RenderSystem>();
    EXPECT_FALSE(renderer.Ready());
    EXPECT_TRUE(Logs.Contains("needs a current OpenGL 3.3"));
    renderer.Render(GetScene(), {540, 960});
    EXPECT_EQ(renderer.LastFrameStats().Cameras, 0);
    EXPECT_TRUE(renderer.ReadPixels().Rgba.empty());
    EXPECT_FALSE(renderer.WriteScreenshotPng("never.png"));
}

} // namespace
