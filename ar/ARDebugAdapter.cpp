/*
 * Start looks up the camera once, and Update refits its clip planes from the distance between this
 * object and the avatar's centre, so the visible depth follows the avatar.
 */
#include "ar/ARDebugAdapter.h"

#include <algorithm>

#include "ar/CharacterController.h"
#include "avatar/Character.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::AR {

void ARDebugAdapter::Start() {
    // The base Start subscribes to Home's focus event; without this call the reload on focus would
    // be lost.
    ARAdapter::Start();
    mCamera = GetComponent<platform::Camera>();
    if (!mCamera) platform::Log::Error("Camera is missing!");
}

void ARDebugAdapter::Update() {
    platform::Camera* camera = mCamera.get();
    Characters::Character* user = Characters::Character::user.get();
    CharacterController* controller = CharacterController::instance();
    platform::Transform* center = user ? user->characterCenter.get() : nullptr;
    // While any of the three is absent, the planes keep their last values and the next frame tries
    // again.
    if (!camera || !center || !controller) return;
    const float d = (transform()->position() - center->position()).magnitude();
    const float s = controller->transform()->localScale().x;
    // At distance 4 and scale 1 the planes are 2.5 and 5.5; at distance 1 the near plane would be
    // -0.5 and is raised to 0.01.
    camera->nearClipPlane = std::max(d - CAMERA_CLIP_OFFSET * s, CAMERA_MIN_DISTANCE);
    camera->farClipPlane = d + CAMERA_CLIP_OFFSET * s;
}

void ARDebugAdapter::Register() {
    platform::TypeRegistry::Register<ARDebugAdapter, ARAdapter>("ARDebugAdapter")
        .Field("CAMERA_CLIP_OFFSET", &ARDebugAdapter::CAMERA_CLIP_OFFSET);
}

}  // namespace Tavimo::AR
