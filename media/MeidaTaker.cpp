/*
 * Turns host calls into a saved screen photo or a screen recording and reports the file paths
 * back. A photo runs in one coroutine from capture to announcement; a recording's path comes back
 * through the recorder's end event, which is listened to only while this component is enabled. The
 * logo is hidden at start, at the stop request and when the file is finished.
 */
#include "media/MeidaTaker.h"

#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "media/PhotoTaker.h"
#include "media/ReplayCamComponent.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::UI::AR {

void MeidaTaker::Start() { SetLogoActive(false); }

void MeidaTaker::OnEnable() {
    if (ReplayCamComponent* cam = replayCam.get()) {
        // The listener holds a reference it can test, not a bare this, so an end event that comes
        // after this object is gone does nothing.
        platform::Ref<MeidaTaker> self(this);
        endListener_ = cam->handleEndRecording.Subscribe([self](std::string path) {
            if (auto* me = self.get()) me->HandleEndRecord(path);
        });
        listenedTo_ = cam;
    }
}

void MeidaTaker::OnDisable() {
    // Unsubscribes from the recorder noted at subscription, since replayCam may point to another
    // one by now and the id belongs to the old one.
    if (ReplayCamComponent* cam = listenedTo_.get()) cam->handleEndRecording.Unsubscribe(endListener_);
    listenedTo_.reset();
    endListener_ = 0;
}

void MeidaTaker::SetLogoActive(bool isActive) {
    if (logo) logo->SetActive(isActive);
}

void MeidaTaker::HideLogo(const std::string& status) { SetLogoActive(status == "1"); }

void MeidaTaker::NativeGetPhotoTexture(const std::string& savePhotoPath) { StartCoroutine(PhotoTask(savePhotoPath)); }

// The path is taken by value because the coroutine still needs it after its waits, when the
// caller's string may be gone.
platform::Task MeidaTaker::PhotoTask(std::string savePhotoPath) {
    co_await platform::WaitEndOfFrame();
    const bool saved = PhotoTaker::SavePhoto(savePhotoPath, "MeidaTaker");
    co_await platform::WaitSeconds(PhotoTaker::TAKE_PHOTO_DELAY);
    // The host would look for a file that is not there.
    if (saved) HomeNative::_unityMyHomePhotoSaveDone(savePhotoPath);
    if (platform::Camera* cam = myCamera.get()) cam->targetTexture.reset();
    platform::Resources::UnloadUnusedAssets();
}

void MeidaTaker::StartRecordMyHome() {
    SetLogoActive(HomeNative::_getWaterMaskStatus() != "1");
    StartCoroutine(RecordTask());
}

platform::Task MeidaTaker::RecordTask() {
    co_await platform::WaitSeconds(0.2);
    // Looked up after the wait, so a recorder lost meanwhile is logged.
    if (ReplayCamComponent* cam = replayCam.get()) cam->StartRecording();
    else platform::Log::Error("MeidaTaker: replayCam is missing!");
}

void MeidaTaker::StopRecordMyHome() {
    Help::DebugLog("MeidaTaker::StopRecordMyHome");
    SetLogoActive(false);
    if (ReplayCamComponent* cam = replayCam.get()) cam->StopRecording();
}

void MeidaTaker::HandleEndRecord(const std::string& path) {
    SetLogoActive(false);
    HomeNative::_unityVrFilmRecordDoneCallback(path);
}

void MeidaTaker::Register() {
    platform::TypeRegistry::Register<MeidaTaker>("MeidaTaker")
        .Field("filePathName", &MeidaTaker::filePathName)
        .Field("uiCamera", &MeidaTaker::uiCamera)
        .Field("myCamera", &MeidaTaker::myCamera)
        .Field("replayCam", &MeidaTaker::replayCam)
        .Field("logo", &MeidaTaker::logo)
        .Method("NativeGetPhotoTexture", &MeidaTaker::NativeGetPhotoTexture)
        .Method("StartRecordMyHome", &MeidaTaker::StartRecordMyHome)
        .Method("StopRecordMyHome", &MeidaTaker::StopRecordMyHome)
        .Method("HideLogo", &MeidaTaker::HideLogo);
}

}  // namespace Tavimo::UI::AR
