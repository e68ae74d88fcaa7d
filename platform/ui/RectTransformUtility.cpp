/*
 * Turns a screen point into a rect's own space by inverting the rect's screen placement.
 */
#include "platform/ui/RectTransformUtility.h"

namespace platform::ui {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera*,
                                                              Vector2& local) {
    if (!rect || rect->IsDestroyed()) return false;
    const Placement2D p = rect->LocalToScreen();
    // Inverse would answer 0 on such an axis, which looks like a real pivot coordinate.
    if (p.scale.x == 0 || p.scale.y == 0) return false;
    local = p.Inverse(screen);
    return true;
}

}  // namespace platform::ui
