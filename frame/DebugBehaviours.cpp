/*
 * Implements a spinning object and a tuning panel, and registers them together with three
 * components that have no behaviour here. The panel's handlers take typed text, pass it through
 * Number and write the result straight to the AR camera or the background transform. Text that
 * fails to parse, or a missing target, ends the handler without a change.
 * DebugBehaviours::Register is the single entry that registers all five types.
 */
#include "frame/DebugBehaviours.h"

#include <cstdlib>
#include <optional>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

namespace {

// The whole text as a decimal number; none for anything else.
std::optional<float> Number(const std::string& text) {
    // Needed because strtof consumes nothing from an empty text, so the end test below would pass
    // and yield 0.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so the whole text counts only if it
    // stopped at the end: "0.5" and " 5" pass, while "5m" and "5 " give none.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

platform::Task ReportMissing(platform::Ref<Tavimo::UI::UIDebug> panel) {
    // The check runs a frame after Start. The panel may be gone by then, so the reference is
    // resolved after the wait and not before it.
    co_await platform::WaitFrame();
    Tavimo::UI::UIDebug* p = panel.get();
    if (!p) co_return;
    if (!p->bg) platform::Log::Error("bg is missing!");
    if (!p->arCamera) platform::Log::Error("AR camera is missing!");
}

}  // namespace

// The starting angle comes from the transform, which replaces any value that the registered field
// held before.
void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: a frame of 0.02 s
    // adds 2 degrees. All three angles are then written back, so a rotation set elsewhere after
    // Start is overwritten.
    angle.y += platform::Time::deltaTime() * 100.0f;
    transform()->SetEulerAngles(angle);
}

void Rotate::Register() { platform::TypeRegistry::Register<Rotate>("Rotate").Field("angle", &Rotate::angle); }

namespace Tavimo::UI {

void UIDebug::Start() { StartCoroutine(ReportMissing(platform::Ref<UIDebug>(this))); }

void UIDebug::OnUpdateCameraFar(const std::string& text) {
    if (auto v = Number(text); v && arCamera) arCamera->farClipPlane = *v;
}

void UIDebug::OnUpdateCameraNear(const std::string& text) {
    if (auto v = Number(text); v && arCamera) arCamera->nearClipPlane = *v;
}

void UIDebug::OnUpdateBGOffset(const std::string& text) {
    // Sets the whole local position, so x and y return to 0 whatever they were.
    if (auto v = Number(text); v && bg) bg->SetLocalPosition({0, 0, *v});
}

void UIDebug::OnUpdateBGScaleX(const std::string& text) {
    if (auto v = Number(text); v && bg) {
        // Reads the current scale first so that the other two axes keep their values; the Y and Z
        // handlers work the same way.
        platform::Vector3 s = bg->localScale();
        s.x = *v;
        bg->SetLocalScale(s);
    }
}

void UIDebug::OnUpdateBGScaleY(const std::string& text) {
    if (auto v = Number(text); v && bg) {
        platform::Vector3 s = bg->localScale();
        s.y = *v;
        bg->SetLocalScale(s);
    }
}

void UIDebug::OnUpdateBGScaleZ(const std::string& text) {
    if (auto v = Number(text); v && bg) {
        platform::Vector3 s = bg->localScale();
        s.z = *v;
        bg->SetLocalScale(s);
    }
}

void UIDebug::Register() {
    platform::TypeRegistry::Register<UIDebug>("Tavimo.UI.UIDebug")
        .Field("bg", &UIDebug::bg)
        .Field("arCamera", &UIDebug::arCamera)
        .Method("OnUpdateCameraFar", &UIDebug::OnUpdateCameraFar)
        .Method("OnUpdateCameraNear", &UIDebug::OnUpdateCameraNear)
        .Method("OnUpdateBGOffset", &UIDebug::OnUpdateBGOffset)
        .Method("OnUpdateBGScaleX", &UIDebug::OnUpdateBGScaleX)
        .Method("OnUpdateBGScaleY", &UIDebug::OnUpdateBGScaleY)
        .Method("OnUpdateBGScaleZ", &UIDebug::OnUpdateBGScaleZ);
}

}  // namespace Tavimo::UI

void Ball::Register() { platform::TypeRegistry::Register<Ball>("Ball"); }

void NewBehaviourScript::Register() { platform::TypeRegistry::Register<NewBehaviourScript>("NewBehaviourScript"); }

void DoubleScenario::Register() {
    platform::TypeRegistry::Register<DoubleScenario>("DoubleScenario")
        .Field("L_boyAnimation", &DoubleScenario::L_boyAnimation)
        .Field("L_girlAnimation", &DoubleScenario::L_girlAnimation)
        .Field("R_girlAnimation", &DoubleScenario::R_girlAnimation)
        .Field("R_boyAnimation", &DoubleScenario::R_boyAnimation)
        .Field("sceneObj", &DoubleScenario::sceneObj);
}

namespace DebugBehaviours {

void Register() {
    Rotate::Register();
    Tavimo::UI::UIDebug::Register();
    Ball::Register();
    NewBehaviourScript::Register();
    DoubleScenario::Register();
}

}  // namespace DebugBehaviours
