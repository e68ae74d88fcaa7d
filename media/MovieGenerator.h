#pragma once
// The one-avatar movie maker: the user's avatar in the GIF template of the host's GIF pack, filmed as a
// 720 x 1280 MP4 (16:9 layout), a 720 x 720 MP4 (1:1 layout) or a 360 x 360 GIF made by the recording kit
// (1:1 layout, no watermark), all at 15 frames a second without sound; the MP4s play the clip three times
// over, the GIF once. The watermark of an MP4 shows unless `_getWaterMaskStatus()` answers "1".
//
// A request while busy answers its busy text and an empty completion. Template failures send the GIF
// generator's failure text and an empty completion; a recording that never started sends
// "MovieRecorder Render Error" and an empty completion.
#include <functional>
#include <string>

#include "media/MovieMaker.h"
#include "platform/Task.h"

namespace Tavimo::GIF {

class MovieGenerator : public MovieMaker {
public:
    static constexpr int TEXTURE_WIDTH = 720;
    static constexpr int TEXTURE_HEIGHT = 1280;
    using Result = std::function<void(const std::string& result)>;

    platform::Ref<platform::GameObject> m16WaterMark;
    platform::Ref<platform::Animation> movieAnimation;
    std::string unityTestGIFName;
    // The completion of the latest request that gave one (shared by every one-avatar maker).
    static inline Result mRenderMP4Result;

    void Marge16_9MP4FromNative(const std::string& path, Result result = {});
    void Marge1_1MP4FromNative(const std::string& path, Result result = {});
    void Marge1_1MP4FromNativeNoMask(const std::string& path, Result result = {});
    void Marge1_1GIFFromNative(const std::string& path, Result result = {});
    // Stops the movie and throws its recording away.
    void StopMP4Recording();

    void Update() override;

    static void Register();

protected:
    platform::GameObject* MountedObject() const override;
    std::string RenderErrorText() const override { return "MovieRecorder Render Error"; }
    void FinishMovie() override;
    void Complete(const std::string& result) override;

private:
    enum class Layout { Wide, Square, SquareNoMask };
    void Request(Layout layout, const std::string& path, Result result);
    platform::Task myRecordGIF(std::string path, int token);
    void HanderAssembleSelfAction(int token);
    void Fail(const std::string& text);
    // The take-down shared by the normal end and a stop.
    void EndRender();

    Result result_;
};

}  // namespace Tavimo::GIF
