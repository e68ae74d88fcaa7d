#pragma once
// Developer test: when started it renders its recorder's camera once at 2048x2048 and writes the PNG as
// "/chrismas.png" in the install data folder. Play is a bare timing task (2 s, then 1 s).
#include "platform/Object.h"
#include "platform/Task.h"

namespace Tavimo::GIF {
class CameraRecorder;
}
class AvatarController;

class TestAnim : public platform::Component {
public:
    platform::Ref<Tavimo::GIF::CameraRecorder> cameraRecorder;
    platform::Ref<AvatarController> avatarContrl;

    void Start() override;
    platform::Task Play();

    static void Register();
};
