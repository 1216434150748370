/*
 * Checks which widget the pointer hits and whether it counts as being over the UI. OverAt moves
 * the raised pointer, runs a frame and asks IsPointerOverUI, while Raycast is asked directly for
 * the front image at a pixel. A single card in the window's centre is the target that the tests
 * hide, fade or cover.
 */
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using platform::Image;
using platform::UiEventSystem;

class PointerOverUiTest : public UiFixture
{
public:
    PointerOverUiTest()
    {
        Card = &Widget("Card", {0, 0}, {200, 100});
        CardImage = &Card->AddComponent<Image>();
    }

    bool OverAt(glm::vec2 pixel)
    {
        Pointer(false, pixel.x, pixel.y);
        Step();
        return UiEventSystem::IsPointerOverUI();
    }

    // Public because the case table's lambdas reach these through a PointerOverUiTest reference,
    // which C++ does not allow for protected members from within a derived test class.
    platform::GameObject* Card;
    Image* CardImage;
};

TEST_F(PointerOverUiTest, TrueOverAnActiveRaycastTargetAndFalseOffIt)
{
    EXPECT_TRUE(OverAt(WindowCentre));
    EXPECT_TRUE(OverAt({220, 455})); // the edge counts
    EXPECT_FALSE(OverAt(TopLeftCorner));
    // One pixel left of the card's edge at 220.
    EXPECT_FALSE(OverAt({219, 480}));
}

TEST_F(PointerOverUiTest, WidgetsThatCannotCatchThePointerDoNotCount)
{
    struct Case
    {
        const char* Name;
        void (*Change)(PointerOverUiTest&);
    };
    const Case cases[] = {
        {"no raycast target", [](PointerOverUiTest& t) { t.CardImage->RaycastTarget = false; }},
        {"inactive object", [](PointerOverUiTest& t) { t.Card->SetActive(false); }},
        {"disabled image", [](PointerOverUiTest& t) { t.CardImage->SetEnabled(false); }},
        {"inactive canvas", [](PointerOverUiTest& t) { t.CanvasObject->SetActive(false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        c.Change(*this);
        EXPECT_FALSE(OverAt(WindowCentre));
        // All four settings are restored whichever one was changed. The hit that follows proves
        // the card is back to normal, so the next case tests its own change alone.
        CardImage->RaycastTarget = true;
        Card->SetActive(true);
        CardImage->SetEnabled(true);
        CanvasObject->SetActive(true);
        EXPECT_TRUE(OverAt(WindowCentre));
    }
}

TEST_F(PointerOverUiTest, AFullyFadedImageStillCatchesThePointer)
{
    CardImage->CrossFadeAlpha(0.0f, 0.0f, true);
    // Alpha plays no part in hit testing: only the settings in the table above take an image out
    // of it.
    EXPECT_TRUE(OverAt(WindowCentre));
}

TEST_F(PointerOverUiTest, TheQuerySeesWidgetsHiddenEarlierInTheFrame)
{
    Pointer(false, WindowCentre.x, WindowCentre.y);
    Step();
    Card->SetActive(false);
    // No frame runs after the card is hidden, so the answer must come from the current state and
    // not from one stored during Step.
    EXPECT_FALSE(UiEventSystem::IsPointerOverUI());
}

TEST_F(PointerOverUiTest, TheCanvasWithTheHigherSortOrderIsHitFirst)
{
    auto& overlayObject = Make("Overlay");
    auto& overlay = overlayObject.AddComponent<platform::Canvas>();
    auto& sheet = Widget("Sheet", {0, 0}, {200, 100}, &overlayObject).AddComponent<Image>();
    // The sheet has the card's size and place, so only the drawing order decides between them.
    EXPECT_EQ(UiEventSystem::Raycast(GetScene(), WindowCentre), &sheet); // later in hierarchy, same order

    overlay.SortOrder = -1;
    EXPECT_EQ(UiEventSystem::Raycast(GetScene(), WindowCentre), CardImage);
}

} // namespace
} // namespace tidewood::test
