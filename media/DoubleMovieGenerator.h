#pragma once
// The two-avatar movie maker: the user and a friend (the pair rig built from the friend's profile file) in a
// two-avatar GIF template, filmed as a 720 x 1280 MP4 (16:9), a 720 x 720 MP4 (1:1) or a 360 x 360 kit GIF
// (1:1, no watermark). Its MP4 requests leave the watermark as the template has it.
//
// Every request first acknowledges with `_margeDoubleGifFromNativeReceived`. A request while busy answers
// its busy text and an empty completion; template failures send their text and an empty completion; a
// recording that never started sends "MargeDoubleMovie Render Error". The rig dies with the movie (and
// "characterIsChange" is set, so the next render builds it anew); losing the app's focus stops the movie,
// throws its recording away and ends the request with an empty completion.
#include <functional>
#include <memory>
#include <string>

#include "media/MovieMaker.h"
#include "platform/Task.h"

namespace Tavimo::Characters {
class AssembleDoubleCharacter;
class Character;
}  // namespace Tavimo::Characters

namespace Tavimo::GIF {

class DoubleMovieGenerator : public MovieMaker {
public:
    static constexpr int TEXTURE_WIDTH = 450;
    static constexpr int TEXTURE_HEIGHT = 450;
    using Result = std::function<void(const std::string& result)>;

    platform::Ref<Resources::GifScenario> otherRecordinGifScenario;
    std::string selfGifName, otherGifName;
    std::shared_ptr<platform::GameObject> doubleCharacterPre;
    platform::Ref<platform::GameObject> doubleCharater;
    platform::Ref<platform::GameObject> selfGo, otherGo;
    platform::Ref<Characters::Character> mSelfCharacter, mOtherCharacter;
    int frame_rate = 15, texture_width = 450, texture_height = 450;
    platform::Ref<Characters::AssembleDoubleCharacter> assembleDoubleCharacter;
    static inline Result mRenderMP4Result;

    void MargeDouble16_9FromNative(const std::string& otherJson, Result result = {});
    void MargeDouble1_1FromNative(const std::string& otherJson, Result result = {});
    void MargeDouble1_1GIFFromNative(const std::string& otherJson, Result result = {});
    // Stops the movie and throws its recording away.
    void StopMP4Recording();
    // The same take-down, leaving the recorder alone.
    void StopRecording();
    void ClearDoubleCharater();

    void Update() override;
    void OnApplicationFocus(bool focus) override;

    static void Register();

protected:
    platform::GameObject* MountedObject() const override { return doubleCharater.get(); }
    std::string RenderErrorText() const override { return "MargeDoubleMovie Render Error"; }
    bool MakesFolderOnSave() const override { return true; }
    void FinishMovie() override;
    void Complete(const std::string& result) override;

private:
    void Request(bool wide, const std::string& otherJson, Result result);
    platform::Task myRecordGIF(std::string otherJson, int token);
    void handerAssembleDoubleActionEnd(int token);
    void Fail(const std::string& text);
    void EndRender();

    Result result_;
};

}  // namespace Tavimo::GIF
