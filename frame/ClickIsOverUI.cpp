/*
 * Answers whether a pointer or a screen position hits the user interface by asking the event
 * system afresh on each call, with no state kept here.
 */
#include "frame/ClickIsOverUI.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace QFrame {

bool ClickIsOverUI::IsPointerOverUIObject(int fingerID) const {
    return platform::ui::EventSystem::IsPointerOverGameObject(fingerID);
}

bool ClickIsOverUI::IsPointerOverUIObject(platform::Vector2 screenPosition) const {
    return !platform::ui::EventSystem::RaycastAll(screenPosition).empty();
}

bool ClickIsOverUI::IsPointerOverUIObject(platform::ui::Canvas* canvas, platform::Vector2 screenPosition) const {
    // Without this test a null canvas would be handed on to RaycastAll.
    if (!canvas) return false;
    return !platform::ui::EventSystem::RaycastAll(screenPosition, canvas).empty();
}

}  // namespace QFrame
