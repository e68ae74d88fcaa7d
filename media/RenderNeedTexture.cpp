/*
 * Turns a host request into a PNG by way of a temporary copy of the booth. RenderNeedTexture
 * checks the request, clones the template, waits for PhotoBoothComponent to rebuild it and hands
 * over to the copy's RenderPhotoBoothTexture, which draws with the camera for the type, reads the
 * pixels back, writes the file, destroys the copy and answers the host. Until that handover errors
 * go through Fail; after it the render component answers by itself. The counter token_ marks the
 * current request, so callbacks and tasks of a replaced or stopped one end without an answer.
 */
#include "media/RenderNeedTexture.h"

#include <charconv>

#include "assets/AssetUtils.h"
#include "avatar/CharacterManager.h"
#include "frame/FileUtility.h"
#include "frame/Format.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "frame/InitPhotoBooCamereRect.h"
#include "frame/Json.h"
#include "media/PhotoBoothComponent.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

namespace PhotoBooth {

using platform::GameObject;
using platform::Log;
using platform::RenderTexture;
using platform::Texture2D;

namespace {

float ScreenW() { return static_cast<float>(platform::App::screenWidth()); }
float ScreenH() { return static_cast<float>(platform::App::screenHeight()); }

void Switch(const platform::Ref<platform::Camera>& camera, bool on) {
    if (camera) camera->SetEnabled(on);
}

// Renders `camera` into `target` now, as a throw-away offscreen view: cleared to transparent.
bool RenderInto(platform::Camera& camera, const std::shared_ptr<RenderTexture>& target, platform::Color background) {
    // The camera keeps this target and these clear settings after the call; only
    // RenderBgViewTexture takes the target off again.
    camera.targetTexture = target;
    camera.clearFlags = platform::CameraClearFlags::SolidColor;
    camera.backgroundColor = background;
    const bool ok = camera.Render();
    RenderTexture::SetActive(target.get());
    return ok;
}

std::shared_ptr<Texture2D> ReadBack(const RenderTexture& source, int width, int height) {
    auto tex = std::make_shared<Texture2D>(width, height);
    // A failed read gives null, which RenderTextureDone turns into the empty answer.
    if (!platform::ReadPixels(*tex, 0, 0, width, height, 0, 0, &source)) return nullptr;
    return tex;
}

}  // namespace

// ---- the render component of the booth template

void RenderPhotoBoothTexture::Awake() { SetInit(false); }

void RenderPhotoBoothTexture::Start() {
    // Types "2" and "3" render at this size. Type "1" replaces it with the screen width in
    // getPhotoBoothTexture.
    renderWidth = renderHeight = 200;
    isRendering = false;
}

void RenderPhotoBoothTexture::PlaceOnPicture(platform::ui::RawImage* image, float width, float height, bool shown, float below) {
    if (!image) return;
    if (auto* rt = image->GetComponent<platform::ui::RectTransform>()) {
        rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
        rt->pivot = {0.5f, 0.5f};
        // The picture area is the W x W square at the top of the screen, so its centre lies W / 2
        // under the top edge the anchor sits on. With W = 1080 and below = 0 the image is centred
        // at y = -540.
        rt->anchoredPosition = {0, -ScreenW() / 2 - below};
        rt->sizeDelta = {width, height};
    }
    image->gameObject()->SetActive(shown);
}

void RenderPhotoBoothTexture::SetInit(bool bol) {
    // Height follows width to keep the picture square: a screen 160 wide gives 160 x 160, one of
    // 200 or more leaves the size alone.
    if (ScreenW() < static_cast<float>(renderWidth)) renderWidth = renderHeight = static_cast<int>(ScreenW());
    for (auto* image : {view3d_rawImage.get(), viewBg_rawImage.get()})
        PlaceOnPicture(image, static_cast<float>(renderWidth), static_cast<float>(renderHeight), bol);
}

// Shows or hides the two raw images but switches the cameras off in either case; each render
// method then enables the one it needs.
void RenderPhotoBoothTexture::SetCameraHide(bool bol) {
    SetInit(bol);
    for (auto* c : {&RenderCamera, &View3DCamera, &BgCamera, &PoseRenderCamera}) Switch(*c, false);
}

void RenderPhotoBoothTexture::RenderTextureWithType(const std::string& type, std::function<void()> RenderDone) {
    // A null callback leaves the earlier one in place, as happens with the keys in Update.
    if (RenderDone) PhotoBoothRenderDown = std::move(RenderDone);
    isRendering = true;
    renderType = type;
    // Another type would match no branch, leaving isRendering true and the host without an answer,
    // so RenderAfterFrame refuses such types before calling this.
    if (type == "1") getPhotoBoothTexture();
    else if (type == "2") Render3dViewTexture(nullptr);
    else if (type == "3") RenderPoseIconImage();
}

// Ends a render whose camera is missing. Render3dViewTexture returns through here without running
// its handleComplete, so the booth render does not go on and answer a second time.
void RenderPhotoBoothTexture::Unanswerable() {
    HomeNative::_unityRenderResult("", "");
    isRendering = false;
    if (PhotoBoothRenderDown) PhotoBoothRenderDown();
}

void RenderPhotoBoothTexture::getPhotoBoothTexture() {
    // Has to be set before Render3dViewTexture, which creates the avatar's render texture at this
    // size on first use and then keeps it.
    renderWidth = renderHeight = static_cast<int>(ScreenW());
    if (!RenderCamera) return Unanswerable();
    const float w = ScreenW(), h = ScreenH();
    if (!_renderTexture) _renderTexture = std::make_shared<RenderTexture>(kBoothSide, kBoothSide, 24);
    RenderCamera->targetTexture = _renderTexture;
    // The picture is the square as wide as the screen at its top; the rebuilt booth stands in it enlarged by
    // H / W about its centre, so the camera takes the H x H square around that centre.
    RenderCamera->canvasArea = {w / 2 - h / 2, h - w / 2 - h / 2, h, h};
    RenderCamera->SetEnabled(true);
    // Works out to the screen height, so the background fills the whole square the camera takes.
    const float side = h / w * w;
    PlaceOnPicture(viewBg_rawImage.get(), side, side, true);
    // The avatar view (a square of the screen's height around the screen's centre, drawn H x H it has the
    // screen's scale) is enlarged with the rest of the picture, about the picture's centre, so the avatar
    // stands where the user saw it.
    const float a = h / w;
    // On 1080 x 1920, a is about 1.78. The avatar view is centred 960 under the top, 420 under the
    // picture's centre; enlarged, that distance becomes about 747 and the 1920 side about 3413.
    PlaceOnPicture(view3d_rawImage.get(), a * side, a * side, true, a * (h - w) / 2);
    if (View3DCamera)
        if (auto* fitter = View3DCamera->GetComponent<InitPhotoBooCamereRect>()) fitter->SetEnabled(false);
    platform::Ref<RenderPhotoBoothTexture> self(this);
    // Render3dViewTexture calls this before it returns, once view3DRenderTexture has been drawn,
    // so the delayed task finds the avatar's picture ready.
    Render3dViewTexture([self] {
        if (self) self->StartCoroutine(self->DelayRenderPhotoBooth());
    });
}

platform::Task RenderPhotoBoothTexture::DelayRenderPhotoBooth() {
    co_await platform::WaitEndOfFrame();
    if (view3d_rawImage) {
        // The avatar's picture must be on its raw image before RenderCamera draws, because the
        // booth picture shows the avatar only through that image.
        view3d_rawImage->renderTexture = view3DRenderTexture;
        view3d_rawImage->gameObject()->SetActive(true);
    }
    Switch(View3DCamera, false);
    if (!RenderCamera) co_return Unanswerable();
    if (!_renderTexture) _renderTexture = std::make_shared<RenderTexture>(kBoothSide, kBoothSide, 24);
    // White here, where the avatar and pose views clear to transparent: parts of the booth picture
    // that nothing covers come out white.
    RenderInto(*RenderCamera, _renderTexture, platform::Color::white());
    auto tex = ReadBack(*_renderTexture, kBoothSide, kBoothSide);
    RenderTextureDone(tex, "1");
}

void RenderPhotoBoothTexture::Render3dViewTexture(std::function<void()> handleComplete) {
    if (!View3DCamera) return Unanswerable();
    View3DCamera->SetEnabled(true);
    if (!view3DRenderTexture) view3DRenderTexture = std::make_shared<RenderTexture>(renderWidth, renderHeight, 24);
    RenderInto(*View3DCamera, view3DRenderTexture, platform::Color::clear());
    // Only for type "2" is this view the result itself. For type "1" it is one layer of the booth,
    // and finishing here would destroy the copy before the booth picture is taken.
    if (renderType == "2") RenderTextureDone(ReadBack(*view3DRenderTexture, renderWidth, renderWidth), "2");
    if (handleComplete) handleComplete();
}

void RenderPhotoBoothTexture::RenderPoseIconImage() {
    if (!PoseRenderCamera) return Unanswerable();
    PoseRenderCamera->SetEnabled(true);
    if (!_poseRenderTexture) _poseRenderTexture = std::make_shared<RenderTexture>(renderWidth, renderHeight, 24);
    RenderInto(*PoseRenderCamera, _poseRenderTexture, platform::Color::clear());
    auto tex = ReadBack(*_poseRenderTexture, renderWidth, renderHeight);
    if (renderType == "3") RenderTextureDone(tex, "3");
}

// The common end of all three types. A null texture or an empty PNG skips the write, and a failed
// write leaves written false; either way the host gets the empty answer, and the copy is still
// taken down.
void RenderPhotoBoothTexture::RenderTextureDone(const std::shared_ptr<Texture2D>& tex, const std::string& type) {
    const std::vector<std::uint8_t> png = tex ? tex->EncodeToPNG() : std::vector<std::uint8_t>{};
    bool written = false;
    if (png.empty()) Log::Error("RenderPhotoBoothTexture::RenderTextureDone nothing was rendered");
    else written = Utils::FileUtility::WriteBytes(TextureSavePath, png);
    isRendering = false;
    if (PhotoBoothRenderDown) PhotoBoothRenderDown();
    // Copied to a local because the member belongs to the copy that is destroyed just below, while
    // the host is answered after that.
    const std::string path = TextureSavePath;
    // The copy is removed through this object's parent, so the component has to sit directly under
    // the copy's root. Without a parent nothing is destroyed here.
    if (platform::Transform* parent = transform()->parent()) {
        // Deactivated first, so it takes no further part in the scene even if the destruction
        // itself comes later.
        parent->gameObject()->SetActive(false);
        platform::Destroy(parent->gameObject());
    }
    // A picture that is not on disk is no result.
    if (written) HomeNative::_unityRenderResult(path, type);
    else HomeNative::_unityRenderResult("", "");
}

void RenderPhotoBoothTexture::RenderBgViewTexture() {
    const int w = static_cast<int>(ScreenW());
    renderWidth = renderHeight = w;
    if (!BgCamera) return;
    BgCamera->SetEnabled(true);
    if (BgCamera_bg_image)
        if (auto* rt = BgCamera_bg_image->GetComponent<platform::ui::RectTransform>()) {
            // The same H / W enlargement as in getPhotoBoothTexture: on 1080 x 1920 the background
            // becomes 1920 x 1920.
            const float a = ScreenH() / ScreenW();
            rt->sizeDelta = {a * static_cast<float>(renderWidth), a * static_cast<float>(renderHeight)};
        }
    viewBgRenderTexture = std::make_shared<RenderTexture>(w, w, 24);
    RenderInto(*BgCamera, viewBgRenderTexture, platform::Color::clear());
    (void)ReadBack(*viewBgRenderTexture, w, w);
    // Detached so that later draws of this camera do not go into viewBgRenderTexture, which keeps
    // the picture.
    BgCamera->targetTexture = nullptr;
    RenderTexture::SetActive(nullptr);
}

platform::Task RenderPhotoBoothTexture::GetPhotoImage() {
    Render3dViewTexture(nullptr);
    // The screen can be read only once the frame has been drawn completely.
    co_await platform::WaitEndOfFrame();
    Help::DebugLog("Start to take screenshot...");
    const int w = static_cast<int>(ScreenW());
    // On 1080 x 1920 an Offset of 0.4375 gives y = 840, and the square ends exactly at the
    // screen's edge, 840 + 1080 = 1920. A larger Offset would reach beyond it.
    const int y = static_cast<int>(Offset * ScreenH());
    auto tex = std::make_shared<Texture2D>(w, w);
    if (!platform::ReadPixels(*tex, 0, y, w, w, 0, 0, &RenderTexture::screen())) tex.reset();
    if (view3d_rawImage) view3d_rawImage->gameObject()->SetActive(false);
    const std::vector<std::uint8_t> png = tex ? tex->EncodeToPNG() : std::vector<std::uint8_t>{};
    if (png.empty()) Log::Error("RenderPhotoBoothTexture::GetPhotoImage nothing was read");
    else Utils::FileUtility::WriteBytes(TextureSavePath, png);
}

platform::Task RenderPhotoBoothTexture::StartRenderTexture() {
    co_await platform::WaitFrame();
    if (!RenderCamera) co_return;
    constexpr int kSide = 512;
    auto target = std::make_shared<RenderTexture>(kSide, kSide, 24);
    RenderCamera->targetTexture = target;
    RenderCamera->Render();
    auto tex = ReadBack(*target, kSide, kSide);
    const std::vector<std::uint8_t> png = tex ? tex->EncodeToPNG() : std::vector<std::uint8_t>{};
    if (png.empty()) Log::Error("RenderPhotoBoothTexture::StartRenderTexture nothing was rendered");
    else Utils::FileUtility::WriteBytes(platform::App::persistentDataPath() + "/Backup/PhotoBooth/0001.png", png);
}

void RenderPhotoBoothTexture::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKey(KeyCode::S)) RenderTextureWithType("2", nullptr);
    else if (Input::GetKey(KeyCode::A)) RenderTextureWithType("1", nullptr);
    else if (Input::GetKey(KeyCode::D)) RenderTextureWithType("3", nullptr);
}

void RenderPhotoBoothTexture::Register() {
    platform::TypeRegistry::Register<RenderPhotoBoothTexture>("RenderPhotoBoothTexture")
        .Field("RenderCamera", &RenderPhotoBoothTexture::RenderCamera)
        .Field("View3DCamera", &RenderPhotoBoothTexture::View3DCamera)
        .Field("BgCamera", &RenderPhotoBoothTexture::BgCamera)
        .Field("PoseRenderCamera", &RenderPhotoBoothTexture::PoseRenderCamera)
        .Field("view3d_rawImage", &RenderPhotoBoothTexture::view3d_rawImage)
        .Field("viewBg_rawImage", &RenderPhotoBoothTexture::viewBg_rawImage)
        .Field("BgCamera_bg_image", &RenderPhotoBoothTexture::BgCamera_bg_image)
        .Field("Offset", &RenderPhotoBoothTexture::Offset);
}

// ---- the scene's receiver of render requests

void RenderNeedTexture::Start() {
    renderPhotoBoothDic = std::make_unique<QFrame::StringMap>();
    const std::string folder = Help::GetBodyABSaveFolder();
    // An empty folder is left out, as the search path would otherwise be "?" alone.
    if (!folder.empty()) QFrame::AssetUtils::AddSearchPath(folder + "?", false);
}

// Without a living copy this only resets the two references, so RenderTask and Fail can call it at
// any stage of a request.
void RenderNeedTexture::DestroyCopy() {
    if (GameObject* copy = go.get()) {
        copy->SetActive(false);
        platform::Destroy(copy);
    }
    go.reset();
    _renderPhotoBoothTexture.reset();
}

void RenderNeedTexture::NativeRenderTextue(const std::string& request) {
    if (auto* m = Tavimo::Characters::CharacterManager::instance()) m->ClearCharacters();
    Log::Warning("photo booth native render texture start");
    if (!PhotoBoothGameObject) {
        Log::Warning("photo booth native render texture start PhotoBoothGameObject = null");
        return;
    }
    // A newer request replaces the one still waiting or building: one copy, one answer.
    StopAllCoroutines();
    // StopAllCoroutines cannot call back the callback already given to ReBuildPhotoBooth. Raising
    // the token makes that callback recognise that its request is over.
    StartCoroutine(RenderTask(request, ++token_));
}

void RenderNeedTexture::Fail(int token, const std::string& why) {
    // A failure of a replaced request must not destroy the newer request's copy or answer in its
    // place.
    if (token != token_) return;
    Log::Error(why);
    DestroyCopy();
    HomeNative::_unityRenderResult("", "");
}

// The request is taken by value: the task goes on after NativeRenderTextue has returned, when a
// reference to the caller's string could dangle.
platform::Task RenderNeedTexture::RenderTask(std::string request, int token) {
    // The old copy goes before the wait and the new one is made after it, both at kCopyPosition.
    DestroyCopy();
    co_await platform::WaitSeconds(0.1);
    QFrame::OrderedJson j = QFrame::Json::ParseOrDiscarded(request);
    // Gives a pointer into j, or null when the member is absent or not a string. Text that is not
    // valid JSON is no object either, so it ends in the same failure as a missing member. The
    // pointers hold only while j lives unchanged in this task.
    auto member = [&](const char* key) -> const std::string* {
        if (!j.is_object()) return nullptr;
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* imageSavePath = member("imageSavePath");
    const std::string* renderType = member("renderType");
    const std::string* renderJson = member("renderJson");
    const std::string* otherJsonPath = member("otherJsonPath");
    // Only absence counts: an empty string passes, and the requests made in Update do send an
    // empty otherJsonPath.
    if (!imageSavePath || !renderType || !renderJson || !otherJsonPath) {
        Fail(token, "RenderNeedTexture::NativeRenderTextue the request lacks a member: " + request);
        co_return;
    }
    int type = 0;
    {
        const char* b = renderType->data();
        const char* e = b + renderType->size();
        auto [p, ec] = std::from_chars(b, e, type);
        // The whole text must be one integer that fits an int. "2x" stops before the end, an empty
        // text and "+1" do not parse, and "99999999999" is out of range. "7" passes here and is
        // refused in RenderAfterFrame.
        if (ec != std::errc() || p != e || b == e) {
            Fail(token, "RenderNeedTexture::NativeRenderTextue renderType is not an integer: " + *renderType);
            co_return;
        }
    }
    if (auto* m = Tavimo::Characters::CharacterManager::instance()) m->ClearCharacters();
    GameObject* copy = platform::Instantiate(PhotoBoothGameObject.get(), kCopyPosition, platform::Quaternion::identity());
    if (!copy) {
        Fail(token, "RenderNeedTexture::NativeRenderTextue the booth could not be copied");
        co_return;
    }
    // Named apart from the editable booth, which the host addresses by the template's name.
    copy->SetName(PhotoBoothGameObject->name() + " (render)");
    // Stored before the components are checked, because Fail finds the copy to destroy through go.
    go = copy;
    _renderPhotoBoothTexture = copy->GetComponentInChildren<RenderPhotoBoothTexture>(true);
    auto* booth = copy->GetComponent<PhotoBoothComponent>();
    if (!_renderPhotoBoothTexture || !booth) {
        Fail(token, "RenderNeedTexture::NativeRenderTextue the booth template lacks its render or booth component");
        co_return;
    }
    _renderPhotoBoothTexture->SetCameraHide(*renderType == "1");
    platform::Ref<RenderNeedTexture> self(this);
    // Copies for the callback, which may run after this task has ended and taken j with it.
    const std::string path = *imageSavePath, typeText = *renderType;
    booth->ReBuildPhotoBooth(*renderJson, *otherJsonPath, type, [self, token, path, typeText](bool ok) {
        // If request 1 is still rebuilding when request 2 raises token_ to 2, the late callback of
        // request 1 finds 1 != 2 and returns without touching the new copy or answering. The Ref
        // covers the case that this component is gone.
        if (!self || self->token_ != token) return;
        if (!ok) return self->Fail(token, "RenderNeedTexture: the booth could not be rebuilt for the render");
        if (!self->_renderPhotoBoothTexture) return self->Fail(token, "RenderNeedTexture: the render copy is gone");
        // Needed before the render starts, since RenderTextureDone writes to this path.
        self->_renderPhotoBoothTexture->TextureSavePath = path;
        self->StartCoroutine(self->RenderAfterFrame(typeText, token));
    });
}

platform::Task RenderNeedTexture::RenderAfterFrame(std::string type, int token) {
    co_await platform::WaitFrame();
    // The expression and pose just played are posed by this frame's animation step.
    co_await platform::WaitEndOfFrame();
    // Both waits give a stop or a newer request time to arrive, so the token and the copy are
    // looked at again before use.
    if (token != token_) co_return;
    RenderPhotoBoothTexture* r = _renderPhotoBoothTexture.get();
    if (!r) {
        Fail(token, "RenderNeedTexture: the render copy is gone");
        co_return;
    }
    // Compares the text, not the parsed number: "01" was accepted as the integer 1 but is refused
    // here, because RenderTextureWithType matches the exact strings.
    if (type != "1" && type != "2" && type != "3") {
        Fail(token, "RenderNeedTexture: no render of type " + type);
        co_return;
    }
    // From here on RenderTextureDone or Unanswerable answers the host, not Fail. The empty
    // callback is not null, so it replaces whatever callback the component held.
    r->RenderTextureWithType(type, [] {});
}

void RenderNeedTexture::StopPhotoBoothTextueRender() {
    StopAllCoroutines();
    // Raised without starting a task, so a rebuild that is still under way finds its token
    // outdated and no result follows the stop message.
    ++token_;
    if (auto* m = Tavimo::Characters::CharacterManager::instance()) m->ClearCharacters();
    if (Home* home = Home::instance()) home->ClearCharacterDefaultAssetBundle();
    DestroyCopy();
    HomeNative::_unityStopPhotoBoothRenderSucces();
}

// A quiet stop: unlike StopPhotoBoothTextueRender it sends the host nothing and leaves the
// characters and the default asset bundle alone.
void RenderNeedTexture::StopIconRender() {
    StopAllCoroutines();
    ++token_;
    DestroyCopy();
}

void RenderNeedTexture::RestEditerPhotoBooth() {
    if (StartPhotoBooth* starter = _StartPhotoBooth.get()) starter->CreatEditerPhotoBooth();
}

void RenderNeedTexture::Update() {
    using platform::Input;
    using platform::KeyCode;
    const std::string data = platform::App::persistentDataPath();
    // Builds the same JSON a host request carries, so the keys below go through the full parsing
    // and checking.
    auto request = [](const std::string& save, const std::string& type, const std::string& json) {
        QFrame::OrderedJson j = {{"imageSavePath", save}, {"renderType", type}, {"renderJson", json}, {"otherJsonPath", ""}};
        return j.dump();
    };
    // Reacts to the release of the key, so one press makes one request; a request in every frame
    // would keep replacing the one before.
    if (Input::GetKeyUp(KeyCode::C))
        NativeRenderTextue(request(data + "/Backup/PhotoBooth/testRender.png", "3", data + "/Backup/PhotoBooth/pose_photobooth_004"));
    if (Input::GetKeyUp(KeyCode::V))
        NativeRenderTextue(request(data + "/Backup/emoji_photobooth_004/emoji_photobooth_004", "2",
                                   data + "/Backup/emoji_photobooth_004/female_emoji_photobooth_004"));
    if (Input::GetKeyUp(KeyCode::B))
        NativeRenderTextue(request(data + "/Backup/emoji_photobooth_004/emoji_photobooth_004", "1", PhotoBoothDefine::savePath()));
}

void RenderNeedTexture::Register() {
    // The host's messages use these strings, so changing one cuts that message off.
    platform::TypeRegistry::Register<RenderNeedTexture>("RenderNeedTexture")
        .Field("PhotoBoothGameObject", &RenderNeedTexture::PhotoBoothGameObject)
        .Field("_StartPhotoBooth", &RenderNeedTexture::_StartPhotoBooth)
        .Method("NativeRenderTextue", &RenderNeedTexture::NativeRenderTextue)
        .Method("StopPhotoBoothTextueRender", &RenderNeedTexture::StopPhotoBoothTextueRender)
        .Method("StopIconRender", &RenderNeedTexture::StopIconRender)
        .Method("RestEditerPhotoBooth", &RenderNeedTexture::RestEditerPhotoBooth);
}

}  // namespace PhotoBooth
