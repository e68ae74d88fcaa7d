/*
 * Moves, scales, turns and mirrors one sticker under the pointer, and passes its handles between
 * the frame and the layer around it. A drag needs SelectCurentSticker first, which stores the gap
 * between frame and pointer that OnStickerDarg adds back. ScaleOrRotation puts the corner handle
 * on the layer, stores the new scale in `l`, then calls SetRotation and SetImagesScale, which both
 * read `l`. A sticker restored by InitStickerStatus has `isStart` set, which makes Start leave its
 * placement alone.
 */
#include "media/StickerOpreation.h"

#include <cmath>

#include "frame/Help.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace PhotoBooth {

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using platform::ui::RectTransform;

namespace {

constexpr float kPi = 3.14159265358979f;

RectTransform* RectOf(const platform::Component* c) { return c ? c->GetComponent<RectTransform>() : nullptr; }

// Switches the whole object of the image, children included, whereas SetEnabled on ItemImage
// affects only that component and leaves the picture under the frame active.
void SetShown(const platform::Ref<platform::ui::Image>& image, bool shown) {
    if (image) image->gameObject()->SetActive(shown);
}

}  // namespace

Vector2 PointerScreenPosition() {
    if (platform::Input::touchCount() > 0) return platform::Input::GetTouch(0).position;
    return platform::Input::mousePosition();
}

void ReparentKeepingPlace(RectTransform& rect, Transform& newParent) {
    Transform* t = rect.transform();
    // Already under that parent means nothing to convert, so repeated calls during a drag cost
    // little and add no rounding drift.
    if (!t || t->parent() == &newParent) return;
    // Place and rotation must be taken before SetParent, because afterwards both are worked out
    // from the new parent.
    const platform::ui::Placement2D before = rect.LocalToScreen();
    const Quaternion worldRotation = t->rotation();
    if (!t->SetParent(&newParent, false)) return;
    t->SetRotation(worldRotation);
    auto* parentRect = newParent.gameObject()->GetComponent<RectTransform>();
    // Without a rect on the new parent there is no layout space to convert into, so only the world
    // rotation is kept.
    if (!parentRect) return;
    const platform::ui::Placement2D p = parentRect->LocalToScreen();
    const Vector2 pivotInParent = p.Inverse(before.offset);
    // What remains after subtracting the anchored position is the share that the anchors give
    // under the new parent. Taking it off the wanted pivot leaves the anchored position to set.
    const Vector2 base = rect.localPivotPosition() - rect.anchoredPosition;
    rect.anchoredPosition = pivotInParent - base;
    const Vector3 s = t->localScale();
    // The local scale is the old screen scale divided by that of the parent: 3 on the screen under
    // a parent at 1.5 becomes 2. An axis on which the parent has zero scale keeps its local value,
    // which avoids a division by zero.
    t->SetLocalScale({p.scale.x != 0 ? before.scale.x / p.scale.x : s.x, p.scale.y != 0 ? before.scale.y / p.scale.y : s.y, s.z});
}

// The cached rect wins, then the one on ItemImage, then the one on this object. If ItemImage is
// set but has no rect the result is null; the own rect is not tried.
RectTransform* StickerOpreation::frameRect() const {
    if (wheelRect) return wheelRect.get();
    if (ItemImage) return RectOf(ItemImage.get());
    return GetComponent<RectTransform>();
}

// ---- start-up layout

void StickerOpreation::Start() {
    if (isStart) return;
    isFlip = false;
    // Cached here so that later calls skip the lookup. A restored sticker returns above and goes
    // on using the fallbacks of frameRect().
    wheelRect = frameRect();
    RectTransform* frame = wheelRect.get();
    if (!frame) {
        platform::Log::Error("StickerOpreation frame rect is missing!");
        return;
    }
    frame->anchoredPosition = {0, 0};
    // At scale 1 a 100-unit frame would be 100 wide; this factor makes it 30% of the screen width.
    // A width of 1080 gives 10.8 * 0.3 = 3.24, so 324 units.
    startScale = static_cast<float>(platform::App::screenWidth()) / 100.0f * 0.3f;
    transform()->SetLocalScale({startScale, startScale, 1});
    if (RectTransform* corner = RectOf(ScaleOrRotionImage.get())) {
        const float w = frame->sizeDelta.x;
        // Half the width to the right and half the width down: the lower right corner of a square
        // frame. SetRotation counts on this corner for its angles.
        corner->anchoredPosition = {frame->anchoredPosition.x + w / 2, frame->anchoredPosition.y - w / 2};
    }
    ContentImageShowAinamtion();
    lastDis = 0;
    isZoom = false;
}

void StickerOpreation::ContentImageShowAinamtion() {
    if (!animator) return;
    animator->SetEnabled(true);
    StartCoroutine(RemoveAnimatorLater());
}

platform::Task StickerOpreation::RemoveAnimatorLater() {
    // The animator is tested again after the wait, since the reference may have become empty in
    // that second.
    co_await platform::WaitSeconds(1.0);
    RemoveAnimator();
}

void StickerOpreation::RemoveAnimator() {
    if (animator) animator->SetEnabled(false);
}

// ---- booth calls

void StickerOpreation::SetContentImage(std::shared_ptr<platform::ui::Sprite> sprite) {
    if (ContenetImage) ContenetImage->sprite = std::move(sprite);
}

void StickerOpreation::InitStickerStatus(Vector2 pos, float rotation, float scale, bool flip) {
    const float w = static_cast<float>(platform::App::screenWidth());
    // Position and scale are both multiplied by screen height over width: at 1080 x 1920 the
    // factor is 1.78, so x = 90 lands at 160 and scale 3 becomes 5.33. A width of 0 falls back to
    // 1.
    const float a = w > 0 ? static_cast<float>(platform::App::screenHeight()) / w : 1;
    if (RectTransform* frame = frameRect()) frame->anchoredPosition = pos * a;
    transform()->SetLocalEulerAngles({0, 0, rotation});
    transform()->SetLocalScale({a * scale, a * scale, 1});
    if (ContenetImage) ContenetImage->transform()->SetLocalScale({flip ? -1.0f : 1.0f, 1, 1});
    isStart = true;
}

// The two flags are independent and both mean shown when true: `bol` for the three handles,
// `ishideImage` for the frame image.
void StickerOpreation::HideEditImages(bool bol, bool ishideImage) {
    SetShown(ScaleOrRotionImage, bol);
    SetShown(CloseImage, bol);
    SetShown(FlipImage, bol);
    if (ItemImage) ItemImage->SetEnabled(ishideImage);
}

// ---- pointer operations

Vector2 StickerOpreation::GetMouseVector() const {
    const float w = static_cast<float>(platform::App::screenWidth());
    const float h = static_cast<float>(platform::App::screenHeight());
    const Vector2 p = PointerScreenPosition();
    // The origin is w/2 below the top edge. At 1080 x 1920 that is the screen point (540, 1380),
    // which gives (0, 0).
    return {p.x - w / 2, p.y - h + w / 2};
}

void StickerOpreation::SelectCurentSticker() {
    RectTransform* frame = frameRect();
    if (!frame) return;
    currentSelfVector2 = frame->anchoredPosition;
    const Vector2 pointer = GetMouseVector();
    // With the frame at (100, 50) and the pointer at (80, 40) the gap is (20, 10). When the
    // pointer reaches (90, 40) the drag puts the frame at (110, 50), so the sticker does not jump
    // to the pointer.
    temp_X = currentSelfVector2.x - pointer.x;
    temp_Y = currentSelfVector2.y - pointer.y;
    if (CallBackSelectSticker) CallBackSelectSticker(this);
}

void StickerOpreation::OnStickerDarg() {
    RectTransform* frame = frameRect();
    if (!frame) return;
    SetImagesParent(true);
    if (ItemImage) ItemImage->SetEnabled(true);
    frame->anchoredPosition = GetMouseVector() + Vector2{temp_X, temp_Y};
}

void StickerOpreation::ScaleOrRotation() {
    RectTransform* frame = frameRect();
    RectTransform* corner = RectOf(ScaleOrRotionImage.get());
    if (!frame || !corner) return;
    Transform* layer = frame->transform()->parent();
    // On the layer the handle's anchored position is in the same space as the frame's, so the two
    // can be subtracted, and scaling or turning the frame no longer carries the handle along.
    if (layer) SetImagesParent(layer);
    const Vector2 p = frame->anchoredPosition;
    const Vector2 q = corner->anchoredPosition;
    corner->anchoredPosition = GetMouseVector();
    const float dx = q.x - p.x, dy = q.y - p.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // d is half the diagonal of a square and this is its side over 100. A handle 100 right and 100
    // below the centre gives d = 141.4, a side of 200 and a scale of 2.
    const float next = 2.0f * std::sqrt(d * d / 2.0f) / 100.0f;
    // A handle on the centre leaves nothing to scale by.
    if (!(next > 0) || !std::isfinite(next)) return;
    // `l` has to be set before the two calls below, and it stays positive; SetRotation puts the
    // sign on the frame's scale.
    l = next;
    transform()->SetLocalScale({l, l, l});
    SetRotation();
    SetImagesScale();
}

void StickerOpreation::SetRotation() {
    RectTransform* frame = frameRect();
    RectTransform* corner = RectOf(ScaleOrRotionImage.get());
    if (!frame || !corner) return;
    wheelCenter = frame->anchoredPosition;
    touchPos = corner->anchoredPosition;
    const float dx = touchPos.x - wheelCenter.x, dy = touchPos.y - wheelCenter.y;
    const float alpha = std::atan2(dy, dx) * 180.0f / kPi;
    float angle;
    // Both branches turn the frame by alpha + 45 in effect, which is 0 with the handle at the
    // lower right. On the right side the negative x and y scale is itself half a turn, so the
    // angle is 180 less: alpha = -45 gives -180, stored as 180, and the frame stands upright.
    // Scale sign and angle must therefore be changed together.
    if (dx < 0) {
        transform()->SetLocalScale({l, l, l});
        angle = alpha + 45.0f;
    } else {
        transform()->SetLocalScale({-l, -l, l});
        angle = alpha - 135.0f;
    }
    angle = std::fmod(angle, 360.0f);
    if (angle < 0) angle += 360.0f;
    transform()->SetEulerAngles({0, 0, angle});
}

void StickerOpreation::SetImagesScale() {
    if (!(l > 0)) return;
    for (auto* img : {CloseImage.get(), FlipImage.get()})
        if (img) img->transform()->SetLocalScale({startScale / l, startScale / l, 1 / l});
}

void StickerOpreation::DelSticker() {
    platform::Log::Error("StickerOpreation::DelSticker");
    if (!DelSelfAction) return;
    // The corner handle may still be on the layer. It is brought back under the frame first, so
    // that the callback receives the sticker with its handles.
    SetImagesParent(true);
    DelSelfAction(gameObject());
}

void StickerOpreation::FlipContentImage() {
    if (ContenetImage) {
        Transform* t = ContenetImage->transform();
        Vector3 s = t->localScale();
        t->SetLocalScale({-s.x, s.y, s.z});
    }
    isFlip = !isFlip;
}

// ---- handles

void StickerOpreation::SetImagesParent(bool bol) {
    RectTransform* frame = frameRect();
    if (!frame) return;
    for (auto* img : {ScaleOrRotionImage.get(), CloseImage.get(), FlipImage.get()})
        if (RectTransform* r = RectOf(img)) ReparentKeepingPlace(*r, *frame->transform());
    if (!bol)
        if (Transform* layer = frame->transform()->parent())
            if (RectTransform* corner = RectOf(ScaleOrRotionImage.get())) ReparentKeepingPlace(*corner, *layer);
}

void StickerOpreation::SetImagesParent(Transform* parentTransform) {
    RectTransform* frame = frameRect();
    if (!frame || !parentTransform) return;
    if (RectTransform* corner = RectOf(ScaleOrRotionImage.get())) ReparentKeepingPlace(*corner, *parentTransform);
    for (auto* img : {CloseImage.get(), FlipImage.get()})
        if (RectTransform* r = RectOf(img)) ReparentKeepingPlace(*r, *frame->transform());
}

// Unlike HideEditImages this also moves the handles, and the frame image ends up enabled for
// either value.
void StickerOpreation::SelfHideEditImages(bool bol) {
    SetImagesParent(bol);
    SetShown(ScaleOrRotionImage, bol);
    SetShown(CloseImage, bol);
    SetShown(FlipImage, bol);
    if (ItemImage) ItemImage->SetEnabled(true);
}

void StickerOpreation::SetContentImageFlip(bool bol) {
    platform::Log::Error(std::string("StickerOpreation::SetContentImageFlip ") + (bol ? "True" : "False"));
    if (ContenetImage) ContenetImage->transform()->SetLocalScale({bol ? -1.0f : 1.0f, 1, 1});
}

void StickerOpreation::LoadContentImageWithPath(const std::string& imagePath) {
    std::shared_ptr<platform::Texture2D> tex;
    try {
        // A loading error is logged and the current picture stays.
        tex = Help::LoadExistsImageWithPath(imagePath);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("StickerOpreation::LoadContentImageWithPath ") + e.what());
        return;
    }
    SetContentImage(platform::ui::Sprite::Create(tex));
}

int StickerOpreation::isEnlarge(Vector2 oP1, Vector2 oP2, Vector2 nP1, Vector2 nP2) {
    auto len = [](Vector2 a, Vector2 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); };
    // Old distance minus new, so spreading is negative: from 100 to 110 gives -10 and returns 1. A
    // change of exactly 5 either way still counts as none.
    const float change = len(oP1, oP2) - len(nP1, nP2);
    if (change < -5) return 1;
    if (change > 5) return 2;
    return 3;
}

// Template data and controls refer to these strings, so renaming a member must not change them.
// The callbacks, `wheelRect` and `l` are not registered and are set by code at run time.
void StickerOpreation::Register() {
    platform::TypeRegistry::Register<StickerOpreation>("StickerOpreation")
        .Field("ItemImage", &StickerOpreation::ItemImage)
        .Field("ScaleOrRotionImage", &StickerOpreation::ScaleOrRotionImage)
        .Field("CloseImage", &StickerOpreation::CloseImage)
        .Field("FlipImage", &StickerOpreation::FlipImage)
        .Field("ContenetImage", &StickerOpreation::ContenetImage)
        .Field("isFlip", &StickerOpreation::isFlip)
        .Field("animator", &StickerOpreation::animator)
        .Field("isStart", &StickerOpreation::isStart)
        .Field("distance", &StickerOpreation::distance)
        .Method("SelectCurentSticker", &StickerOpreation::SelectCurentSticker)
        .Method("OnStickerDarg", &StickerOpreation::OnStickerDarg)
        .Method("ScaleOrRotation", &StickerOpreation::ScaleOrRotation)
        .Method("DelSticker", &StickerOpreation::DelSticker)
        .Method("FlipContentImage", &StickerOpreation::FlipContentImage);
}

}  // namespace PhotoBooth
