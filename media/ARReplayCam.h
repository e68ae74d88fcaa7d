#pragma once
// The AR scene's own screen recorder: films the camera image ("BackgroundCamera" under the AR camera object)
// at 24 frames a second, at most 480 wide, with the microphone's sound, and shows a watermark logo unless the
// host's watermark status is exactly "1". The finished file's path goes to the host (`_switchFlashLights`).
//
// A discard stop (StopRecordingMin) ends a recording that must not be kept: its file is deleted and the host
// gets "". It waits until the recording is at least 250 ms old. A start while recording first stops the
// running recording as a normal stop (its file is kept and reported), then starts the new one.
// Whether a file is kept is decided when its recording stops, so a late completion cannot take the flag of a
// newer recording.
#include <cstdint>
#include <string>
#include <vector>

#include "media/RecordingParts.h"
#include "platform/Object.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

class ARReplayCam : public platform::Component, private RecordingParts {
public:
    bool recordMicrophone = true;
    platform::Ref<platform::AudioSource> microphoneSource;
    platform::Ref<platform::GameObject> logo;
    bool bForARRecord = false;
    std::vector<platform::Ref<platform::Camera>> cameras;
    platform::Ref<platform::GameObject> arCamera;  // the tracking rig's camera object; its child cameras are searched
    bool isOk = false;                             // the current recording is to be discarded
    int64_t dTimeStartRecord = 0;                  // milliseconds since 1970-01-01 UTC at the last start
    bool isVideoInit = false;

    ARReplayCam();
    ~ARReplayCam() override;

    void StartRecording();
    void StopRecording();
    void StartFristRecording();
    void StopRecordingMin();
    void SetLogoActive(bool isActive);
    void SetLogoObject();

    void Start() override;
    void Update() override;
    void OnLowMemory() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    static void Register();
    // The video size for a screen: two thirds of it, at most 480 wide with the aspect kept, odd sizes raised.
    static void VideoSize(int screenWidth, int screenHeight, int& width, int& height);

private:
    void Record();
    void FullStop();
    void EndRecording(bool discard);
    void StopMicrophone();
    platform::Task DiscardStopTask();
    platform::Task FirstRecordingTask();
    platform::Task MicrophoneTask();
    void OnReplay(const std::string& path, bool discard);

    platform::TaskHandle microphoneTask_;
    double startRealtime_ = -1;  // engine real time at the last start
};
