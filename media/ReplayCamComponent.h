#pragma once
// The general screen recorder: films `recordCameras` (composited in depth order) into an MP4 with the sound
// of an audio source or of the microphone, and raises `handleEndRecording` with the finished file's path.
//
// A start while recording only logs "recoding..."; a start without any live camera is refused as
// "record camera is null" (empty slots are skipped). A size of 0 or less is the screen's; an odd size is
// raised by one. The finished file arrives some frames after StopRecording, on the main thread.
#include <string>
#include <vector>

#include "media/RecordingParts.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

class ReplayCamComponent : public platform::Component, private RecordingParts {
public:
    std::vector<platform::Ref<platform::Camera>> recordCameras;
    platform::Event<> handleBeginRecording;
    platform::Event<std::string> handleEndRecording;
    int videoWidth = 0, videoHeight = 0;  // 0 or less: the screen's
    int frameRate = 30;
    bool recordAudio = true;
    bool recordMicrophone = false;  // the sound is the microphone, else `microphoneSource`
    platform::Ref<platform::AudioSource> microphoneSource;

    ReplayCamComponent();
    ~ReplayCamComponent() override;

    void StartRecording();
    void StartRecording(const std::vector<platform::Ref<platform::Camera>>& cameras, int width, int height);
    void StartRecording(const std::vector<platform::Ref<platform::Camera>>& cameras,
                        platform::Ref<platform::AudioSource> audioSource, int width, int height);
    void StartRecording(platform::Ref<platform::AudioSource> audioSource, int width, int height);
    void StartRecording(int width, int height);
    void StopRecording();
    void StopMicrophone();
    bool IsRecording() const { return isRecording_; }

    void OnDestroy() override;

    static void Register();

private:
    platform::Task MicrophoneTask();
    void OnReplay(const std::string& path);

    bool isRecording_ = false;
};
