#pragma once
// The AR stand-in's camera rig: the device camera's picture behind the augmented scene.
//
// Children (found by exact name among the rig object's descendants when it awakes; made when missing):
// - "BackgroundCamera": draws the camera image, full-screen on its own target (the screen, or the render
//   texture a recorder gives it). A camera this rig makes clears to black, culls every layer and sits at
//   depth -1, so it draws the image and nothing else. The image is a canvas that this camera draws
//   ("CameraImage", below it): the timeline's PNG sequence, frame by frame over session time, or its plain
//   colour. Culled layers do not hide the image; a scene drawn by this camera lies under it.
// - "<rig object's name>Camera": the scene camera, which draws the augmented scene over the image. Each
//   frame its local pose (relative to the rig object) is the device's pose of the session
//   (ArSession::DevicePoseNow). A camera this rig makes is tagged "MainCamera", clears depth only, sits at
//   depth 0 and has near and far planes of 0.05 and 1000 m.
//
// The live preview (on by default) shows the camera image; switched off, the background camera draws only
// its clear colour. A camera-image frame that cannot be read is logged once and the previous one stays
// (before any frame was read: the timeline's plain colour, grey by default).
#include <memory>
#include <string>

#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Texture.h"
#include "platform/render/Camera.h"

namespace platform::ar {

class ArCameraRig : public Component {
public:
    static constexpr const char* kBackgroundCameraName = "BackgroundCamera";
    static constexpr const char* kCameraImageName = "CameraImage";

    bool livePreview = true;

    void SetLivePreview(bool on);
    Camera* backgroundCamera() const { return background_.get(); }
    Camera* sceneCamera() const { return scene_.get(); }
    // The name the scene camera goes by: the rig object's name followed by "Camera".
    std::string sceneCameraName() const;
    // The picture of the current camera-image frame (null while a plain colour is shown).
    const std::shared_ptr<Texture2D>& imageTexture() const { return texture_; }
    // The sequence frame shown now (-1: a plain colour, or none read yet).
    int shownFrame() const { return shownFrame_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register();

private:
    void FindOrMakeCameras();
    void Refresh();
    void ShowImageIfDrawn();

    Ref<Camera> background_;
    Ref<Camera> scene_;
    Ref<GameObject> image_;
    std::shared_ptr<Texture2D> texture_;
    int shownFrame_ = -1;
    int failedFrame_ = -1;
    bool joined_ = false;
};

}  // namespace platform::ar
