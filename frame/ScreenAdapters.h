#pragma once
// Screen adapters: components that fit user-interface elements and cameras to the screen, each once, when it
// starts.
//
// The notch tests hold only on an iPhone or in the desktop editor on macOS (never on Android or elsewhere),
// and only for a portrait screen of exactly one of four sizes; 828x1792 matches none, 827x1792 is the
// iPhone 11 test. The reference adapters react to the first three sizes only.
#include <memory>

#include "platform/Object.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace Tavimo::UI {

class IPhoneXAdapter : public platform::Component {
public:
    static constexpr int SCREEN_WIDTH = 1125, SCREEN_HEIGHT = 2436;
    static constexpr int XR_SCREEN_WIDTH2 = 750, XR_SCREEN_HEIGHT2 = 1624;
    static constexpr int XS_MAXSCREEN_WIDTH = 1242, XS_MAXSCREEN_HEIGHT = 2688;
    static constexpr int IPHONE11_WIDTH = 827, IPHONE11_HEIGHT = 1792;

    int EXTRA_HEIGHT = 0;  // layout units added to the element's height on a notched screen

    static bool IsIPhoneX();
    static bool IsIPhoneXR();  // also logs the screen size each time it is asked
    static bool IsIPhoneXSMAX();
    static bool IsIPhone11();
    static bool AnyNotch() { return IsIPhoneX() || IsIPhoneXR() || IsIPhoneXSMAX() || IsIPhone11(); }
    // The three sizes the reference adapters react to.
    static bool ReferenceNotch() { return IsIPhoneX() || IsIPhoneXR() || IsIPhoneXSMAX(); }

    void Start() override;
    static void Register();
};

class IPhoneXBGAdapter : public platform::Component {
public:
    static constexpr int SCREEN_WIDTH = IPhoneXAdapter::SCREEN_WIDTH, SCREEN_HEIGHT = IPhoneXAdapter::SCREEN_HEIGHT;
    static constexpr int XR_SCREEN_WIDTH2 = IPhoneXAdapter::XR_SCREEN_WIDTH2, XR_SCREEN_HEIGHT2 = IPhoneXAdapter::XR_SCREEN_HEIGHT2;
    static constexpr int XS_MAXSCREEN_WIDTH = IPhoneXAdapter::XS_MAXSCREEN_WIDTH;
    static constexpr int XS_MAXSCREEN_HEIGHT = IPhoneXAdapter::XS_MAXSCREEN_HEIGHT;
    static constexpr int IPHONE11_WIDTH = IPhoneXAdapter::IPHONE11_WIDTH, IPHONE11_HEIGHT = IPhoneXAdapter::IPHONE11_HEIGHT;

    std::shared_ptr<platform::ui::Sprite> NormalBg;
    std::shared_ptr<platform::ui::Sprite> IphoneXBg;

    void Start() override;
    static void Register();
};

// Copies the reference's placement (pivot, anchors, position, size) onto the element on a notched screen.
class IPhoneXReferenceAdapter : public platform::Component {
public:
    platform::Ref<platform::ui::RectTransform> reference;
    void Start() override;
    static void Register();
};

// Takes the reference's vertical position on a notched screen.
class IPhoneXReferenceY : public platform::Component {
public:
    platform::Ref<platform::ui::RectTransform> reference;
    void Start() override;
    static void Register();
};

}  // namespace Tavimo::UI

namespace XFramework::UI {

// Keeps the designed framing on other aspect ratios: an orthographic camera keeps its size on wider screens
// and grows on narrower ones; a perspective one keeps its field of view on narrower screens and narrows it
// on wider ones.
class Camera3DScale : public platform::Component {
public:
    bool isOrthographic = false;
    float designWidth = 0;
    float designHeight = 0;
    float initFieldOfView = 0;
    float initOrthographicSize = 0;
    platform::Ref<platform::Camera> myCamera;
    float initAspectRatio = 0;    // computed
    float infactAspectRatio = 0;  // computed

    void Start() override;
    static void Register();
};

}  // namespace XFramework::UI

// Makes the background image a square as wide as the screen in pixels.
class ScaleBackGroundSize : public platform::Component {
public:
    platform::Ref<platform::ui::Image> bg_image;
    void Start() override;
    static void Register();
};

namespace ScreenAdapters {
void Register();
}
