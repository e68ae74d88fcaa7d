#pragma once
// Whether a touch lands on the user interface rather than on the 3D view behind it.
#include "frame/Singletons.h"
#include "platform/Math.h"

namespace platform::ui {
class Canvas;
}

namespace QFrame {

class ClickIsOverUI : public Singleton<ClickIsOverUI> {
public:
    // The event system has that pointer or finger over a user-interface element now.
    bool IsPointerOverUIObject(int fingerID) const;
    // A hit test at the screen position against every canvas finds at least one element.
    bool IsPointerOverUIObject(platform::Vector2 screenPosition) const;
    // The same against one canvas only (none: nothing is hit).
    bool IsPointerOverUIObject(platform::ui::Canvas* canvas, platform::Vector2 screenPosition) const;
};

}  // namespace QFrame
