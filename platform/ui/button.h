#pragma once
// A pressable widget. A click is a primary-pointer release over the button after the press began
// over it (the pointer may leave and come back in between), and it runs only while the button is
// active, enabled and interactable. What is "over" is decided by hit testing (ui_event_system.h):
// the topmost raycast target under the pointer, or any of its descendants, belongs to the button.
//
// The button tints its target graphic to show its state: normal, pressed, or not interactable.

#include "platform/core/component.h"
#include "platform/core/event.h"

#include <cstddef>
#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class GameObject;
class Graphic;

/// A call bound in content: `SetActive` on the target object with Argument "true" (anything else
/// deactivates), or else the named operation of the target's first component that has it
/// (Component::InvokeMethod). Argument is only read by SetActive.
struct PersistentCall
{
    GameObject* Target = nullptr;
    std::string Method;
    std::string Argument;

    void Reflect(FieldVisitor& v);
};

/// What a click runs: the calls bound in content, then the listeners added by code, in order.
class ClickEvent
{
public:
    std::vector<PersistentCall> Calls; ///< bound in content; RemoveAllListeners keeps them

    /// Adds a code listener; it runs on every click after those before it.
    void AddListener(std::function<void()> listener);
    /// Drops every code listener (not the content calls).
    void RemoveAllListeners();
    std::size_t ListenerCount() const { return _listeners.size(); }

    /// Runs the calls, then the listeners as they were when the click began: listeners added or
    /// removed by a listener take effect from the next click. `source` names the sender in errors.
    void Invoke(std::string_view source);

    void Reflect(FieldVisitor& v);

private:
    std::vector<std::function<void()>> _listeners;
};

class Button final : public Component
{
public:
    TIDEWOOD_COMPONENT(Button)

    Graphic* TargetGraphic = nullptr; ///< tinted to show the state; default: this object's graphic
    glm::vec4 NormalTint{1.0f};       ///< r, g, b, a multipliers [0, 1]
    glm::vec4 PressedTint{0.78f, 0.78f, 0.78f, 1.0f}; ///< while a press that began here is held
    glm::vec4 DisabledTint{0.6f, 0.6f, 0.6f, 0.6f};   ///< while not interactable
    ClickEvent OnClick;                               ///< file field "OnClick": { "Calls": [...] }

    /// Raised when the pointer is released over the button it was pressed on, with whether it
    /// clicked (a greyed-out button is tapped without clicking). After the click has run.
    static inline ClassEvent<Button&, bool> Tapped;

    void Reflect(FieldVisitor& v) override;
    /// Every bound call has a target, and its method is SetActive or an operation declared by a
    /// component of the target.
    ContentProblem CheckContent() const override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool Interactable() const { return _interactable; }
    /// A non-interactable button still catches the pointer; it only ignores clicks and looks disabled.
    void SetInteractable(bool interactable);
    /// Whether a press that began on this button is being held.
    bool Pressed() const { return _pressed; }

    /// Clicks as a pointer would: runs OnClick when active, enabled and interactable. Returns whether
    /// it ran.
    bool Click();

private:
    friend class UiEventSystem;

    void SetPressed(bool pressed);
    void RefreshTint();

    bool _interactable = true;
    bool _pressed = false;
};

} // namespace platform
