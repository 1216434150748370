// Drawing through a real, headless ImGui context: the draw lists are read back, no GL involved.
#include "platform/render/camera.h"
#include "platform/ui/gui_pass.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_text.h"
#include "ui_fixture.h"

#include <algorithm>
#include <cfloat>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <vector>

namespace tidewood::test
{
namespace
{

using platform::Image;

/// Draws one line per pass, as an on-screen log does.
class Notes final : public platform::Component, public platform::GuiDrawer
{
public:
    TIDEWOOD_COMPONENT(Notes)
    void OnGui(platform::GuiPass& pass) override { pass.Label("Not enough money", {1, 0, 0, 1}); }
};

// Starts inside out, so the first vertex sets both corners. With no vertex the corners stay
// meaningless, which is why tests look at Vertices before they use them.
struct Box
{
    glm::vec2 Min{FLT_MAX};
    glm::vec2 Max{-FLT_MAX};
    int Vertices = 0;
};

// Gives each test its own ImGui context and a 540 by 960 window. Widgets are placed in canvas
// units, which come out at half size in pixels around the centre (270, 480): a centred width of
// 400 covers pixels 170 to 370.
class UiDrawTest : public UiFixture
{
protected:
    UiDrawTest()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from reading or writing an imgui.ini in the working directory, which would
        // carry state between runs.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(Window.x, Window.y);
        io.DeltaTime = 1.0f / 64.0f;
        // The result is kept and not asserted, so tests that draw no text still run on a machine
        // without the fonts.
        FontsLoaded = platform::LoadUiFonts(io);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which no renderer does here and
        // which a frame needs. The pixels are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~UiDrawTest() override { ImGui::DestroyContext(); }

    /// One ImGui frame with the UI drawn; returns the background list, valid until the next frame.
    const ImDrawList& Draw(const glm::mat4* worldToClip = nullptr)
    {
        ImGui::NewFrame();
        platform::DrawUi(GetScene(), Window, worldToClip);
        ImGui::Render();
        return *ImGui::GetBackgroundDrawList();
    }

    // Finds a shape by its exact packed colour, alpha included. Tests therefore give each thing
    // they measure a colour of its own; two shapes of one colour would merge into one box.
    static Box BoxOf(const ImDrawList& list, ImU32 colour)
    {
        Box box;
        for (const ImDrawVert& v : list.VtxBuffer)
        {
            if (v.col != colour)
                continue;
            box.Min = glm::min(box.Min, glm::vec2(v.pos.x, v.pos.y));
            box.Max = glm::max(box.Max, glm::vec2(v.pos.x, v.pos.y));
            ++box.Vertices;
        }
        return box;
    }

    Image& Rect(const char* name, glm::vec2 position, glm::vec2 size, glm::vec4 colour)
    {
        auto& image = Widget(name, position, size).AddComponent<Image>();
        image.Color = colour;
        return image;
    }

    const glm::vec2 Window{540, 960};
    bool FontsLoaded = false;
    static constexpr ImU32 Red = IM_COL32(255, 0, 0, 255);
    static constexpr ImU32 Blue = IM_COL32(0, 0, 255, 255);
};

TEST_F(UiDrawTest, AnImageFillsItsRectangleInWindowPixels)
{
    Rect("Card", {0, 0}, {200, 100}, {1, 0, 0, 1});
    const Box box = BoxOf(Draw(), Red);
    // 200 by 100 units become 100 by 50 pixels around (270, 480): x from 220 to 320, y from 455 to
    // 505.
    EXPECT_EQ(box.Min, glm::vec2(220, 455));
    EXPECT_EQ(box.Max, glm::vec2(320, 505));
}

TEST_F(UiDrawTest, LaterSiblingsDrawOverEarlierOnesAndHiddenWidgetsDrawNothing)
{
    Rect("Back", {0, 0}, {200, 100}, {1, 0, 0, 1});
    auto& front = Rect("Front", {0, 0}, {100, 100}, {0, 0, 1, 1});
    const ImDrawList& list = Draw();
    // Vertices are stored in drawing order, so the colour found first lies underneath.
    const auto firstRed = std::find_if(list.VtxBuffer.begin(), list.VtxBuffer.end(),
                                       [](const ImDrawVert& v) { return v.col == Red; });
    const auto firstBlue = std::find_if(list.VtxBuffer.begin(), list.VtxBuffer.end(),
                                        [](const ImDrawVert& v) { return v.col == Blue; });
    ASSERT_NE(firstBlue, list.VtxBuffer.end());
    // Also fails if no red was drawn: the search then returns the end, which is not before the
    // blue vertex.
    EXPECT_LT(firstRed, firstBlue);

    // The next Draw starts a new frame, so the list and the iterators above are not used after
    // this point.
    front.GetGameObject().SetActive(false);
    EXPECT_EQ(BoxOf(Draw(), Blue).Vertices, 0);
}

TEST_F(UiDrawTest, AFadedImageDrawsWithItsFadedAlpha)
{
    auto& image = Rect("Card", {0, 0}, {200, 100}, {1, 0, 0, 1});
    // With a zero second argument the new alpha must apply at once; no time passes between this
    // call and the drawing.
    image.CrossFadeAlpha(0.0f, 0.0f, true);
    // A fully transparent image must add no vertices at all, not merely invisible ones.
    EXPECT_EQ(Draw().VtxBuffer.Size, 0);
    image.CrossFadeAlpha(0.5f, 0.0f, true);
    // ImGui's own conversion supplies the expected colour, so the rounding of half alpha (127.5 to
    // 128) matches that of the drawn vertices.
    EXPECT_GT(BoxOf(Draw(), ImGui::ColorConvertFloat4ToU32({1, 0, 0, 0.5f})).Vertices, 0);
}

TEST_F(UiDrawTest, AFillBarClipsItsFilledPartToTheFill)
{
    auto& bar = Widget("Progress", {0, 0}, {400, 40}).AddComponent<platform::FillBar>();
    bar.Color = {1, 0, 0, 1};
    bar.BackgroundColor = {0, 0, 1, 1};
    // A quarter of the bar's 200 pixels is 50, so the filled part ends at 170 + 50 = 220.
    bar.SetFill(0.25f);
    const ImDrawList& list = Draw();
    EXPECT_EQ(BoxOf(list, Blue).Max.x, 370.0f); // the background spans the bar: pixels 170 to 370
    bool clipped = false;
    // The fill shows in a command's clip rectangle, where x is the left edge and z the right, so
    // looking at the vertices alone would not reveal it.
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        clipped |= cmd.ClipRect.x == 170.0f && cmd.ClipRect.z == 220.0f;
    EXPECT_TRUE(clipped);
}

TEST_F(UiDrawTest, TextIsDrawnWithTheUiFontAlignedInItsRectangle)
{
    ASSERT_TRUE(FontsLoaded) << "install fonts-dejavu-core";
    auto& label = Widget("Price", {0, 0}, {400, 100}).AddComponent<platform::Text>(); // pixels 170..370
    label.Value = "MAX";
    label.FontSize = 48; // 24 pixels
    label.Color = {1, 0, 0, 1};
    label.Alignment = platform::TextAlignment::MiddleLeft;
    Box box = BoxOf(Draw(), Red);
    ASSERT_GT(box.Vertices, 0);
    // Glyph shapes do not start exactly at the edge of their box, hence the few pixels of
    // tolerance here and below.
    EXPECT_NEAR(box.Min.x, 170.0f, 3.0f);
    EXPECT_NEAR((box.Min.y + box.Max.y) * 0.5f, 480.0f, 6.0f);
    // "MAX" is one line of 24 pixel text; drawing it at the unscaled size of 48 would exceed this.
    EXPECT_LT(box.Max.y - box.Min.y, 25.0f);

    label.Alignment = platform::TextAlignment::MiddleRight;
    box = BoxOf(Draw(), Red);
    EXPECT_NEAR(box.Max.x, 370.0f, 3.0f);

    // The bold face is wider than the regular one, so the left edge moves left.
    label.Bold = true;
    // The right edge is fixed by the alignment, so any extra width has to appear on the left.
    const Box bold = BoxOf(Draw(), Red);
    EXPECT_NEAR(bold.Max.x, 370.0f, 3.0f);
    EXPECT_LT(bold.Min.x, box.Min.x - 1.0f);
}

TEST_F(UiDrawTest, ATextsBlockBoundsAreWhereItsWrappedLinesAreDrawn)
{
    ASSERT_TRUE(FontsLoaded) << "install fonts-dejavu-core";
    auto& label = Widget("About", {0, 0}, {400, 100}).AddComponent<platform::Text>(); // pixels 170..370
    label.Value = "Carries goods from the station";
    label.FontSize = 48; // 24 pixels a line
    label.Color = {1, 0, 0, 1};
    label.Wrap = true;
    label.Alignment = platform::TextAlignment::UpperCenter;
    const platform::UiBounds rect = label.GetGameObject().GetComponent<platform::UiRect>()->ScreenRect();
    // The last argument scales the font size to pixels: 48 * 0.5 = 24 per line.
    const platform::UiBounds block = platform::TextBlockBounds(label, rect, 0.5f);
    EXPECT_FLOAT_EQ(block.Size().y, 48.0f) << "two lines of 24 pixels";
    EXPECT_FLOAT_EQ(block.Min.y, rect.Min.y) << "from the top of its box";
    EXPECT_LE(block.Size().x, rect.Size().x);
    const Box drawn = BoxOf(Draw(), Red);
    ASSERT_GT(drawn.Vertices, 0);
    // The measuring and the drawing must wrap the words alike; if they broke the lines
    // differently, these edges would drift apart.
    EXPECT_NEAR(drawn.Min.x, block.Min.x, 3.0f);
    EXPECT_NEAR(drawn.Max.x, block.Max.x, 3.0f);
    // Vertically the glyphs only have to stay inside the block, because letters need not fill the
    // full height of their lines.
    EXPECT_GE(drawn.Min.y, block.Min.y - 1.0f);
    EXPECT_LE(drawn.Max.y, block.Max.y + 1.0f);

    // Unwrapped, the same words run past the box, which is what a layout check looks for.
    label.Wrap = false;
    EXPECT_GT(platform::TextBlockBounds(label, rect, 0.5f).Size().x, rect.Size().x);
}

TEST_F(UiDrawTest, WorldLabelsAreDrawnOnlyThroughACamera)
{
    auto& go = Make("Pile");
    auto& label = go.AddComponent<platform::WorldText>();
    label.Value = "FULL";
    label.Color = {1, 0, 0, 1};
    // Draw passes no matrix here, so there is nothing to project the label with and it is left
    // out.
    EXPECT_EQ(BoxOf(Draw(), Red).Vertices, 0);

    // A camera ten units from the origin and looking at it, with the window's own aspect ratio.
    // The label must land on the middle column, 540 / 2 = 270.
    const glm::mat4 camera = glm::perspective(glm::radians(90.0f), 540.0f / 960.0f, 0.5f, 100.0f) *
                             glm::lookAt(glm::vec3(0, 0, -10), glm::vec3(0), glm::vec3(0, 1, 0));
    const Box box = BoxOf(Draw(&camera), Red);
    ASSERT_GT(box.Vertices, 0);
    EXPECT_NEAR((box.Min.x + box.Max.x) * 0.5f, 270.0f, 3.0f);
}

TEST_F(UiDrawTest, WhileACameraThatHidesWorldLabelsIsActiveOnlyTheScreensUiDraws)
{
    auto& label = Make("Pile").AddComponent<platform::WorldText>();
    label.Value = "FULL";
    label.Color = {1, 0, 0, 1};
    Rect("Money", {0, 0}, {100, 50}, {0, 0, 1, 1});
    auto& wipe = Make("Transition").AddComponent<platform::Camera>();
    wipe.HideWorldLabels = true;
    const glm::mat4 camera = glm::perspective(glm::radians(90.0f), 540.0f / 960.0f, 0.5f, 100.0f) *
                             glm::lookAt(glm::vec3(0, 0, -10), glm::vec3(0), glm::vec3(0, 1, 0));

    // The matrix is passed as usual, so the label's absence comes from the flag on the active
    // camera and not from a missing projection.
    const ImDrawList& covered = Draw(&camera);
    EXPECT_EQ(BoxOf(covered, Red).Vertices, 0) << "the label would float over the covered screen";
    EXPECT_GT(BoxOf(covered, Blue).Vertices, 0) << "the screen's own UI still draws";

    wipe.GetGameObject().SetActive(false); // the transition over
    EXPECT_GT(BoxOf(Draw(&camera), Red).Vertices, 0);
}

TEST_F(UiDrawTest, AWorldLabelDrawsOnAPlateAroundItsTextBeforeTheText)
{
    ASSERT_TRUE(FontsLoaded) << "install fonts-dejavu-core";
    auto& label = Make("Awning").AddComponent<platform::WorldText>();
    label.Value = "FULL";
    label.Color = {1, 1, 1, 1};      // white text, as over the chef's white awning
    label.PlateColor = {0, 0, 1, 1}; // a plate of its own colour that keeps the contrast
    const glm::mat4 camera = glm::perspective(glm::radians(90.0f), 540.0f / 960.0f, 0.5f, 100.0f) *
                             glm::lookAt(glm::vec3(0, 0, -10), glm::vec3(0), glm::vec3(0, 1, 0));
    const ImDrawList& list = Draw(&camera);
    const Box plate = BoxOf(list, Blue);
    const Box text = BoxOf(list, IM_COL32(255, 255, 255, 255));
    ASSERT_GT(plate.Vertices, 0);
    ASSERT_GT(text.Vertices, 0);
    // Strict on all four sides: the plate needs a visible margin, and one that merely matched the
    // text's bounds would fail.
    EXPECT_LT(plate.Min.x, text.Min.x);
    EXPECT_LT(plate.Min.y, text.Min.y);
    EXPECT_GT(plate.Max.x, text.Max.x);
    EXPECT_GT(plate.Max.y, text.Max.y);
    // The plate is under the text: its vertices come first.
    std::size_t firstPlate = list.VtxBuffer.Size, firstText = list.VtxBuffer.Size;
    // Both indices start at the buffer size, meaning not found yet, so each takes only the first
    // vertex of its colour.
    for (int i = 0; i < list.VtxBuffer.Size; ++i)
    {
        const ImU32 c = list.VtxBuffer[i].col;
        if (c == Blue && firstPlate == static_cast<std::size_t>(list.VtxBuffer.Size))
            firstPlate = static_cast<std::size_t>(i);
        if (c == IM_COL32(255, 255, 255, 255) && firstText == static_cast<std::size_t>(list.VtxBuffer.Size))
            firstText = static_cast<std::size_t>(i);
    }
    EXPECT_LT(firstPlate, firstText);
}

TEST_F(UiDrawTest, GuiDrawersGetAPassAfterTheCanvases)
{
    auto& notes = Make("Log").AddComponent<Notes>();
    EXPECT_GT(BoxOf(Draw(), Red).Vertices, 0);
    // Only the component is switched off, its object stays active, so the pass has to respect the
    // component's own state.
    notes.SetEnabled(false);
    EXPECT_EQ(BoxOf(Draw(), Red).Vertices, 0);
}

TEST_F(UiDrawTest, MissingFontFilesAreReportedNotFatal)
{
    ImGuiIO& io = ImGui::GetIO();
    // Drops the fonts that the fixture loaded, so the failed load below starts from an empty
    // atlas.
    io.Fonts->Clear();
    // Only the regular font's path is wrong; one missing face is enough for a false result, and
    // the log must name the path.
    EXPECT_FALSE(platform::LoadUiFonts(io, "/nonexistent/ui.ttf", platform::UiBoldFontPath));
    EXPECT_TRUE(Logs.Contains("/nonexistent/ui.ttf"));
}

} // namespace
} // namespace tidewood::test
