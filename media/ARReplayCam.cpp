/*
 * Records the AR camera's picture and the microphone to a movie file and hands the file's path to
 * the host. Both ways of starting lead to Record, which opens the inherited recorder and then
 * attaches the camera and audio inputs to it. Stops lead to EndRecording, which silences the
 * microphone, finishes the file and clears `isVideoInit`, the mark of a running recording; only
 * OnDestroy closes the recorder directly. The callback given to OpenRecorder brings the path to
 * OnReplay, which reports it or deletes a discarded file. Delays and the microphone's start-up are
 * coroutines, so other calls can come in between their steps.
 */
#include "media/ARReplayCam.h"

#include <chrono>
#include <exception>
#include <filesystem>

#include "frame/HomeNative.h"
#include "frame/Singletons.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/Microphone.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

using platform::Log;
namespace rec = platform::recording;

namespace {

// This is wall-clock time, which can jump when the device's clock is set. It fills
// `dTimeStartRecord` only; a recording's age is taken from `startRealtime_`.
int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr int kFrameRate = 24;
constexpr int kMaxWidth = 480;

}  // namespace

ARReplayCam::ARReplayCam() = default;
ARReplayCam::~ARReplayCam() = default;

// Fractions are cut off before the even rounding. A 1080x1920 screen gives 720x1280, which is
// scaled to 480x853 and ends as 480x854. A 720x1280 screen gives 480x853 at once, skips the
// scaling and ends the same.
void ARReplayCam::VideoSize(int screenWidth, int screenHeight, int& width, int& height) {
    int w = static_cast<int>(static_cast<float>(screenWidth) * 0.6666667f);
    int h = static_cast<int>(static_cast<float>(screenHeight) * 0.6666667f);
    if (w >= kMaxWidth + 1) {
        h = static_cast<int>(static_cast<float>(kMaxWidth) / static_cast<float>(w) * static_cast<float>(h));
        w = kMaxWidth;
    }
    // The encoder takes even sizes only.
    width = w + (w % 2);
    height = h + (h % 2);
}

void ARReplayCam::Start() {
    recordMicrophone = true;
    SetLogoActive(false);
    // Each match replaces the whole list, so the last "BackgroundCamera" found is the one filmed.
    // Without a rig or a match, `cameras` keeps what it held before.
    if (auto* rig = arCamera.get())
        for (auto* cam : rig->GetComponentsInChildren<platform::Camera>(true))
            if (cam->gameObject()->name() == "BackgroundCamera") cameras = {platform::Ref<platform::Camera>(cam)};
}

void ARReplayCam::Update() {
    if (platform::Input::GetKeyDown(platform::KeyCode::S)) StartRecording();
    if (platform::Input::GetKeyDown(platform::KeyCode::T)) {
        SetLogoActive(false);
        FullStop();
    }
}

void ARReplayCam::StartRecording() {
    dTimeStartRecord = NowMilliseconds();
    startRealtime_ = platform::Time::realtimeSinceStartup();
    // The logo can be set before the old recording is stopped because FullStop, unlike
    // StopRecording, leaves it alone.
    SetLogoActive(HomeNative::_getWaterMaskStatus() != "1");
    // A running recording is stopped as a normal stop first: replacing its recorder would lose the file.
    if (isVideoInit) FullStop();
    Record();
}

void ARReplayCam::StartFristRecording() {
    dTimeStartRecord = NowMilliseconds();
    startRealtime_ = platform::Time::realtimeSinceStartup();
    // Cancels a first-recording or discard task still waiting from an earlier call, which would
    // otherwise start or stop a recording in the middle of this one.
    StopAllCoroutines();
    StartCoroutine(FirstRecordingTask());
}

platform::Task ARReplayCam::FirstRecordingTask() {
    // The discard task starts before the recording it will end. `startRealtime_` has just been
    // set, so that task waits 0.25 s while Record runs after about 0.1 s. The new recording
    // therefore lasts about 0.15 s and its file is deleted.
    StopRecordingMin();
    co_await platform::WaitSeconds(0.1);
    Record();
}

void ARReplayCam::StopRecordingMin() { StartCoroutine(DiscardStopTask()); }

// A young recording gets the full 0.25 s more, not just the remainder: at an age of 0.1 s it is
// stopped at about 0.35 s. Before any start `startRealtime_` is -1, so the age is at least 1 and
// there is no wait.
platform::Task ARReplayCam::DiscardStopTask() {
    // The age is measured on the engine's real-time clock, so fixed-step runs decide alike.
    if (platform::Time::realtimeSinceStartup() - startRealtime_ < 0.25) co_await platform::WaitSeconds(0.25);
    // Tested after the wait, since the recording may have been stopped in the meantime.
    if (isVideoInit) {
        isOk = true;
        EndRecording(true);
    }
}

void ARReplayCam::Record() {
    if (videoRecorder) EndRecording(false);  // never drop a running recorder unfinished
    try {
        Singleton::GetInstance()->mBGIFRenderNow = false;
        int w = 0, h = 0;
        VideoSize(platform::App::screenWidth(), platform::App::screenHeight(), w, h);
        // The file may be finished after this component is gone, so the callback holds a Ref and
        // tests it; a captured `this` would dangle.
        platform::Ref<ARReplayCam> self(this);
        OpenRecorder(w, h, kFrameRate, [self](const std::string& path, bool discard) {
            if (auto* me = self.get()) me->OnReplay(path, discard);
        });
        // Set only once OpenRecorder has returned without throwing. The inputs below dereference
        // the recorder and the clock, so they have to come after it.
        isVideoInit = true;
        cameraInput = std::make_unique<rec::CameraInput>(*videoRecorder, *recordingClock, cameras);
        // The source is created once and reused by later recordings.
        if (!microphoneSource) {
            auto* source = gameObject()->AddComponent<platform::AudioSource>();
            source->playOnAwake = false;
            microphoneSource = source;
        }
        // The recording hears the source; the listener does not (the input mutes it).
        microphoneSource->mute = false;
        // The handle is kept so that StopMicrophone can cancel the task while it still waits for
        // sound. The audio input is attached without waiting for that.
        microphoneTask_ = StartCoroutine(MicrophoneTask());
        audioInput = std::make_unique<rec::AudioInput>(*videoRecorder, *recordingClock, *microphoneSource, true);
        HomeNative::_unityReloadData("");
    } catch (const std::exception& e) {
        // A throw from any step above ends here, so a half-opened recording is not left marked as
        // running.
        Log::Error(std::string("ARReplayCam: start failed: ") + e.what());
        AbandonRecording();
        isVideoInit = false;
    }
}

platform::Task ARReplayCam::MicrophoneTask() {
    const auto devices = platform::Microphone::devices();
    for (auto& d : devices) Log::Info("Microphone device: " + d);
    const std::string last = devices.empty() ? std::string() : devices.back();
    int minFreq = 0, maxFreq = 0;
    platform::Microphone::GetDeviceCaps(last, minFreq, maxFreq);
    platform::Ref<ARReplayCam> self(this);
    struct Pass {
        std::string device;
        int frequency;
    };
    // The default device is opened first, then the last one listed at its highest rate, or at
    // 48000 when none is reported. If both deliver, the second clip replaces the first on the
    // source. With no devices listed, both passes use "".
    const Pass passes[] = {{"", 48000}, {last, maxFreq > 0 ? maxFreq : 48000}};
    for (const Pass& pass : passes) {
        auto clip = platform::Microphone::Start(pass.device, true, 60, pass.frequency);
        if (!clip) continue;
        const std::string device = pass.device;
        platform::WaitUntil delivered([device] { return platform::Microphone::GetPosition(device) > 0; });
        co_await delivered;
        // The component or its source may have gone during the wait, so both are looked up again
        // through the Ref.
        ARReplayCam* me = self.get();
        platform::AudioSource* source = me ? me->microphoneSource.get() : nullptr;
        if (!source) co_return;
        source->clip = clip;
        source->loop = true;
        // Playback begins at the position the microphone has reached, so the sound does not lag by
        // what was captured before Play.
        source->SetTimeSamples(platform::Microphone::GetPosition(device));
        source->Play();
    }
    if (ARReplayCam* me = self.get())
        if (auto* source = me->microphoneSource.get()) source->volume = 1;
}

void ARReplayCam::StopMicrophone() {
    // The task is cancelled before the devices are ended; otherwise it could wake later and open
    // the next one.
    if (microphoneTask_) StopCoroutine(microphoneTask_);
    microphoneTask_ = {};
    for (auto& d : platform::Microphone::devices()) platform::Microphone::End(d);
    // The first pass opened the default device under the name "", so it is ended under that name
    // too.
    platform::Microphone::End("");
    if (auto* source = microphoneSource.get()) source->Stop();
}

void ARReplayCam::EndRecording(bool discard) {
    StopMicrophone();
    FinishRecording(discard);
    isVideoInit = false;
}

void ARReplayCam::FullStop() {
    try {
        // The flag is cleared only for a running recording, so a discarded one whose file is still
        // being finished keeps it until OnReplay.
        if (isVideoInit) isOk = false;
        EndRecording(false);
    } catch (const std::exception& e) {
        Log::Error(std::string("ARReplayCam: stop failed: ") + e.what());
    }
}

void ARReplayCam::StopRecording() {
    SetLogoActive(false);
    FullStop();
}

void ARReplayCam::OnReplay(const std::string& path, bool discard) {
    // A late path can arrive when a newer recording is already open; `videoRecorder` is then set
    // and the mark must stay.
    if (!videoRecorder) isVideoInit = false;
    if (discard) {
        std::error_code ec;
        // The error_code overload keeps a failed deletion from throwing out of the callback.
        if (!path.empty()) std::filesystem::remove(path, ec);
        HomeNative::_switchFlashLights("");
        isOk = false;
    } else {
        HomeNative::_switchFlashLights(path);
    }
    Log::Info("Saved recording to: " + path);
}

void ARReplayCam::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    SetLogoActive(false);
    FullStop();
}

void ARReplayCam::OnLowMemory() { platform::Resources::UnloadUnusedAssets(); }

void ARReplayCam::OnDestroy() {
    CloseRecording();
    StopMicrophone();
}

void ARReplayCam::SetLogoActive(bool isActive) {
    if (auto* go = logo.get()) go->SetActive(isActive);
}

void ARReplayCam::SetLogoObject() {
    if (!logo) logo = platform::GameObject::Find("WaterMark");
    SetLogoActive(false);
}

void ARReplayCam::Register() {
    platform::TypeRegistry::Register<ARReplayCam>("ARReplayCam")
        .Field("recordMicrophone", &ARReplayCam::recordMicrophone)
        .Field("microphoneSource", &ARReplayCam::microphoneSource)
        .Field("logo", &ARReplayCam::logo)
        .Field("bForARRecord", &ARReplayCam::bForARRecord)
        .Field("cameras", &ARReplayCam::cameras)
        .Field("arCamera", &ARReplayCam::arCamera)
        .Method("StartRecording", &ARReplayCam::StartRecording)
        .Method("StopRecording", &ARReplayCam::StopRecording)
        .Method("StartFristRecording", &ARReplayCam::StartFristRecording)
        .Method("StopRecordingMin", &ARReplayCam::StopRecordingMin)
        .Method("SetLogoObject", &ARReplayCam::SetLogoObject)
        .Method("SetLogoActive", std::function<void(ARReplayCam&, const std::string&)>([](ARReplayCam& c, const std::string& a) {
                    // Just these three spellings show the logo; other text, such as "TRUE" or "",
                    // hides it.
                    c.SetLogoActive(a == "1" || a == "true" || a == "True");
                }));
}
