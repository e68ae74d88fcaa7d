/*
 * Builds sprites, works out the natural size of images and combines the canvas groups above an
 * object. Sizes are computed on demand from the sprite or texture, and SetNativeSize writes them
 * into the RectTransform. The three group queries share one upward walk and differ only in what
 * they do with each group.
 */
#include "platform/ui/Graphics.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect area, Vector2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        s->name = texture->name;
        // The sprite has taken the texture's name by now, and its size is read here, because the
        // pointer is moved away below.
        if (area.width <= 0 || area.height <= 0) area = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    } else {
        area = {};
    }
    s->texture = std::move(texture);
    s->rect = area;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

void Image::SetFillAmount(float v) { fillAmount = Clamp01(v); }

// The root canvas's scaler decides, even for a graphic inside a nested canvas; without a canvas or
// scaler the value is 100.
static float ReferencePixelsPerUnit(const Graphic& g) {
    Canvas* c = g.canvas();
    RectTransform* r = g.rectTransform();
    if (r) c = r->rootCanvas();
    if (c)
        if (auto* s = c->GetComponent<CanvasScaler>()) return s->referencePixelsPerUnit;
    return 100;
}

Vector2 Image::PreferredSize() const {
    if (!sprite) return {};
    // A 200 pixel wide sprite at 50 pixels per unit with a reference of 100 gives k = 2, so 400
    // canvas units.
    float k = ReferencePixelsPerUnit(*this) / sprite->pixelsPerUnit;
    return {sprite->rect.width * k, sprite->rect.height * k};
}

void Image::SetNativeSize() {
    auto* r = rectTransform();
    if (!sprite || !r) return;
    Vector2 s = PreferredSize();
    // With both anchors at one point the parent's size adds nothing, so sizeDelta is the size
    // itself.
    r->anchorMax = r->anchorMin;
    r->sizeDelta = s;
}

Vector2 RawImage::PreferredSize() const {
    if (!texture) return {};
    return {texture->width() * uvRect.width, texture->height() * uvRect.height};
}

void RawImage::SetNativeSize() {
    auto* r = rectTransform();
    if (!texture || !r) return;
    r->anchorMax = r->anchorMin;
    r->sizeDelta = PreferredSize();
}

// Visits enabled groups from the object upwards until f returns false. A group that ignores its
// parents ends the walk only after the other groups on its own object were visited.
template <class F>
static bool WalkGroups(const GameObject* object, F f) {
    for (const GameObject* g = object; g;) {
        bool stop = false;
        for (auto* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!f(*group)) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
        Transform* p = g->transform().parent();
        g = p ? p->gameObject() : nullptr;
    }
    return true;
}

bool GroupsAllowInteraction(const GameObject* object) {
    return WalkGroups(object, [](const CanvasGroup& c) { return c.interactable; });
}

bool GroupsAllowRaycasts(const GameObject* object) {
    return WalkGroups(object, [](const CanvasGroup& c) { return c.blocksRaycasts; });
}

float GroupAlpha(const GameObject* object) {
    float a = 1;
    WalkGroups(object, [&](const CanvasGroup& c) {
        a *= c.alpha;
        return true;
    });
    return a;
}

}  // namespace platform::ui
