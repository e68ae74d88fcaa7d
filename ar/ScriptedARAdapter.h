#pragma once
// The adapter of AR scenes driven by the tracking stand-in's scripted timeline (platform/ar/ArSession.h):
// tracking holds exactly while the timeline's phase is tracked, so the avatar controller hides and shows
// the avatar on the timeline's schedule.
//
// Taps and drags: a real back end may use them to place or move content on a tracked plane; this adapter
// places nothing. It logs each one ("ScriptedARAdapter: tap at (x, y)", "drag start", "drag by (dx, dy)",
// "drag end") and keeps them in order in `inputs()` for tests; they never change tracking.
//
// The adapter joins the AR session while it lives, so a scene with this adapter and no other stand-in
// component still runs the timeline from the scene's load.
#include <vector>

#include "ar/ARAdapter.h"

namespace Tavimo::AR {

class ScriptedARAdapter : public ARAdapter {
public:
    enum class InputKind { Click, DragStart, Drag, DragEnd };
    struct Input {
        InputKind kind;
        platform::Vector2 value;  // the tap's position or the drag's movement; zero for the others
        int frame;
    };

    bool IsTracking() override;
    void OnClick(platform::Vector2 position) override;
    void OnDragStart() override;
    void OnDrag(platform::Vector2 deltaPosition) override;
    void OnDragEnd() override;

    const std::vector<Input>& inputs() const { return inputs_; }

    void Awake() override;
    void OnDestroy() override;

    static void Register();

private:
    std::vector<Input> inputs_;
    bool joined_ = false;
};

}  // namespace Tavimo::AR
