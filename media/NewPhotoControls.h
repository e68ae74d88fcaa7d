#pragma once
// The new photo's touch controls: NewPhotoBgControl on the background picture, NewPhotoCharacterControl on
// the still of the posed avatars. Each moves its image with one finger, scales it with a pinch (never below
// `minScale`) and turns it with a twist (`rotateSpeed` degrees per degree), only while its flag is set (the
// composer sets the flags by edit mode). SetOrigin remembers place, rotation and scale; ResetOrigin puts
// them back.
//
// Places: an image under a canvas (a RectTransform) is placed by its anchored position, which is where its
// "world position" lives for these controls: a finger's world points come from `mCamera` (screen point at
// the control's screen depth) and their difference moves the image by what that difference is on screen.
// Without a RectTransform the object's world position moves. Without `mCamera` world points are screen
// points.
//
// Pinch and twist come from the gesture kit; the still's drag from its per-finger touches (bound to the
// finger that started it, at most one finger down); the background's drag polls the pointer each frame and
// does not start on a press over a user-interface control. Subscriptions last from Start to OnDestroy.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/gestures/Gestures.h"
#include "platform/render/Camera.h"

namespace NewPhotoPlace {
// The image's place as these controls see it (anchored position, or world position without a rect).
platform::Vector3 Position(platform::GameObject* image);
void SetPosition(platform::GameObject* image, platform::Vector3 position);
// Moves the image by a world-space difference seen through `camera` (null: a screen-pixel difference).
void MoveByWorld(platform::GameObject* image, platform::Camera* camera, platform::Vector3 fromWorld, platform::Vector3 toWorld);
// The world point under a screen point at `depth` through `camera` (null: the screen point itself).
platform::Vector3 WorldPoint(platform::Camera* camera, platform::Vector2 screen, float depth);
}  // namespace NewPhotoPlace

class NewPhotoBgControl : public platform::Component {
public:
    platform::Ref<platform::GameObject> bg;
    bool bgCanMove = false;
    platform::Ref<platform::Camera> mCamera;
    float initScale = 1;
    float minScale = 0.1f;
    float scaleSpeed = 0.00125f;
    float rotateSpeed = 0.5f;
    bool isDragging = false;

    float rotationOffsetY() const { return _rotationOffsetY; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetOrigin();
    void ResetOrigin();
    void SetCharacterScreenPosZ();
    void OnResetCharacter();
    void On_Pinch(const platform::Gesture& gesture);
    void On_Twist(const platform::Gesture& gesture);

    static void Register();

private:
    platform::GameObject* Target();
    float _rotationOffsetY = 0;
    float _characterScreenPosZ = 0;
    platform::Vector3 _originPos{};
    platform::Vector3 _originPosition{};
    platform::Quaternion _originAngle = platform::Quaternion::identity();
    platform::Vector3 _originScale{1, 1, 1};
    float _oriRotateValue = 0;
    float _oriDepthValue = -1.99f;
    int pinchToken_ = -1, twistToken_ = -1;
    bool pointerWasDown_ = false;
};

class NewPhotoCharacterControl : public platform::Component {
public:
    platform::Ref<platform::GameObject> characterRoot;
    bool characterCanMove = false;
    platform::Ref<platform::Camera> mCamera;
    float initScale = 1;
    float minScale = 0.05f;
    float scaleSpeed = 0.00125f;
    float rotateSpeed = 0.5f;
    int fingerId = -1;
    bool drag = false;

    float rotationOffsetY() const { return _rotationOffsetY; }
    platform::Vector3 CurrentlocalScale() const { return _currentlocalScale; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetOrigin();
    void ResetOrigin();
    void SetCharacterScreenPosZ();
    void On_Pinch(const platform::Gesture& gesture);
    void On_Twist(const platform::Gesture& gesture);
    void On_TouchStart(const platform::Gesture& gesture);
    void On_TouchDown(const platform::Gesture& gesture);
    void On_TouchUp(const platform::Gesture& gesture);

    static void Register();

private:
    platform::GameObject* Target();
    platform::Vector3 _currentlocalScale{1, 1, 1};
    float _rotationOffsetY = 0;
    float _characterScreenPosZ = 0;  // never refreshed: drags convert at depth 0
    platform::Vector3 _originPos{};
    platform::Vector3 _originPosition{};
    platform::Quaternion _originAngle = platform::Quaternion::identity();
    platform::Vector3 _originScale{1, 1, 1};
    std::vector<int> tokens_;
};
