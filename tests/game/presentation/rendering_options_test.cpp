// The components that set rendering options once at start-up: each one's effect on the engine,
// when it happens, that the next scene starts from the defaults, and that bad values are located
// load errors.

#include "platform/core/frame_rate.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/resolution_scale.h"
#include "support/case_name.h"
#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using platform::FrameRate;
using platform::ResolutionScale;

class RenderingOptionsTest : public tidewood::test::SceneFixture
{
protected:
    // Types are registered first because the scene file names its components by type. The frame
    // rate settings outlive a scene, so they are reset both before and after each test.
    RenderingOptionsTest()
    {
        tidewood::test::RegisterAllTypes();
        FrameRate::Reset();
    }
    ~RenderingOptionsTest() override { FrameRate::Reset(); }

    // Builds a scene file from three component fragments and loads it into the current scene. The
    // services and glow fragments fill a list of their own and start without a comma; the camera
    // fragment follows the Camera component and has to start with one. An empty string is valid
    // for each and leaves that option out.
    platform::LoadStatus Load(const std::string& services, const std::string& camera, const std::string& glow)
    {
        _content.Write("main.scene.json", R"({ "objects": [
            { "name": "Services", "components": [)" +
                                              services + R"(] },
            { "name": "Camera", "components": [{ "type": "Camera" })" +
                                              camera + R"(] },
            { "name": "Stack", "components": [)" +
                                              glow + R"(], "children": [
                { "name": "Glow", "components": [{ "type": "MeshRenderer", "Shape": "Plane" }] } ] } ] })");
        return _content.LoadScene(GetScene());
    }

    tidewood::test::TempContent _content;
};

constexpr const char* AllServices =
    R"({ "type": "TargetFPSSetter" }, { "type": "SetDPIOnStartup", "Factor": 0.5 })";
// Mode 3 combines two flags, 1 and 2, which the test expects to see as Depth and DepthNormals.
constexpr const char* DepthAndNormals =
    R"(, { "type": "SetDepthTextureMode", "CameraInstance": "/Camera", "Mode": 3 })";
// The setter sits on the parent and refers to its child, which comes later in the file, so the
// reference can be resolved only once the child exists.
constexpr const char* GlowFirst =
    R"({ "type": "RendererSortingOrderSetter", "RendererReference": "/Stack/Glow", "SortingOrder": -2 })";

TEST_F(RenderingOptionsTest, EachOptionReachesTheEngineAtItsMoment)
{
    // A cap different from the screen's rate, so that the 90 further down can come only from
    // following the screen.
    FrameRate::SetCap(240);
    const auto status = Load(AllServices, DepthAndNormals, GlowFirst);
    ASSERT_TRUE(status.Ok()) << status.Message();
    // Looked up only after the load is known to have succeeded; Find would have nothing to return
    // otherwise.
    auto* camera = GetScene().Find("/Camera")->GetComponent<platform::Camera>();
    auto* glow = GetScene().Find("/Stack/Glow")->GetComponent<platform::MeshRenderer>();

    // On creation: the camera's depth request and the frame rate's source.
    EXPECT_EQ(camera->DepthTextureMode,
              platform::DepthTextureModeFlags::Depth | platform::DepthTextureModeFlags::DepthNormals);
    EXPECT_TRUE(FrameRate::FollowsScreenRefreshRate());
    EXPECT_EQ(FrameRate::Effective(), FrameRate::DefaultTarget) << "the display's rate is not known yet";
    FrameRate::SetScreenRefreshRate(90);
    EXPECT_EQ(FrameRate::Effective(), 90);
    // The sorting order is applied as soon as its fields are loaded, the resolution before the
    // first frame.
    EXPECT_EQ(glow->SortingOrder, -2);
    // Still the default after loading, which shows that the resolution waits for the first frame.
    EXPECT_EQ(ResolutionScale::Factor(), 1.0f);
    // Without this change the check after the step would pass on the value left by the load.
    glow->SortingOrder = 7; // something else changed it after the load
    Step(1);
    EXPECT_EQ(ResolutionScale::Factor(), 0.5f);
    EXPECT_EQ(glow->SortingOrder, -2) << "start-up sets it again";
}

TEST_F(RenderingOptionsTest, TheNextSceneStartsFromTheDefaults)
{
    // The first scene has to change both settings, and the checks after the step confirm it;
    // otherwise finding defaults in the second scene would prove nothing.
    ASSERT_TRUE(Load(AllServices, "", "").Ok());
    Step(1);
    ASSERT_EQ(ResolutionScale::Factor(), 0.5f);
    ASSERT_TRUE(FrameRate::FollowsScreenRefreshRate());
    FrameRate::SetCap(30); // the command line's, which outlives scenes

    // Ends the first scene. The second one contains no option components, so whatever it sees
    // comes from the reset itself.
    ResetScene();
    ASSERT_TRUE(Load("", "", "").Ok());
    Step(1);
    EXPECT_EQ(ResolutionScale::Factor(), 1.0f);
    EXPECT_FALSE(FrameRate::FollowsScreenRefreshRate());
    // The cap of 30 survived the reset and decides the rate again, now that nothing follows the
    // screen.
    EXPECT_EQ(FrameRate::Effective(), 30);
}

// The fragments for one failing scene, in the order Load takes them, and the field name that the
// error message must contain.
struct BadOption
{
    std::string Services, Camera, Glow;
    const char* Expected;
};

class RenderingOptionsRejects : public RenderingOptionsTest, public ::testing::WithParamInterface<BadOption>
{
};

TEST_P(RenderingOptionsRejects, WithALocatedLoadError)
{
    const auto status = Load(GetParam().Services, GetParam().Camera, GetParam().Glow);
    ASSERT_FALSE(status.Ok());
    // Only the field name is searched for, so the wording of the message can change without
    // breaking the test.
    EXPECT_NE(status.Message().find(GetParam().Expected), std::string::npos) << status.Message();
}

// Two factors outside the accepted range (0 and 1.5), a mode with an unsupported bit (8), and two
// components whose required reference is left out. Test names have to be unique and "Factor" is
// expected twice, so the index goes into the name as well.
INSTANTIATE_TEST_SUITE_P(
    BadContent, RenderingOptionsRejects,
    ::testing::Values(
        BadOption{R"({ "type": "SetDPIOnStartup", "Factor": 0 })", "", "", "Factor"},
        BadOption{R"({ "type": "SetDPIOnStartup", "Factor": 1.5 })", "", "", "Factor"},
        BadOption{"", R"(, { "type": "SetDepthTextureMode", "CameraInstance": "/Camera", "Mode": 8 })", "",
                  "Mode"},
        BadOption{"", R"(, { "type": "SetDepthTextureMode", "Mode": 1 })", "", "CameraInstance"},
        BadOption{"", "", R"({ "type": "RendererSortingOrderSetter", "SortingOrder": 1 })",
                  "RendererReference"}),
    [](const auto& param) { return tidewood::test::CaseName(param.index, param.param.Expected); });

} // namespace
