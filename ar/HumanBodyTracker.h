#pragma once
// The body-tracking scene's tracker: each newly tracked body gets an avatar rig 0.7 m to the person's −x
// side, under the parent of the body's anchor, with a stage plane 0.807 m below the rig's origin. The rig
// stays hidden while a 3.5 s entrance plays (a copy of the rig rising out of the entrance effect); from the
// end of the first entrance on, every update of a body sets its rig's bones (BoneController), rotation and
// position and moves its plane along. When a rig is seen by no camera any more, the tracking run is reset.
// On first use a pinch guide follows the rig on the canvas until the rig is pinched ("ARBodyFirstGuide");
// it hides while the scene records.
//
// A removed body takes its rig, its stage plane and a still running entrance with it; when no rig is left
// the guide hides. `m_AvatarGo`, `m_ARPlaneGo` and `m_AvatarAnimController` follow the last added body that
// is still tracked.
#include <map>
#include <memory>
#include <string>

#include "ar/BoneController.h"
#include "media/ReplayCamComponent.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/ar/HumanBodies.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/RectTransform.h"

class AvatarAnimController;

class HumanBodyTracker : public platform::Component {
public:
    static constexpr float kStageDrop = 0.807f;     // stage plane below the rig's origin
    static constexpr float kRiseFrom = -1.614f;     // the rising figure's start under the effect
    static constexpr float kRiseSeconds = 1.5f;
    static constexpr double kEntranceSeconds = 3.5;
    static constexpr float kRigScale = 0.5f;        // "Reference" and the entrance effect
    static inline const platform::Vector2 kGuideOffset{20, 200};

    // Scene data.
    platform::Ref<platform::ar::BodyTrackingRun> m_Session;
    std::shared_ptr<platform::GameObject> m_SkeletonPrefab;
    platform::Ref<platform::ar::HumanBodyManager> m_HumanBodyManager;
    std::shared_ptr<platform::GameObject> arPlanePrefab;
    std::shared_ptr<platform::GameObject> startAnimPrefab;
    platform::Ref<platform::GameObject> humanHintGo;
    std::shared_ptr<platform::GameObject> zoomGuidePrefab;
    platform::Ref<platform::ui::Canvas> uiCanvas;
    platform::Ref<platform::AudioSource> bgMusic;
    platform::Ref<ReplayCamComponent> replayCamComponent;

    platform::Ref<platform::GameObject> m_ZoomGuideGo;
    platform::Ref<platform::GameObject> m_ARPlaneGo;
    platform::Ref<platform::GameObject> m_AvatarGo;
    float avatarOffset = 0.7f;
    platform::Ref<AvatarAnimController> m_AvatarAnimController;
    bool m_BodyInit = false;

    platform::ar::HumanBodyManager* humanBodyManager() const { return m_HumanBodyManager.get(); }
    void SetHumanBodyManager(platform::ar::HumanBodyManager* m) { m_HumanBodyManager = m; }
    const std::shared_ptr<platform::GameObject>& skeletonPrefab() const { return m_SkeletonPrefab; }
    void SetSkeletonPrefab(std::shared_ptr<platform::GameObject> p) { m_SkeletonPrefab = std::move(p); }

    // The bodies with a rig: trackable id to its rig's BoneController.
    std::map<std::string, platform::Ref<BoneController>> m_SkeletonTracker;
    // The stage plane of a tracked body (null when none).
    platform::GameObject* PlaneOf(const std::string& trackableId) const;
    // Whether the body's entrance is still running.
    bool EntranceRunning(const std::string& trackableId) const;

    void OnHumanBodiesChanged(const platform::ar::HumanBodiesChanged& changes);
    void ShowGuide();
    void HideGuide();

    // Host messages.
    void OpenBgMusic();
    void CloseBgMusic();
    void UnityCheckHumanInCamera(const std::string&) {}
    void SetHumanHintActive(const std::string&) {}

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register();

private:
    struct Entry {
        platform::Ref<platform::GameObject> plane;
        platform::Ref<platform::GameObject> effect;  // the entrance while it runs
        platform::TaskHandle entrance;
        int serial = 0;  // order of adding
    };
    void InitAvatar(const platform::ar::HumanBody& body);
    platform::Task InitStartAnim(std::string trackableId, platform::Vector3 bodyPosition, platform::Ref<platform::Transform> parent);
    void RemoveBody(const std::string& trackableId);
    void OnBeginRecording();
    void OnEndRecording(const std::string&) {}

    std::map<std::string, Entry> entries_;
    int bodiesToken_ = 0, beginToken_ = 0;
    int serial_ = 0;
};
