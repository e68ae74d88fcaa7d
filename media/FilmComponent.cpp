/*
 * Plays a film from a folder on disk with avatars in its roles, and records it on request.
 * NativeSelectFilm clears the old film, reads the role configuration and loads the film object;
 * each role then passes through StartRole, UpdateRole, HandAssembleCharacter and
 * LoadRoleAnimComplete, first with a default avatar and later with a friend's. RePlayFilm restarts
 * timeline, avatars and sound together, and the timeline's end either loops the film or ends the
 * recording. loadGeneration_ separates work for the current film from work begun for an earlier
 * one.
 */
#include "media/FilmComponent.h"

#include <algorithm>
#include <filesystem>

#include "assets/AssetUtils.h"
#include "assets/NetworkService.h"
#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/CharacterManager.h"
#include "frame/FileUtility.h"
#include "frame/Format.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Path.h"
#include "frame/QAnimation.h"
#include "frame/SystemExtensions.h"
#include "media/ReplayCamComponent.h"
#include "media/Scenario.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace TavimoFilm {

using platform::Log;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterManager;
using Tavimo::Resources::Sex;

namespace {

constexpr int kFilmFrameRate = 24;
constexpr float kResyncWait = 0.083333336f;  // 1/12 s: two frames of the film
// Avatars wait here while they are assembled. AddAnimToCharacter brings them back by setting their
// local position to zero under the role's parent.
const platform::Vector3 kOutOfSight{1000, 1000, 1000};

void HideAndDestroy(Character* c) {
    if (!c) return;
    c->SetActive(false);
    platform::Destroy(c->gameObject());
}

// Adding and removing a search path must use the identical string, so both go through this
// function: "/films/kiss" gives "/films/kiss/?".
std::string SearchPathOf(const std::string& folder) { return folder + "/?"; }

}  // namespace

// ---- lifecycle

void FilmComponent::Start() {
    if (!uiCamera) Log::Error("FilmComponent uiCamera is missing!");
    if (!_filmRePlayCam) Log::Error("FilmComponent _filmRePlayCam is missing!");
    if (!_logoImage) Log::Error("FilmComponent _logoImage is missing!");
    if (!_loadingUIObj) Log::Error("FilmComponent _loadingUIObj is missing!");
    Clear();
    platform::Engine::SetTargetFrameRate(kFilmFrameRate);
    _isCheckFilmPlayOver = false;
    if (auto* logo = _logoImage.get()) logo->SetActive(false);
    _filmFoldPath = HomeNative::_getFilmPath();
    // Registered here already; NativeSelectFilm then gets the same folder on the next frame, sees
    // no change and does not add the path a second time.
    if (!_filmFoldPath.empty()) QFrame::AssetUtils::AddSearchPath(SearchPathOf(_filmFoldPath), false);
    StartCoroutine(SelectFilmNextFrame());
}

platform::Task FilmComponent::SelectFilmNextFrame() {
    co_await platform::WaitFrame{};
    NativeSelectFilm(_filmFoldPath);
}

void FilmComponent::OnEnable() {
    // The recorder subscribed to is remembered, which prevents a second subscription and lets
    // OnDisable unsubscribe from that same recorder even if the field has been changed since.
    if (auto* rec = _filmRePlayCam.get(); rec && !subscribedRecorder_) {
        subscribedRecorder_ = rec;
        endRecordToken_ = rec->handleEndRecording.Subscribe(
            [self = platform::Ref<FilmComponent>(this)](std::string path) {
                if (auto* me = self.get()) me->HandleEndRecord(path);
            });
    }
}

void FilmComponent::OnDisable() {
    if (auto* rec = subscribedRecorder_.get()) rec->handleEndRecording.Unsubscribe(endRecordToken_);
    subscribedRecorder_ = nullptr;
    endRecordToken_ = 0;
}

// Removes the search path added for the current folder, which would otherwise outlast this
// component.
void FilmComponent::OnDestroy() {
    Tavimo::NetWork::NetworkService::CancalRequest();
    if (!_filmFoldPath.empty()) QFrame::AssetUtils::RemoveSearchPath(SearchPathOf(_filmFoldPath));
}

void FilmComponent::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::S)) startRecordVrFilm();
    if (Input::GetKeyDown(KeyCode::P)) stopRecordVrFilm();
    struct Cast {
        KeyCode key;
        const char* role;
        const char* file;
    };
    // Test keys that build the same JSON message the host sends, with the role in "r" and the
    // profile path in "p", so they exercise the whole route of addCharaterWithIndex.
    for (const Cast& c : {Cast{KeyCode::Z, "2", "Character.json"}, Cast{KeyCode::X, "1", "Character_2.json"},
                          Cast{KeyCode::C, "1", "Character2.json"}}) {
        if (!Input::GetKeyDown(c.key)) continue;
        const QFrame::OrderedJson message = {{"r", c.role}, {"p", Help::GetBodyABSaveFolder() + c.file}};
        addCharaterWithIndex(message.dump());
    }
}

// ---- loading

std::string FilmComponent::FilmName() const {
    // Trailing slashes are cut first, since the name after the last slash would be empty:
    // "/films/kiss//" becomes "/films/kiss" and yields "kiss". The length test leaves a lone "/"
    // alone.
    std::string folder = _filmFoldPath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return QFrame::Path::GetFileName(folder, true);
}

// Switches to a film or reloads the present one. The order is fixed: pending work is dropped
// before the scene is cleared, the configuration is read before InitFilmData lists its roles, and
// the film object comes last because its arrival starts the default avatars.
void FilmComponent::NativeSelectFilm(const std::string& filmFoldPath) {
    if (filmFoldPath.empty()) {
        Log::Error("FimComponent::NativeSelectFilm param fimFoldPath is empty");
        return;
    }
    Help::DebugLog(QFrame::Format("FimComponent::NativeSelectFilm fimFoldPath {0}", filmFoldPath));
    // A switch, or a reload of the same folder: nothing of the film shown so far stays.
    DropPendingWork();
    Clear();
    // As at the start of the scene: no pack of the folder left behind stays open.
    QFrame::ResourceManager::ClearCache(false);
    // For a reload of the same folder the path is registered already and stays untouched.
    if (filmFoldPath != _filmFoldPath) {
        if (!_filmFoldPath.empty()) QFrame::AssetUtils::RemoveSearchPath(SearchPathOf(_filmFoldPath));
        _filmFoldPath = filmFoldPath;
        QFrame::AssetUtils::AddSearchPath(SearchPathOf(_filmFoldPath), false);
    }
    InitFilmConfig();
    InitFilmData();
    LoadFilmObject();
}

// Cancels roles that are not yet in _filmRoleLst, which Clear would not find. Stopping the
// coroutines catches roles still in their short wait; for assemblies already under way the raised
// generation makes the callback discard its avatar.
void FilmComponent::DropPendingWork() {
    ++loadGeneration_;
    for (auto handle : roleTasks_) StopCoroutine(handle);
    roleTasks_.clear();
    for (auto& ref : pendingAvatars_) HideAndDestroy(ref.get());
    pendingAvatars_.clear();
}

void FilmComponent::InitFilmConfig() {
    _filmConfig = std::make_unique<FilmConfig>();
    _filmConfig->LoadFilmCharacterConfig(_filmFoldPath);
}

void FilmComponent::InitFilmData() {
    _friendFinishDic.clear();
    // Role keys are numbers written as text, so "2" becomes 2. Each role starts as not yet cast by
    // a friend, and the host is told the film is ready when all have turned true.
    for (const auto& [key, record] : _filmConfig->_filmCharacterConfigDic) _friendFinishDic[std::stoi(key)] = false;
    _filmRoleLst.clear();
    _loadDefaultCount = 0;
}

void FilmComponent::LoadFilmObject() {
    // The pack and the asset in it carry the folder's own name: for "/films/kiss" the pack is
    // "kiss" inside that folder, and the asset loaded from it is "kiss" too.
    const std::string name = FilmName();
    const std::string packPath = QFrame::Path::GetCombinePath(_filmFoldPath, name);
    auto* resources = QFrame::ResourceManager::instance();
    // The name becomes part of a path, so it has to be a plain file name before anything is
    // loaded.
    if (!resources || !Utils::FileUtility::IsSafeFileName(name)) {
        Log::Error(QFrame::Format("LoadFilmObject is error => {0}", packPath));
        return;
    }
    // Captured by value, so the callback compares the number at the time of the request with the
    // one at arrival. A film requested at 4 is ignored once a switch has made it 5.
    const int generation = loadGeneration_;
    resources->LoadAssetAsync<platform::GameObject>(
        packPath, name, [self = platform::Ref<FilmComponent>(this), generation, packPath](std::shared_ptr<platform::GameObject> tpl) {
            FilmComponent* me = self.get();
            if (!me || generation != me->loadGeneration_) return;  // a film left behind
            if (!tpl) {
                Log::Error(QFrame::Format("LoadFilmObject is error => {0}", packPath));
                return;
            }
            me->OnFilmObjectLoaded(tpl);
        });
}

// Collects the animation, sound and cameras of the new copy and then holds the film still.
// Playback begins once the default avatars are in place, so the timeline does not run ahead of an
// empty scene.
void FilmComponent::OnFilmObjectLoaded(const std::shared_ptr<platform::GameObject>& tpl) {
    platform::GameObject* copy = platform::Instantiate(tpl.get(), transform());
    _filmGameObject = copy;
    _filmAnim = copy->GetComponentInChildren<platform::Animation>();
    // The clip's end notice reaches components of the object that plays it: the timeline sits on the root.
    auto* events = copy->AddComponent<QAnimation>();
    events->SetAnimationEndCallback([self = platform::Ref<FilmComponent>(this)](const std::string& clip) {
        if (auto* me = self.get()) me->OnAnimationEnd(clip);
    });
    // The clip is shared with the template: a film loaded again from a pack still open is marked once only.
    platform::AnimationClip* timeline = _filmAnim ? _filmAnim->clip.get() : nullptr;
    // Looks for an end event that already carries the clip's name. Marking the clip again on each
    // reload would report one ending several times, and each report restarts the film.
    const bool marked = timeline && std::any_of(timeline->events.begin(), timeline->events.end(), [&](const platform::AnimationEvent& e) {
                            return e.functionName == "OnAnimEnd" && e.stringParameter == timeline->name;
                        });
    if (!marked) events->SetAnimEvent(timeline);
    _filmAnimationState = _filmAnim ? _filmAnim->GetState(FilmName()) : nullptr;
    _filmAudio = copy->GetComponent<platform::AudioSource>();
    // The sound source on the root has priority; children are searched if the root has none.
    if (!_filmAudio) _filmAudio = copy->GetComponentInChildren<platform::AudioSource>();
    mycameras.clear();
    for (platform::Camera* cam : copy->GetComponentsInChildren<platform::Camera>()) {
        cam->usePhysicalProperties = false;
        mycameras.push_back(cam);
    }
    // The UI camera follows the film's own cameras, and the list goes to the recorder in this
    // order.
    mycameras.push_back(uiCamera);
    HideLoadingUI();
    // Objects may begin to play by themselves when created, so both are stopped before the roles
    // are filled.
    StopFilmAnims();
    StopFilmSound();
    LoadDefaultCharacters();
}

void FilmComponent::HideLoadingUI() {
    if (auto* loading = _loadingUIObj.get()) loading->SetActive(false);
}

// ---- roles

void FilmComponent::LoadDefaultCharacters() {
    if (!_filmConfig || _filmConfig->FilmRoleCount() == 0) {
        Log::Error("FlimComponent::LoadDefaultCharacters filmCharacterConfig is error");
        return;
    }
    for (const auto& [key, record] : _filmConfig->_filmCharacterConfigDic) {
        const int role = std::stoi(key);
        const bool male = FilmConfig::DefaultIsMale(record, key);
        const Sex sex = male ? Sex::male : Sex::female;
        const std::string animName = key + "_" + Tavimo::Resources::ToString(sex) + "_" + record.default_aim;
        QFrame::StringMap profile = male ? Help::getDefaultMaleDict() : Help::getDefaultFemaleDict();
        // The costume file is also kept in the configuration under the role number, where
        // AddFriendToFilm finds it when a friend takes the role over.
        if (!record.configure_json.empty() && _filmConfig->AddCharacterInfoConfig(role, _filmFoldPath, record.configure_json))
            profile = Help::CombineDictionary(profile, _filmConfig->GetCharacterInfoConfig(role)->For(sex));
        auto* manager = CharacterManager::instance();
        Character* c = manager ? manager->CreateCharacter(sex) : nullptr;
        if (!c) {
            Log::Error(QFrame::Format("FlimComponent::LoadDefaultCharacters no avatar for role {0}", role));
            continue;
        }
        c->SetLocalPosition(kOutOfSight);
        StartRole(role, c, std::move(profile), animName, false);
    }
}

void FilmComponent::addCharaterWithIndex(const std::string& infoJson) { AddFriendToFilm(infoJson); }

// Casts a friend into a role. An empty or unreadable message, an unknown role or a missing profile
// file ends the call without any change, and the avatar now in the role stays until the new one is
// assembled.
void FilmComponent::AddFriendToFilm(const std::string& infoJson) {
    if (infoJson.empty()) return;
    const auto message = FilmConfig::ParseFriendSelect(infoJson);
    if (!message) return;
    const FilmConfig::FilmCharacterConfig* record = _filmConfig ? _filmConfig->GetRole(message->r) : nullptr;
    if (!record || !Utils::FileUtility::Exists(message->p)) return;
    const int role = std::stoi(message->r);
    const std::string text = Utils::FileUtility::ReadText(message->p);
    QFrame::StringMap profile = Help::JsonToDictionaryWithPath(message->p);
    // The test looks for "female" because "male" is contained in it and would match both. The
    // search begins at the second character, and a text without the word counts as male.
    const Sex sex = text.find("female", 1) != std::string::npos ? Sex::female : Sex::male;
    if (const auto* costume = _filmConfig->GetCharacterInfoConfig(role))
        profile = Help::CombineDictionary(profile, costume->For(sex));
    // Casting a role again reopens it: with roles 1 and 2 done, a new friend for 1 holds the ready
    // message back until that avatar is placed.
    _friendFinishDic[role] = false;
    const std::string animName = message->r + "_" + Tavimo::Resources::ToString(sex) + "_" + record->default_aim;
    auto* manager = CharacterManager::instance();
    Character* c = manager ? manager->CreateCharacter(sex) : nullptr;
    if (!c) {
        Log::Error(QFrame::Format("FilmComponent::AddFriendToFilm no avatar for role {0}", role));
        return;
    }
    c->SetLocalPosition(kOutOfSight);
    Help::DebugLog("friendConfig CreateCharacter");
    StartRole(role, c, std::move(profile), animName, true);
}

// The avatar is listed as pending before its task starts, so a film switch at any later moment can
// find and destroy it.
void FilmComponent::StartRole(int role, Character* character, QFrame::StringMap profile, std::string animName, bool isCast) {
    pendingAvatars_.push_back(character);
    roleTasks_.push_back(StartCoroutine(UpdateRole(role, character, std::move(profile), std::move(animName), isCast, loadGeneration_)));
}

// Arguments are held by value across the wait. The avatar is held as a reference object because a
// film switch may destroy it in the meantime, so it is fetched again afterwards.
platform::Task FilmComponent::UpdateRole(int role, platform::Ref<Character> character, QFrame::StringMap profile,
                                         std::string animName, bool isCast, int generation) {
    // The role's packs are opened afresh; objects already made from the cache stay as they are.
    QFrame::ResourceManager::ClearCache(false);
    co_await platform::WaitSeconds(0.1);
    auto* manager = CharacterManager::instance();
    Character* c = character.get();
    if (!manager || !c) {
        Log::Error(QFrame::Format("FilmComponent::UpdateRole role {0}: the avatar or its manager is gone", role));
        co_return;
    }
    manager->AssembleCharacter(c, &profile, isCast,
                               [self = platform::Ref<FilmComponent>(this), role, animName, isCast, generation](Character* done) {
                                   FilmComponent* me = self.get();
                                   if (!me || !done) return;
                                   if (generation != me->loadGeneration_) {
                                       HideAndDestroy(done);  // assembled for a film left behind
                                       return;
                                   }
                                   me->HandAssembleCharacter(role, done, animName, isCast);
                               });
}

// Puts the assembled avatar into its role and removes the one it replaces, which keeps one avatar
// to a role. The old one is destroyed this late so that the role is not empty during assembly.
void FilmComponent::HandAssembleCharacter(int role, Character* character, const std::string& animName, bool isCast) {
    // Entries whose avatar has been destroyed elsewhere are removed along with this one.
    std::erase_if(pendingAvatars_, [&](const platform::Ref<Character>& r) { return !r || r.get() == character; });
    for (auto it = _filmRoleLst.begin(); it != _filmRoleLst.end();) {
        if (it->Pos == role) {
            // The same avatar may be reported for a role it already holds; then just the list
            // entry is renewed and the avatar is spared.
            if (it->Character.get() != character) HideAndDestroy(it->Character.get());
            it = _filmRoleLst.erase(it);
        } else {
            ++it;
        }
    }
    _filmRoleLst.push_back({role, character});
    LoadRoleAnimComplete(role, character, animName, isCast);
}

// Finds or loads the animation for this role and sex, attaches the avatar, and then decides
// whether the film can restart. Scenarios are kept for each pair of role and sex: a second female
// friend in role 1 reuses the copy the first one loaded.
void FilmComponent::LoadRoleAnimComplete(int role, Character* character, const std::string& animName, bool isCast) {
    const Sex sex = character->CharacterSex;
    auto found = std::find_if(_filmRoleAnimLst.begin(), _filmRoleAnimLst.end(),
                              [&](const FilmRoleAnim& a) { return a.Pos == role && a.Sex == sex; });
    const FilmRoleAnim* roleAnim = found == _filmRoleAnimLst.end() ? nullptr : &*found;
    if (!roleAnim) {
        const std::string packPath = QFrame::Path::GetCombinePath(_filmFoldPath, animName);
        // The name contains text from the film's configuration and is about to be used as a file
        // name, so one that is not plain is refused.
        if (!Utils::FileUtility::IsSafeFileName(animName)) {
            Log::Error(QFrame::Format("FilmComponent::LoadRoleAnimComplete animation name '{0}' is not a plain file name; skipped", animName));
            return;
        }
        auto* resources = QFrame::ResourceManager::instance();
        auto tpl = resources ? resources->LoadAsset<platform::GameObject>(packPath, animName) : nullptr;
        if (!tpl) {
            // The avatar stays in the role, unplaced; the role is not counted.
            Log::Error(QFrame::Format("FilmComponent::LoadRoleAnimComplete role pack is missing => {0}", packPath));
            return;
        }
        platform::GameObject* copy = platform::Instantiate(tpl.get(), transform());
        auto* scenario = copy->GetComponent<Tavimo::Resources::Scenario>();
        if (scenario) {
            _filmRoleAnimLst.push_back({role, sex, scenario});
            // Points into the vector, so it is valid until the next insertion; it is used right
            // below, before another role can add an entry.
            roleAnim = &_filmRoleAnimLst.back();
        } else {
            // A pack without a scenario leaves roleAnim null, and AddAnimToCharacter then logs the
            // error.
            platform::Destroy(copy);
        }
    }
    AddAnimToCharacter(roleAnim, character);
    if (isCast) {
        _friendFinishDic[role] = true;
        Help::DebugLog(std::string("_friendFinishDic[pos] == ") + "True");
        // Hidden until the replay 0.1 seconds later, which shows the avatars and starts them
        // together with the film, so the friend is not seen standing still before that.
        character->SetActive(false);
        StartCoroutine(DelayToRePlay());
        if (CheckAddFriendFinish()) FilmReadyFinish();
        return;
    }
    // The defaults restart the film once, after the last of them: with three roles the count goes
    // 1, 2, 3, and the third schedules the replay and sets the count back to 0.
    if (++_loadDefaultCount >= _filmConfig->FilmRoleCount()) {
        _loadDefaultCount = 0;
        StartCoroutine(DelayToRePlay());
    }
}

void FilmComponent::AddAnimToCharacter(const FilmRoleAnim* roleAnim, Character* character) {
    auto* scenario = roleAnim ? roleAnim->Scenario.get() : nullptr;
    auto* player = character ? character->animationPlayer.get() : nullptr;
    const int index = character ? character->index : -1;
    // The avatar's index selects its entry in the scenario: with two entries, 0 and 1 are valid
    // while -1 and 2 are refused. The parent is taken from entry 0 whatever the index.
    if (!scenario || !player || scenario->animations.empty() || !scenario->animations[0].parent || index < 0 ||
        index >= static_cast<int>(scenario->animations.size())) {
        Log::Error("AddAnimToCharacter is error");
        return;
    }
    character->transform()->SetParent(scenario->animations[0].parent.get(), false);
    character->SetLocalPosition({0, 0, 0});
    // Taken by reference because the address of its eye animations is passed on; the address
    // inside a local copy would be stale as soon as this function returns.
    const auto& entry = scenario->animations[static_cast<size_t>(index)];
    player->SetAnimationData(entry.bodyClip, &entry.eyeAnimations);
}

bool FilmComponent::CheckAddFriendFinish() {
    Help::DebugLog("CheckAddFriendFinish == " + SystemExtensions::MapToString(_friendFinishDic));
    // The test for an empty list is needed since all_of is true for an empty range, which would
    // report a film without roles as fully cast.
    return !_friendFinishDic.empty() &&
           std::all_of(_friendFinishDic.begin(), _friendFinishDic.end(), [](const auto& e) { return e.second; });
}

void FilmComponent::FilmReadyFinish() {
    Log::Warning("FilmReadyFinish");
    HomeNative::_unityFilmAllCharaterLoadDoneCallback();
}

// ---- playing

void FilmComponent::StopFilmAnims() {
    if (auto* anim = _filmAnim.get(); anim && anim->isPlaying()) anim->Stop();
    auto* manager = CharacterManager::instance();
    for (auto& r : _filmRoleLst)
        if (manager && r.Character) manager->StopCharacterAnim(r.Character.get());
}

void FilmComponent::StopFilmSound() {
    if (auto* audio = _filmAudio.get(); audio && audio->isPlaying()) audio->Stop();
}

// Activates each avatar before restarting it, which is also what makes a newly cast friend
// visible.
void FilmComponent::ReplayPlayerFilmAnims() {
    auto* manager = CharacterManager::instance();
    for (auto& r : _filmRoleLst) {
        Character* c = r.Character.get();
        if (!c) continue;
        c->SetActive(true);
        if (manager) manager->RePlayCharacterAnim(c);
    }
}

void FilmComponent::PlayFilmSound() {
    // Leaves a playing sound alone. RePlayFilm stops it beforehand, so there it does start afresh.
    if (auto* audio = _filmAudio.get(); audio && !audio->isPlaying()) audio->Play();
}

// Everything is stopped before anything is started, so timeline, avatars and sound begin together.
void FilmComponent::RePlayFilm() {
    // A correction still waiting from the previous start would set the timeline back in the middle
    // of the new run.
    if (resyncTask_) StopCoroutine(resyncTask_);
    resyncTask_ = {};
    StopFilmAnims();
    StopFilmSound();
    ReplayPlayerFilmAnims();
    PlayFilmSound();
    resyncTask_ = StartCoroutine(ReplayFilmAnims());
    Help::DebugLog("RePlayFilm == ");
}

platform::Task FilmComponent::ReplayFilmAnims() {
    auto* anim = _filmAnim.get();
    if (!anim || !anim->clip) co_return;
    if (!anim->isPlaying()) anim->Play();
    // During a recording the timeline is not moved after it has started, so the recorded picture
    // contains no jump.
    if (_isCheckFilmPlayOver) co_return;
    co_await platform::WaitSeconds(kResyncWait);
    // Fetched again because the film may have been cleared or replaced during the wait.
    anim = _filmAnim.get();
    auto clip = anim ? anim->clip : nullptr;
    if (!clip || !_filmAnimationState) co_return;
    // Normalized time runs from 0 to 1 over the clip. A clip of 10 seconds at 24 frames has 240
    // frames, so frame two lies at 2 / 240, about 0.0083. A clip of zero length is skipped to
    // avoid dividing by zero.
    const float frames = clip->length * clip->frameRate;
    // The timeline to its second frame, in step with the avatars' clips.
    if (frames > 0) _filmAnimationState->SetNormalizedTime(2.0f / frames);
}

platform::Task FilmComponent::DelayToRePlay() {
    co_await platform::WaitSeconds(0.1);
    RePlayFilm();
}

void FilmComponent::OnAnimationEnd(const std::string&) {
    Log::Warning("OnAnimationEnd");
    // Outside a recording the film loops. During one, its first end finishes the recording, and
    // the file then arrives through HandleEndRecord.
    if (!_isCheckFilmPlayOver) {
        RePlayFilm();
        return;
    }
    _isCheckFilmPlayOver = false;
    if (auto* rec = _filmRePlayCam.get()) rec->StopRecording();
    if (auto* logo = _logoImage.get()) logo->SetActive(false);
}

// "0" stops the film; other values start it again from the beginning and do not resume it where it
// stood.
void FilmComponent::StopFilm(const std::string& status) {
    if (status == "0") {
        StopFilmAnims();
        StopFilmSound();
        return;
    }
    RePlayFilm();
}

// ---- recording

void FilmComponent::startRecordVrFilm() {
    // The logo is switched before the short delay, so it is already in the picture when recording
    // starts. It is shown unless the host's status is "1".
    if (auto* logo = _logoImage.get()) logo->SetActive(HomeNative::_getWaterMaskStatus() != "1");
    StartCoroutine(DelayToRecord());
}

platform::Task FilmComponent::DelayToRecord() {
    co_await platform::WaitSeconds(0.1);
    // Set before RePlayFilm, because ReplayFilmAnims reads it to leave out its timeline correction
    // and OnAnimationEnd reads it to end the recording.
    _isCheckFilmPlayOver = true;
    RePlayFilm();
    if (auto* rec = _filmRePlayCam.get()) rec->StartRecording(mycameras, _filmAudio, 0, 0);
}

// Breaks a recording off and discards it. When nothing is being recorded it returns before setting
// the flag, which would otherwise wait for the next recording and discard that one.
void FilmComponent::stopRecordVrFilm() {
    Help::DebugLog("Native Stop returnbackground");
    auto* rec = _filmRePlayCam.get();
    if (!rec || !rec->IsRecording()) return;
    // Set before StopRecording, since the end handler that reads it may be called from inside that
    // call.
    _bReturnBackgroud = true;
    if (auto* logo = _logoImage.get()) logo->SetActive(false);
    rec->StopRecording();
    _isCheckFilmPlayOver = false;
}

// Receives each end of a recording, by the film's last frame or by a break-off. After a break-off
// the file is deleted and the host gets an empty path; otherwise it gets the path of the movie.
void FilmComponent::HandleEndRecord(const std::string& path) {
    if (auto* logo = _logoImage.get()) logo->SetActive(false);
    Help::DebugLog(QFrame::Format("录制结束 是否后台 => {0}", _bReturnBackgroud));
    std::string delivered = path;
    if (_bReturnBackgroud) {
        // Cleared at every end, also one without a file: a flag left set would discard the next recording.
        _bReturnBackgroud = false;
        if (!delivered.empty()) {
            // The error_code forms keep a failed check or deletion from throwing, so the host
            // still gets its answer.
            std::error_code ec;
            if (std::filesystem::exists(delivered, ec)) std::filesystem::remove(delivered, ec);
            delivered.clear();
        }
    }
    HomeNative::_unityVrFilmRecordDoneCallback(delivered);
}

// ---- clearing

void FilmComponent::Clear() {
    Log::Warning("FlimComponent::Clear");
    StopFilmAnims();
    StopFilmSound();
    for (auto& r : _filmRoleLst) HideAndDestroy(r.Character.get());
    _filmRoleLst.clear();
    // The role scenarios are created under this component and not under the film object, so
    // destroying the film would leave them behind.
    for (auto& a : _filmRoleAnimLst) {
        if (auto* s = a.Scenario.get()) {
            s->gameObject()->SetActive(false);
            platform::Destroy(s->gameObject());
        }
    }
    _filmRoleAnimLst.clear();
    if (auto* film = _filmGameObject.get()) platform::Destroy(film);
    _filmGameObject = nullptr;
    _filmAnim = nullptr;
    _filmAnimationState = nullptr;
    _filmAudio = nullptr;
    mycameras.clear();
    // With the list empty, CheckAddFriendFinish answers false until InitFilmData fills it for the
    // next film.
    _friendFinishDic.clear();
}

void FilmComponent::Register() {
    // The type is registered with its namespace in the name. These strings are how the members are
    // reached, so they must keep their spelling when the C++ names change.
    platform::TypeRegistry::Register<FilmComponent>("TavimoFilm.FilmComponent")
        .Field("uiCamera", &FilmComponent::uiCamera)
        .Field("_filmRePlayCam", &FilmComponent::_filmRePlayCam)
        .Field("_logoImage", &FilmComponent::_logoImage)
        .Field("_loadingUIObj", &FilmComponent::_loadingUIObj)
        .Method("addCharaterWithIndex", &FilmComponent::addCharaterWithIndex)
        .Method("startRecordVrFilm", &FilmComponent::startRecordVrFilm)
        .Method("stopRecordVrFilm", &FilmComponent::stopRecordVrFilm)
        .Method("StopFilm", &FilmComponent::StopFilm)
        .Method("NativeSelectFilm", &FilmComponent::NativeSelectFilm);
}

}  // namespace TavimoFilm
