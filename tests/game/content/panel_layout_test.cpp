// Every panel of the shipped HUD (the upgrade and purchase panels with their rows and cards, the
// hoverboard's, and any panel added later), opened at every screen shape the game is played on:
// each label's lines, wrapped and aligned as they are drawn in the UI font, stay inside the label's
// own box and the panel's card, and clear of every button they are not part of. A wrapped line that
// runs under a buy button is hidden there on the phone.

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_rect.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <imgui.h>
#include <string>
#include <vector>

namespace
{
using platform::GameObject;
using platform::UiBounds;

/// The screen shapes the window test plays at: window pixels and the insets a notch or a gesture
/// bar takes at the top and the bottom.
struct ScreenShape
{
    const char* Name;
    glm::vec2 Window;
    glm::vec2 Insets;
};
constexpr ScreenShape Shapes[] = {
    {"9:16", {540, 960}, {0, 0}},
    {"9:19.5 notch", {540, 1170}, {65, 47}},
    {"9:20 gestures", {540, 1200}, {45, 24}},
    {"9:20", {540, 1200}, {0, 0}},
    {"3:4 tablet", {768, 1024}, {0, 20}},
};

/// Prices run to four digits (the dearest purchase costs 1,500): a buy button's price and what is
/// missing are checked at their widest.
constexpr const char* WidestPrice = "8888";

bool Inside(const UiBounds& inner, const UiBounds& outer, float slack)
{
    return inner.Min.x >= outer.Min.x - slack && inner.Min.y >= outer.Min.y - slack &&
           inner.Max.x <= outer.Max.x + slack && inner.Max.y <= outer.Max.y + slack;
}

bool Overlap(const UiBounds& a, const UiBounds& b)
{
    return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

std::string Shown(const UiBounds& b)
{
    return "x " + std::to_string(int(b.Min.x)) + ".." + std::to_string(int(b.Max.x)) + ", y " +
           std::to_string(int(b.Min.y)) + ".." + std::to_string(int(b.Max.y));
}

bool Below(const GameObject& object, const GameObject& ancestor)
{
    for (const platform::Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (&t->GetGameObject() == &ancestor)
            return true;
    return false;
}

template <class T> void Gather(GameObject& root, std::vector<T*>& out)
{
    root.GetComponentsInChildren<T>(out, true);
}

class PanelLayoutTest : public tidewood::test::GameFixture
{
protected:
    PanelLayoutTest()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        FontsLoaded = platform::LoadUiFonts(io);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~PanelLayoutTest() override { ImGui::DestroyContext(); }

    /// The HUD's panels: its widgets that hold a card.
    std::vector<GameObject*> Panels()
    {
        std::vector<GameObject*> panels;
        for (platform::Transform* child : GetScene().Find("/UI")->GetTransform().Children())
            if (child->Find("Card"))
                panels.push_back(&child->GetGameObject());
        return panels;
    }

    /// Every label of the open panel against its box, its card and the panel's buttons.
    void ExpectLabelsFit(GameObject& panel, float unitPixels)
    {
        GameObject& card = panel.GetTransform().Find("Card")->GetGameObject();
        const UiBounds cardRect = card.GetComponent<platform::UiRect>()->ScreenRect();
        std::vector<platform::Button*> buttons;
        Gather(card, buttons);
        std::vector<platform::Text*> labels;
        Gather(card, labels);
        ASSERT_FALSE(labels.empty());
        constexpr float slack = 1.0f; // a pixel of layout rounding
        for (platform::Text* label : labels)
        {
            GameObject& object = label->GetGameObject();
            SCOPED_TRACE(object.Path() + " \"" + label->Value + "\"");
            // Labels that only show in some states (what is missing for a price) are checked too.
            const bool onButton =
                std::any_of(buttons.begin(), buttons.end(),
                            [&](platform::Button* b) { return Below(object, b->GetGameObject()); });
            std::string value = label->Value;
            if (onButton && !value.empty() && std::all_of(value.begin(), value.end(), ::isdigit))
                value = WidestPrice;
            else if (onButton && value.starts_with("NEED "))
                value = std::string("NEED ") + WidestPrice;
            std::swap(value, label->Value);
            const UiBounds box = object.GetComponent<platform::UiRect>()->ScreenRect();
            const UiBounds lines = platform::TextBlockBounds(*label, box, unitPixels);
            std::swap(value, label->Value);

            EXPECT_TRUE(Inside(lines, box, slack))
                << "the lines (" << Shown(lines) << ") overflow their box (" << Shown(box) << ")";
            EXPECT_TRUE(Inside(lines, cardRect, slack))
                << "the lines (" << Shown(lines) << ") leave the card (" << Shown(cardRect) << ")";
            for (platform::Button* button : buttons)
            {
                const UiBounds buttonRect =
                    button->GetGameObject().GetComponent<platform::UiRect>()->ScreenRect();
                if (Below(object, button->GetGameObject()))
                    EXPECT_TRUE(Inside(lines, buttonRect, slack))
                        << "the lines (" << Shown(lines) << ") leave their button "
                        << button->GetGameObject().Path() << " (" << Shown(buttonRect) << ")";
                else
                    EXPECT_FALSE(Overlap(lines, buttonRect))
                        << "the lines (" << Shown(lines) << ") run under " << button->GetGameObject().Path()
                        << " (" << Shown(buttonRect) << ")";
            }
        }
    }

    bool FontsLoaded = false;
};

TEST_F(PanelLayoutTest, EveryPanelsLabelsStayInsideTheirBoxesAndClearOfItsButtonsAtEveryScreenShape)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    ASSERT_TRUE(FontsLoaded) << "the UI font (fonts-dejavu-core)";
    Step(2, 1.0f / 32.0f);
    const std::vector<GameObject*> panels = Panels();
    // The upgrade and purchase panels of both zones and the hoverboard's, at least.
    ASSERT_GE(panels.size(), 10u);
    const platform::Canvas& canvas = *GetScene().Find("/UI")->GetComponent<platform::Canvas>();
    for (const ScreenShape& shape : Shapes)
    {
        SCOPED_TRACE(shape.Name);
        GetScene().GetInput().ScreenSize = shape.Window;
        GetScene().GetInput().SafeAreaInsets = shape.Insets;
        for (GameObject* panel : panels)
        {
            SCOPED_TRACE(panel->Path());
            panel->SetActive(true);
            Step(32, 1.0f / 32.0f); // past any opening animation
            ExpectLabelsFit(*panel, canvas.ScaleFactor(shape.Window));
            panel->SetActive(false);
        }
    }
}

TEST_F(PanelLayoutTest, EachZonesHirePanelPicturesTheHelperInTheColoursItWearsInTheWorld)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    struct Part
    {
        const char* Picture; ///< below the panel's Card/Content/Picture
        const char* Model;   ///< below the helper's Model
    };
    const Part parts[] = {{"Overalls", "Hips/Torso/Bib"},
                          {"Shirt", "Hips/Torso"},
                          {"Head", "Hips/Torso/Head"},
                          {"HardHat", "Hips/Torso/Head/HardHat"},
                          {"Brim", "Hips/Torso/Head/HardHat/Brim"},
                          {"EyeL", "Hips/Torso/Head/EyeL"}};
    for (const char* zone : {"Forest", "Beach"})
        for (const Part& part : parts)
        {
            SCOPED_TRACE(std::string(zone) + " " + part.Picture);
            GameObject* drawn = GetScene().Find(std::string("/UI/") + zone +
                                                "HelperPurchasePanel/Card/Content/Picture/" + part.Picture);
            GameObject* worn = GetScene().Find(std::string("/World/") + zone + "/Helper/Model/" + part.Model);
            ASSERT_TRUE(drawn && worn);
            EXPECT_EQ(drawn->GetComponent<platform::Image>()->Color,
                      worn->GetComponent<platform::MeshRenderer>()->Color);
        }
}

} // namespace
