/*
 * Takes one still through the assigned recorder when the component starts and stores it on disk,
 * while Register exposes the references by name.
 */
#include "ar/TestAnim.h"

#include "ar/BodyAvatar.h"
#include "frame/FileUtility.h"
#include "frame/Log.h"
#include "media/CameraRecorder.h"
#include "platform/App.h"
#include "platform/TypeRegistry.h"

void TestAnim::Start() {
    if (!cameraRecorder) {
        QFrame::Log::Error("TestAnim: cameraRecorder is missing");
        return;
    }
    // Init sets the picture size, so it has to run before the capture.
    cameraRecorder->Init(2048, 2048);
    const std::vector<uint8_t> png = cameraRecorder->GetEncodedPNG(false);
    // The recorder has already logged why; an empty file would pass for a picture.
    if (png.empty()) return;
    Utils::FileUtility::WriteBytes(platform::App::installDataPath() + "/chrismas.png", png);
}

// Suspends twice, 3 seconds in all, and touches no field.
platform::Task TestAnim::Play() {
    co_await platform::WaitSeconds(2);
    co_await platform::WaitSeconds(1);
}

void TestAnim::Register() {
    platform::TypeRegistry::Register<TestAnim>("TestAnim")
        .Field("cameraRecorder", &TestAnim::cameraRecorder)
        .Field("avatarContrl", &TestAnim::avatarContrl);
}
