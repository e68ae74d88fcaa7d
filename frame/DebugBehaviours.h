#pragma once
// Small scene behaviours and the developers' test components that stay in scene data. The test components act
// only on their own text fields and buttons; nothing in the app calls them.
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/assets/AnimationClip.h"
#include "platform/render/Camera.h"

// Spins its object about the vertical axis at 100 degrees a second.
class Rotate : public platform::Component {
public:
    platform::Vector3 angle{};  // Euler angles, degrees
    void Start() override;
    void Update() override;
    static void Register();
};

namespace Tavimo::UI {

// The AR tuning panel: typed numbers move the AR background and the AR camera's clip planes. A text that is
// no number changes nothing.
class UIDebug : public platform::Component {
public:
    platform::Ref<platform::Transform> bg;
    platform::Ref<platform::Camera> arCamera;

    void Start() override;
    void OnUpdateCameraFar(const std::string& text);
    void OnUpdateCameraNear(const std::string& text);
    void OnUpdateBGOffset(const std::string& text);
    void OnUpdateBGScaleX(const std::string& text);
    void OnUpdateBGScaleY(const std::string& text);
    void OnUpdateBGScaleZ(const std::string& text);
    static void Register();
};

}  // namespace Tavimo::UI

// Components without behaviour that scene data may carry.
class Ball : public platform::Component {
public:
    static void Register();
};
class NewBehaviourScript : public platform::Component {
public:
    static void Register();
};
class DoubleScenario : public platform::Component {
public:
    std::shared_ptr<platform::AnimationClip> L_boyAnimation;
    std::shared_ptr<platform::AnimationClip> L_girlAnimation;
    std::shared_ptr<platform::AnimationClip> R_girlAnimation;
    std::shared_ptr<platform::AnimationClip> R_boyAnimation;
    platform::Ref<platform::GameObject> sceneObj;
    static void Register();
};

namespace DebugBehaviours {
void Register();
}
