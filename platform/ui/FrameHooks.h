#pragma once
// Private to the platform layer (ui, audio, recording): per-boot frame hooks. The engine forgets its hooks
// on shutdown; the token captured by the hook expires with it, so the next use after a new boot adds the
// hook again.
#include <functional>
#include <memory>

#include "platform/Engine.h"

namespace platform::ui::detail {

// Adds `fn` at `phase` unless the hook kept in `token` is still installed; returns true when it added it
// (a new boot: the caller may forget its state from the previous one).
inline bool EnsureFrameHook(std::weak_ptr<int>& token, FramePhase phase, std::function<void()> fn) {
    if (!token.expired()) return false;
    auto alive = std::make_shared<int>(0);
    token = alive;
    Engine::AddFrameHook(phase, [alive, fn = std::move(fn)] { fn(); });
    return true;
}

}  // namespace platform::ui::detail
