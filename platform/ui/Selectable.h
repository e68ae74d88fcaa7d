#pragma once
// Buttons, toggles and toggle groups.
//
// Toggle and group rules (as the engine has them):
// - Setting `isOn` to a new value fires onValueChanged with the value (persistent calls, then runtime
//   listeners), even on an inactive toggle; setting the value it already has does nothing.
// - In an active group, a toggle turning on turns every other toggle of the group off, each of those firing
//   its own onValueChanged(false), before the new one fires onValueChanged(true).
// - In a group that does not allow switching off, turning off the only toggle that is on keeps it on, and
//   it still fires onValueChanged(true).
// - A toggle joins its group when it is enabled and leaves it when disabled; joining while on turns the
//   group's others off. The group, when it starts or is enabled, turns its first toggle on if none is and
//   switching off is not allowed, and keeps only the first of several that are on.
// - A tap flips an active, interactable toggle; a tap on an active, interactable button fires onClick.
#include <string>
#include <vector>

#include "platform/TypeRegistry.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

// The engine's text for a value passed to a persistent listener without a fixed argument.
inline std::string ArgumentText(bool v) { return v ? "True" : "False"; }
inline std::string ArgumentText(const std::string& v) { return v; }
std::string ArgumentText(float v);
std::string ArgumentText(Vector2 v);
// Reads "True"/"true"/"1" as true; anything else is false.
bool ArgumentToBool(const std::string& text);
// The engine's flag parser: "true" or "false" in any capitalisation, blanks around allowed. False (value
// untouched) for any other text.
bool TryParseFlag(const std::string& text, bool& value);

// An event with one value: persistent calls from scene data (a call with an empty argument gets the value
// as text; a call with an argument gets that fixed text), then runtime listeners with the value.
template <class T>
class ValueEvent {
public:
    std::vector<PersistentEvent::Call> calls;
    Event<T> runtime;

    typename Event<T>::Token AddListener(std::function<void(T)> fn) { return runtime.Subscribe(std::move(fn)); }
    bool RemoveListener(typename Event<T>::Token token) { return runtime.Unsubscribe(token); }
    void RemoveAllListeners() { runtime.Clear(); }
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }
    void Invoke(T value) const;
};

// Calls persistent calls with `dynamicArgument` where a call has no fixed argument (logged when the
// target or the method is missing).
void InvokePersistentCalls(const std::vector<PersistentEvent::Call>& calls, const std::string& dynamicArgument);

template <class T>
void ValueEvent<T>::Invoke(T value) const {
    InvokePersistentCalls(calls, ArgumentText(value));
    runtime.Invoke(value);
}

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    // Interactable itself and not under a canvas group that forbids interaction.
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }
    void SetInteractable(bool v) { interactable = v; }
};

class Button : public Selectable, public IPointerClickHandler {
public:
    PersistentEvent onClick;

    // What a tap does: fires onClick when the button is active and interactable.
    void Press();
    void OnPointerClick(PointerEventData&) override { Press(); }
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;  // a new toggle starts on, as the engine's does
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;  // the check mark, shown while on
    ValueEvent<bool> onValueChanged;

    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    // Moves the toggle to another group (or none); joining while on turns the group's others off.
    void SetGroup(ToggleGroup* newGroup) { SetToggleGroup(newGroup, true); }

    void OnPointerClick(PointerEventData&) override { InternalToggle(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMember);
    void InternalToggle();
    void PlayEffect();
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns every other member off (notifying them when `sendCallback`).
    void NotifyToggleOn(Toggle* on, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    void EnsureValidState();
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    std::vector<Ref<Toggle>> toggles_;
    void Prune();
};

}  // namespace platform::ui

namespace platform {
template <class T>
struct FieldCodec<ui::ValueEvent<T>> {
    static void Read(ui::ValueEvent<T>& v, const Json& j, LoadContext& ctx) {
        PersistentEvent e;
        FieldCodec<PersistentEvent>::Read(e, j, ctx);
        v.calls = std::move(e.calls);
    }
    static Json Write(const ui::ValueEvent<T>& v) {
        PersistentEvent e;
        e.calls = v.calls;
        return FieldCodec<PersistentEvent>::Write(e);
    }
    static void Copy(const ui::ValueEvent<T>& src, ui::ValueEvent<T>& dst, const CloneContext& ctx) {
        PersistentEvent a, b;
        a.calls = src.calls;
        FieldCodec<PersistentEvent>::Copy(a, b, ctx);
        dst.calls = std::move(b.calls);
    }
};
}  // namespace platform
