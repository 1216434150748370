// Plays the shipped game in a real window at every screen shape a phone or a tablet has, some with
// a notch and a gesture bar, and measures what the player would touch: the HUD, an open upgrade
// panel, the hoverboard's, the settings and their start-over question, then the helper's hire
// panel. Everything that matters lies on the screen and clear of the covered edges, no two buttons
// overlap, every button is at least 7 mm wide and high at the device's density, and the hire
// panel's labels, drawn in the window's own fonts, stay in their boxes and clear of its buy button.

#include "game/data/save_data.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_rect.h"
#include "support/file_fixtures.h"
#include "support/window_game.h"

#include <SDL.h>
#include <fstream>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

/// A device, and the window that stands in for its screen here (the same shape, fewer pixels).
struct Shape
{
    const char* Name;
    int Width, Height;                 ///< the test's window, pixels
    int SafeTop, SafeBottom;           ///< covered by a notch or a gesture bar, window pixels
    float DevicePixelsWide, DeviceDpi; ///< the real screen's width and density
};

/// Pixels of this window that are 7 mm on the device.
float MinimumButtonPixels(const Shape& s)
{
    return 7.0f / 25.4f * s.DeviceDpi * float(s.Width) / s.DevicePixelsWide;
}

struct Widget
{
    std::string Path;
    platform::UiBounds Rect; ///< window pixels, top left origin
    bool IsButton;
    platform::UiBounds Lines; ///< where a label's lines are drawn; its rectangle for other widgets
    bool IsLabel;
};

void Collect(platform::GameObject& object, std::vector<Widget>& out)
{
    if (!object.ActiveInHierarchy())
        return;
    if (const platform::UiRect* rect = object.GetComponent<platform::UiRect>())
    {
        const platform::Text* text = object.GetComponent<platform::Text>();
        const platform::Canvas* canvas = nullptr;
        for (const platform::Transform* up = &object.GetTransform(); up && !canvas; up = up->Parent())
            canvas = up->GetGameObject().GetComponent<platform::Canvas>();
        const platform::UiBounds lines =
            text && canvas ? platform::TextBlockBounds(*text, rect->ScreenRect(), canvas->ScaleFactor())
                           : rect->ScreenRect();
        out.push_back({object.Path(), rect->ScreenRect(), object.GetComponent<platform::Button>() != nullptr,
                       lines, text != nullptr && !text->Value.empty()});
    }
    for (platform::Transform* child : object.GetTransform().Children())
        Collect(child->GetGameObject(), out);
}

std::vector<Widget> Under(platform::Scene& scene, const std::string& path)
{
    std::vector<Widget> widgets;
    platform::GameObject* root = scene.Find(path);
    EXPECT_NE(root, nullptr) << path;
    if (root)
        Collect(*root, widgets);
    return widgets;
}

bool Overlap(const platform::UiBounds& a, const platform::UiBounds& b)
{
    return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

/// Every widget on the screen and inside the safe band; buttons large enough and apart.
void ExpectUsable(const std::vector<Widget>& widgets, const Shape& s)
{
    const float top = float(s.SafeTop), bottom = float(s.Height - s.SafeBottom);
    const float minimum = MinimumButtonPixels(s);
    const float slack = 0.5f; // layout rounding
    for (const Widget& w : widgets)
    {
        SCOPED_TRACE(w.Path);
        EXPECT_GE(w.Rect.Min.x, -slack);
        EXPECT_LE(w.Rect.Max.x, float(s.Width) + slack);
        EXPECT_GE(w.Rect.Min.y, top - slack) << "under the notch";
        EXPECT_LE(w.Rect.Max.y, bottom + slack) << "under the gesture bar";
        if (!w.IsButton)
            continue;
        EXPECT_GE(w.Rect.Size().x, minimum) << "narrower than 7 mm";
        EXPECT_GE(w.Rect.Size().y, minimum) << "lower than 7 mm";
        for (const Widget& other : widgets)
        {
            if (other.IsButton && &other != &w)
            {
                EXPECT_FALSE(Overlap(w.Rect, other.Rect)) << "overlaps " << other.Path;
            }
        }
    }
}

/// Each label's lines inside its own rectangle, and clear of every button it is not drawn on.
void ExpectLabelsClear(const std::vector<Widget>& widgets)
{
    const float slack = 1.0f;
    for (const Widget& label : widgets)
    {
        if (!label.IsLabel)
            continue;
        SCOPED_TRACE(label.Path);
        EXPECT_GE(label.Lines.Min.y, label.Rect.Min.y - slack) << "the lines overflow their box";
        EXPECT_LE(label.Lines.Max.y, label.Rect.Max.y + slack) << "the lines overflow their box";
        EXPECT_GE(label.Lines.Min.x, label.Rect.Min.x - slack) << "the lines overflow their box";
        EXPECT_LE(label.Lines.Max.x, label.Rect.Max.x + slack) << "the lines overflow their box";
        for (const Widget& button : widgets)
            if (button.IsButton && !label.Path.starts_with(button.Path + "/"))
            {
                EXPECT_FALSE(Overlap(label.Lines, button.Rect)) << "drawn under " << button.Path;
            }
    }
}

SDL_Event Finger(Uint32 type, glm::vec2 at, const Shape& s)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    e.tfinger.x = at.x / float(s.Width);
    e.tfinger.y = at.y / float(s.Height);
    return e;
}

class ScreenShape : public ::testing::TestWithParam<Shape>
{
protected:
    void SetUp() override
    {
        if (!tidewood::test::HaveDisplay())
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run to open the window";
    }
};

TEST_P(ScreenShape, TheHudAndTheOpenPanelsFitTheScreenClearOfItsCoveredEdges)
{
    const Shape& s = GetParam();
    tidewood::test::TempFolder folder;
    std::filesystem::create_directories(folder / "data");
    // A player past the tutorial with money for both rows, so every button of the panel shows.
    game::SaveData save = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    save.OnboardingCompleted = true;
    save.PlayerMoney = 500;
    tidewood::test::WriteBytes(folder / "data" / "save.vorn", game::SerializeSaveData(save));

    // A second's drag toward the player's upgrade zone, south-east of the start, then standing
    // there until the panel opens. The canvas is as wide as the reference at every shape, so the
    // drag scales with the window's width.
    const float scale = float(s.Width) / 540.0f;
    const glm::vec2 press = glm::vec2(150.0f, float(s.Height) - 340.0f * scale);
    const glm::vec2 held = press + glm::vec2(51.0f, 30.0f) * scale;
    constexpr int HudFrame = 3, ReleaseFrame = 33, PanelFrame = 96, BoardFrame = 102, SettingsFrame = 108,
                  ConfirmFrame = 111, LastFrame = 340;
    // Then, the question answered no and the settings closed, to the helper's pad, steered frame by
    // frame as a finger follows the player.
    constexpr int HireWalkFrame = ConfirmFrame + 8;
    const glm::vec2 helperPad{8.4f, -0.8f};

    std::vector<Widget> hud, panel, board, settings, confirm, hire;
    bool panelOpen = false, boardOpen = false, settingsOpen = false, confirmOpen = false, hireOpen = false,
         walking = false;
    const int status = tidewood::test::RunGameInWindow(
        {"--data-dir", (folder / "data").string(), "--frames", std::to_string(LastFrame), "--dt", "0.03125",
         "--width", std::to_string(s.Width), "--height", std::to_string(s.Height), "--safe-area",
         std::to_string(s.SafeTop) + "," + std::to_string(s.SafeBottom)},
        [&](platform::Scene& scene, std::int64_t frame)
        {
            auto centre = [&](const char* path)
            { return scene.Find(path)->GetComponent<platform::UiRect>()->ScreenRect().Center(); };
            std::vector<SDL_Event> events;
            if (frame == HudFrame)
            {
                hud = Under(scene, "/UI");
                events.push_back(Finger(SDL_FINGERDOWN, press, s));
            }
            else if (frame == HudFrame + 1)
                events.push_back(Finger(SDL_FINGERMOTION, held, s));
            else if (frame == ReleaseFrame)
                events.push_back(Finger(SDL_FINGERUP, held, s));
            else if (frame == PanelFrame)
            {
                panelOpen = scene.Find("/UI/PlayerUpgradePanel")->ActiveSelf();
                panel = Under(scene, "/UI/PlayerUpgradePanel/Card");
                // Closed again, then the hoverboard's panel opened from the HUD.
                events.push_back(
                    Finger(SDL_FINGERDOWN, centre("/UI/PlayerUpgradePanel/Card/CloseButton"), s));
            }
            else if (frame == PanelFrame + 1)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/PlayerUpgradePanel/Card/CloseButton"), s));
            else if (frame == PanelFrame + 3)
                events.push_back(Finger(SDL_FINGERDOWN, centre("/UI/HoverboardButton"), s));
            else if (frame == PanelFrame + 4)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/HoverboardButton"), s));
            else if (frame == BoardFrame)
            {
                boardOpen = scene.Find("/UI/HoverboardPanel")->ActiveSelf();
                board = Under(scene, "/UI/HoverboardPanel/Card");
                // Closed again, then the settings opened from the HUD and start over asked.
                events.push_back(Finger(SDL_FINGERDOWN, centre("/UI/HoverboardPanel/Card/CloseButton"), s));
            }
            else if (frame == BoardFrame + 1)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/HoverboardPanel/Card/CloseButton"), s));
            else if (frame == BoardFrame + 3)
                events.push_back(Finger(SDL_FINGERDOWN, centre("/UI/Settings/Button"), s));
            else if (frame == BoardFrame + 4)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/Settings/Button"), s));
            else if (frame == SettingsFrame)
            {
                settingsOpen = scene.Find("/UI/Settings/Panel")->ActiveSelf();
                settings = Under(scene, "/UI/Settings/Panel/Card");
                events.push_back(
                    Finger(SDL_FINGERDOWN, centre("/UI/Settings/Panel/Card/StartOverButton"), s));
            }
            else if (frame == SettingsFrame + 1)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/Settings/Panel/Card/StartOverButton"), s));
            else if (frame == ConfirmFrame)
            {
                confirmOpen = scene.Find("/UI/Settings/Panel/Confirm")->ActiveSelf();
                confirm = Under(scene, "/UI/Settings/Panel/Confirm/Card");
                events.push_back(Finger(SDL_FINGERDOWN, centre("/UI/Settings/Panel/Confirm/Card/NoButton"), s));
            }
            else if (frame == ConfirmFrame + 1)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/Settings/Panel/Confirm/Card/NoButton"), s));
            else if (frame == ConfirmFrame + 3)
                events.push_back(Finger(SDL_FINGERDOWN, centre("/UI/Settings/Panel/Card/CloseButton"), s));
            else if (frame == ConfirmFrame + 4)
                events.push_back(Finger(SDL_FINGERUP, centre("/UI/Settings/Panel/Card/CloseButton"), s));
            else if (frame == HireWalkFrame)
            {
                events.push_back(Finger(SDL_FINGERDOWN, press, s));
                walking = true;
            }
            else if (frame > HireWalkFrame && !hireOpen)
            {
                const glm::vec3 p = scene.Find("/World/Player")->GetTransform().Position();
                const glm::vec2 d = helperPad - glm::vec2(p.x, p.z);
                if (walking && glm::length(d) < 0.3f)
                {
                    events.push_back(Finger(SDL_FINGERUP, press, s));
                    walking = false;
                }
                else if (walking)
                {
                    // Screen y grows downwards; ease off near the pad so as not to overshoot it.
                    const glm::vec2 drag =
                        glm::normalize(d) * 60.0f * scale * std::min(1.0f, glm::length(d) / 1.5f + 0.2f);
                    events.push_back(Finger(SDL_FINGERMOTION, press + glm::vec2(drag.x, -drag.y), s));
                }
                else if (scene.Find("/UI/ForestHelperPurchasePanel")->ActiveSelf() && frame % 8 == 0)
                {
                    // Once its opening animation has settled.
                    hireOpen = true;
                    hire = Under(scene, "/UI/ForestHelperPurchasePanel/Card");
                }
            }
            for (SDL_Event& e : events)
                EXPECT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
        });
    ASSERT_EQ(status, 0);

    auto buttons = [](const std::vector<Widget>& widgets)
    {
        int n = 0;
        for (const Widget& w : widgets)
            n += w.IsButton ? 1 : 0;
        return n;
    };
    {
        SCOPED_TRACE("the HUD");
        EXPECT_GE(buttons(hud), 3) << "the settings button, the haptics toggle and the hoverboard button";
        ExpectUsable(hud, s);
    }
    {
        SCOPED_TRACE("the open upgrade panel");
        ASSERT_TRUE(panelOpen) << "standing on the upgrade zone opens its panel";
        EXPECT_GE(buttons(panel), 3) << "two buy buttons and the close control";
        ExpectUsable(panel, s);
    }
    {
        SCOPED_TRACE("the open hoverboard panel");
        ASSERT_TRUE(boardOpen) << "the HUD's hoverboard button opens its panel";
        EXPECT_GE(buttons(board), 2) << "the buy button and the close control";
        ExpectUsable(board, s);
    }
    {
        SCOPED_TRACE("the open settings panel");
        ASSERT_TRUE(settingsOpen) << "the HUD's settings button opens its panel";
        EXPECT_EQ(buttons(settings), 10) << "three for each volume, vibration, frame rate, start over, close";
        ExpectUsable(settings, s);
    }
    {
        SCOPED_TRACE("the start over question");
        ASSERT_TRUE(confirmOpen) << "start over asks once more";
        EXPECT_EQ(buttons(confirm), 2) << "yes and no";
        ExpectUsable(confirm, s);
    }
    {
        SCOPED_TRACE("the open hire panel");
        ASSERT_TRUE(hireOpen) << "standing on the helper's pad opens its hire panel";
        EXPECT_GE(buttons(hire), 2) << "the buy button and the close control";
        ExpectUsable(hire, s);
        ExpectLabelsClear(hire);
    }
}

// Densities: the device each shape stands for, its real width in pixels and its density.
INSTANTIATE_TEST_SUITE_P(
    Devices, ScreenShape,
    ::testing::Values(
        // 9:16, a 5.5" 1080 x 1920 phone at 401 dpi: 7 mm = 110 px of its 1080.
        Shape{"Phone9x16", 540, 960, 0, 0, 1080.0f, 401.0f},
        // 9:19.5, a notched 1170 x 2532 phone at 460 dpi (7 mm = 127 px of its 1170), with its notch
        // and home bar (141 and 102 px there) at this window's scale.
        Shape{"Phone9x19_5Notch", 540, 1170, 65, 47, 1170.0f, 460.0f},
        // 9:20, a 1080 x 2400 phone at 405 dpi (7 mm = 112 px) with a camera hole and a gesture bar.
        Shape{"Phone9x20Gestures", 540, 1200, 45, 24, 1080.0f, 405.0f},
        // 9:20 without insets: the tallest shape, nothing to push the HUD inwards.
        Shape{"Phone9x20", 540, 1200, 0, 0, 1080.0f, 405.0f},
        // 3:4, a 1536 x 2048 tablet at 264 dpi (7 mm = 73 px) with a home indicator.
        Shape{"Tablet3x4", 768, 1024, 0, 20, 1536.0f, 264.0f}),
    [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.Name); });

} // namespace
