#pragma once
// An alternative film recorder kept in scene data: films `NativeCamera` at 24 frames a second (960 high on
// screens up to 1920 high), with the sound of `audioSource` played once, and hands the path to the host
// (`_unityVrFilmRecordDoneCallback`; "" for a discarded recording, whose file stays on disk).
#include <cstdint>
#include <string>
#include <vector>

#include "media/RecordingParts.h"
#include "platform/Object.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

class FilmRePlayCam : public platform::Component, private RecordingParts {
public:
    bool recordMicrophone = false;
    platform::Ref<platform::AudioSource> audioSource;
    platform::Ref<platform::Camera> NativeCamera;
    platform::Ref<platform::GameObject> logo;  // not read
    bool bForARRecord = false;                 // not read
    std::vector<platform::Ref<platform::Camera>> cameras;
    bool isOk = false;
    int64_t dTimeStartRecord = 0;  // not read
    bool isVideoInit = false;
    platform::Ref<platform::GameObject> waterMaskImage;

    FilmRePlayCam();
    ~FilmRePlayCam() override;

    // `cameralist` null: logged as "camerastart: isnull".
    void StartRecording(const std::vector<platform::Ref<platform::Camera>>* cameralist);
    void StopRecording();
    void StopRecordingMin();

    void OnDestroy() override;

    static void Register();
    // 960 / screen height of the screen (two thirds above 1920 high), odd sizes raised.
    static void VideoSize(int screenWidth, int screenHeight, int& width, int& height);

private:
    void Record();
    void EndRecording(bool discard);
    void FilmOnReplay(const std::string& path, bool discard);
};
