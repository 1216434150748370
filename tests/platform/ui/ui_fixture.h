#pragma once
// A scene with one canvas in the fixture's default 540 x 960 window: one canvas unit is half a pixel,
// canvas (x, y) is window pixel (x / 2, 960 - y / 2).

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fill_bar.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"
#include "support/scene_fixture.h"

#include <string>

namespace tidewood::test
{

class UiFixture : public SceneFixture
{
protected:
    UiFixture()
    {
        CanvasObject = &Make("Canvas");
        CanvasInstance = &CanvasObject->AddComponent<platform::Canvas>();
    }

    /// An object with a UiRect centred on its parent's centre point, offset by `position` (canvas units).
    platform::GameObject& Widget(std::string name, glm::vec2 position, glm::vec2 size,
                                 platform::GameObject* parent = nullptr)
    {
        auto& go = Make(std::move(name), parent ? parent : CanvasObject);
        auto& rect = go.AddComponent<platform::UiRect>();
        rect.AnchoredPosition = position;
        rect.SizeDelta = size;
        return go;
    }

    /// One frame with the pointer down at a window pixel, then one with it up at another.
    void Tap(glm::vec2 down, glm::vec2 up)
    {
        Pointer(true, down.x, down.y);
        Step();
        Pointer(false, up.x, up.y);
        Step();
    }

public:
    platform::GameObject* CanvasObject = nullptr;
    platform::Canvas* CanvasInstance = nullptr;

    static constexpr glm::vec2 WindowCentre{270.0f, 480.0f}; ///< pixels; canvas (540, 960)
    static constexpr glm::vec2 TopLeftCorner{5.0f, 5.0f};    ///< pixels, far from any centred widget
};

} // namespace tidewood::test
