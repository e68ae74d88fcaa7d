#pragma once
// The platform's user-interface state: placement, canvases, graphics, controls, layout, scrolling, tweens
// and pointer input. Everything is plain state on components; drawing is the renderer's.
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tween.h"

namespace platform::ui {

// Registers the UI component types with their fields and methods, and the sprite loader of the built-in
// resources (a texture at the path, whole). Called by RegisterPlatformTypes at every boot.
void RegisterUiTypes();

}  // namespace platform::ui
