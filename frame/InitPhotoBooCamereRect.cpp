#include "frame/InitPhotoBooCamereRect.h"

#include "platform/TypeRegistry.h"

void InitPhotoBooCamereRect::Start() {
    // The screen's pixel rectangle (0, 0, width, height) is the whole normalised viewport.
    for (platform::Camera* c : {_3DCamera.get(), backgroundCamera.get()})
        if (c) c->rect = {0, 0, 1, 1};
}

void InitPhotoBooCamereRect::Register() {
    platform::TypeRegistry::Register<InitPhotoBooCamereRect>("InitPhotoBooCamereRect")
        .Field("_3DCamera", &InitPhotoBooCamereRect::_3DCamera)
        .Field("backgroundCamera", &InitPhotoBooCamereRect::backgroundCamera);
}
