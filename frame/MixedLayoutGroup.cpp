#include "frame/MixedLayoutGroup.h"

#include <cmath>

#include "frame/ComponentExtensions.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::UI {

void MixedLayoutGroup::Awake() {
    if (auto* scaler = GetComponentInParent<platform::ui::CanvasScaler>()) gridWidth = scaler->referenceResolution.x;
}

void MixedLayoutGroup::UpdateLayout() { StartCoroutine(Resize()); }

float MixedLayoutGroup::GetGameObjectWidth(const platform::ui::RectTransform* rect) const {
    const float w = rect ? rect->rect().width : 0;
    return w <= 0 ? gridWidth : w;
}

platform::Task MixedLayoutGroup::Resize() {
    co_await platform::WaitEndOfFrame();
    co_await platform::WaitEndOfFrame();
    LayOutNow();
}

void MixedLayoutGroup::LayOutNow() {
    float x = static_cast<float>(padding.left);
    float y = -static_cast<float>(padding.top);
    platform::ui::RectTransform* last = nullptr;
    platform::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        platform::GameObject* child = t->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        auto* rect = child->GetComponent<platform::ui::RectTransform>();
        if (!rect) continue;  // not a user-interface element: nothing to place
        const float w = GetGameObjectWidth(rect);
        // x already holds the left padding and the gaps. With gridWidth 300, padding.left 10,
        // spacing.x 5 and children 100 wide, the pen stands at 10, 115, then 220; the third child
        // finds 80 left and wraps.
        if (w > gridWidth - x) {
            x = static_cast<float>(padding.left);
            y -= (last ? last->rect().height : 0) + spacing.y;
        }
        rect->anchoredPosition = {x, y};
        last = rect;
        x += w + spacing.x;
    }
    // Rows go down into negative y, hence the absolute value. With nothing placed the height is 0,
    // without padding.
    if (auto* own = ComponentExtensions::rectTransform(this))
        own->SetSizeWithCurrentAnchors(1, last ? std::fabs(last->anchoredPosition.y) + last->rect().height + padding.bottom : 0);
}

void MixedLayoutGroup::Register() {
    platform::TypeRegistry::Register<MixedLayoutGroup>("Tavimo.UI.MixedLayoutGroup")
        .Field("spacing", &MixedLayoutGroup::spacing)
        .Field("padding", &MixedLayoutGroup::padding)
        .Field("gridWidth", &MixedLayoutGroup::gridWidth)
        .Method("UpdateLayout", &MixedLayoutGroup::UpdateLayout);
}

}  // namespace Tavimo::UI
