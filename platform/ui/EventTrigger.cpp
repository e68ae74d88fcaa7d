/*
 * Registers the six pointer events under their member names, which ties each name found in scene
 * data to the event that the matching handler invokes.
 */
#include "platform/ui/EventTrigger.h"

namespace platform::ui {

void EventTrigger::Register() {
    TypeRegistry::Register<EventTrigger>("EventTrigger")
        .Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp)
        .Field("onPointerClick", &EventTrigger::onPointerClick)
        .Field("onBeginDrag", &EventTrigger::onBeginDrag)
        .Field("onDrag", &EventTrigger::onDrag)
        .Field("onEndDrag", &EventTrigger::onEndDrag);
}

}  // namespace platform::ui
