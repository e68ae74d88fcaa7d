/*
 * Renders the camera on this object into an offscreen target and reads the picture back as PNG
 * bytes or raw RGBA rows. Init sets up the target, the read-back texture and the camera, and both
 * capture methods then go through RenderFrame. That leaves the target active for the read that
 * follows, after which the capture method deactivates it. The target comes from GetTemporary, so
 * Init and OnDestroy give it back with ReleaseTemporary.
 */
#include "media/CameraRecorder.h"

#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Material.h"
#include "platform/assets/Shader.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace Tavimo::GIF {

using platform::Log;

void CameraRecorder::Init(int width, int height) {
    recordWidth = width;
    recordHeight = height;
    if (renderTexture) platform::RenderTexture::ReleaseTemporary(renderTexture);
    renderTexture = platform::RenderTexture::GetTemporary(width, height, 24);
    // The target clamps odd sizes; read back exactly what it holds.
    recordWidth = renderTexture->width();
    recordHeight = renderTexture->height();
    if (virtualPhoto) virtualPhoto->Destroy();
    virtualPhoto = std::make_shared<platform::Texture2D>(recordWidth, recordHeight, platform::TextureFormat::RGBA32);
    recordCamera = gameObject()->GetComponent<platform::Camera>();
    // The target and texture exist by now, but `recordCamera` stays null, so later captures are
    // refused in RenderFrame.
    if (!recordCamera) {
        Log::Error("CameraRecorder: no camera on " + gameObject()->name());
        return;
    }
    recordCamera->targetTexture = renderTexture;
    recordCamera->backgroundColor = {1, 1, 1, 0};
}

// On true the target is still active, and the caller must call SetActive(nullptr) once it has read
// the pixels. On false nothing is left active by this call.
bool CameraRecorder::RenderFrame(bool needShader) {
    if (!renderTexture) {
        Log::Error("CameraRecorder has not been initialized!");
        return false;
    }
    if (!recordCamera) {
        Log::Error("CameraRecorder: the record camera is gone");
        return false;
    }
    // Set again for each frame, because other code can reach the camera and change its target
    // between captures.
    recordCamera->targetTexture = renderTexture;
    platform::RenderTexture::SetActive(renderTexture.get());
    if (!recordCamera->Render()) {
        platform::RenderTexture::SetActive(nullptr);
        Log::Error("CameraRecorder: the camera could not render");
        return false;
    }
    if (needShader) {
        static const std::string kClearShader = "Tavimo/ClearOrNot";
        if (platform::ShaderRegistry::Find(kClearShader)) {
            platform::Material clear(kClearShader);
            platform::Graphics::Blit(*renderTexture, renderTexture.get(), &clear);
        }
    }
    return true;
}

std::vector<uint8_t> CameraRecorder::GetEncodedPNG(bool needShader) {
    if (!RenderFrame(needShader)) return {};
    const bool read = platform::ReadPixels(*virtualPhoto, 0, 0, recordWidth, recordHeight, 0, 0, renderTexture.get());
    // Deactivated before the result is tested, so a failed read does not leave the target active
    // either.
    platform::RenderTexture::SetActive(nullptr);
    // `virtualPhoto` may still hold an earlier frame here, and encoding it would pass an old
    // picture off as the new one.
    if (!read) {
        Log::Error("CameraRecorder: the frame could not be read back");
        return {};
    }
    return virtualPhoto->EncodeToPNG();
}

bool CameraRecorder::CaptureBottomUp(bool needShader, std::vector<uint8_t>& rgba) {
    if (!RenderFrame(needShader)) return false;
    // Reads straight from the target into the caller's buffer; `virtualPhoto` is not touched, and
    // no PNG is encoded.
    const bool read = renderTexture->ReadPixelsBottomUp(rgba);
    platform::RenderTexture::SetActive(nullptr);
    if (!read) Log::Error("CameraRecorder: the frame could not be read back");
    return read;
}

// Looks the camera up afresh, so it works without Init. The opaque white replaces the transparent
// background Init set, so empty areas of later captures are no longer transparent. Each call adds
// another Canvas child.
platform::Camera* CameraRecorder::GetCurrentCamera() {
    auto* camera = gameObject()->GetComponent<platform::Camera>();
    if (!camera) return nullptr;
    camera->backgroundColor = {1, 1, 1, 1};
    platform::GameObject* canvasObject = platform::GameObject::Create("Canvas", transform());
    auto* canvas = canvasObject->AddComponent<platform::ui::Canvas>();
    canvas->renderMode = platform::ui::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    auto* scaler = canvasObject->AddComponent<platform::ui::CanvasScaler>();
    scaler->uiScaleMode = platform::ui::ScaleMode::ConstantPixelSize;
    scaler->referenceResolution = {0.01f, 0.01f};
    canvasObject->transform().SetPosition({0, 0, 1});
    platform::GameObject* imageObject = platform::GameObject::Create("Image", &canvasObject->transform());
    imageObject->AddComponent<platform::ui::Image>();
    imageObject->transform().SetPosition({0, 0, 0});
    return camera;
}

void CameraRecorder::OnDestroy() {
    if (virtualPhoto) virtualPhoto->Destroy();
    virtualPhoto.reset();
    // The camera lets go of the target before it is released, or it would keep drawing into a
    // texture that may have been handed to someone else. A target set by other code is left in
    // place.
    if (recordCamera && recordCamera->targetTexture == renderTexture) recordCamera->targetTexture.reset();
    if (renderTexture) platform::RenderTexture::ReleaseTemporary(renderTexture);
    renderTexture.reset();
}

void CameraRecorder::Register() {
    platform::TypeRegistry::Register<CameraRecorder>("CameraRecorder")
        .Field("recordWidth", &CameraRecorder::recordWidth)
        .Field("recordHeight", &CameraRecorder::recordHeight);
}

}  // namespace Tavimo::GIF
