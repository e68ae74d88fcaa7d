/*
 * Answers tracking queries from the AR session's state and turns each tap or drag into a log line
 * and a stored record. Awake and OnDestroy bracket the adapter's membership in the session.
 */
#include "ar/ScriptedARAdapter.h"

#include <fmt/format.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/ar/ArSession.h"

namespace Tavimo::AR {

using platform::ar::ArSession;

void ScriptedARAdapter::Awake() {
    ARAdapter::Awake();
    // The flag pairs one Join with one Leave: a repeated Awake does not join twice, and OnDestroy
    // without a prior Awake does not leave.
    if (!joined_) {
        ArSession::Join();
        joined_ = true;
    }
}

void ScriptedARAdapter::OnDestroy() {
    if (joined_) ArSession::Leave();
    joined_ = false;
    ARAdapter::OnDestroy();
}

bool ScriptedARAdapter::IsTracking() { return ArSession::SceneTracked(); }

void ScriptedARAdapter::OnClick(platform::Vector2 position) {
    platform::Log::Info(fmt::format("ScriptedARAdapter: tap at ({}, {})", position.x, position.y));
    // The frame number lets a reader of the records tell inputs of one frame from those of later
    // ones.
    inputs_.push_back({InputKind::Click, position, platform::Time::frameCount()});
}

void ScriptedARAdapter::OnDragStart() {
    platform::Log::Info("ScriptedARAdapter: drag start");
    inputs_.push_back({InputKind::DragStart, {}, platform::Time::frameCount()});
}

void ScriptedARAdapter::OnDrag(platform::Vector2 deltaPosition) {
    platform::Log::Info(fmt::format("ScriptedARAdapter: drag by ({}, {})", deltaPosition.x, deltaPosition.y));
    inputs_.push_back({InputKind::Drag, deltaPosition, platform::Time::frameCount()});
}

void ScriptedARAdapter::OnDragEnd() {
    platform::Log::Info("ScriptedARAdapter: drag end");
    inputs_.push_back({InputKind::DragEnd, {}, platform::Time::frameCount()});
}

void ScriptedARAdapter::Register() { platform::TypeRegistry::Register<ScriptedARAdapter, ARAdapter>("ScriptedARAdapter"); }

}  // namespace Tavimo::AR
