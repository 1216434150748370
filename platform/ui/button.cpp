/*
 * Runs what is bound to a click and keeps the button's tint in step with its state. Click checks
 * that the button may act, then Invoke runs the content calls followed by the code listeners.
 * State changes set a flag and go through RefreshTint, which picks one colour. CheckContent finds,
 * without running anything, bindings that Invoke would log as errors.
 */
#include "platform/ui/button.h"

#include "platform/assets/component_needs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"

namespace platform
{

void PersistentCall::Reflect(FieldVisitor& v)
{
    Field(v, "Target", Target);
    Field(v, "Method", Method);
    Field(v, "Argument", Argument);
}

void ClickEvent::AddListener(std::function<void()> listener)
{
    _listeners.push_back(std::move(listener));
}

void ClickEvent::RemoveAllListeners()
{
    _listeners.clear();
}

void ClickEvent::Invoke(std::string_view source)
{
    // Snapshots: a call may rebind this very event (a panel refilled by its own buy button).
    const std::vector<PersistentCall> calls = Calls;
    const std::vector<std::function<void()>> listeners = _listeners;
    // A call that cannot be carried out is logged and skipped, so those after it still run.
    for (const PersistentCall& call : calls)
    {
        if (!call.Target)
        {
            Log::Error("{}: click call \"{}\" has no target", source, call.Method);
            continue;
        }
        // Tested before the components, so a component operation of the same name is not reached.
        // The comparison is exact: "true" activates, while "True", "1" or an empty argument
        // deactivates.
        if (call.Method == "SetActive")
        {
            call.Target->SetActive(call.Argument == "true");
            continue;
        }
        // The list is fetched again on each pass and walked by index, which holds up if an
        // operation changes the target's components. The first component that handles the method
        // ends the search.
        bool handled = false;
        for (std::size_t i = 0; i < call.Target->Components().size() && !handled; ++i)
            handled = call.Target->Components()[i]->InvokeMethod(call.Method);
        if (!handled)
            Log::Error("{}: no component on {} has a method \"{}\"", source, call.Target->Path(),
                       call.Method);
    }
    for (const auto& listener : listeners)
        listener();
}

void ClickEvent::Reflect(FieldVisitor& v)
{
    Field(v, "Calls", Calls);
}

void Button::Reflect(FieldVisitor& v)
{
    NeedsOnObject<UiRect>(v, *this); // a press is found by the rect it lands in
    Field(v, "TargetGraphic", TargetGraphic);
    Field(v, "Interactable", _interactable);
    Field(v, "NormalTint", NormalTint);
    Field(v, "PressedTint", PressedTint);
    Field(v, "DisabledTint", DisabledTint);
    Field(v, "OnClick", OnClick);

    State(v, "Pressed", _pressed);
}

// Stops at the first problem: if call 0 is good and call 1 has no target, the result names
// "OnClick.Calls[1].Target".
ContentProblem Button::CheckContent() const
{
    for (std::size_t i = 0; i < OnClick.Calls.size(); ++i)
    {
        const PersistentCall& call = OnClick.Calls[i];
        const std::string field = "OnClick.Calls[" + std::to_string(i) + "]";
        if (!call.Target)
            return {field + ".Target", "must be set"};
        if (call.Method == "SetActive")
            continue;
        bool declared = false;
        std::string known;
        for (const auto& c : call.Target->Components())
        {
            declared = declared || c->HasOperation(call.Method);
            known += (known.empty() ? "" : ", ") + std::string(c->GetTypeName());
        }
        if (!declared)
            return {field + ".Method", "\"" + call.Method +
                                           "\" is not SetActive nor an operation of a component of " +
                                           call.Target->Path() + (known.empty() ? "" : " (" + known + ")")};
    }
    return {};
}

// A graphic set in content wins. The pointer may still be null afterwards, which RefreshTint
// accepts.
void Button::Awake()
{
    if (!TargetGraphic)
        TargetGraphic = GetGameObject().GetComponent<Graphic>();
}

// Reflect can change the flag and tints without repainting, so the graphic is brought up to date
// here.
void Button::OnEnable()
{
    RefreshTint();
}

// The press is dropped before the refresh; otherwise the graphic would keep PressedTint.
void Button::OnDisable()
{
    _pressed = false;
    if (auto* events = GetScene().FindSystem<UiEventSystem>())
        events->Forget(*this);
    RefreshTint();
}

// A held press is left alone: turning the button off and on again during it brings back
// PressedTint, not NormalTint.
void Button::SetInteractable(bool interactable)
{
    _interactable = interactable;
    RefreshTint();
}

// True means the event ran, not that each bound call found its method.
bool Button::Click()
{
    if (!IsActiveAndEnabled() || !_interactable)
        return false;
    OnClick.Invoke(GetGameObject().Path());
    return true;
}

void Button::SetPressed(bool pressed)
{
    _pressed = pressed;
    RefreshTint();
}

// Not being interactable outranks being pressed, so a greyed-out button looks the same while held.
void Button::RefreshTint()
{
    if (!TargetGraphic)
        return;
    if (!_interactable)
        TargetGraphic->SetTint(DisabledTint);
    else if (_pressed)
        TargetGraphic->SetTint(PressedTint);
    else
        TargetGraphic->SetTint(NormalTint);
}

} // namespace platform
