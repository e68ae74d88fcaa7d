/*
 * Records the given cameras, with optional sound, into an MP4 and announces its start and its
 * finished file through two events. The StartRecording overloads fill in the fields and end in the
 * parameterless one, which checks them, resolves the size and builds clock, encoder and inputs in
 * that order, as the inputs refer to the first two. StopRecording takes these down, and the path
 * follows later through OnReplay to handleEndRecording. The isRecording_ flag admits one recording
 * at a time.
 */
#include "media/ReplayCamComponent.h"

#include <exception>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Microphone.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

using platform::Log;
namespace rec = platform::recording;

namespace {

// An empty list and a list of cameras that have all been destroyed both count as having none; a
// single living camera is enough.
bool AnyLiveCamera(const std::vector<platform::Ref<platform::Camera>>& cameras) {
    for (auto& c : cameras)
        if (c) return true;
    return false;
}

}  // namespace

ReplayCamComponent::ReplayCamComponent() = default;
ReplayCamComponent::~ReplayCamComponent() = default;

// What the overloads store stays in the fields, so a later start that leaves out cameras, source
// or size uses the last ones given. A width or height of 0 or less stands for the screen's.
void ReplayCamComponent::StartRecording(const std::vector<platform::Ref<platform::Camera>>& cameras, int width, int height) {
    recordCameras = cameras;
    videoWidth = width;
    videoHeight = height;
    StartRecording();
}

void ReplayCamComponent::StartRecording(const std::vector<platform::Ref<platform::Camera>>& cameras,
                                        platform::Ref<platform::AudioSource> audioSource, int width, int height) {
    recordCameras = cameras;
    microphoneSource = audioSource;
    videoWidth = width;
    videoHeight = height;
    StartRecording();
}

void ReplayCamComponent::StartRecording(platform::Ref<platform::AudioSource> audioSource, int width, int height) {
    microphoneSource = audioSource;
    videoWidth = width;
    videoHeight = height;
    StartRecording();
}

void ReplayCamComponent::StartRecording(int width, int height) {
    videoWidth = width;
    videoHeight = height;
    StartRecording();
}

void ReplayCamComponent::StartRecording() {
    Log::Info("Start Recording");
    if (isRecording_) {
        Log::Warning("recoding...");
        return;
    }
    if (!AnyLiveCamera(recordCameras)) {
        Log::Error("record camera is null");
        return;
    }
    // Set before the event, so a listener that calls StartRecording again is turned away.
    isRecording_ = true;
    // Listeners run before the size is resolved and the encoder exists, so this event is also sent
    // for a start that then fails.
    handleBeginRecording.Invoke();

    // The resolved size is written back to the fields, and later starts without a size reuse it
    // instead of asking the screen again.
    if (videoWidth <= 0) videoWidth = platform::App::screenWidth();
    if (videoHeight <= 0) videoHeight = platform::App::screenHeight();
    // The encoder takes even sizes only.
    if (videoWidth % 2) ++videoWidth;
    // Rounded up, never down: 1125 becomes 1126, while 2436 stays.
    if (videoHeight % 2) ++videoHeight;
    // Rate and channels of 0 make a video without sound.
    const int sampleRate = recordAudio ? platform::AudioOutput::sampleRate() : 0;
    const int channels = recordAudio ? static_cast<int>(platform::AudioOutput::speakerMode()) : 0;

    try {
        recordingClock = std::make_unique<rec::RealtimeClock>();
        // The file is finished after the stop, when this component may already be destroyed, so
        // the completion holds a Ref and looks the component up instead of capturing this.
        platform::Ref<ReplayCamComponent> self(this);
        videoRecorder = std::make_unique<rec::MP4Recorder>(
            videoWidth, videoHeight, frameRate, sampleRate, channels,
            [self](const std::string& path) {
                if (auto* me = self.get()) me->OnReplay(path);
            },
            rec::kDefaultBitrate, rec::kDefaultKeyframeInterval);
        cameraInput = std::make_unique<rec::CameraInput>(*videoRecorder, *recordingClock, recordCameras);
        if (recordAudio) {
            if (recordMicrophone) {
                // MicrophoneTask assigns microphoneSource before its first wait, and the test on
                // the next line reads that field.
                StartCoroutine(MicrophoneTask());
                if (microphoneSource)
                    audioInput = std::make_unique<rec::AudioInput>(*videoRecorder, *recordingClock, *microphoneSource, true);
            } else if (microphoneSource && microphoneSource->clip) {
                audioInput = std::make_unique<rec::AudioInput>(*videoRecorder, *recordingClock, *microphoneSource, false);
            }
        }
        // MicrophoneTask creates its source muted; the sound is turned on only once an input is
        // there to take it.
        if (audioInput && microphoneSource) microphoneSource->mute = false;
    } catch (const std::exception& e) {
        // A recording that cannot start leaves nothing behind.
        Log::Error(std::string("ReplayCamComponent: recording not started: ") + e.what());
        // The exception may come at any step. CloseRecording tests the encoders for null, so it
        // copes with a half-built set, and clearing the flag lets a later start through.
        CloseRecording();
        isRecording_ = false;
    }
}

// Records the default microphone into a looping 10 second clip and plays it on a source added for
// the purpose, which is how the microphone reaches AudioInput.
platform::Task ReplayCamComponent::MicrophoneTask() {
    auto* source = gameObject()->AddComponent<platform::AudioSource>();
    source->playOnAwake = false;
    source->mute = true;
    source->loop = true;
    source->bypassEffects = false;
    source->clip = platform::Microphone::Start("", true, 10, platform::AudioOutput::sampleRate());
    microphoneSource = source;
    platform::Ref<platform::AudioSource> ref(source);
    // Playback waits until the microphone has delivered its first samples, as the clip holds
    // nothing to play before that.
    co_await platform::WaitUntil([] { return platform::Microphone::GetPosition("") > 0; });
    // The source can be destroyed during the wait, hence the Ref in place of the raw pointer.
    if (auto* s = ref.get()) s->Play();
}

void ReplayCamComponent::StopRecording() {
    Log::Info("Stop Recording");
    // A second stop ends here, so a recording is closed once and microphoneSource is left alone.
    if (!isRecording_) {
        Log::Info("no start recording");
        return;
    }
    isRecording_ = false;
    CloseRecording();
    // Muted, not stopped: the microphone itself keeps running until StopMicrophone or OnDestroy.
    if (recordMicrophone && microphoneSource) microphoneSource->mute = true;
}

void ReplayCamComponent::OnReplay(const std::string& path) {
    Log::Info("Saved recording to: " + path);
    handleEndRecording.Invoke(path);
}

void ReplayCamComponent::StopMicrophone() {
    Log::Info("Stop Microphone");
    platform::Microphone::End("");
    if (microphoneSource) microphoneSource->Stop();
}

void ReplayCamComponent::OnDestroy() {
    // Runs whether or not a recording or microphone was started; CloseRecording has nothing to do
    // when its members are null.
    StopMicrophone();
    // A recording still running is finished and reported like a stopped one (if anyone still listens).
    CloseRecording();
    isRecording_ = false;
}

void ReplayCamComponent::Register() {
    // StartRecording is overloaded, so the cast below picks the version without parameters, which
    // takes its settings from the fields registered here.
    platform::TypeRegistry::Register<ReplayCamComponent>("ReplayCamComponent")
        .Field("recordCameras", &ReplayCamComponent::recordCameras)
        .Field("videoWidth", &ReplayCamComponent::videoWidth)
        .Field("videoHeight", &ReplayCamComponent::videoHeight)
        .Field("frameRate", &ReplayCamComponent::frameRate)
        .Field("recordAudio", &ReplayCamComponent::recordAudio)
        .Field("recordMicrophone", &ReplayCamComponent::recordMicrophone)
        .Field("microphoneSource", &ReplayCamComponent::microphoneSource)
        .Method("StartRecording", static_cast<void (ReplayCamComponent::*)()>(&ReplayCamComponent::StartRecording))
        .Method("StopRecording", &ReplayCamComponent::StopRecording)
        .Method("StopMicrophone", &ReplayCamComponent::StopMicrophone);
}
