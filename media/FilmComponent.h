#pragma once
// FilmComponent: plays a film from the host's film folder in a loop with a default avatar in every role, casts
// the avatars the host names into roles, tells the host once every role is cast, and records the film from
// its start to its end.
//
// The folder F comes from `_getFilmPath()`; N is its last segment. F/N is the film pack (template N: the stage
// with the timeline player on its root, a clip state named N, the music, the cameras); F/Character_match the
// role list; F/<role>_<sex>_<aim> the role's animation pack; costume files are named by the role list.
//
// Promises: a role is counted once its avatar is placed in its animation copy; the film starts looping when
// every default role is placed (a missing role pack means it never does); `_unityFilmAllCharaterLoadDoneCallback`
// comes after each cast that completes while every role has been cast. A recording runs from the film's start
// to the end of its clip and reports the file, or "" (the file deleted) when the host stopped it early.
// `NativeSelectFilm` with another folder switches to it; with the same folder it reloads it. Work of the
// folder left behind (loads, role updates, avatars on their way) is dropped, never placed into the new film.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/FilmConfig.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

class ReplayCamComponent;

namespace TavimoFilm {

class FilmComponent : public platform::Component {
public:
    // ---- scene data
    platform::Ref<platform::Camera> uiCamera;            // recorded last, over the film's cameras
    platform::Ref<ReplayCamComponent> _filmRePlayCam;     // the recorder
    platform::Ref<platform::GameObject> _logoImage;       // the watermark shown while recording
    platform::Ref<platform::GameObject> _loadingUIObj;    // shown until the film copy exists

    // ---- the film
    platform::Ref<platform::GameObject> _filmGameObject;  // the copy of the film template
    platform::Ref<platform::Animation> _filmAnim;         // its timeline
    platform::AnimationState* _filmAnimationState = nullptr;  // the clip state named N (owned by _filmAnim)
    platform::Ref<platform::AudioSource> _filmAudio;      // its music
    std::vector<platform::Ref<platform::Camera>> mycameras;  // the film's active cameras, then uiCamera
    std::string _filmFoldPath;
    std::unique_ptr<FilmConfig> _filmConfig;

    // ---- roles
    std::vector<FilmRole> _filmRoleLst;          // at most one per role number
    std::vector<FilmRoleAnim> _filmRoleAnimLst;  // at most one per (role, sex), kept for the film's life
    std::map<int, bool> _friendFinishDic;        // per kept role: a cast avatar has been placed
    int _loadDefaultCount = 0;

    // ---- recording
    bool _isCheckFilmPlayOver = false;  // a recording runs and stops at the end of the film
    bool _bReturnBackgroud = false;     // the host stopped it early: its file is discarded

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- host messages
    void addCharaterWithIndex(const std::string& infoJson);
    void startRecordVrFilm();
    void stopRecordVrFilm();
    void StopFilm(const std::string& status);
    void NativeSelectFilm(const std::string& filmFoldPath);

    void Clear();
    void RePlayFilm();
    // The end handler of the film's clip.
    void OnAnimationEnd(const std::string& clipName);
    // The recorder's end of recording.
    void HandleEndRecord(const std::string& path);

    static void Register();

private:
    std::string FilmName() const;
    void InitFilmConfig();
    void InitFilmData();
    void LoadFilmObject();
    void OnFilmObjectLoaded(const std::shared_ptr<platform::GameObject>& tpl);
    void HideLoadingUI();
    void LoadDefaultCharacters();
    void AddFriendToFilm(const std::string& infoJson);
    void StartRole(int role, Tavimo::Characters::Character* character, QFrame::StringMap profile,
                   std::string animName, bool isCast);
    platform::Task UpdateRole(int role, platform::Ref<Tavimo::Characters::Character> character, QFrame::StringMap profile,
                              std::string animName, bool isCast, int generation);
    void HandAssembleCharacter(int role, Tavimo::Characters::Character* character, const std::string& animName,
                               bool isCast);
    void LoadRoleAnimComplete(int role, Tavimo::Characters::Character* character, const std::string& animName,
                              bool isCast);
    void AddAnimToCharacter(const FilmRoleAnim* roleAnim, Tavimo::Characters::Character* character);
    bool CheckAddFriendFinish();
    void FilmReadyFinish();
    void StopFilmAnims();
    void StopFilmSound();
    void ReplayPlayerFilmAnims();
    void PlayFilmSound();
    platform::Task ReplayFilmAnims();
    platform::Task DelayToRePlay();
    platform::Task DelayToRecord();
    platform::Task SelectFilmNextFrame();
    // Drops the work of the folder being left: role updates, their avatars not yet placed, pending loads.
    void DropPendingWork();

    platform::TaskHandle resyncTask_;
    std::vector<platform::TaskHandle> roleTasks_;
    std::vector<platform::Ref<Tavimo::Characters::Character>> pendingAvatars_;
    int loadGeneration_ = 0;  // raised at each (re)load; callbacks of an older load are dropped
    platform::Ref<ReplayCamComponent> subscribedRecorder_;
    int endRecordToken_ = 0;
};

}  // namespace TavimoFilm
