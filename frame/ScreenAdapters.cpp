/*
 * Fits interface elements, cameras and a background image to the screen size; the work is done in
 * Start, so later size changes are not followed. The notch adapters share one path: the size tests
 * of IPhoneXAdapter go through ScreenIs, which also asks NotchPlatform. AnyNotch steers the height
 * and background adapters, ReferenceNotch the two that copy from a reference. Camera3DScale
 * compares width-to-height ratios instead and has no platform test.
 */
#include "frame/ScreenAdapters.h"

#include "frame/ComponentExtensions.h"
#include "frame/Format.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

using platform::App;
using platform::Log;
using QFrame::ToText;

namespace Tavimo::UI {

namespace {

bool NotchPlatform() {
    const platform::RuntimePlatform p = App::platform();
    return p == platform::RuntimePlatform::IPhonePlayer || p == platform::RuntimePlatform::OSXEditor;
}

// Both numbers must match exactly and in this order: 1125x2436 passes for IsIPhoneX, while the
// same screen turned to 2436x1125 does not.
bool ScreenIs(int width, int height) {
    return NotchPlatform() && App::screenWidth() == width && App::screenHeight() == height;
}

}  // namespace

bool IPhoneXAdapter::IsIPhoneX() { return ScreenIs(SCREEN_WIDTH, SCREEN_HEIGHT); }

bool IPhoneXAdapter::IsIPhoneXR() {
    // AnyNotch and ReferenceNotch stop at the first match, so this line is not logged through them
    // when IsIPhoneX already holds.
    Log::Info("Screen.width = " + std::to_string(App::screenWidth()) + "Screen.height == " + std::to_string(App::screenHeight()));
    return ScreenIs(XR_SCREEN_WIDTH2, XR_SCREEN_HEIGHT2);
}

bool IPhoneXAdapter::IsIPhoneXSMAX() { return ScreenIs(XS_MAXSCREEN_WIDTH, XS_MAXSCREEN_HEIGHT); }

bool IPhoneXAdapter::IsIPhone11() { return ScreenIs(IPHONE11_WIDTH, IPHONE11_HEIGHT); }

void IPhoneXAdapter::Start() {
    if (!AnyNotch()) return;
    platform::ui::RectTransform* rect = ComponentExtensions::rectTransform(this);
    if (!rect) {
        Log::Error("RectTransform is missing!");
        return;
    }
    // Added to the element's own size, not assigned, so a second run would add EXTRA_HEIGHT again.
    rect->sizeDelta.y += static_cast<float>(EXTRA_HEIGHT);
}

void IPhoneXAdapter::Register() {
    platform::TypeRegistry::Register<IPhoneXAdapter>("Tavimo.UI.IPhoneXAdapter").Field("EXTRA_HEIGHT", &IPhoneXAdapter::EXTRA_HEIGHT);
}

void IPhoneXBGAdapter::Start() {
    auto* image = GetComponent<platform::ui::Image>();
    if (!image) return;
    // One of the two sprites is assigned in either case, so the sprite the image had before is
    // replaced on ordinary screens too.
    image->sprite = IPhoneXAdapter::AnyNotch() ? IphoneXBg : NormalBg;
}

void IPhoneXBGAdapter::Register() {
    platform::TypeRegistry::Register<IPhoneXBGAdapter>("Tavimo.UI.IPhoneXBGAdapter")
        .Field("NormalBg", &IPhoneXBGAdapter::NormalBg)
        .Field("IphoneXBg", &IPhoneXBGAdapter::IphoneXBg);
}

void IPhoneXReferenceAdapter::Start() {
    platform::ui::RectTransform* ref = reference.get();
    // Logged before the notch test, so a missing reference shows up on any device, not just on a
    // notched one. The return for it comes later, after the element's own rectangle has been
    // checked.
    if (!ref) Log::Error("Reference is missing!");
    if (!IPhoneXAdapter::ReferenceNotch()) return;
    platform::ui::RectTransform* rect = ComponentExtensions::rectTransform(this);
    if (!rect) {
        Log::Error("RectTransform is missing!");
        return;
    }
    if (!ref) return;
    // Position and size are measured against the anchors and pivot, so all five values are copied
    // together; leaving one out would put the same numbers in another place.
    rect->pivot = ref->pivot;
    rect->anchorMin = ref->anchorMin;
    rect->anchorMax = ref->anchorMax;
    rect->anchoredPosition = ref->anchoredPosition;
    rect->sizeDelta = ref->sizeDelta;
}

void IPhoneXReferenceAdapter::Register() {
    platform::TypeRegistry::Register<IPhoneXReferenceAdapter>("Tavimo.UI.IPhoneXReferenceAdapter")
        .Field("reference", &IPhoneXReferenceAdapter::reference);
}

void IPhoneXReferenceY::Start() {
    platform::ui::RectTransform* ref = reference.get();
    if (!ref) Log::Error("Reference is missing!");
    if (!IPhoneXAdapter::ReferenceNotch()) return;
    platform::ui::RectTransform* rect = ComponentExtensions::rectTransform(this);
    if (!rect) {
        Log::Error("RectTransform is missing!");
        return;
    }
    if (!ref) return;
    // Only y is taken. The element keeps its own x, anchors and pivot, so the copied y is measured
    // from the element's anchors, and the two line up only when their vertical anchoring agrees.
    rect->anchoredPosition = {rect->anchoredPosition.x, ref->anchoredPosition.y};
}

void IPhoneXReferenceY::Register() {
    platform::TypeRegistry::Register<IPhoneXReferenceY>("Tavimo.UI.IPhoneXReferenceY").Field("reference", &IPhoneXReferenceY::reference);
}

}  // namespace Tavimo::UI

namespace XFramework::UI {

void Camera3DScale::Start() {
    const int width = App::screenWidth(), height = App::screenHeight();
    // Both design sizes must be set to nonzero values before Start, because the ratios computed
    // here divide the camera values below.
    initAspectRatio = designWidth / designHeight;
    infactAspectRatio = static_cast<float>(width) / static_cast<float>(height);
    // A camera assigned beforehand wins; otherwise the one on this object is used.
    if (!myCamera) myCamera = GetComponent<platform::Camera>();
    Log::Warning("Scree Size => {0} {1}" + std::to_string(width) + "---" + std::to_string(height) + "initAspectRatio:" +
                 ToText(initAspectRatio) + "infactAspectRatio" + ToText(infactAspectRatio));
    platform::Camera* camera = myCamera.get();
    if (!camera) {
        Log::Error("Camera is missing!");
        return;
    }
    const std::string name = gameObject()->name();
    if (isOrthographic) {
        // On a narrower screen the size grows so that the visible width stays. A 1080x1920 design
        // has ratio 0.5625 and a 1080x2400 screen 0.45, so size 5 becomes 0.5625 * 5 / 0.45 =
        // 6.25. Width follows size times ratio, and 5 * 0.5625 equals 6.25 * 0.45.
        camera->orthographicSize = initAspectRatio < infactAspectRatio
                                       ? initOrthographicSize
                                       : initAspectRatio * initOrthographicSize / infactAspectRatio;
        Log::Info(name + " orthographicSize=" + ToText(camera->orthographicSize));
    } else {
        if (initAspectRatio > infactAspectRatio) {
            camera->fieldOfView = initFieldOfView;
            Log::Warning("10------");
        } else {
            // Taken on wider screens: design ratio 0.5625 on a 1536x2048 screen (0.75) turns a
            // field of view of 60 into 45. Equal ratios also come here, where the factor is 1 and
            // the value stays as designed.
            camera->fieldOfView = initAspectRatio * initFieldOfView / infactAspectRatio;
            Log::Warning("10------1111111");
        }
        Log::Info(name + ".fieldView =" + ToText(camera->fieldOfView));
    }
}

void Camera3DScale::Register() {
    platform::TypeRegistry::Register<Camera3DScale>("XFramework.UI.Camera3DScale")
        .Field("isOrthographic", &Camera3DScale::isOrthographic)
        .Field("designWidth", &Camera3DScale::designWidth)
        .Field("designHeight", &Camera3DScale::designHeight)
        .Field("initFieldOfView", &Camera3DScale::initFieldOfView)
        .Field("initOrthographicSize", &Camera3DScale::initOrthographicSize)
        .Field("myCamera", &Camera3DScale::myCamera);
}

}  // namespace XFramework::UI

void ScaleBackGroundSize::Start() {
    platform::ui::Image* image = bg_image.get();
    if (!image) {
        Log::Error("bg_image is missing!");
        return;
    }
    auto* rect = image->GetComponent<platform::ui::RectTransform>();
    if (!rect) return;
    // The screen width serves for both sides, so a 1080x1920 screen gives 1080 by 1080. The pixel
    // count goes into sizeDelta as it is, with no canvas scale applied.
    const auto side = static_cast<float>(App::screenWidth());
    rect->sizeDelta = {side, side};
}

void ScaleBackGroundSize::Register() {
    platform::TypeRegistry::Register<ScaleBackGroundSize>("ScaleBackGroundSize").Field("bg_image", &ScaleBackGroundSize::bg_image);
}

namespace ScreenAdapters {

// Single entry point for registering the components above; a new adapter has to be added here to
// be registered with them.
void Register() {
    Tavimo::UI::IPhoneXAdapter::Register();
    Tavimo::UI::IPhoneXBGAdapter::Register();
    Tavimo::UI::IPhoneXReferenceAdapter::Register();
    Tavimo::UI::IPhoneXReferenceY::Register();
    XFramework::UI::Camera3DScale::Register();
    ScaleBackGroundSize::Register();
}

}  // namespace ScreenAdapters
