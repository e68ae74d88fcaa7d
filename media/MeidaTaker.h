#pragma once
// The My Home screen's photo and video taker.
//
// `NativeGetPhotoTexture(path)`: at the end of the frame the whole screen is written to `path` as a PNG, and
// 0.1 s later the host gets `_unityMyHomePhotoSaveDone(path)`; a photo that could not be made or written is
// logged and not announced. `StartRecordMyHome` shows the watermark logo (unless `_getWaterMaskStatus()`
// answers "1") and 0.2 s later starts the screen recorder `replayCam` with its own cameras, size and sound;
// `StopRecordMyHome` hides the logo and stops it; the finished file's path reaches the host through
// `_unityVrFilmRecordDoneCallback`. `HideLogo("1")` shows the logo, any other text hides it.
#include <string>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/render/Camera.h"

class ReplayCamComponent;

namespace Tavimo::UI::AR {

class MeidaTaker : public platform::Component {
public:
    static constexpr float TAKE_PHOTO_DELAY = 0.1f;
    static inline const std::string FILE_NAME = "screenshot.png";

    std::string filePathName;
    platform::Ref<platform::Camera> uiCamera;
    platform::Ref<platform::Camera> myCamera;
    platform::Ref<ReplayCamComponent> replayCam;
    platform::Ref<platform::GameObject> logo;

    void NativeGetPhotoTexture(const std::string& savePhotoPath);
    void StartRecordMyHome();
    void StopRecordMyHome();
    void HideLogo(const std::string& status);
    void SetLogoActive(bool isActive);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    platform::Task PhotoTask(std::string savePhotoPath);
    platform::Task RecordTask();
    void HandleEndRecord(const std::string& path);

    int endListener_ = 0;
    platform::Ref<ReplayCamComponent> listenedTo_;
};

}  // namespace Tavimo::UI::AR
