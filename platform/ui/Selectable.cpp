/*
 * Turns taps and value changes into events and keeps the toggles of a group consistent with each
 * other. SetIsOn runs Toggle::Set, which stores the value, lets an active group switch the other
 * members off through NotifyToggleOn, then updates the check mark and fires the event.
 * NotifyToggleOn comes back into Set for each other member, where the early return for an
 * unchanged value ends the recursion. A group acts only on registered toggles, so registration in
 * OnEnable has to come before any notification.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

#include "platform/Engine.h"

namespace platform::ui {

std::string ArgumentText(float v) { return fmt::format("{}", v); }
std::string ArgumentText(Vector2 v) { return fmt::format("({:.1f}, {:.1f})", v.x, v.y); }

bool ArgumentToBool(const std::string& text) { return text == "True" || text == "true" || text == "1"; }

// Unlike ArgumentToBool this trims and lowercases first, so " TRUE " gives true here but false
// there. Empty or all-blank text fails at the first search.
bool TryParseFlag(const std::string& text, bool& value) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string word = text.substr(first, last - first + 1);
    // The unsigned char cast matters: std::tolower is undefined for negative char values.
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word == "true") value = true;
    else if (word == "false") value = false;
    else return false;
    return true;
}

void InvokePersistentCalls(const std::vector<PersistentEvent::Call>& calls, const std::string& dynamicArgument) {
    PersistentEvent::InvokeCalls(calls, dynamicArgument);
}

bool Selectable::IsInteractable() const { return interactable && gameObject() && GroupsAllowInteraction(gameObject()); }

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- Toggle

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn == value) return;
    // Stored before the group is told: when the others switch off, AnyTogglesOn already sees this
    // one on and lets them go.
    isOn = value;
    ToggleGroup* g = group.get();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        // Switching off the last toggle that is on lands here too, and isOn goes back to true
        // before the event is sent.
        if (isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect();
    if (sendCallback) onValueChanged.Invoke(isOn);
}

void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMember) {
    if (ToggleGroup* old = group.get()) old->UnregisterToggle(this);
    if (setMember) group = newGroup;
    if (newGroup && IsActive()) newGroup->RegisterToggle(this);
    // Must follow RegisterToggle, since NotifyToggleOn rejects a toggle that is not a member.
    if (newGroup && isOn && IsActive()) newGroup->NotifyToggleOn(this);
}

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic.get()) g->rendererAlpha = isOn ? 1.0f : 0.0f;
}

void Toggle::OnEnable() {
    // Passing false leaves `group` as it is; the toggle only registers again, at the end of the
    // group's list.
    SetToggleGroup(group.get(), false);
    PlayEffect();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group.get()) g->UnregisterToggle(this);
}

// ---- ToggleGroup

void ToggleGroup::Prune() {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return !t; }), toggles_.end());
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    Prune();
    if (!t) return;
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return !r || r.get() == t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
    Prune();
    bool member = std::any_of(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return r.get() == on; });
    if (!member) {
        Log::Error("Toggle " + (on ? on->name() : std::string("(null)")) + " is not part of ToggleGroup " + name());
        return;
    }
    // Iterates a copy because listeners fired below may register or unregister toggles.
    auto snapshot = toggles_;
    for (auto& r : snapshot) {
        Toggle* t = r.get();
        if (!t || t == on) continue;
        if (sendCallback) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn) out.push_back(r.get());
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Without this, Set would turn the last toggle straight back on.
    allowSwitchOff = true;
    auto snapshot = toggles_;
    for (auto& r : snapshot)
        if (Toggle* t = r.get()) {
            if (sendCallback) t->SetIsOn(false);
            else t->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    Prune();
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
        // Not null, because Prune has just dropped the dead references.
        Toggle* first = toggles_.front().get();
        first->SetIsOn(true);
        NotifyToggleOn(first);
    }
    auto on = ActiveToggles();
    if (on.size() > 1) {
        // Registration order decides: with A off and B and C on, B stays and C is switched off.
        Toggle* keep = on.front();
        for (Toggle* t : on)
            if (t != keep) t->SetIsOn(false);
    }
}

}  // namespace platform::ui
