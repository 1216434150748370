/*
 * Drives a button with simulated pointer input and checks when OnClick fires and what it runs.
 * Pointer sets the input, Step runs frames so the event system can see it, and Tap does a whole
 * press and release. OnClick first runs its content calls, which find a target's method by name,
 * and then the listeners added from code. The fixture's own listener counts clicks, so Clicks
 * shows whether a click got through.
 */
#include "support/dumped_state.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using platform::Button;
using platform::Image;

/// A component with named operations, as scene controls bind them.
class Panel final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Panel)
    std::string Handles;
    int Calls = 0;
    void Reflect(platform::FieldVisitor& v) override
    {
        // The name is read from Handles when Reflect runs, so a test can set the field after
        // adding the component and decide which method it answers to.
        Operation(v, Handles, [this] { ++Calls; });
    }
};

class ButtonTest : public UiFixture
{
protected:
    ButtonTest()
    {
        // The canvas shows two units per pixel, so 200 by 100 units become 100 by 50 pixels around
        // the window's centre at (270, 480).
        ButtonObject = &Widget("Buy", {0, 0}, {200, 100}); // pixels (220, 455) to (320, 505)
        ButtonImage = &ButtonObject->AddComponent<Image>();
        BuyButton = &ButtonObject->AddComponent<Button>();
        BuyButton->OnClick.AddListener([this] { ++Clicks; });
    }

    platform::GameObject* ButtonObject;
    Image* ButtonImage;
    Button* BuyButton;
    int Clicks = 0;
};

TEST_F(ButtonTest, AReleaseOverTheButtonAfterAPressOverItClicksOnce)
{
    Pointer(true, 270, 480);
    // Holding over several frames must neither click nor lose the press.
    Step(3);
    EXPECT_EQ(Clicks, 0);
    EXPECT_TRUE(BuyButton->Pressed());
    EXPECT_EQ(tidewood::test::DumpedState(GetScene(), ButtonObject->Path(), "Button")["Pressed"], true);
    Pointer(false, 300, 500);
    Step();
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(BuyButton->Pressed());
    // The pointer stays up in these frames, so one release must not count again.
    Step(3);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonTest, DraggingOffAndBackBeforeTheReleaseStillClicks)
{
    Pointer(true, 270, 480);
    Step();
    Pointer(true, 5, 5);
    Step();
    Tap({270, 480}, {270, 480}); // the pointer stays down across the first frame: no new press
    EXPECT_EQ(Clicks, 1);
}

struct NoClickCase
{
    const char* Name;
    glm::vec2 Down, Up;
    bool Interactable;
};

TEST_F(ButtonTest, NoClickWithoutAPressAndReleaseOverAnInteractableButton)
{
    const NoClickCase cases[] = {
        {"released outside", {270, 480}, {5, 5}, true},
        {"pressed outside", {5, 5}, {270, 480}, true},
        {"not interactable", {270, 480}, {270, 480}, false},
    };
    for (const NoClickCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Set in every round, so a case does not depend on what the one before it left behind.
        // Clicks is never reset, which works because each case expects zero.
        BuyButton->SetInteractable(c.Interactable);
        Tap(c.Down, c.Up);
        EXPECT_EQ(Clicks, 0);
    }
}

TEST_F(ButtonTest, AButtonHiddenDuringThePressIsNotClickedWhenShownAgain)
{
    Pointer(true, 270, 480);
    Step();
    ButtonObject->SetActive(false);
    // Gives the event system a frame in which the button is hidden. The press has to be dropped
    // then, as the button is visible again by the time of the release.
    Step();
    ButtonObject->SetActive(true);
    Pointer(false, 270, 480);
    Step();
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(GetScene().System<platform::UiEventSystem>().PressedButton(), nullptr);
}

TEST_F(ButtonTest, RemoveAllListenersDropsCodeListenersButKeepsContentCalls)
{
    auto& target = Make("Target");
    // Starts inactive so that the content call's effect can be seen.
    target.SetActive(false);
    BuyButton->OnClick.Calls.push_back({&target, "SetActive", "true"});
    BuyButton->OnClick.RemoveAllListeners();
    // Counts code listeners only: the entry in Calls is still there and runs on the tap below.
    EXPECT_EQ(BuyButton->OnClick.ListenerCount(), 0u);
    Tap({270, 480}, {270, 480});
    EXPECT_EQ(Clicks, 0);
    EXPECT_TRUE(target.ActiveSelf());
}

TEST_F(ButtonTest, AListenerThatRebindsTheButtonTakesEffectFromTheNextClick)
{
    int rebound = 0;
    // This changes the listener list while the list is being run. The first click still reaches
    // the counter and this listener, giving 1 and 0. The second finds only the new listener,
    // giving 1 and 1.
    BuyButton->OnClick.AddListener(
        [&]
        {
            BuyButton->OnClick.RemoveAllListeners();
            BuyButton->OnClick.AddListener([&] { ++rebound; });
        });
    Tap({270, 480}, {270, 480});
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(rebound, 0);
    Tap({270, 480}, {270, 480});
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(rebound, 1);
}

TEST_F(ButtonTest, ContentCallsSetActiveOrRunTheFirstComponentThatHasTheMethod)
{
    auto& panel = Make("Panel");
    auto& other = panel.AddComponent<Panel>();
    other.Handles = "Close";
    auto& first = panel.AddComponent<Panel>();
    first.Handles = "Open";
    auto& second = panel.AddComponent<Panel>();
    second.Handles = "Open";
    // Calls run in list order, so Open is delivered before the panel is hidden. The search passes
    // over the component that handles Close and stops at the first that handles Open.
    BuyButton->OnClick.Calls = {{&panel, "Open", ""}, {&panel, "SetActive", "false"}};

    Tap({270, 480}, {270, 480});

    EXPECT_EQ(other.Calls, 0);
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(second.Calls, 0);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(Clicks, 1); // code listeners run after the content calls
}

TEST_F(ButtonTest, AContentCallToAMissingMethodLogsAnErrorNamingTargetAndMethod)
{
    auto& panel = Make("Panel", CanvasObject);
    panel.AddComponent<Panel>().Handles = "Open";
    // One call names a method nobody has and the other has no target. Each logs its own error, and
    // the code listener still runs afterwards.
    BuyButton->OnClick.Calls = {{&panel, "Opne", ""}, {nullptr, "Open", ""}};

    Tap({270, 480}, {270, 480});

    EXPECT_EQ(Logs.Count(platform::LogType::Error,
                         "/Canvas/Buy: no component on /Canvas/Panel has a method \"Opne\""),
              1);
    EXPECT_EQ(Logs.Count(platform::LogType::Error, "/Canvas/Buy: click call \"Open\" has no target"), 1);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonTest, APressOnALabelInsideTheButtonClicksTheButton)
{
    auto& label = Widget("Price", {0, 0}, {100, 50}, ButtonObject);
    // Makes the label catch the pointer in front of the button, so the click has to find its way
    // up to the parent.
    label.AddComponent<platform::Text>().RaycastTarget = true;
    Tap({270, 480}, {270, 480});
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonTest, ALaterSiblingOnTopCatchesThePressUnlessItIsNoRaycastTarget)
{
    // Covers 200 by 200 pixels around the same centre, hiding the button completely.
    auto& cover = Widget("Cover", {0, 0}, {400, 400});
    auto& coverImage = cover.AddComponent<Image>();
    Tap({270, 480}, {270, 480});
    EXPECT_EQ(Clicks, 0);

    coverImage.RaycastTarget = false;
    Tap({270, 480}, {270, 480});
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonTest, TheTargetGraphicShowsPressedAndDisabledTints)
{
    EXPECT_EQ(ButtonImage->Tint(), BuyButton->NormalTint);
    Pointer(true, 270, 480);
    Step();
    EXPECT_EQ(ButtonImage->Tint(), BuyButton->PressedTint);
    Pointer(false, 270, 480);
    Step();
    EXPECT_EQ(ButtonImage->Tint(), BuyButton->NormalTint);
    BuyButton->SetInteractable(false);
    // No frame is stepped here: switching interactability recolours the graphic immediately,
    // unlike a press, which is noticed during a frame.
    EXPECT_EQ(ButtonImage->Tint(), BuyButton->DisabledTint);
    EXPECT_FLOAT_EQ(ButtonImage->DrawColor().a, BuyButton->DisabledTint.a);
}

TEST_F(ButtonTest, ClickFromCodeObeysTheSameRules)
{
    EXPECT_TRUE(BuyButton->Click());
    BuyButton->SetInteractable(false);
    EXPECT_FALSE(BuyButton->Click());
    // Restored so that the next refusal can only come from the disabled component.
    BuyButton->SetInteractable(true);
    BuyButton->SetEnabled(false);
    EXPECT_FALSE(BuyButton->Click());
    EXPECT_EQ(Clicks, 1);
}

} // namespace
} // namespace tidewood::test
