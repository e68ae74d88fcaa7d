/*
 * Runs a photo booth scene: an avatar with expression and pose, a background picture and stickers
 * over a square picture area. Host messages, keys and rebuild requests go through the same Select
 * methods, which load a resource, show it and, when given a name, record it in
 * PhototBoothEntityManager, from which the save takes its data. The avatar is built in a coroutine
 * and must have arrived in `_selfCharacter` before an expression or pose can play, so the rebuild
 * chains those steps in callbacks. CharacterControl moves the avatar's root by slider steps and
 * drags, and StartPhotoBooth replaces the booth and hides the loading screen once the avatar is
 * there.
 */
#include "media/PhotoBoothComponent.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/CharacterManager.h"
#include "avatar/EyeUpdaters.h"
#include "frame/ClickIsOverUI.h"
#include "frame/FileUtility.h"
#include "frame/Format.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "media/Scenario.h"
#include "media/StickerOpreation.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/ui/EventSystem.h"

namespace PhotoBooth {

using platform::GameObject;
using platform::Log;
using platform::Vector3;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterManager;
using Tavimo::Resources::Sex;

namespace {

// Accepts only text that is a finite number from its first to its last character: "+0.5" gives
// 0.5, while "", "0.5x", " 0.5" and "nan" give nullopt.
std::optional<float> ParseSlider(const std::string& text) {
    float v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // `p != e` rejects trailing text, and isfinite is needed because from_chars reads "inf" and
    // "nan" as valid floats.
    if (ec != std::errc() || p != e || b == e || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Without a slash the whole text is the name; a path that ends in a slash gives an empty name,
// which the loaders refuse.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the closing slash, so folder and file name joined again give the path without a separator
// being added.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `from` must not be empty, as an empty match is found again at each position and the loop would
// not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text. With "male" replaced by "female" the new text
    // contains the old one, and searching from `at` itself would find it again without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

void Call(const PhotoBoothComponent::LoadDone& done, bool result) {
    if (done) done(result);
}

std::string VectorText(Vector3 v) {
    return "(" + QFrame::ToText(v.x) + ", " + QFrame::ToText(v.y) + ", " + QFrame::ToText(v.z) + ")";
}

// True only in the frame where the press begins, from the mouse button or from the first touch; a
// held finger does not count.
bool Pressed() {
    if (platform::Input::GetMouseButtonDown(0)) return true;
    return platform::Input::touchCount() > 0 && platform::Input::GetTouch(0).phase == platform::TouchPhase::Began;
}

// ---- set-up

// The booth's picture area: the square as wide as the screen at its top (layer units are screen pixels).
void FitToPicture(platform::Component* c) {
    auto* rt = c ? c->GetComponent<platform::ui::RectTransform>() : nullptr;
    if (!rt) return;
    const float w = static_cast<float>(platform::App::screenWidth());
    // Both anchors sit at the parent's top centre and the pivot in the square's middle, so the
    // centre must go down by half the width for the upper edge to touch the top. At a width of
    // 1080 the centre is at -540 and the square reaches from 0 down to -1080.
    rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, -w / 2};
    rt->sizeDelta = {w, w};
}

}  // namespace

// Fills in the references the template left unset. Clear comes first because it also drops
// `_selfCharacter` and the selection, which must not carry over into a fresh booth.
void PhotoBoothComponent::Awake() {
    Clear();
    if (stickerParent) FitToPicture(&stickerParent->transform());
    FitToPicture(backGround.get());
    // A root set in the template wins; otherwise a child called "CharacterRoot" is looked up. If
    // neither exists, HandleAssembleComplete later answers with null.
    if (!characterRoot)
        if (platform::Transform* t = transform()->Find("CharacterRoot")) characterRoot = t->gameObject();
    // DeselectOnEmptyPress casts its ray through this camera and does nothing without it, so the
    // camera on the stickers' canvas is taken as the fallback.
    if (!uiCamera && stickerParent)
        if (auto* canvas = stickerParent->GetComponentInParent<platform::ui::Canvas>())
            uiCamera = canvas->GetComponent<platform::Camera>();
    // A missing control is logged but does not stop the booth; the later uses of `_characterCtr`
    // test it first.
    if (characterRoot) _characterCtr = characterRoot->GetComponent<CharacterControl>();
    if (!_characterCtr) Log::Error("丢失角色控制脚本");
    // The slider methods work with differences, so the remembered values must start at the
    // defaults for the first step to be measured from the right place.
    _curSlidreRoateValue = _defaultRotateValue;
    _curSlidreScaleValue = _defaultScaleValue;
}

// Forgets the avatars, the selection and the sticker count without destroying their objects. A
// rebuild still waiting is told that it failed.
void PhotoBoothComponent::Clear() {
    _stickerCount = 0;
    _selfCharacter.reset();
    _otherCharacter.reset();
    _curSelectSticker.reset();
    _loadCharacterCount = 0;
    // The callback is taken out of the member before it runs, so it can start another rebuild and
    // store a new callback without having it erased afterwards. A moved-from std::function has no
    // specified content, hence the explicit null.
    if (LoadDone pending = std::move(_handleLoadComplete)) {
        _handleLoadComplete = nullptr;
        pending(false);
    }
}

// Changes only the default; the current slider value follows at the next ResetCharacter.
// InitCharacters sets the default back to 0.2.
void PhotoBoothComponent::SetDefaultScaleValue(bool isDouble) { _defaultScaleValue = isDouble ? 0.3f : 0.2f; }

// Ends a waiting whole-booth rebuild as successful. With no callback stored it only logs, and the
// callback is taken out before the call for the same reason as in Clear.
void PhotoBoothComponent::HandleLoadCompelte(const std::string& resPath) {
    Log::Info("PhotoBoothComponent::HandleLoadCompelte " + resPath);
    if (LoadDone pending = std::move(_handleLoadComplete)) {
        _handleLoadComplete = nullptr;
        pending(true);
    }
}

// ---- host messages

void PhotoBoothComponent::ChangePhotoBoothWhatWithJson(const std::string& json) {
    Help::DebugLog(QFrame::Format("ChangePhotoBoothWhatWithJson => {0}", json));
    QFrame::OrderedJson j = QFrame::Json::ParseOrDiscarded(json);
    // Returns a pointer into `j`, valid as long as `j` is. A missing key, a value that is not a
    // string, or a document that is not an object gives null.
    auto text = [&](const char* key) -> const std::string* {
        if (!j.is_object()) return nullptr;
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* type = text("type");
    const std::string* resPath = text("resPath");
    const std::string* resName = text("resName");
    // All three fields must be present as strings, even where the name is empty; a numeric type
    // such as 1 without quotes ends here.
    if (!type || !resPath || !resName) {
        Log::Error("PhotoBoothComponent::ChangePhotoBoothWhatWithJson json is error " + json);
        return;
    }
    // "1" is an expression, "2" a pose, "3" the background and "4" a sticker. Another type is
    // ignored without a log, and the outcome of the selection is not passed back.
    if (*type == "1") SelectCharacterEmoji(*resPath, *resName, nullptr);
    else if (*type == "2") SelectCharacterMotion(*resPath, *resName, nullptr);
    else if (*type == "3") SelectBackGround(*resPath, *resName);
    else if (*type == "4") SelectDecoration(*resPath, *resName);
}

// Text that is not a number is dropped, so the remembered slider value and the avatar stay as they
// were.
void PhotoBoothComponent::NativeChangeRotate(const std::string& value) {
    if (auto v = ParseSlider(value)) ChangeCharacterRotate(*v);
}

void PhotoBoothComponent::NativeChangeScale(const std::string& value) {
    if (auto v = ParseSlider(value)) ChangeCharacterScale(*v);
}

void PhotoBoothComponent::NativeResetCharacter() { ResetCharacter(); }
void PhotoBoothComponent::NativeSavePhotoData() { SavaPhotoData(); }

// ---- the avatar

void PhotoBoothComponent::InitCharacters(const std::string&, bool isAddList, std::function<void(Character*)> handleInitComplete) {
    // The first parameter is unnamed and unused: the profile's path comes from the current user's
    // folder. The defaults are set again for each avatar, which overrides an earlier
    // SetDefaultScaleValue or SetRootDefaultDeep.
    _defaultScaleValue = 0.2f;
    _curSlidreScaleValue = 0.2f;
    if (_characterCtr) {
        // The control keeps its own copy of the slider value and must start at the same 0.2 as the
        // booth, since its side limits are computed from it.
        _characterCtr->_defaultSliderValue = _characterCtr->_curSliderValue = 0.2f;
        _characterCtr->_oriDepthValue = -1.99f;
    }
    _loadCharacterCount = 1;
    // Without a user folder the path stays empty instead of becoming a bare file name; the
    // coroutine answers an empty path with a null avatar.
    const std::string jsonPath = Help::GetCurrentUserInfoFolder().empty()
                                     ? std::string()
                                     : Help::GetCurrentUserInfoFolder() + Help::CharacterJsonName;
    Log::Warning("Photobooth init character json path:" + jsonPath);
    StartCoroutine(StartAssetmbleCharacter(jsonPath, isAddList, std::move(handleInitComplete)));
}

// The parameters are taken by value because the coroutine goes on after InitCharacters has
// returned; references to its locals would dangle after the first wait.
platform::Task PhotoBoothComponent::StartAssetmbleCharacter(std::string jsonPath, bool isAddList,
                                                             std::function<void(Character*)> done) {
    co_await platform::WaitEndOfFrame();
    if (jsonPath.empty()) {
        Log::Info("PhotoBoothComponent::StartAssetmbleCharacter jsonPath is empty");
        if (done) done(nullptr);
        co_return;
    }
    // The file is read in two forms: the raw text decides the sex, the key-value map feeds the
    // assembly.
    const std::string text = Utils::FileUtility::ReadText(jsonPath);
    const QFrame::StringMap profile = Help::JsonToDictionaryWithPath(jsonPath);
    // The word is searched in the whole raw text, not in one field. "female" anywhere behind the
    // first character makes the avatar female; anything else, an unreadable file's empty text
    // included, makes it male.
    const size_t at = text.find("female");
    const Sex sex = at != std::string::npos && at >= 1 ? Sex::female : Sex::male;
    CharacterManager* manager = CharacterManager::instance();
    Character* c = manager ? manager->CreatePhotoBoothCharacter(sex) : nullptr;
    if (!c) {
        HandleAssembleComplete(nullptr, done);
        co_return;
    }
    // Parks the avatar far out of view while its parts are put together; HandleAssembleComplete
    // moves it to the root's origin.
    c->transform()->SetLocalPosition({10000, 10000, 10000});
    if (isAddList) manager->AddCharacter(c);
    // The list is filled ahead of assembly because PlayDefaltEyeAnim takes its clip from it as
    // soon as the avatar is complete.
    SetCharacerDefaultEyeAnimClip(c, sex);
    // Assembly may finish after the booth has gone. The callback tests this reference, and the
    // caller then still gets its answer, a null avatar.
    platform::Ref<PhotoBoothComponent> self(this);
    manager->AssembleCharacter(c, &profile, true, [self, done](Character* assembled) {
        if (self) self->HandleAssembleComplete(assembled, done);
        else if (done) done(nullptr);
    });
}

// Common end of a failed creation and a finished assembly. `done` hears of either, with null when
// there is no avatar or no root to hang it on.
void PhotoBoothComponent::HandleAssembleComplete(Character* character, const std::function<void(Character*)>& done) {
    if (!character || !characterRoot) {
        Help::DebugLog("Photobooth init character is null");
        if (done) done(nullptr);
        return;
    }
    // From here on SelectCharacterEmoji and SelectCharacterMotion have an avatar to work on;
    // before this they report failure.
    _selfCharacter = character;
    platform::Transform* t = character->transform();
    t->SetParent(&characterRoot->transform(), false);
    // The avatar gets a neutral local place, so where it stands, how it is turned and how far away
    // it is depend on the root alone, which is what CharacterControl moves.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalRotation(platform::Quaternion::identity());
    t->SetLocalScale({1, 1, 1});
    PlayDefaltEyeAnim(character);
    if (done) done(character);
}

// Records the clips of the avatar's eye animation in the list for its sex. Without an eye updater
// or animation the earlier list is kept.
void PhotoBoothComponent::SetCharacerDefaultEyeAnimClip(Character* character, Sex sex) {
    auto* eyes = character ? character->GetComponentInChildren<Tavimo::Characters::EyeShapeUpdater>(true) : nullptr;
    platform::Animation* anim = eyes ? eyes->eyeShapeAnimation() : nullptr;
    if (!anim) return;
    auto& clips = sex == Sex::male ? _defaultMaleEyeClip : _defaultFemaleEyeClip;
    // The list is replaced, not extended, so building avatars again does not pile up clips of
    // earlier ones.
    clips.clear();
    for (platform::AnimationState* s : anim->States()) {
        Help::DebugLog(std::string(sex == Sex::male ? "male state => " : "female state => ") + s->name());
        clips.push_back(s->clip());
    }
}

// Plays the first clip recorded for the avatar's sex. A null avatar, a missing animation, an empty
// list or a null first clip leaves the eyes as they are.
void PhotoBoothComponent::PlayDefaltEyeAnim(Character* character) {
    auto* eyes = character ? character->GetComponentInChildren<Tavimo::Characters::EyeShapeUpdater>(true) : nullptr;
    platform::Animation* anim = eyes ? eyes->eyeShapeAnimation() : nullptr;
    const auto& clips = character && character->CharacterSex == Sex::male ? _defaultMaleEyeClip : _defaultFemaleEyeClip;
    if (!anim || clips.empty() || !clips.front()) return;
    anim->Play(clips.front()->name);
}

// Puts the root at its default place first and then hands it to the entity manager, so the manager
// receives a root that is already reset.
void PhotoBoothComponent::SetCharacterRoot() {
    if (_characterCtr) _characterCtr->OnResetCharacter();
    if (characterRoot) PhototBoothEntityManager::Instance()->SetCharacterRootEntiy(characterRoot.get());
}

// ---- expression and pose

std::pair<std::string, std::string> PhotoBoothComponent::EmojiPackFor(const std::string& resPath, Sex sex) {
    // Only the file name is adapted to the sex; a "male" or "female" in the folder part stays
    // untouched.
    const std::string folder = FolderOf(resPath);
    std::string name = FileNameOf(resPath);
    // "female" must be tested first because it contains "male". For a male avatar "smile_female_1"
    // becomes "smile_male_1"; for a female one "smile_male_1" becomes "smile_female_1". Without
    // this order "smile_female_1" would turn into "smile_fefemale_1".
    if (name.find("female") != std::string::npos) {
        if (sex == Sex::male) name = ReplaceAll(name, "female", "male");
    } else if (sex == Sex::female) {
        name = ReplaceAll(name, "male", "female");
    }
    return {folder + name, name};
}

// Turns the path into the variant for the avatar's sex, plays it and records the name. `done` is
// optional and is called once, whichever way the selection ends.
void PhotoBoothComponent::SelectCharacterEmoji(const std::string& resPath, const std::string& resName, LoadDone done) {
    if (resPath.empty()) {
        Log::Error("PhotoBoothComponent::SelectCharacterEmoji resPath is empty");
        Call(done, false);
        return;
    }
    Help::DebugLog(QFrame::Format("PhotoBoothComponent::SelectCharacterEmoji resPath => {0} resName => {1}", resPath, resName));
    Character* c = _selfCharacter.get();
    // Without an avatar the sex only serves to form a name for the log; the load step then refuses
    // the null avatar and reports false.
    const auto [abName, assetName] = EmojiPackFor(resPath, c ? c->CharacterSex : Sex::female);
    Log::Warning(QFrame::Format("abName {0} assetName {1}", abName, assetName));
    // The name is recorded as kind 1, and only after the load succeeded, so a failed choice does
    // not replace what was recorded. An empty name plays the expression without a record.
    LoadAndPlayCharacterEmoji(c, abName, assetName, [resName, done](bool ok) {
        if (ok && !resName.empty()) PhototBoothEntityManager::Instance()->AddPhotoEntity(resName, 1);
        Call(done, ok);
    });
}

// Works as the expression does, but the path is used as given, with no variant per sex, and the
// name is recorded as kind 2.
void PhotoBoothComponent::SelectCharacterMotion(const std::string& resPath, const std::string& resName, LoadDone done) {
    if (resPath.empty()) {
        Log::Error("PhotoBoothComponent::SelectCharacterMotion resPath is empty");
        Call(done, false);
        return;
    }
    Help::DebugLog(QFrame::Format("PhotoBoothComponent::SelectCharacterMotion resPath => {0} resName => {1}", resPath, resName));
    LoadAndPlayCharacterPose(_selfCharacter.get(), resPath, FileNameOf(resPath), [resName, done](bool ok) {
        if (ok && !resName.empty()) PhototBoothEntityManager::Instance()->AddPhotoEntity(resName, 2);
        Call(done, ok);
    });
}

void PhotoBoothComponent::LoadAndPlayCharacterEmoji(Character* character, const std::string& abName,
                                                    const std::string& assetName, const LoadDone& done) {
    // The conditions are tried in order and the first that fails gives the message. The avatar is
    // used without a further test below, so the null check must stay ahead of it.
    const char* why = !character ? "PhotoBoothComponent::LoadAndPlayCharacterEmoji character is null"
                      : abName.empty() ? "PhotoBoothComponent::LoadAndPlayCharacterEmoji abName is null"
                      : assetName.empty() ? "PhotoBoothComponent::LoadAndPlayCharacterEmoji assetName is null"
                                          : nullptr;
    QFrame::ResourceManager* rm = QFrame::ResourceManager::instance();
    if (!why && !rm) why = "PhotoBoothComponent::LoadAndPlayCharacterEmoji ResourceManager is missing";
    if (why) {
        Log::Error(why);
        Call(done, false);
        return;
    }
    auto asset = rm->LoadAsset<GameObject>(abName, assetName);
    auto* scenario = asset ? asset->GetComponent<Tavimo::Resources::PhotoEmojiScenario>() : nullptr;
    auto* player = character->animationPlayer.get();
    // An asset that did not load and one without the scenario component both report false; only
    // the second is logged here.
    if (!scenario) {
        if (asset) Log::Error("bundle  the script Photoemojiscenario is null  => " + abName);
        Call(done, false);
        return;
    }
    // True reported below means that the scenario was found; an avatar without an animation player
    // reports it as well.
    if (player) {
        player->PlayHeadAnimation(scenario->photoEmojiAnim.headAnimClip);
        player->PlayEyeAnimation(&scenario->photoEmojiAnim.eyeAnimClips);
    }
    Call(done, true);
}

void PhotoBoothComponent::LoadAndPlayCharacterPose(Character* character, const std::string& abName,
                                                   const std::string& assetName, const LoadDone& done) {
    const char* why = !character ? "PhotoBoothComponent::LoadAndPlayCharacterPose character is null"
                      : abName.empty() ? "PhotoBoothComponent::LoadAndPlayCharacterPose abName is null"
                      : assetName.empty() ? "PhotoBoothComponent::LoadAndPlayCharacterPose assetName is null"
                                          : nullptr;
    QFrame::ResourceManager* rm = QFrame::ResourceManager::instance();
    if (!why && !rm) why = "PhotoBoothComponent::LoadAndPlayCharacterPose ResourceManager is missing";
    if (why) {
        Log::Error(why);
        Call(done, false);
        return;
    }
    // As for expressions, the asset is only a carrier: the clip is read from its scenario
    // component, and success depends on that component being there.
    auto asset = rm->LoadAsset<GameObject>(abName, assetName);
    auto* pose = asset ? asset->GetComponent<Tavimo::Resources::PhotoPoseScenario>() : nullptr;
    if (asset && !pose) Log::Error("bundle  the script PhotoPoseScenario is null  => " + abName);
    if (pose && character->animationPlayer) character->animationPlayer->PlayBodyAnimation(pose->bodyAnimClip);
    Call(done, pose != nullptr);
}

// ---- background and stickers

std::shared_ptr<platform::Texture2D> PhotoBoothComponent::ReadPicture(const std::string& resPath, const char* where, int startSide) {
    // Gives null for a file that is missing, empty or cannot be decoded, and callers keep what
    // they had. `where` only names the caller in the log.
    const std::vector<std::uint8_t> bytes = Utils::FileUtility::ReadBytes(resPath);
    if (bytes.empty()) {
        Log::Error(std::string("PhotoBoothComponent::") + where + " read error");
        return nullptr;
    }
    // As Help::CreateTexture, but a picture that does not decode counts as none (not as a blank square).
    auto tex = std::make_shared<platform::Texture2D>(startSide, startSide);
    if (!tex->LoadImage(bytes)) {
        Log::Error(std::string("PhotoBoothComponent::") + where + " decode error");
        return nullptr;
    }
    return tex;
}

// Returns false before touching the shown picture if the path is empty or the file gives no
// picture, so the old background stays.
bool PhotoBoothComponent::SelectBackGround(const std::string& resPath, const std::string& resName) {
    if (resPath.empty()) {
        Log::Error("PhotoBoothComponent::SelectBackGround resPath is empty");
        return false;
    }
    Help::DebugLog(QFrame::Format("PhotoBoothComponent::SelectBackGround resPath => {0} {1}", resPath, resName));
    auto tex = ReadPicture(resPath, "SelectBackGround", 100);
    if (!tex) return false;
    // The new sprite goes in before unused assets are unloaded; the other way round the replaced
    // picture would still be in use at that moment.
    if (backGround) backGround->sprite = platform::ui::Sprite::Create(tex);
    platform::Resources::UnloadUnusedAssets();
    if (!resName.empty()) PhototBoothEntityManager::Instance()->SetBackGroundEntity(resName);
    return true;
}

// Adds a sticker, wires it to this booth and selects it. Null means that none was added: empty
// path, limit reached, unreadable picture or unusable template.
StickerOpreation* PhotoBoothComponent::SelectDecoration(const std::string& resPath, const std::string& resName) {
    if (resPath.empty()) {
        Log::Error("PhotoBoothComponent::SelectDecoration resPath is empty");
        return nullptr;
    }
    Help::DebugLog(QFrame::Format("PhotoBoothComponent::SelectDecoration resPath => {0} {1}", resPath, resName));
    // Checked before the file is read and a widget made, so a refused sticker costs nothing; the
    // host is told in order to inform the user.
    if (_stickerCount >= PhotoBoothDefine::stickerLimit) {
        Log::Warning("PhotoBoothComponent::SelectDecoration add sticker limit");
        HomeNative::_unityCanNotAddSticker();
        return nullptr;
    }
    auto tex = ReadPicture(resPath, "SelectDecoration", 100);
    if (!tex) return nullptr;
    StickerOpreation* widget = CreateStickerOpreation();
    if (!widget) return nullptr;
    widget->SetContentImage(platform::ui::Sprite::Create(tex));
    // The widget's callbacks hold a tested reference instead of `this`, since they can be called
    // when the booth is already gone.
    platform::Ref<PhotoBoothComponent> self(this);
    widget->DelSelfAction = [self](GameObject* go) {
        if (self) self->DeleteStickerGo(go);
    };
    widget->CallBackSelectSticker = [self](StickerOpreation* w) {
        if (self) self->SelectSticker(w);
    };
    SelectSticker(widget);
    platform::Resources::UnloadUnusedAssets();
    // Count and record go together: a sticker without a name gets neither. DeleteStickerGo relies
    // on this when it lowers the count only for a recorded sticker.
    if (!resName.empty()) {
        ++_stickerCount;
        PhototBoothEntityManager::Instance()->AddStickerEntity(resName, widget->gameObject());
    }
    return widget;
}

StickerOpreation* PhotoBoothComponent::CreateStickerOpreation() {
    if (!stickerEditPrefab || !stickerParent) {
        Log::Error("PhotoBoothComponent::CreateStickerOpreation stickerEditPrefab or stickerParent is missing!");
        return nullptr;
    }
    GameObject* go = platform::Instantiate(stickerEditPrefab.get(), &stickerParent->transform());
    auto* widget = go ? go->GetComponent<StickerOpreation>() : nullptr;
    // A copy without the widget component is destroyed again, otherwise it would stay under the
    // sticker parent with nothing controlling it.
    if (!widget) {
        Log::Error("PhotoBoothComponent::CreateStickerOpreation the template has no StickerOpreation");
        if (go) platform::Destroy(go);
    }
    return widget;
}

// Keeps at most one sticker selected by hiding the previous one's frame and handles. Null clears
// the selection, and selecting the same widget again just shows its handles.
void PhotoBoothComponent::SelectSticker(StickerOpreation* widget) {
    if (StickerOpreation* previous = _curSelectSticker.get(); previous && previous != widget) previous->HideEditImages(false, false);
    _curSelectSticker = widget;
    // The chosen one shows its frame and handles again (a deselected widget had them hidden).
    if (widget) widget->HideEditImages(true, true);
}

void PhotoBoothComponent::DeleteStickerGo(GameObject* sticketGo) {
    // The record is removed while the object still exists because the manager finds it by the
    // object; destroying it and unloading its picture come afterwards.
    if (!sticketGo) return;
    // Only a counted sticker gives its place back.
    if (PhototBoothEntityManager::Instance()->RemoveStickerEntity(sticketGo)) _stickerCount = std::max(0, _stickerCount - 1);
    _curSelectSticker.reset();
    platform::Destroy(sticketGo);
    platform::Resources::UnloadUnusedAssets();
}

// ---- sliders

void PhotoBoothComponent::ChangeCharacterRotate(float value) {
    // The step is old minus new: going from 0.5 to 0.75 gives -0.25, going back gives +0.25. The
    // new value is stored even without a control, so the next step starts from it.
    const float step = _curSlidreRoateValue - value;
    _curSlidreRoateValue = value;
    if (_characterCtr) _characterCtr->OnCharacterRotate(step);
}

void PhotoBoothComponent::ChangeCharacterScale(float value) {
    // Same difference as for rotation, but the control also gets the slider's value itself, which
    // it needs for its side limits.
    const float step = _curSlidreScaleValue - value;
    _curSlidreScaleValue = value;
    if (_characterCtr) _characterCtr->OnCharacterScale(step, value);
}

// The remembered slider values go back together with the avatar. If they stayed, the next slider
// message would be measured from a position the avatar no longer has.
void PhotoBoothComponent::ResetCharacter() {
    _curSlidreRoateValue = _defaultRotateValue;
    _curSlidreScaleValue = _defaultScaleValue;
    if (_characterCtr) _characterCtr->OnResetCharacter();
}

// ---- saving

void PhotoBoothComponent::SavaPhotoData() {
    const std::string text = ToFileText(PhototBoothEntityManager::Instance()->GetPhotoConfigData());
    // With no text there is nothing to write, so the method ends before the file is touched and
    // before the host is notified.
    if (text.empty()) {
        Log::Error("photobooth json data is error");
        return;
    }
    Log::Warning(QFrame::Format("SavePhotoData => {0}", text));
    const std::string path = PhotoBoothDefine::savePath();
    const bool ok = Utils::FileUtility::WriteText(path, text);
    Help::DebugLog(QFrame::Format("PhotoBoothComponent::SavaPhotoData write success {0}", ok ? "True" : "False"));
    // The host is notified after a failed write too; the saved file's path goes out only when the
    // write succeeded.
    HomeNative::_unitySenderPhotoBothJsonConfig(ok ? path : "");
}

// ---- per frame

void PhotoBoothComponent::Update() {
    DeselectOnEmptyPress();
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::P)) {
        // The reset comes first, so the save runs with the avatar at its default place.
        ResetCharacter();
        SavaPhotoData();
    }
    const std::string backup = platform::App::persistentDataPath() + "/Backup/";
    if (Input::GetKeyDown(KeyCode::I)) SelectDecoration(backup + "watermasklogo.png", "watermasklogo");
    if (Input::GetKeyDown(KeyCode::B)) SelectBackGround(backup + "myCharacterTexture.png", "myCharacterTexture");
}

void PhotoBoothComponent::DeselectOnEmptyPress() {
    StickerOpreation* selected = _curSelectSticker.get();
    // Cheap tests first: the two raycasts below run only in the frame of a press and only while a
    // sticker is selected.
    if (!selected || !Pressed() || !uiCamera) return;
    const platform::Vector2 p = PointerScreenPosition();
    platform::RaycastHit hit;
    // A press on something with a collider is not an empty press, so the selection stays visible.
    if (platform::Physics::Raycast(uiCamera->ScreenPointToRay({p.x, p.y, 0}), hit)) return;
    // A press on the selected sticker itself (its picture, frame or handles) keeps it selected.
    for (const auto& h : platform::ui::EventSystem::RaycastAll(p))
        if (h.object && h.object->transform().IsChildOf(selected->transform())) return;
    // Only the frame and handles disappear. `_curSelectSticker` still points at the widget, and
    // SelectSticker can show them again.
    selected->HideEditImages(false, false);
}

// ---- rebuild for renders

void PhotoBoothComponent::ReBuildPhotoBooth(const std::string& renderJson, const std::string& otherJson, int renderType,
                                            LoadDone handleComplete) {
    // Render types 2 and 3 show one avatar with a single expression or pose, and type 1 restores a
    // saved booth. For 2 and 3 `renderJson` is the resource path of the expression or pose, for 1
    // the path of the saved file.
    Help::DebugLog(QFrame::Format("PhotoBoothComponent::ReBuildPhotoBooth {0} {1} {2}", renderJson, otherJson, renderType));
    platform::Resources::UnloadUnusedAssets();
    // Whatever path ends the rebuild, the caller hears of it once.
    auto once = std::make_shared<LoadDone>(std::move(handleComplete));
    LoadDone done = [once](bool ok) {
        // Copies of `done` share this one holder, so the first call empties it and later ones find
        // nothing. It is emptied before the call, which keeps a nested call from reporting twice.
        if (LoadDone d = std::move(*once)) {
            *once = nullptr;
            d(ok);
        }
    };
    platform::Ref<PhotoBoothComponent> self(this);
    if (renderType == 2 || renderType == 3) {
        // The expression or pose can be chosen only inside this callback, because the avatar does
        // not exist before it.
        InitCharacters("", true, [self, renderJson, otherJson, renderType, done](Character* c) {
            if (!self || !c) return done(false);
            if (renderType == 2) {
                // With no second file the root is lowered by 0.1 and set 0.9 deep; otherwise it
                // goes to the origin, as it does for a pose.
                if (self->_characterCtr)
                    self->_characterCtr->SetCharacterRootPos(otherJson.empty() ? Vector3{0, -0.1f, 0.9f} : Vector3{0, 0, 0});
                self->SelectCharacterEmoji(renderJson, "", done);
            } else {
                if (self->_characterCtr) self->_characterCtr->SetCharacterRootPos({0, 0, 0});
                self->SelectCharacterMotion(renderJson, "", done);
            }
        });
        return;
    }
    if (renderType == 1) {
        RebuildWholeBooth(renderJson, done);
        return;
    }
    // An unknown type also answers the caller, so it does not wait for a result that would not
    // come.
    Log::Error(QFrame::Format("PhotoBoothComponent::ReBuildPhotoBooth unknown render type {0}", renderType));
    done(false);
}

// Restores a saved booth in order: avatar place, background, stickers, then the avatar with its
// expression and pose. The steps up to the stickers run at once; the rest follows when the avatar
// is assembled.
void PhotoBoothComponent::RebuildWholeBooth(const std::string& renderJson, LoadDone done) {
    // Stored so that HandleLoadCompelte or Clear can end the rebuild from outside. Each path that
    // finishes here empties it again before calling `done`.
    _handleLoadComplete = done;
    const std::string text = Utils::FileUtility::ReadText(renderJson);
    Log::Warning(QFrame::Format("PhotoBoothComponent::ReBuildPhotoBooth => {0}", text));
    auto fail = [this, done](const std::string& why) {
        Log::Error(why);
        _handleLoadComplete = nullptr;
        done(false);
    };
    if (text.empty()) return fail("PhotoBoothComponent::ReBuildPhotoBooth read jsonfile is error");
    const std::optional<PhotoBoothData> data = FromFileText(text);
    if (!data) return fail("PhotoBoothComponent::ReBuildPhotoBooth parse json is error");

    // An empty position skips the whole placement, the rotation included, and the root stays where
    // it is.
    if (!data->character_pos.empty()) {
        const size_t comma = data->character_pos.find(',');
        const auto x = comma == std::string::npos ? std::nullopt : ParseNumber(data->character_pos.substr(0, comma));
        const auto y = comma == std::string::npos ? std::nullopt : ParseNumber(data->character_pos.substr(comma + 1));
        const auto z = ParseNumber(data->character_sca);
        const auto rot = ParseNumber(data->character_rot);
        // One unreadable value, or a position without a comma, fails the rebuild before the root
        // is moved, so a half-applied place cannot occur.
        if (!x || !y || !z || !rot) return fail("PhotoBoothComponent::ReBuildPhotoBooth avatar place is not a number");
        // Saved values are thousandths, and `character_sca` holds the depth: position "250,-100"
        // with "900" gives (0.25, -0.1, 0.9). The rotation is used unscaled, as an angle about the
        // vertical axis.
        const Vector3 pos{*x / 1000.0f, *y / 1000.0f, *z / 1000.0f};
        Log::Warning(QFrame::Format("Rebulid world rootpos {0}", VectorText(pos)));
        if (_characterCtr) {
            _characterCtr->SetCharacterRootPos(pos);
            _characterCtr->SetCharacterRootAngle(*rot);
        }
    }
    // A background that cannot be read is logged by ReadPicture but does not end the rebuild.
    if (!data->character_bg_url.empty())
        if (auto tex = ReadPicture(data->character_bg_url, "ReBuildPhotoBooth background", 1242); tex && bgRenderImg)
            bgRenderImg->texture = tex;
    if (data->sticker_config) {
        // Sticker places and sizes are saved in thousandths of the screen width, which makes them
        // fit another screen. At a width of 1080, "500,-250" becomes (540, -270) and a scale of
        // 1000 becomes 1080.
        const float w = static_cast<float>(platform::App::screenWidth());
        for (const auto& item : *data->sticker_config) {
            if (!item) continue;
            const size_t comma = item->pos.find(',');
            const auto x = comma == std::string::npos ? std::nullopt : ParseNumber(item->pos.substr(0, comma));
            const auto y = comma == std::string::npos ? std::nullopt : ParseNumber(item->pos.substr(comma + 1));
            const auto scale = ParseNumber(item->scale);
            const auto rotation = ParseNumber(item->rotation);
            // Values that are not numbers fail the whole rebuild, whereas a null entry or a
            // sticker whose picture does not load is just skipped.
            if (!x || !y || !scale || !rotation) return fail("PhotoBoothComponent::ReBuildPhotoBooth sticker values are not numbers");
            StickerOpreation* widget = SelectDecoration(item->res_url, "");
            if (!widget) continue;
            std::string flip = item->isFlip;
            // The cast to unsigned char is required: tolower is undefined for negative values,
            // which a plain char can hold. Lowering makes "True" and "true" both count as flipped.
            std::transform(flip.begin(), flip.end(), flip.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            widget->InitStickerStatus({*x * w / 1000.0f, *y * w / 1000.0f}, *rotation, *scale * w / 1000.0f, flip == "true");
        }
        // Each new sticker is selected and hides the handles of the one before it, so after the
        // loop the last one still shows its own and they would appear in the render.
        if (StickerOpreation* selected = _curSelectSticker.get()) selected->HideEditImages(false, false);
    }
    platform::Ref<PhotoBoothComponent> self(this);
    // A copy, because the callback can run after this method has returned and `data` is gone.
    const auto configs = data->charater_config;
    InitCharacters("", true, [self, configs, done](Character* c) {
        if (!self || !c) {
            if (self) self->_handleLoadComplete = nullptr;
            return done(false);
        }
        std::vector<CharacterConfig> apply;
        // Only entries with a path and action "1" or "2" are kept. They are gathered first because
        // the counter below must know how many reports to expect.
        if (configs)
            for (const auto& item : *configs)
                if (item && !item->res_url.empty() && (item->action == "1" || item->action == "2")) apply.push_back(*item);
        // A saved booth with no entries at all is complete with the plain avatar and succeeds;
        // entries of which none is usable are a failure, handled next.
        if (!configs || configs->empty()) {
            self->_handleLoadComplete = nullptr;
            return done(true);
        }
        if (apply.empty()) {
            Log::Error("PhotoBoothComponent::ReBuildPhotoBooth no expression or pose can be applied");
            self->_handleLoadComplete = nullptr;
            return done(false);
        }
        // The render starts once every applied item has reported; it needs one of them to have played.
        auto left = std::make_shared<int>(static_cast<int>(apply.size()));
        auto anyPlayed = std::make_shared<bool>(false);
        // `left` starts at the full number before the first item is begun, since an item may
        // report during its own call. Counting up while starting them would end the rebuild after
        // the first.
        LoadDone each = [self, left, anyPlayed, done](bool ok) {
            *anyPlayed = *anyPlayed || ok;
            // With two items, a failed first one takes `left` from 2 to 1 and returns; a
            // successful second one takes it to 0 and `done` gets true.
            if (--*left > 0) return;
            if (self) self->_handleLoadComplete = nullptr;
            done(*anyPlayed);
        };
        for (const auto& item : apply) {
            // A report can run the caller's code, which may remove the booth, so the reference is
            // tested again before each item.
            if (!self) return;
            if (item.action == "1") self->SelectCharacterEmoji(item.res_url, "", each);
            else self->SelectCharacterMotion(item.res_url, "", each);
        }
    });
}

void PhotoBoothComponent::Register() {
    // The strings are the registered names and are independent of the C++ identifiers: renaming a
    // member here does not rename its entry, and changing a string changes what lookups must use.
    platform::TypeRegistry::Register<PhotoBoothComponent>("PhotoBoothComponent")
        .Field("backGround", &PhotoBoothComponent::backGround)
        .Field("characterRoot", &PhotoBoothComponent::characterRoot)
        .Field("stickerEditPrefab", &PhotoBoothComponent::stickerEditPrefab)
        .Field("stickerParent", &PhotoBoothComponent::stickerParent)
        .Field("uiCamera", &PhotoBoothComponent::uiCamera)
        .Field("bgRenderImg", &PhotoBoothComponent::bgRenderImg)
        .Field("_defaultRotateValue", &PhotoBoothComponent::_defaultRotateValue)
        .Field("_defaultScaleValue", &PhotoBoothComponent::_defaultScaleValue)
        .Method("ChangePhotoBoothWhatWithJson", &PhotoBoothComponent::ChangePhotoBoothWhatWithJson)
        .Method("NativeChangeRotate", &PhotoBoothComponent::NativeChangeRotate)
        .Method("NativeChangeScale", &PhotoBoothComponent::NativeChangeScale)
        .Method("NativeResetCharacter", &PhotoBoothComponent::NativeResetCharacter)
        .Method("NativeSavePhotoData", &PhotoBoothComponent::NativeSavePhotoData);
}

// ---- the avatar root's control

platform::Transform* CharacterControl::root() const { return characterRoot ? &characterRoot->transform() : transform(); }

// A control without an explicit root moves the object it sits on.
void CharacterControl::Awake() {
    if (!characterRoot) characterRoot = gameObject();
}

void CharacterControl::OnCharacterRotate(float changeValue) {
    // The limits apply to the angle of one step, not to the avatar's total turn: Rotate adds the
    // result to the present rotation.
    const float angle = std::clamp(_rotateBase * changeValue, _minRotateValue, _maxRotateValue);
    root()->Rotate({0, angle, 0});
}

void CharacterControl::OnCharacterScale(float changeValue, float curSlideValue) {
    Log::Warning(QFrame::Format("OnCharacterRotate {0}", curSlideValue));
    _curSliderValue = curSlideValue;
    _depthVaue += _depthBase * changeValue;
    platform::Transform* t = root();
    const Vector3 world = t->position();
    t->SetLocalPosition({world.x, world.y, std::clamp(_depthVaue, _minDepthValue, _maxDepthValue)});
    // The root's depth has changed, and the next drag converts the pointer at this stored depth.
    SetCharacterScreenPosZ();
}

void CharacterControl::OnResetCharacter() {
    // The running depth is reset together with the position, so the next slider step adds to the
    // default depth and not to the old sum.
    _depthVaue = _oriDepthValue;
    _curSliderValue = _defaultSliderValue;
    platform::Transform* t = root();
    t->SetLocalRotation(platform::Quaternion::Euler(0, _oriRotateValue, 0));
    t->SetLocalPosition({0, 0.36f, _oriDepthValue});
    SetCharacterScreenPosZ();
}

void CharacterControl::SetCharacterScreenPosZ() {
    // Stores the root's depth as the camera sees it, for PointerWorldPoint. Without a main camera
    // the earlier value is kept.
    if (platform::Camera* cam = platform::Camera::main()) _characterScreenPosZ = cam->WorldToScreenPoint(root()->position()).z;
}

void CharacterControl::SetCharacterRootPos(Vector3 pos) { root()->SetLocalPosition(pos); }
void CharacterControl::SetCharacterRootAngle(float angleY) { root()->SetLocalEulerAngles({0, angleY, 0}); }

// Sets only the defaults for depth and slider; the avatar moves to them at the next
// OnResetCharacter.
void CharacterControl::SetRootDefaultDeep(bool isDouble) {
    _oriDepthValue = isDouble ? -1.0f : -1.99f;
    _defaultSliderValue = isDouble ? 0.3f : 0.2f;
}

void CharacterControl::SetCharacterRootBorder() {
    platform::Transform* t = root();
    Vector3 p = t->localPosition();
    const float s = _curSliderValue;
    // The sideways limits widen with the slider value and are symmetric: at 0.2 they are -0.42 and
    // 0.42, at 0.3 they are -0.58 and 0.58, at 1 they are -1.7 and 1.7.
    p.x = std::clamp(p.x, (1 - s) * 1.6f - 1.7f, s * 1.6f + 0.1f);
    t->SetLocalPosition(p);
}

Vector3 CharacterControl::PointerWorldPoint() const {
    platform::Camera* cam = platform::Camera::main();
    // With no camera the root's own position is returned. The difference between two such points
    // is zero, so a drag then leaves the avatar in place.
    if (!cam) return root()->position();
    const platform::Vector2 p = PointerScreenPosition();
    return cam->ScreenToWorldPoint({p.x, p.y, _characterScreenPosZ});
}

// Drags the avatar: a press off the interface starts it, each later frame adds the pointer's
// movement, and a release ends it.
void CharacterControl::Update() {
    using platform::Input;
    const bool touching = Input::touchCount() > 0;
    // Without a finger a default touch stands in; its phase is looked at only together with
    // `touching`.
    const platform::Touch first = touching ? Input::GetTouch(0) : platform::Touch{};
    const bool pressed = Input::GetMouseButtonDown(0) || (touching && first.phase == platform::TouchPhase::Began);
    // A canceled touch counts as a release, otherwise the drag would stay active after the system
    // took the finger away.
    const bool released = Input::GetMouseButtonUp(0) ||
                          (touching && (first.phase == platform::TouchPhase::Ended || first.phase == platform::TouchPhase::Canceled));
    if (pressed) {
        QFrame::ClickIsOverUI* ui = QFrame::ClickIsOverUI::Instance();
        // A finger is checked by its id and the mouse by its position, matching the input that
        // made the press.
        const bool overUi = touching ? ui->IsPointerOverUIObject(first.fingerId)
                                     : ui->IsPointerOverUIObject(Input::mousePosition());
        if (!overUi) {
            // The depth must be refreshed before PointerWorldPoint uses it, because the root may
            // have been moved since the last drag.
            SetCharacterScreenPosZ();
            _isDown = true;
            _originPos = PointerWorldPoint();
        }
    } else if (_isDown && !released) {
        const Vector3 now = PointerWorldPoint();
        platform::Transform* t = root();
        // The root moves by the pointer's difference, so it does not jump to the finger: with the
        // pointer going from x 1.0 to 1.2, a root at 0.5 goes to 0.7.
        t->SetPosition(t->position() + (now - _originPos));
        // The start point follows the pointer; if it stayed, the movement already applied would be
        // added again each frame.
        _originPos = now;
    }
    // Tested apart from the press, so a press and release within one frame do not leave the drag
    // switched on.
    if (released && _isDown) {
        _isDown = false;
        Log::Warning(QFrame::Format("characterPos => {0}", VectorText(root()->position())));
    }
}

void CharacterControl::Register() {
    platform::TypeRegistry::Register<CharacterControl>("CharacterControl")
        .Field("characterRoot", &CharacterControl::characterRoot)
        .Field("_oriDepthValue", &CharacterControl::_oriDepthValue)
        .Field("_defaultSliderValue", &CharacterControl::_defaultSliderValue);
}

// ---- the editor's starter

void StartPhotoBooth::Start() {
    // Fingers on the booth's stickers reach them as pointer events.
    if (!platform::ui::EventSystem::inputModuleEnabled()) platform::ui::EventSystem::EnableInputModule();
    CreatEditerPhotoBooth();
}

// Replaces the current booth by a fresh copy of the template and asks for its avatar. The old
// booth and its records go first, so a missing template leaves no booth at all.
void StartPhotoBooth::CreatEditerPhotoBooth() {
    if (GameObject* previous = lastCreatPhotoBoothGameObject.get()) {
        // Switched off before it is destroyed, so the old booth stops at once even if its
        // destruction takes effect later.
        previous->SetActive(false);
        platform::Destroy(previous);
    }
    lastCreatPhotoBoothGameObject.reset();
    (void)HomeNative::_getPhotoBoothOtherJson();
    // Records and avatars live in shared managers and not in the booth object, so destroying the
    // booth does not remove them.
    PhototBoothEntityManager::Instance()->Clear();
    if (CharacterManager* m = CharacterManager::instance()) m->ClearCharacters();
    if (!photoBoothPrefab) {
        Log::Error("StartPhotoBooth photoBoothPrefab is missing!");
        return;
    }
    GameObject* copy = platform::Instantiate(photoBoothPrefab.get());
    if (!copy) return;
    copy->SetName(photoBoothPrefab->name());
    lastCreatPhotoBoothGameObject = copy;
    auto* booth = copy->GetComponent<PhotoBoothComponent>();
    if (!booth) {
        Log::Error("StartPhotoBooth the booth template has no PhotoBoothComponent");
        return;
    }
    platform::Ref<StartPhotoBooth> self(this);
    platform::Ref<PhotoBoothComponent> boothRef(booth);
    // The avatar is not added to the manager's list here, unlike in the rebuilds. The callback
    // tests both references, as starter and booth can go separately.
    booth->InitCharacters("", false, [self, boothRef](Character* c) {
        if (!c || !boothRef) return;  // the loading screen stays up
        // The root is put in place before the loading screen goes, so the avatar is not seen
        // moving there.
        boothRef->SetCharacterRoot();
        if (self && self->loadingCanvas) self->loadingCanvas->SetActive(false);
    });
}

void StartPhotoBooth::Register() {
    platform::TypeRegistry::Register<StartPhotoBooth>("PhotoBooth.StartPhotoBooth")
        .Field("loadingCanvas", &StartPhotoBooth::loadingCanvas)
        .Field("photoBoothPrefab", &StartPhotoBooth::photoBoothPrefab)
        .Field("HomeRenderNeedTexture", &StartPhotoBooth::HomeRenderNeedTexture);
}

}  // namespace PhotoBooth
