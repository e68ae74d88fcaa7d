#pragma once
// A flow layout: places the active direct children left to right and wraps them into rows `gridWidth` wide,
// then sets its own height to cover them. It lays out only when asked (`UpdateLayout`), two frame ends later,
// so that cells made this frame have their sizes.
//
// Rows: a child wraps when its width is more than the room left; the row below starts `spacing.y` under the
// last child placed (its height, not the row's tallest). A child of width 0 or less counts as `gridWidth`
// wide, so it sits alone on its row. `padding.right` is not used.
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace Tavimo::UI {

class MixedLayoutGroup : public platform::Component {
public:
    platform::Vector2 spacing{};           // x between items, y between rows
    platform::ui::RectOffset padding;
    float gridWidth = 0;                   // the canvas's reference width unless scene data sets it

    // Takes `gridWidth` from the reference resolution of the canvas scaler above, when there is one.
    void Awake() override;
    // Starts the re-layout.
    void UpdateLayout();
    // The rectangle's width, or `gridWidth` when that is 0 or less (or there is no rectangle).
    float GetGameObjectWidth(const platform::ui::RectTransform* rect) const;

    platform::Task Resize();
    // The placement itself, without the waits.
    void LayOutNow();

    static void Register();
};

}  // namespace Tavimo::UI
