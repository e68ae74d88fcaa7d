#pragma once
// The host's entry for renders of the user's avatar beside a friend's in a two-avatar GIF template: a
// numbered PNG frame sequence (the host assembles the GIF), or, through the two-avatar movie maker, a 1:1 or
// 16:9 MP4 or a kit GIF. Each message's text is the path of the friend's profile file.
//
// The pair rig (both avatars, built from the saved profile and the friend's file) is kept between renders and
// built anew after "characterIsChange" was set (a focus change, ClearDoubleCharater, a profile change
// elsewhere), after a cancel destroyed it, or when a request names another friend's file. The left template
// "l_<user's sex>_<GIF name>" is filmed with both avatars in it, stepping in lock-step; the right template
// "r_<friend's sex>_<GIF name>" lends the friend's clips.
//
// One frame sequence at a time (a second is refused with "MargeDoubleGifFromNative gif rending now.."); one
// movie at a time. A sequence request cancels a running movie and a movie request a running sequence. Every
// request carries a token: callbacks of a cancelled one (an assembly still in flight, a late movie result) do
// nothing. Frames are written as the one-avatar generator writes them (FrameSetWriter): old frames removed
// first, every file whole before `_unityReloadData(folder)`, a failed write ending the render.
#include <string>

#include "frame/ISceneLoadEventHandler.h"
#include "media/FrameSetWriter.h"
#include "media/Scenario.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace Tavimo::Characters {
class AssembleDoubleCharacter;
class Character;
}  // namespace Tavimo::Characters

namespace Tavimo::GIF {

class DoubleGifGenerator : public platform::Component, public ISceneLoadEventHandler {
public:
    static constexpr int FRAME_RATE = 15;
    static constexpr int TEXTURE_WIDTH = 450;
    static constexpr int TEXTURE_HEIGHT = 450;
    static constexpr float OFFSET_UNIT = 10.0f;
    static constexpr float Z_OSSFET = -100.0f;
    static inline const std::string KEY_TASK_FINISHED = "GIF_TASK_FINISHED";
    static constexpr int kMaxFrameSide = 4096;

    int mFrameCount = 0;
    bool mIsRecording = false;
    bool mLoadSceneReady = false;
    platform::Ref<Resources::GifScenario> mRecordingScenario;
    platform::Ref<Resources::GifScenario> otherRecordinGifScenario;
    std::string currGifName, selfGifName, otherGifName;
    std::string currSaveGifFolder;
    std::shared_ptr<platform::GameObject> doubleCharacterPre;
    platform::Ref<platform::GameObject> doubleCharater;
    platform::Ref<platform::GameObject> selfGo, otherGo;
    platform::Ref<Characters::Character> mSelfCharacter, mOtherCharacter;
    int frame_rate = FRAME_RATE, texture_width = TEXTURE_WIDTH, texture_height = TEXTURE_HEIGHT;
    platform::Ref<platform::Component> profileShowTopBar;  // set in scene data; not read
    bool mGifIsGeneratoring = false;
    bool mBRenderMP4Now = false;
    std::shared_ptr<platform::GameObject> mp4MakerPrefab;
    platform::Ref<platform::GameObject> mMp4Maker;
    platform::Ref<Characters::AssembleDoubleCharacter> assembleDoubleCharacter;
    FrameSetWriter::Times frameTimes;

    // Host messages.
    void MargeDoubleGifFromNative(const std::string& otherJson);
    void MargeDouble1_1MP4FromNative(const std::string& otherJson);
    void MargeDouble16_9MP4FromNative(const std::string& otherJson);
    void MargeDouble1_1GIFFromNative(const std::string& otherJson);

    void MP4RenderEnd(const std::string& result);
    void StopRecording();
    void StopMP4Recording();
    void ClearDoubleCharater();

    bool IsReady() override { return mLoadSceneReady; }
    void OnPreLoadScene(const std::string& sceneName) override;
    void OnPostLoadScene(const std::string&) override {}

    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;

    static void Register();

private:
    enum class Movie { Square1_1MP4, Wide16_9MP4, Square1_1GIF };

    platform::Task myRecordGIF(std::string otherJson, int token);
    void handerAssembleDoubleActionEnd(int token);
    void MySaveCurrentFrame(int token, bool hasNextFrame);
    void Fail(const std::string& text, bool clearsRecording = true);
    bool FinishFrames();
    void ReleaseRig();
    void StartMovie(Movie movie, const std::string& otherJson);

    int token_ = 0;
    int movieToken_ = 0;
    std::string friendPath_;  // the friend's profile file the kept rig was built from
    FrameSetWriter frames_;
};

}  // namespace Tavimo::GIF
