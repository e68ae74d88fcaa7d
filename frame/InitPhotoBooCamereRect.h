#pragma once
// Fits the booth's avatar and background cameras to the whole screen when started. The booth's full
// render switches it off before its own sizing, so it never undoes that.
#include "platform/Object.h"
#include "platform/render/Camera.h"

class InitPhotoBooCamereRect : public platform::Component {
public:
    platform::Ref<platform::Camera> _3DCamera;
    platform::Ref<platform::Camera> backgroundCamera;

    void Start() override;

    static void Register();
};
