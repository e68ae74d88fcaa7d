#pragma once
// Small lookups on components that several screens share.
#include "platform/Object.h"
#include "platform/ui/RectTransform.h"

namespace ComponentExtensions {

// The component's placement as a user-interface rectangle; null when it has none (or no component is given).
inline platform::ui::RectTransform* rectTransform(const platform::Component* component) {
    return component ? component->GetComponent<platform::ui::RectTransform>() : nullptr;
}

}  // namespace ComponentExtensions
