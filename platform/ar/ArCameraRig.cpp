/*
 * Keeps two cameras under the rig object in step with the AR session: one draws the device
 * camera's picture, the other follows the device's pose. Awake joins the session, finds or makes
 * the cameras and the picture canvas, then refreshes at once; Update repeats that refresh. The
 * refresh copies the session's device pose to the scene camera and picks the timeline's picture
 * for the session time, reading a file only when the frame number changes. Whether the canvas
 * shows is decided in one place, from the preview switch, the rig and the background camera.
 */
#include "platform/ar/ArCameraRig.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/ar/ArSession.h"
#include "platform/ar/HumanBodies.h"
#include "platform/ar/InstantTracker.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform::ar {

namespace {

// Checked against the file's size before anything is read, so an oversized picture never reaches
// memory; 64u << 20 is 67,108,864 bytes.
constexpr uintmax_t kMaxFrameBytes = 64u << 20;

// Depth-first search that starts with the root itself. An object with the right name but no Camera
// does not end the search; its children are still visited.
Camera* FindCamera(Transform& root, const std::string& name) {
    if (root.gameObject()->name() == name)
        if (auto* c = root.gameObject()->GetComponent<Camera>()) return c;
    for (int i = 0; i < root.childCount(); ++i)
        if (Camera* c = FindCamera(*root.GetChild(i), name)) return c;
    return nullptr;
}

bool ReadFrame(const std::string& path, Texture2D& texture, std::string& why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "missing";
        return false;
    }
    if (size > kMaxFrameBytes) {
        why = "larger than 64 MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!texture.LoadImage(bytes)) {
        why = "not a readable image";
        return false;
    }
    return true;
}

}  // namespace

std::string ArCameraRig::sceneCameraName() const { return gameObject()->name() + "Camera"; }

// joined_ keeps Join and Leave paired one to one. Joining comes first because the first user
// starts the clock and loads the timeline that Refresh reads.
void ArCameraRig::Awake() {
    if (!joined_) {
        ArSession::Join();
        joined_ = true;
    }
    FindOrMakeCameras();
    Refresh();
}

void ArCameraRig::OnDestroy() {
    if (joined_) ArSession::Leave();
    joined_ = false;
}

// Cameras found by name keep their own settings; the values below go only to cameras made here.
void ArCameraRig::FindOrMakeCameras() {
    Transform& root = *transform();
    Camera* bg = FindCamera(root, kBackgroundCameraName);
    if (!bg) {
        GameObject* go = GameObject::Create(kBackgroundCameraName, &root);
        go->SetLayer(gameObject()->layer());
        bg = go->AddComponent<Camera>();
        bg->clearFlags = CameraClearFlags::SolidColor;
        bg->backgroundColor = {0, 0, 0, 1};
        bg->cullingMask = 0;
        bg->depth = -1;
    }
    background_ = bg;
    const std::string sceneName = sceneCameraName();
    Camera* sc = FindCamera(root, sceneName);
    if (!sc) {
        GameObject* go = GameObject::Create(sceneName, &root);
        go->SetLayer(gameObject()->layer());
        go->SetTag("MainCamera");
        sc = go->AddComponent<Camera>();
        // Clearing depth only keeps the picture that the background camera, at the lower depth -1,
        // has already drawn.
        sc->clearFlags = CameraClearFlags::Depth;
        sc->depth = 0;
        sc->nearClipPlane = 0.05f;
        sc->farClipPlane = 1000;
    }
    scene_ = sc;

    // The picture is a canvas the background camera draws, so it covers that camera's target whatever
    // the target's size.
    Transform* existing = bg->transform()->Find(kCameraImageName);
    GameObject* img = existing ? existing->gameObject() : GameObject::Create(kCameraImageName, bg->transform());
    // Components already on the object are reused, but the canvas settings below are written
    // either way.
    if (!img->GetComponent<ui::RectTransform>()) img->AddComponent<ui::RectTransform>();
    auto* canvas = img->GetComponent<ui::Canvas>();
    if (!canvas) canvas = img->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = bg;
    canvas->sortingOrder = -32768;
    auto* raw = img->GetComponent<ui::RawImage>();
    if (!raw) raw = img->AddComponent<ui::RawImage>();
    // The picture covers the whole target, so as a raycast target it could take pointer hits meant
    // for other UI.
    raw->raycastTarget = false;
    image_ = img;
}

void ArCameraRig::SetLivePreview(bool on) {
    livePreview = on;
    ShowImageIfDrawn();
}

void ArCameraRig::OnEnable() { ShowImageIfDrawn(); }
// Switches the canvas off directly, so the result does not depend on what enabled() returns during
// this call.
void ArCameraRig::OnDisable() {
    if (GameObject* img = image_.get())
        if (auto* canvas = img->GetComponent<ui::Canvas>()) canvas->SetEnabled(false);
}

// A camera-space canvas whose camera does not draw would be drawn over the whole screen: the image is on
// only while its camera draws.
void ArCameraRig::ShowImageIfDrawn() {
    GameObject* img = image_.get();
    if (!img) return;
    auto* canvas = img->GetComponent<ui::Canvas>();
    Camera* bg = background_.get();
    if (canvas) canvas->SetEnabled(livePreview && enabled() && bg && bg->isActiveAndEnabled());
}

void ArCameraRig::Update() { Refresh(); }
// Checked again after the Update calls, so a background camera switched off in one of them hides
// its image in the same frame.
void ArCameraRig::LateUpdate() { ShowImageIfDrawn(); }

void ArCameraRig::Refresh() {
    if (Camera* sc = scene_.get()) {
        const DevicePose pose = ArSession::DevicePoseNow();
        sc->transform()->SetLocalPosition(pose.position);
        sc->transform()->SetLocalRotation(pose.rotation);
    }
    ShowImageIfDrawn();
    GameObject* img = image_.get();
    auto* raw = img ? img->GetComponent<ui::RawImage>() : nullptr;
    if (!raw) return;
    const ArTimeline& t = ArSession::timeline();
    // Without a sequence the picture is a plain colour, and resetting shownFrame_ makes a later
    // sequence load its first frame.
    if (t.imageFrameCount() == 0) {
        raw->texture.reset();
        raw->color = t.imageColor();
        shownFrame_ = -1;
        return;
    }
    const int frame = t.FrameAt(ArSession::time());
    // Update usually runs more often than the sequence advances: at 10 pictures a second and 60
    // updates, about five of six calls end here. Testing failedFrame_ too keeps a bad file from
    // being read and logged on every update.
    if (frame == shownFrame_ || frame == failedFrame_) return;
    if (!texture_) texture_ = std::make_shared<Texture2D>();
    std::string why;
    const std::string path = t.ImageFramePath(frame);
    if (ReadFrame(path, *texture_, why)) {
        // A success clears failedFrame_, so a bad frame is tried again when the sequence loops
        // back to it.
        shownFrame_ = frame;
        failedFrame_ = -1;
        texture_->wrapMode = TextureWrapMode::Clamp;
        raw->texture = texture_;
        raw->color = Color::white();
    } else {
        failedFrame_ = frame;
        // Nothing read yet: the plain colour rather than an empty picture.
        if (shownFrame_ < 0) {
            raw->texture.reset();
            raw->color = t.imageColor();
        }
        Log::Error("ArCameraRig: camera image " + path + " " + why + "; the previous frame stays");
    }
}

void ArCameraRig::Register() {
    TypeRegistry::Register<ArCameraRig>("ArCameraRig")
        .Field("livePreview", &ArCameraRig::livePreview)
        .Method("SetLivePreview", [](ArCameraRig& rig, const std::string& on) { rig.SetLivePreview(ui::ArgumentToBool(on)); });
}

void RegisterArTypes() {
    InstantTracker::Register();
    ArCameraRig::Register();
    RegisterBodyTrackingTypes();
}

}  // namespace platform::ar
