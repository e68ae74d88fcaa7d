#pragma once
// Conversions between screen points and user-interface rectangles.
#include "platform/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

class RectTransformUtility {
public:
    // The screen point (pixels, bottom-left origin) as a point of `rect`'s own space (origin at its pivot).
    // `camera` is the camera of the rect's canvas (null for an overlay canvas); canvases here lie flat on
    // the screen, so it does not change the answer. False (`local` untouched) for no rect, or a rect whose
    // placement is squashed to nothing.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera* camera,
                                                   Vector2& local);
};

}  // namespace platform::ui
