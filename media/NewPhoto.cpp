/*
 * Builds a posed photo from a host request and lets the user edit and save it. `NewPhoto` makes a
 * fresh composer from a prefab for each request; the composer loads the stage, assembles each
 * avatar, mounts it on its animation, and then replaces the whole 3D set with one still picture.
 * The host gets one answer per request, guarded by `_answered`. After that the edit modes change
 * the background, frame and filter layers, with confirm storing the current look and cancel
 * restoring the stored one. Saving reads the finished screen back into a PNG.
 */
#include "media/NewPhoto.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResLoader.h"
#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/CharacterManager.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Json.h"
#include "frame/Log.h"
#include "frame/SystemExtensions.h"
#include "media/CameraRecorder.h"
#include "media/FilterPresets.h"
#include "media/NewPhotoControls.h"
#include "media/Scenario.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RectTransform.h"

using platform::Color;
using platform::GameObject;
using platform::Ref;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterManager;

namespace {

// Besides being a tint, this value marks "transparent background" in `_lastAlphaBgColor`.
constexpr Color kClear{0, 0, 0, 0};

// Valid JSON that is not an object, such as an array or a number, is refused too, so callers can
// look up keys without another check.
std::optional<QFrame::OrderedJson> ParseObject(const std::string& json) {
    QFrame::OrderedJson j = QFrame::Json::ParseOrDiscarded(json);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// The sprite covers the full texture with its pivot in the centre, and it shares ownership of the
// texture. The texture is read at once, so `tex` must not be null.
std::shared_ptr<platform::ui::Sprite> WholeSprite(const std::shared_ptr<platform::Texture2D>& tex) {
    auto s = std::make_shared<platform::ui::Sprite>();
    s->name = tex->name;
    s->texture = tex;
    s->rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    s->pivot = {0.5f, 0.5f};
    return s;
}

void SetActive(platform::ui::Image* img, bool on) {
    if (img) img->gameObject()->SetActive(on);
}

// Exact comparison is enough here, since cancel only asks whether a stored colour is `kClear`
// itself, not the result of a calculation.
bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The file name of a folder path, trailing separators ignored.
std::string LastSegment(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // "gif/danceScene/" has lost its last slash by now and gives "danceScene"; a path without
    // separators is returned whole.
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

// Only text that is not a JSON object fails. A key that is missing or has the wrong type keeps the
// member's default, so callers have to check the values themselves.
std::optional<PhotoTemplate> PhotoTemplate::Parse(const std::string& json) {
    auto j = ParseObject(json);
    if (!j) return std::nullopt;
    PhotoTemplate t;
    if (auto it = j->find("templatePath"); it != j->end() && it->is_string()) t.templatePath = it->get<std::string>();
    if (auto it = j->find("roleCount"); it != j->end() && it->is_number_integer()) t.roleCount = it->get<int>();
    if (auto it = j->find("roles"); it != j->end() && it->is_array()) {
        // `roles` is set only when the key holds an array: null means no list was given, while an
        // empty list means one was given with no usable entry. Entries that are not strings are
        // dropped, so later ones move up.
        t.roles = std::make_shared<std::vector<std::string>>();
        for (const auto& r : *it)
            if (r.is_string()) t.roles->push_back(r.get<std::string>());
    }
    return t;
}

// Follows the same tolerant scheme: a wrong type, such as "1" in quotes for `imageType`, leaves
// the default in place instead of failing.
std::optional<PhotoDress> PhotoDress::Parse(const std::string& json) {
    auto j = ParseObject(json);
    if (!j) return std::nullopt;
    PhotoDress d;
    if (auto it = j->find("imagePath"); it != j->end() && it->is_string()) d.imagePath = it->get<std::string>();
    if (auto it = j->find("imageType"); it != j->end() && it->is_number_integer()) d.imageType = it->get<int>();
    if (auto it = j->find("isSetColor"); it != j->end() && it->is_boolean()) d.isSetColor = it->get<bool>();
    return d;
}

std::optional<PhotoDressColor> PhotoDressColor::Parse(const std::string& json) {
    auto j = ParseObject(json);
    if (!j) return std::nullopt;
    PhotoDressColor d;
    if (auto it = j->find("colorStr"); it != j->end() && it->is_string()) d.colorStr = it->get<std::string>();
    if (auto it = j->find("imageType"); it != j->end() && it->is_number_integer()) d.imageType = it->get<int>();
    return d;
}

// ---- composer: set-up

void NewPhotoComponent::Awake() { Init(); }

void NewPhotoComponent::Init() {
    const int w = platform::App::screenWidth(), h = platform::App::screenHeight();
    QFrame::Log::Info("screen width => {0}, height => {1}", w, h);
    // A root assigned in the prefab wins; otherwise a child is looked up by name. It may stay
    // null, and later steps then mount on the composer itself.
    if (!characterRoot)
        if (platform::Transform* t = transform()->Find("CharacterRoot")) characterRoot = t->gameObject();
    if (imgTemplate) _characterCtr = imgTemplate->GetComponent<NewPhotoCharacterControl>();
    if (backGround) _bgCtr = backGround->gameObject()->GetComponent<NewPhotoBgControl>();
    _lastScreenWidth = w;
    _lastScreenHeight = h;
    QFrame::Log::Info("LastScreenSize => {0} {1}", _lastScreenWidth, _lastScreenHeight);
    if (UnityGetThemeStatus() == "0") {
        // White, and transparent where no layer covers it, so a transparent photo saves as such.
        if (backGroundCamera) backGroundCamera->backgroundColor = {1, 1, 1, 0};
        if (alphaBackgound) alphaBackgound->sprite = alphaSprite;
    }
    ChangeBackgroundSize(alphaBackgound.get());
}

// Asynchronous callbacks test this before touching the composer. An inactive composer counts as
// gone, which lets `NewPhoto` silence an old one by deactivating it, even before its destruction
// has taken place.
bool NewPhotoComponent::Alive() const { return !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy(); }

void NewPhotoComponent::OnDestroy() {
    // A token of -1 means not subscribed; the reset afterwards keeps the unsubscribe from running
    // twice.
    if (_downloadFailedToken >= 0) DownLoadOtherCharaterBundles::callFailed.Unsubscribe(_downloadFailedToken);
    _downloadFailedToken = -1;
    // Avatars still assembling stand outside the composer: they go with it.
    for (auto& a : _roleAvatars)
        if (a) platform::Destroy(a->gameObject());
    _roleAvatars.clear();
}

// The first result of a request wins. With several avatars loading, two may fail, or one may fail
// while others finish, and the host must still hear only once. A failure also removes the avatars
// made so far.
void NewPhotoComponent::Answer(bool isDone) {
    if (_answered) return;
    _answered = true;
    if (!isDone) ClearTemplate();
    UnityLoadNewPhotoDone(isDone);
}

void NewPhotoComponent::UnityLoadNewPhotoDone(bool isDone) { HomeNative::_unityLoadNewPhotoDone(isDone); }

// ---- loading

void NewPhotoComponent::NativeSelectRole(const std::string& photoTemplateJson) {
    if (_characterCtr) _characterCtr->characterCanMove = true;
    if (_bgCtr) _bgCtr->bgCanMove = false;
    if (photoTemplateJson.empty()) {
        QFrame::Log::Error("NativeSelectRoleFinish param is null");
        return;
    }
    Help::DebugLog("NativeSelectRole => " + photoTemplateJson);
    auto parsed = PhotoTemplate::Parse(photoTemplateJson);
    if (!parsed) {
        QFrame::Log::Error("NativeSelectRoleFinish parse json is error");
        return;
    }
    // From here the request is open again: `_answered` and the count of ready roles start over,
    // since both decide when the host is told.
    _photoTemplate = *parsed;
    _answered = false;
    _loadRoleCount = 0;
    if (_photoTemplate.roleCount <= 0) {
        // The finish test compares a count that starts at 0 and is raised before comparing, so a
        // `roleCount` of 0 or less would never be met and the host would wait forever.
        QFrame::Log::Error("NativeSelectRole roleCount is {0}: nothing to pose", _photoTemplate.roleCount);
        Answer(false);
        return;
    }
    if (_photoTemplate.roles) {
        // Brings the list to `roleCount` entries, so that there is a profile for each position to
        // be counted. An empty list has nothing to lengthen from and ends the request.
        _photoTemplate.roles = SystemExtensions::ReBuild(_photoTemplate.roles, static_cast<size_t>(_photoTemplate.roleCount));
        if (_photoTemplate.roles->empty()) {
            QFrame::Log::Error("NativeSelectRole roles is empty: it cannot be lengthened to {0}", _photoTemplate.roleCount);
            Answer(false);
            return;
        }
    }
    // The callback holds a `Ref` instead of `this`, because the composer can be replaced while the
    // stage is loading. Roles are loaded only once the stage stands.
    LoadStage([self = Ref<NewPhotoComponent>(this)](bool ok) {
        NewPhotoComponent* c = self.get();
        if (!c || !c->Alive()) return;
        if (ok) c->LoadRoles();
        else c->Answer(false);
    });
}

// Loads the stage prefab and sets `_animName`, which `AssembleRole` needs for the animation names.
// `done` gets false on each failure, but it is not called when the composer has gone in the
// meantime.
void NewPhotoComponent::LoadStage(std::function<void(bool)> done) {
    if (_photoTemplate.templatePath.empty()) {
        QFrame::Log::Error("LoadStage data error");
        done(false);
        return;
    }
    const std::string stage = LastSegment(_photoTemplate.templatePath);
    // The last five characters are cut off below, so a shorter name would make the unsigned
    // subtraction wrap around.
    if (stage.size() < 5) {
        QFrame::Log::Error("LoadStage stage name \"{0}\" is shorter than five characters", stage);
        done(false);
        return;
    }
    // "danceScene" has ten characters and gives "dance". A name of exactly five passes the check
    // and gives an empty `_animName`.
    _animName = stage.substr(0, stage.size() - 5);
    auto* rm = QFrame::ResourceManager::instance();
    if (!rm) {
        QFrame::Log::Error("LoadStage error");
        done(false);
        return;
    }
    // The folder's own name is repeated as the pack name: "gif/danceScene" becomes
    // "gif/danceScene/danceScene".
    const std::string pack = _photoTemplate.templatePath + "/" + stage;
    rm->LoadAssetAsync<GameObject>(pack, stage, [self = Ref<NewPhotoComponent>(this), done](std::shared_ptr<GameObject> tpl) {
        NewPhotoComponent* c = self.get();
        if (!c || !c->Alive()) return;
        if (!tpl) {
            QFrame::Log::Error("LoadStage error");
            done(false);
            return;
        }
        GameObject* copy = platform::Instantiate(tpl.get(), c->transform());
        std::vector<platform::Camera*> cameras = copy->GetComponentsInChildren<platform::Camera>(true);
        if (cameras.empty()) {
            QFrame::Log::Error("camears error");
            // The copy already hangs under the composer, so it has to be removed before the
            // failure is reported.
            platform::Destroy(copy);
            done(false);
            return;
        }
        for (platform::Camera* cam : cameras) {
            cam->usePhysicalProperties = false;
            cam->clearFlags = platform::CameraClearFlags::SolidColor;
            // White with zero alpha, so places where nothing is drawn can stay transparent in the
            // still.
            cam->backgroundColor = {1, 1, 1, 0};
        }
        // The tag is how `SetImgTemplateSprite` finds this camera again. Moved directly under the
        // composer, it no longer depends on the stage copy, which goes under `characterRoot` and
        // disappears with it in `ClearTemplate`.
        cameras[0]->gameObject()->SetTag("MainCamera");
        cameras[0]->transform()->SetParent(c->transform());
        if (c->characterRoot) copy->transform().SetParent(&c->characterRoot->transform());
        done(true);
    });
}

// Starts the assembly of each role and watches the shared download service for failures. The roles
// finish independently, and `LoadRoleAnim` counts them.
void NewPhotoComponent::LoadRoles() {
    const auto& roles = _photoTemplate.roles;
    if (!roles || roles->empty()) {
        QFrame::Log::Error("LoadRoles data error");
        Answer(false);
        return;
    }
    // Only the first roleCount roles are posed: more could never be counted.
    const int n = std::min<int>(static_cast<int>(roles->size()), _photoTemplate.roleCount);
    // Indexed by position, which starts at 1, so slot 0 is unused: two roles need three slots. A
    // slot holds the number of the role's download call, or 0 when there is none to watch.
    _roleDownloadCalls.assign(static_cast<size_t>(n) + 1, 0);
    // Subscribed once per composer and kept until `OnDestroy`; a second subscription would handle
    // each failure twice.
    if (_downloadFailedToken < 0)
        _downloadFailedToken = DownLoadOtherCharaterBundles::callFailed.Subscribe([self = Ref<NewPhotoComponent>(this)](int call) {
            NewPhotoComponent* c = self.get();
            // The failure event is not tied to one composer. Calls of 0 or less are ignored,
            // because 0 in a slot means "no call" and would otherwise match an idle role.
            if (!c || !c->Alive() || call <= 0) return;
            // A failed call that matches no slot belongs to someone else and changes nothing here.
            for (size_t pos = 1; pos < c->_roleDownloadCalls.size(); ++pos)
                if (c->_roleDownloadCalls[pos] == call) {
                    QFrame::Log::Error("NewPhotoComponent role {0}: its packs could not be downloaded", static_cast<int>(pos));
                    c->Answer(false);
                    return;
                }
        });
    // `AssembleRole` can fail at once and answer the host; the `_answered` test then stops further
    // avatars from being made for a closed request.
    for (int i = 1; i <= n && !_answered; ++i) AssembleRole(i, (*roles)[static_cast<size_t>(i - 1)]);
}

// Makes the avatar for one position from its profile file and passes it on to `UpdateRole`. An
// unreadable or malformed profile does not stop the request: the avatar is assembled from an empty
// map.
void NewPhotoComponent::AssembleRole(int pos, const std::string& rolePath) {
    const std::string text = Utils::FileUtility::ReadText(rolePath);
    auto roleDic = std::make_shared<QFrame::StringMap>();
    try {
        if (!text.empty()) *roleDic = QFrame::Json::ToStringMap(text);
    } catch (const std::exception& e) {
        QFrame::Log::Error("AssembleRole {0}: the profile {1} is not a JSON object ({2})", pos, rolePath, e.what());
    }
    // The sex comes from a plain search for "female" anywhere in the raw text, not from a certain
    // key, so any value containing that word selects the female avatar. Text without it, including
    // an empty file, gives male.
    const size_t at = text.find("female");
    const bool female = at != std::string::npos && at >= 1;
    CharacterManager* manager = CharacterManager::instance();
    Character* character = manager ? manager->CreateCharacter(female ? Help::Sex::female : Help::Sex::male) : nullptr;
    if (!character) {
        QFrame::Log::Error("AssembleRole {0}: no avatar could be made", pos);
        Answer(false);
        return;
    }
    // Parks the avatar far from the stage while it is being assembled; `LoadRoleAnim` brings it to
    // its place.
    character->transform()->SetLocalPosition({10000, 10000, 10000});
    // Recorded before assembly starts, because the avatar is not yet a child of the composer and
    // would otherwise outlive a failure or the composer's destruction.
    _roleAvatars.push_back(Ref<Character>(character));
    _roleProfiles.push_back(roleDic);
    // Position 2, a female avatar and `_animName` "dance" give "2_female_dance", which is both the
    // pack and the asset name.
    const std::string animName = std::to_string(pos) + "_" + (female ? "female" : "male") + "_" + _animName;
    UpdateRole(character, roleDic, pos, animName);
}

// Dresses the avatar and links its download to its position. The link has to exist before
// `AssembleCharacter` runs, since a failure may be reported from inside that call.
void NewPhotoComponent::UpdateRole(Character* character, std::shared_ptr<QFrame::StringMap> roleDic, int pos, std::string animName) {
    auto& downloads = DownLoadOtherCharaterBundles::instance();
    const int before = downloads.lastCallId();
    // The next call number is predicted: if the last one was 7, the slot holds 8. Should the
    // counter still be 7 after `AssembleCharacter`, no download began and the slot goes back to 0
    // below.
    if (static_cast<size_t>(pos) < _roleDownloadCalls.size()) _roleDownloadCalls[static_cast<size_t>(pos)] = before + 1;
    CharacterManager::instance()->AssembleCharacter(
        character, roleDic.get(), true,
        [self = Ref<NewPhotoComponent>(this), avatar = Ref<Character>(character), roleDic, pos, animName](Character*) {
            NewPhotoComponent* c = self.get();
            if (!c || !c->Alive() || c->_answered) return;
            // Cleared on completion, so a later failure event can no longer match this role.
            if (static_cast<size_t>(pos) < c->_roleDownloadCalls.size()) c->_roleDownloadCalls[static_cast<size_t>(pos)] = 0;
            // The avatar can be destroyed while its parts load. The request then fails, because
            // the count of ready roles could not reach `roleCount`.
            if (!avatar) {
                c->Answer(false);
                return;
            }
            c->LoadRoleAnim(avatar.get(), pos, animName);
        });
    // No download started (or it ended at once): there is no call to watch.
    if (downloads.lastCallId() == before && static_cast<size_t>(pos) < _roleDownloadCalls.size())
        _roleDownloadCalls[static_cast<size_t>(pos)] = 0;
}

// Places a finished avatar in its own animation prefab and starts the clip. The load is
// synchronous, and an exception from it is logged and then treated like a missing pack.
void NewPhotoComponent::LoadRoleAnim(Character* character, int pos, const std::string& animName) {
    auto* rm = QFrame::ResourceManager::instance();
    std::shared_ptr<GameObject> tpl;
    try {
        if (rm) tpl = rm->LoadAsset<GameObject>(_photoTemplate.templatePath + "/" + animName, animName);
    } catch (const std::exception& e) {
        QFrame::Log::Error(std::string("LoadRoleAnim: ") + e.what());
    }
    if (!tpl) {
        QFrame::Log::Error("LoadRoleAnim role {0}: no pack {1}", pos, animName);
        Answer(false);
        return;
    }
    GameObject* copy = platform::Instantiate(tpl.get(), characterRoot ? &characterRoot->transform() : transform());
    auto* scenario = copy->GetComponent<Tavimo::Resources::Scenario>();
    // The first animation's parent is the mount point, so a prefab without one cannot hold the
    // avatar.
    if (!scenario || scenario->animations.empty() || !scenario->animations[0].parent) {
        QFrame::Log::Error("LoadRoleAnim role {0}: {1} holds no scenario", pos, animName);
        Answer(false);
        return;
    }
    character->transform()->SetParent(scenario->animations[0].parent.get(), false);
    // Replaces the parking position of 10000 on each axis, so the avatar stands exactly on its
    // mount.
    character->transform()->SetLocalPosition({0, 0, 0});
    if (character->animationPlayer) character->animationPlayer->Play(scenario);
    ++_loadRoleCount;
    // Roles may finish in any order; the one that completes the count starts the capture. With
    // three roles, the first two stop here and the third goes on.
    if (_loadRoleCount == _photoTemplate.roleCount) StartCoroutine(WaitPropAnimEnd());
}

// Two full frames pass so that the avatars have been posed and drawn before the still is taken.
// The still must come before `ClearTemplate`, which destroys what it shows, and the answer comes
// last, when the picture is in place.
platform::Task NewPhotoComponent::WaitPropAnimEnd() {
    co_await platform::WaitEndOfFrame();
    co_await platform::WaitEndOfFrame();
    // Checked again after the waits, because the composer can be replaced or the request answered
    // in those two frames.
    if (!Alive() || _answered) co_return;
    SetImgTemplateSprite();
    ClearTemplate();
    Answer(true);
}

// Renders the stage through the tagged camera into a PNG and loads it back as the sprite of
// `imgTemplate`, so later editing moves a flat picture instead of live avatars.
void NewPhotoComponent::SetImgTemplateSprite() {
    platform::Camera* cam = nullptr;
    for (platform::Camera* c : gameObject()->GetComponentsInChildren<platform::Camera>(true))
        if (c->gameObject()->tag() == "MainCamera") cam = c;
    if (!cam) return;
    const int w = platform::App::screenWidth(), h = platform::App::screenHeight();
    auto* recorder = cam->gameObject()->AddComponent<Tavimo::GIF::CameraRecorder>();
    // Captured at twice the screen size and shown at screen size below: a 1080 x 1920 screen gives
    // a 2160 x 3840 picture, which leaves detail for enlarging.
    recorder->Init(w * 2, h * 2);
    const std::vector<uint8_t> png = recorder->GetEncodedPNG(false);
    // The camera has done its work once the bytes are copied out. Removing it before the checks
    // below means that each later return leaves no stage camera behind.
    platform::DestroyImmediate(cam->gameObject());
    if (png.empty() || !imgTemplate) return;
    auto tex = std::make_shared<platform::Texture2D>();
    if (!tex->LoadImage(png)) return;
    tex->name = "NewPhotoStill";
    imgTemplate->sprite = WholeSprite(tex);
    if (auto* rt = imgTemplate->rectTransform()) {
        // With both anchors at one point, `sizeDelta` is the size itself; with stretched anchors
        // it would be added to the parent's size.
        rt->anchorMax = rt->anchorMin;
        rt->sizeDelta = {static_cast<float>(w), static_cast<float>(h)};
    }
    SetActive(imgTemplate.get(), true);
}

void NewPhotoComponent::ClearTemplate() {
    if (characterRoot) {
        // `Destroy` takes effect only later, so the root is hidden first and does not draw for the
        // rest of the frame.
        characterRoot->SetActive(false);
        platform::Destroy(characterRoot.get());
        characterRoot = nullptr;
    }
    // Covers avatars that were never mounted under the root and would survive its destruction.
    for (auto& a : _roleAvatars)
        if (a) platform::Destroy(a->gameObject());
    _roleAvatars.clear();
}

// ---- edit modes

void NewPhotoComponent::NativeSelectHandleType(const std::string& type) {
    // The host sends the mode as text: "1" background, "2" frame, "3" filter. Any other text
    // leaves the current mode as it is.
    Help::DebugLog("NativeSelectHandleType => " + type);
    if (type == "1") {
        _curHandType = HandleType::BACKGROUND;
        if (_characterCtr) _characterCtr->characterCanMove = false;
        if (_bgCtr) _bgCtr->bgCanMove = true;
    } else if (type == "2") {
        _curHandType = HandleType::FRAME;
        if (_characterCtr) {
            // Marks the character's present state as the one `NativeCancleHandle` goes back to
            // with `ResetOrigin`.
            _characterCtr->SetOrigin();
            _characterCtr->characterCanMove = true;
        }
        if (_bgCtr) _bgCtr->bgCanMove = false;
        ChangeScreenSize();
    } else if (type == "3") {
        _curHandType = HandleType::FILTER;
        if (_characterCtr) _characterCtr->characterCanMove = false;
    }
}

static const char* HandleName(HandleType t) {
    switch (t) {
        case HandleType::BACKGROUND: return "BACKGROUND";
        case HandleType::FRAME: return "FRAME";
        case HandleType::FILTER: return "FILTER";
        default: return "NONE";
    }
}

// Makes the current look of the active mode the stored one, which is what a later cancel restores.
// With no mode active, it only lets the character move again.
void NewPhotoComponent::NativeConfirmHandle() {
    Help::DebugLog(std::string("NativeConfirmHandle => ") + HandleName(_curHandType));
    if (_characterCtr) _characterCtr->characterCanMove = true;
    switch (_curHandType) {
        // The composer does not hold the filter itself; `NewPhoto` listens to this event and
        // stores the current name on true or puts the old one back on false.
        case HandleType::FILTER: OnFilterHandleFinish.Invoke(true); break;
        case HandleType::FRAME:
            if (_characterCtr) _characterCtr->SetOrigin();
            if (frameBackground) {
                _lastFrameColor = frameBackground->color;
                _lastFrameSprite = frameBackground->sprite;
            }
            // From now on `ChangeScreenSize` returns early, so the background layers are no longer
            // refitted.
            _bFrame = true;
            break;
        case HandleType::BACKGROUND:
            if (_bgCtr) {
                _bgCtr->bgCanMove = false;
                _bgCtr->SetOrigin();
            }
            // A transparent background shows its pattern tinted white, so its tint could not be
            // told from a plain white background. `kClear` is stored instead to keep the two
            // apart.
            _lastAlphaBgColor = isAlphaBg || !alphaBackgound ? kClear : alphaBackgound->color;
            if (backGround) _lastBgSprite = backGround->sprite;
            break;
        default: break;
    }
    // Ends the mode, so a repeated confirm or cancel finds no case to handle and cannot overwrite
    // the stored look.
    _curHandType = HandleType::NONE;
}

// Mirror of `NativeConfirmHandle`: each mode gets back the look stored at its last confirm.
void NewPhotoComponent::NativeCancleHandle() {
    Help::DebugLog(std::string("NativeCancleHandle => ") + HandleName(_curHandType));
    if (_characterCtr) _characterCtr->characterCanMove = true;
    switch (_curHandType) {
        case HandleType::FILTER: OnFilterHandleFinish.Invoke(false); break;
        case HandleType::FRAME:
            if (_characterCtr) _characterCtr->ResetOrigin();
            if (frameBackground) {
                frameBackground->sprite = _lastFrameSprite;
                // Without a stored sprite the image is hidden, since an image with no sprite would
                // draw as a plain rectangle.
                SetActive(frameBackground.get(), _lastFrameSprite != nullptr);
                frameBackground->color = _lastFrameColor;
            }
            // The picked colour goes back as well; otherwise the next frame sent with `isSetColor`
            // would take the cancelled tint.
            _lastFrameSelectColor = _lastFrameColor;
            ChangeScreenSize();
            break;
        case HandleType::BACKGROUND:
            if (_bgCtr) {
                _bgCtr->bgCanMove = false;
                _bgCtr->ResetOrigin();
            }
            // A stored `kClear` brings back the transparent pattern, and any other value a plain
            // colour.
            SelectAlphaBackgroundColor(_lastAlphaBgColor, SameColor(_lastAlphaBgColor, kClear));
            if (backGround) {
                backGround->sprite = _lastBgSprite;
                SetActive(backGround.get(), _lastBgSprite != nullptr);
                // The native size must be set first, because `ChangeBackgroundSize` works out its
                // factor from the current rectangle.
                backGround->SetNativeSize();
                ChangeBackgroundSize(backGround.get());
            }
            break;
        default: break;
    }
    _curHandType = HandleType::NONE;
}

// ---- pictures and colours

void NewPhotoComponent::NativeSetPhotoDress(const std::string& json) {
    if (json.empty()) {
        QFrame::Log::Error("NativeSetPhotoDress param is null");
        return;
    }
    Help::DebugLog("NativeSetPhotoDress photoDressJson => " + json);
    auto d = PhotoDress::Parse(json);
    if (!d) {
        QFrame::Log::Error("NativeSetPhotoDress parse json is null");
        return;
    }
    if (d->imageType == static_cast<int>(ImageType::BACKGROUND)) {
        SetActive(backGround.get(), true);
        SelectPhotoBackGround(d->imagePath);
    } else if (d->imageType == static_cast<int>(ImageType::FRAME)) {
        SelectPhotoFrame(d->imagePath);
        SetActive(frameBackground.get(), !d->imagePath.empty());
        // With `isSetColor` the new frame takes the last picked colour; otherwise white leaves the
        // picture's own colours unchanged.
        if (frameBackground) frameBackground->color = d->isSetColor ? _lastFrameSelectColor : Color::white();
    }
}

void NewPhotoComponent::NativeSetPhotoDressColor(const std::string& json) {
    if (json.empty()) {
        QFrame::Log::Error("NativeSetPhotoDress param is null");
        return;
    }
    Help::DebugLog("NativeSetPhotoDressColor photoDressColorJson => " + json);
    auto d = PhotoDressColor::Parse(json);
    if (!d) {
        QFrame::Log::Error("NativeSetPhotoDress parse json is null");
        return;
    }
    if (d->imageType == static_cast<int>(ImageType::FRAME)) {
        SelectFrameBackGroundColor(Help::StringTOColol(d->colorStr));
    } else if (d->imageType == static_cast<int>(ImageType::ALPHABACKGROUND)) {
        // An empty `colorStr` asks for the transparent background, in which case the parsed colour
        // is ignored.
        SelectAlphaBackgroundColor(Help::StringTOColol(d->colorStr), d->colorStr.empty());
        if (backGround) {
            // A plain or transparent background takes the place of a picture, so the picture layer
            // is emptied and hidden.
            backGround->sprite = nullptr;
            SetActive(backGround.get(), false);
        }
    }
}

void NewPhotoComponent::SelectPhotoBackGround(const std::string& resPath) {
    if (resPath.empty()) {
        QFrame::Log::Error("NewPhotoComponent::SelectBackGround resPath is empty");
        return;
    }
    Help::DebugLog("SelectPhotoBackGround resPath => " + resPath);
    if (!backGround) return;
    platform::GameObject* go = backGround->gameObject();
    // Undoes any move, turn or zoom of the previous picture. This happens before the load, so a
    // failed load keeps the old sprite but shows it at its starting place.
    if (auto* rt = backGround->rectTransform()) rt->anchoredPosition = {0, 0};
    go->transform().SetLocalRotation(platform::Quaternion::identity());
    go->transform().SetLocalScale({1, 1, 1});
    auto* loader = QFrame::ResLoader::instance();
    auto tex = loader ? loader->LoadTexture(resPath) : nullptr;
    if (!tex || tex->width() <= 0 || tex->height() <= 0) {
        QFrame::Log::Error("NewPhotoComponent::SelectPhotoBackGround no picture at {0}", resPath);
        return;
    }
    QFrame::Log::Info("Background tex width => {0} height => {1}", tex->width(), tex->height());
    backGround->sprite = WholeSprite(tex);
    // Gives the image the new picture's own size, from which the fit to the screen is then
    // calculated.
    backGround->SetNativeSize();
    ChangeBackgroundSize(backGround.get());
}

// An empty path removes the frame, whereas a picture that cannot be loaded leaves the earlier
// frame in place.
void NewPhotoComponent::SelectPhotoFrame(const std::string& resPath) {
    QFrame::Log::Warning("NewPhotoComponent::SelectPhotoFrame resPath => {0}", resPath);
    if (!frameBackground) return;
    if (resPath.empty()) {
        frameBackground->sprite = nullptr;
        return;
    }
    auto* loader = QFrame::ResLoader::instance();
    auto tex = loader ? loader->LoadTexture(resPath) : nullptr;
    if (tex && tex->width() > 0 && tex->height() > 0) frameBackground->sprite = WholeSprite(tex);
}

// Transparent mode shows the pattern sprite in white and ignores `color`; otherwise the sprite is
// removed so the image draws as a flat area of `color`. `isAlphaBg` is set even without an image,
// as confirm and save read it.
void NewPhotoComponent::SelectAlphaBackgroundColor(Color color, bool isAlpha) {
    isAlphaBg = isAlpha;
    if (!alphaBackgound) return;
    if (isAlpha) {
        alphaBackgound->sprite = alphaSprite;
        alphaBackgound->color = Color::white();
    } else {
        alphaBackgound->sprite = nullptr;
        alphaBackgound->color = color;
    }
}

void NewPhotoComponent::SelectFrameBackGroundColor(Color color) {
    if (frameBackground) frameBackground->color = color;
    // Remembered apart from the image's tint, so that a frame chosen later can take the same
    // colour.
    _lastFrameSelectColor = color;
}

// Enlarges an image until it covers the screen, keeping its proportions, and never shrinks it.
// Whatever extends past the screen edge is simply not seen.
void NewPhotoComponent::ChangeBackgroundSize(platform::ui::Image* img) {
    if (!img) return;
    auto* rt = img->rectTransform();
    if (!rt) return;
    const float W = static_cast<float>(platform::App::screenWidth()), H = static_cast<float>(platform::App::screenHeight());
    const platform::Rect r = rt->rect();
    QFrame::Log::Info("Screen width => {0} Screen Height => {1}", W, H);
    QFrame::Log::Info("imgRect width => {0} imgRect Height => {1}", r.width, r.height);
    float k = 1;
    // A 1000 x 1000 picture on a 1080 x 1920 screen gives max(1.08, 1.92) = 1.92 and becomes 1920
    // x 1920. The smaller factor would leave a gap. A zero side keeps `k` at 1 and avoids a
    // division by zero.
    if ((r.width < W || r.height < H) && r.width > 0 && r.height > 0) k = std::max(W / r.width, H / r.height);
    // The object's name selects the method: "BackGround" gets a new size, other images a new
    // scale. Renaming that object would change how it is fitted. The rectangle does not include
    // the scale, so repeated calls do not add up.
    if (img->gameObject()->name() == "BackGround") {
        rt->anchorMax = rt->anchorMin;
        rt->sizeDelta = {r.width * k, r.height * k};
    } else {
        img->transform()->SetLocalScale({k, k, 1});
    }
    QFrame::Log::Info("imgRtf naeme {0}  sizeDelta => {1}", img->gameObject()->name(),
                      "(" + std::to_string(rt->sizeDelta.x) + ", " + std::to_string(rt->sizeDelta.y) + ")");
}

// Only logs the stored and the current screen size; the image is not used.
void NewPhotoComponent::ChangeBgPanelSize(platform::ui::Image*) {
    QFrame::Log::Info("ChangeBgPanelSize Last ScreenSize => {0} {1}", _lastScreenWidth, _lastScreenHeight);
    QFrame::Log::Info("ChangeBgPanelSize Cur ScreenSize => {0} {1}", platform::App::screenWidth(), platform::App::screenHeight());
}

void NewPhotoComponent::ChangeScreenSize() {
    // After a confirmed frame the layers keep their size.
    if (_bFrame) return;
    ChangeBackgroundSize(alphaBackgound.get());
    ChangeBackgroundSize(backGround.get());
}

void NewPhotoComponent::NativeChangeScreenSize(const std::string& text) {
    // The text is only logged; the new size is read from the engine.
    Help::DebugLog("NativeChangeScreenSize => " + text);
    ChangeScreenSize();
}

// ---- save

void NewPhotoComponent::NativeShare(const std::string& path) {
    Help::DebugLog("NativeShare => " + path);
    SaveNewPhotoData(path);
}

void NewPhotoComponent::SaveNewPhotoData(const std::string& savePhotoPath) {
    // Hides the pattern that stands for transparency, so it does not end up in the photo. It has
    // to happen before the coroutine waits, because the screen must be drawn again without it.
    if (isAlphaBg && alphaBackgound) alphaBackgound->color = kClear;
    StartCoroutine(GetNewPhoto(savePhotoPath));
}

// Reads the screen after the pattern has been hidden and reports to the host. The path is taken by
// value because a coroutine outlives the caller's string.
platform::Task NewPhotoComponent::GetNewPhoto(std::string savePhotoPath) {
    co_await platform::WaitSeconds(0.1);
    // Pixels can be read only when the frame is completely drawn, so the timed wait alone would
    // not do.
    co_await platform::WaitEndOfFrame();
    const int w = platform::App::screenWidth(), h = platform::App::screenHeight();
    platform::Texture2D tex(w, h);
    // Turns true only when the screen was read, the PNG is not empty and the file was written.
    bool written = false;
    if (platform::ReadPixels(tex, 0, 0, w, h, 0, 0, &platform::RenderTexture::screen())) {
        const std::vector<uint8_t> png = tex.EncodeToPNG();
        written = !png.empty() && Utils::FileUtility::WriteBytes(savePhotoPath, png);
    } else {
        QFrame::Log::Error("NewPhotoComponent::GetNewPhoto the screen could not be read");
    }
    // Shows the pattern again whether or not the file was written.
    if (isAlphaBg && alphaBackgound) alphaBackgound->color = Color::white();
    // A file that was not written is no photo: the host gets no path to share.
    HomeNative::_unityNewPhotoSaveDone(written ? savePhotoPath : "");
}

// ---- developer keys

void NewPhotoComponent::Update() {
    using platform::Input;
    using platform::KeyCode;
    // These react to the press itself, so holding a key down does not repeat the action.
    if (Input::GetKeyDown(KeyCode::B)) SelectPhotoBackGround(platform::App::persistentDataPath() + "/Backup/gif/base_impatient_001/1.png");
    if (Input::GetKeyDown(KeyCode::K)) NativeSelectHandleType("2");
    if (Input::GetKeyDown(KeyCode::W)) NativeConfirmHandle();
    if (Input::GetKeyDown(KeyCode::U)) NativeCancleHandle();
    if (Input::GetKeyDown(KeyCode::A)) SelectPhotoBackGround("");
    if (Input::GetKeyDown(KeyCode::C))
        SelectAlphaBackgroundColor({std::rand() / float(RAND_MAX), std::rand() / float(RAND_MAX), std::rand() / float(RAND_MAX), 1}, true);
    if (Input::GetKeyUp(KeyCode::P)) SaveNewPhotoData("");
}

void NewPhotoComponent::Register() {
    // Fields and methods are registered under these exact strings, and callers that use names
    // depend on the spelling, including "alphaBackgound" and "NativeCancleHandle".
    platform::TypeRegistry::Register<NewPhotoComponent>("NewPhotoComponent")
        .Field("backGroundCamera", &NewPhotoComponent::backGroundCamera)
        .Field("alphaBackgound", &NewPhotoComponent::alphaBackgound)
        .Field("backGround", &NewPhotoComponent::backGround)
        .Field("imgTemplate", &NewPhotoComponent::imgTemplate)
        .Field("frameBackground", &NewPhotoComponent::frameBackground)
        .Field("alphaSprite", &NewPhotoComponent::alphaSprite)
        .Field("alphaBlackSprite", &NewPhotoComponent::alphaBlackSprite)
        .Field("characterRoot", &NewPhotoComponent::characterRoot)
        .Method("NativeSelectRole", &NewPhotoComponent::NativeSelectRole)
        .Method("NativeSelectHandleType", &NewPhotoComponent::NativeSelectHandleType)
        .Method("NativeConfirmHandle", &NewPhotoComponent::NativeConfirmHandle)
        .Method("NativeCancleHandle", &NewPhotoComponent::NativeCancleHandle)
        .Method("NativeSetPhotoDress", &NewPhotoComponent::NativeSetPhotoDress)
        .Method("NativeSetPhotoDressColor", &NewPhotoComponent::NativeSetPhotoDressColor)
        .Method("NativeShare", &NewPhotoComponent::NativeShare)
        .Method("NativeChangeScreenSize", &NewPhotoComponent::NativeChangeScreenSize);
}

// ---- NewPhoto

void NewPhoto::NativeSelectRoleFinish(const std::string& json) {
    // The old composer is deactivated before it is destroyed. Its pending loads then fail the
    // `Alive()` test and cannot answer the host in place of the new request.
    if (NewPhotoComponent* old = newPhotoComponent.get()) {
        old->gameObject()->SetActive(false);
        if (filterToken_ >= 0) old->OnFilterHandleFinish.Unsubscribe(filterToken_);
        platform::Destroy(old->gameObject());
    }
    filterToken_ = -1;
    newPhotoComponent = nullptr;
    // The new copy has no filter yet: forget the old one, so the same name applies again.
    m_CurFilterName.clear();
    // The old filter belonged to the old composer's camera object, so only the reference is
    // dropped here.
    mLastFilterComponet = nullptr;
    if (!newPhotoPrefab) {
        QFrame::Log::Error("NewPhoto::NativeSelectRoleFinish newPhotoPrefab is missing!");
        HomeNative::_unityLoadNewPhotoDone(false);
        return;
    }
    GameObject* copy = platform::Instantiate(newPhotoPrefab.get());
    copy->SetActive(true);
    // Instantiating alters the copy's name, so the prefab's own name is set again for anything
    // that looks the object up by it.
    copy->SetName(newPhotoPrefab->name());
    newPhotoComponent = copy->GetComponent<NewPhotoComponent>();
    if (!newPhotoComponent) {
        QFrame::Log::Error("NewPhoto::NativeSelectRoleFinish the template has no NewPhotoComponent");
        HomeNative::_unityLoadNewPhotoDone(false);
        return;
    }
    newPhotoComponent->NativeSelectRole(json);
    // Subscribing after the load has begun loses nothing, since the event is raised only by
    // confirm and cancel. The token lets the next request unsubscribe.
    filterToken_ = newPhotoComponent->OnFilterHandleFinish.Subscribe([self = Ref<NewPhoto>(this)](bool confirm) {
        if (self) self->OnFileterHandleFinish(confirm);
    });
}

// Replaces the current filter on the composer's background camera. An empty name removes the
// filter without adding another, and the name already in use does nothing.
void NewPhoto::AddEffectWithName(const std::string& name) {
    Help::DebugLog("AddEffectWithName => " + name);
    if (name == m_CurFilterName) {
        Help::DebugLog("AddEffectWithName 滤镜一样");
        return;
    }
    m_CurFilterName = name;
    if (!newPhotoComponent) {
        Help::DebugLog("newPhotoComponent is null");
        return;
    }
    // At once, so the replaced look never draws beside the new one.
    if (mLastFilterComponet) platform::DestroyImmediate(mLastFilterComponet.get());
    mLastFilterComponet = nullptr;
    if (name.empty()) return;
    platform::Camera* cam = newPhotoComponent->backGroundCamera.get();
    mLastFilterComponet = PhotoFilters::FilterRegistry::AddTo(cam ? cam->gameObject() : nullptr, name);
}

void NewPhoto::OnFileterHandleFinish(bool isConfirm) {
    if (!newPhotoComponent) return;
    // With "A" confirmed and "B" on trial, confirm stores "B", while cancel applies "A" again and
    // so removes "B". If nothing was confirmed before, the stored name is expected to be empty and
    // the filter just goes.
    if (isConfirm) newPhotoComponent->SetLastFilterName(m_CurFilterName);
    else AddEffectWithName(newPhotoComponent->LastFilterName());
}

void NewPhoto::Register() {
    platform::TypeRegistry::Register<NewPhoto>("NewPhoto")
        .Field("newPhotoPrefab", &NewPhoto::newPhotoPrefab)
        .Method("NativeSelectRoleFinish", &NewPhoto::NativeSelectRoleFinish)
        .Method("AddEffectWithName", &NewPhoto::AddEffectWithName);
}
