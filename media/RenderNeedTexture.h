#pragma once
// Offscreen pictures of the photo booth for the host: the whole booth from a saved booth file (type "1",
// 1024 x 1024), an icon of the user's avatar with one expression (type "2") or in one pose (type "3"), both
// 200 x 200. Each request gets a throw-away copy of the booth template at (1000, 1000, 1000), rebuilt by
// PhotoBoothComponent::ReBuildPhotoBooth, rendered by the copy's RenderPhotoBoothTexture, written as PNG
// and answered with `_unityRenderResult(path, type)`.
//
// Every request is answered exactly once unless it is stopped or replaced: a request that cannot be built
// or rendered (a member missing, a type that is not a number, a booth file that is missing or broken, an
// avatar, expression or pose that fails, a PNG that cannot be written) destroys its copy and answers
// `_unityRenderResult("", "")`. A newer request replaces the one before it (only one copy, one answer);
// StopPhotoBoothTextueRender ends it with `_unityStopPhotoBoothRenderSucces()` and no result.
#include <functional>
#include <memory>
#include <string>

#include "frame/StringMap.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Graphics.h"

namespace PhotoBooth {

class PhotoBoothComponent;
class StartPhotoBooth;

class RenderPhotoBoothTexture : public platform::Component {
public:
    platform::Ref<platform::Camera> RenderCamera;
    platform::Ref<platform::Camera> View3DCamera;
    platform::Ref<platform::Camera> BgCamera;
    platform::Ref<platform::Camera> PoseRenderCamera;
    platform::Ref<platform::ui::RawImage> view3d_rawImage;
    platform::Ref<platform::ui::RawImage> viewBg_rawImage;
    platform::Ref<platform::ui::Image> BgCamera_bg_image;
    std::shared_ptr<platform::RenderTexture> _renderTexture;
    std::shared_ptr<platform::RenderTexture> view3DRenderTexture, viewBgRenderTexture, _poseRenderTexture;
    float Offset = 0;
    std::string TextureSavePath;
    std::string renderType;
    int renderWidth = 200, renderHeight = 200;
    bool isRendering = false;
    std::function<void()> PhotoBoothRenderDown;

    static constexpr int kBoothSide = 1024;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetCameraHide(bool bol);
    void SetInit(bool bol);
    void RenderTextureWithType(const std::string& type, std::function<void()> RenderDone);
    void getPhotoBoothTexture();
    void Render3dViewTexture(std::function<void()> handleComplete);
    void RenderPoseIconImage();
    // Writes the PNG, ends the copy and answers the host: the path and type, or ("", "") when the file could
    // not be written.
    void RenderTextureDone(const std::shared_ptr<platform::Texture2D>& tex, const std::string& type);
    platform::Task DelayRenderPhotoBooth();
    void RenderBgViewTexture();
    const std::string& getSaveImagePath() const { return TextureSavePath; }
    // Developer stills without callers in the app: the top W x W square of the screen (from `Offset` x H up)
    // as a PNG at TextureSavePath; RenderCamera's 512 x 512 picture into the data folder's
    // "Backup/PhotoBooth/0001.png".
    platform::Task GetPhotoImage();
    platform::Task StartRenderTexture();

    static void Register();

private:
    void Unanswerable();
    // Sizes one of the booth's raw images and centres it `below` units under the picture area's centre.
    void PlaceOnPicture(platform::ui::RawImage* image, float width, float height, bool shown, float below = 0);
};

class RenderNeedTexture : public platform::Component {
public:
    std::shared_ptr<platform::GameObject> PhotoBoothGameObject;
    platform::Ref<platform::GameObject> go;
    platform::Ref<RenderPhotoBoothTexture> _renderPhotoBoothTexture;
    platform::Ref<StartPhotoBooth> _StartPhotoBooth;
    std::unique_ptr<QFrame::StringMap> renderPhotoBoothDic;

    static inline const platform::Vector3 kCopyPosition{1000, 1000, 1000};

    void Start() override;
    void Update() override;

    // Host messages.
    void NativeRenderTextue(const std::string& request);
    void StopPhotoBoothTextueRender();
    void StopIconRender();
    void RestEditerPhotoBooth();

    static void Register();

private:
    platform::Task RenderTask(std::string request, int token);
    platform::Task RenderAfterFrame(std::string type, int token);
    // Ends a request that cannot go on: the copy goes, the host gets ("", "").
    void Fail(int token, const std::string& why);
    void DestroyCopy();

    int token_ = 0;
};

}  // namespace PhotoBooth
