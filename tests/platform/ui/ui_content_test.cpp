// A UI authored in a scene file: every widget field loads by name and a content-bound click works.
#include "platform/assets/asset_database.h"
#include "platform/ui/register.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using namespace platform;

class UiContentTest : public SceneFixture
{
protected:
    // The scene loader looks up components by type name, so they have to be registered before a
    // test loads its file.
    UiContentTest() { RegisterUiComponents(ComponentRegistry::Global()); }
    TempContent Content;
};

TEST_F(UiContentTest, AHudFromAFileLaysOutAndItsButtonRunsItsContentCalls)
{
    // Close refers to /HUD/Panel, which appears later in the file, so references can only be
    // resolved once all objects exist. TargetGraphic names an object, yet the field ends up
    // holding that object's Image.
    Content.Write("main.scene.json", R"({ "objects": [
      { "name": "HUD", "components": [ { "type": "Canvas", "ReferenceResolution": [1080, 1920],
                                         "MatchWidthOrHeight": 0.5, "SortOrder": 1 } ],
        "children": [
          { "name": "Close", "components": [
              { "type": "UiRect", "AnchorMin": [1, 1], "AnchorMax": [1, 1], "Pivot": [1, 1],
                "AnchoredPosition": [-20, -20], "SizeDelta": [120, 120] },
              { "type": "Image", "Color": "#FF8800", "Shape": "Circle", "RaycastTarget": true },
              { "type": "Button", "Interactable": true, "TargetGraphic": "/HUD/Close",
                "OnClick": { "Calls": [ { "Target": "/HUD/Panel", "Method": "SetActive", "Argument": "false" } ] } } ] },
          { "name": "Panel", "components": [
              { "type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 0.5], "SizeDelta": [0, 0] },
              { "type": "FillBar", "Fill": 0.5, "BackgroundColor": [0, 0, 0, 0.5], "Shape": "RoundedRect",
                "CornerRadius": 24 },
              { "type": "Text", "Value": "MAX", "FontSize": 64, "Alignment": "UpperCenter", "Bold": true,
                "OutlineWidth": 2 } ] },
          { "name": "Count", "components": [ { "type": "WorldText", "Value": "FULL", "FontSize": 0.4 } ] } ] } ] })");
    const LoadStatus status = Content.LoadScene(GetScene());
    // Stops here with the loader's message, since the objects used below may not exist after a
    // failed load.
    ASSERT_TRUE(status.Ok()) << status.Message();

    GameObject* panel = GetScene().Find("/HUD/Panel");
    GameObject* close = GetScene().Find("/HUD/Close");
    // Both pointers are dereferenced from here on, so a missing object has to end the test.
    ASSERT_TRUE(panel && close);
    EXPECT_EQ(close->GetComponent<Image>()->Shape, ImageShape::Circle);
    EXPECT_EQ(close->GetComponent<Button>()->TargetGraphic, close->GetComponent<Image>());
    EXPECT_EQ(panel->GetComponent<FillBar>()->Fill(), 0.5f);
    EXPECT_EQ(panel->GetComponent<Text>()->Alignment, TextAlignment::UpperCenter);
    // The anchors span the full width and the lower half of a 1080 by 1920 canvas. With a zero
    // SizeDelta the rectangle is exactly that: 1080 by 1920 x 0.5 = 960.
    EXPECT_EQ(panel->GetComponent<UiRect>()->CanvasRect().Max, glm::vec2(1080, 960));

    // The close button's top right corner sits 20 units in from the window's: 10 pixels.
    const UiBounds closePixels = close->GetComponent<UiRect>()->ScreenRect();
    // In pixels y grows downwards, so Max is the bottom right corner. The button is 120 units or
    // 60 pixels wide and high, which puts it from (470, 10) to (530, 70).
    EXPECT_EQ(closePixels.Max, glm::vec2(530, 70));
    // The middle of the button. Press and release each get a frame of their own so the event
    // system sees both.
    Pointer(true, 500, 40);
    Step();
    Pointer(false, 500, 40);
    Step();
    // The panel was active after loading, so only the call read from the file, with its text
    // argument "false", can have hidden it.
    EXPECT_FALSE(panel->ActiveSelf());
}

} // namespace
} // namespace tidewood::test
