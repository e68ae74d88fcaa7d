/*
 * Gives each body reported by the body manager a rig, a stage plane and a short entrance, and
 * takes them down when the body is removed. Two maps share the trackable ID as key:
 * `m_SkeletonTracker` holds the bones, `entries_` the plane, the entrance effect, the running task
 * and a serial number. A rig is made hidden and shown when its entrance task ends. A few single
 * handles such as `m_AvatarGo` point at the newest body still tracked, and the zoom guide follows
 * that one.
 */
#include "ar/HumanBodyTracker.h"

#include "ar/AppData.h"
#include "ar/BodyAvatar.h"
#include "frame/Format.h"
#include "frame/Help.h"
#include "frame/RenderInCamera.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Tween.h"

using platform::GameObject;
using platform::Ref;
using platform::Transform;
using platform::Vector3;

namespace {

void DestroyIfLive(const Ref<GameObject>& go) {
    if (GameObject* g = go.get()) platform::Destroy(g);
}

}  // namespace

// Null both for an unknown ID and for a plane that is already gone.
GameObject* HumanBodyTracker::PlaneOf(const std::string& trackableId) const {
    auto it = entries_.find(trackableId);
    return it == entries_.end() ? nullptr : it->second.plane.get();
}

// The task handle is emptied when the entrance ends and goes with the entry when the body is
// removed, so a filled handle means the entrance is still under way.
bool HumanBodyTracker::EntranceRunning(const std::string& trackableId) const {
    auto it = entries_.find(trackableId);
    return it != entries_.end() && static_cast<bool>(it->second.entrance);
}

// The tokens are kept because OnDisable needs them to unsubscribe. A missing manager or recorder
// just means no subscription.
void HumanBodyTracker::OnEnable() {
    if (auto* manager = m_HumanBodyManager.get())
        bodiesToken_ = manager->humanBodiesChanged.Subscribe(
            [this](const platform::ar::HumanBodiesChanged& c) { OnHumanBodiesChanged(c); });
    if (auto* rec = replayCamComponent.get()) beginToken_ = rec->handleBeginRecording.Subscribe([this] { OnBeginRecording(); });
}

void HumanBodyTracker::Start() {
    Help::DebugLog("HumanBody Start");
    if (!m_HumanBodyManager) platform::Log::Error("HumanBodyTracker: m_HumanBodyManager is missing!");
    if (!m_Session) platform::Log::Error("HumanBodyTracker: m_Session is missing!");
    if (!m_SkeletonPrefab) platform::Log::Error("HumanBodyTracker: m_SkeletonPrefab is missing!");
    if (!arPlanePrefab) platform::Log::Error("HumanBodyTracker: arPlanePrefab is missing!");
}

void HumanBodyTracker::Update() { ShowGuide(); }

void HumanBodyTracker::OnDisable() {
    if (auto* manager = m_HumanBodyManager.get()) manager->humanBodiesChanged.Unsubscribe(bodiesToken_);
    // The rigs themselves stay alive until OnDestroy, so their callbacks are cut here. This
    // happens before the session is reset and disabled, so a rig going out of view no longer
    // resets it.
    for (auto& [id, bones] : m_SkeletonTracker) {
        if (!bones) continue;
        if (auto* control = bones->GetComponent<AvatarController>()) control->onPinchEvent = nullptr;
        if (auto* reporter = bones->GetComponentInChildren<RenderInCamera>(true)) reporter->handleRenderInCamera = nullptr;
    }
    if (auto* rec = replayCamComponent.get()) rec->handleBeginRecording.Unsubscribe(beginToken_);
    if (auto* run = m_Session.get()) {
        run->Reset();
        run->Disable();
    }
}

void HumanBodyTracker::OnDestroy() {
    Help::DebugLog("Destroy a skeleton tracker");
    for (auto& [id, bones] : m_SkeletonTracker)
        if (bones) platform::Destroy(bones->gameObject());
    // An entry still holds an effect if its entrance was under way, so the effects are destroyed
    // along with the planes.
    for (auto& [id, e] : entries_) {
        DestroyIfLive(e.plane);
        DestroyIfLive(e.effect);
    }
    m_SkeletonTracker.clear();
    entries_.clear();
}

void HumanBodyTracker::OnHumanBodiesChanged(const platform::ar::HumanBodiesChanged& changes) {
    for (const auto* body : changes.added) {
        // An ID that already has a skeleton is skipped, so a repeated report does not make a
        // second rig.
        if (!body || m_SkeletonTracker.count(body->trackableId)) continue;
        Help::DebugLog(QFrame::Format("Adding a new skeleton [{0}].", body->trackableId));
        InitAvatar(*body);
        // The task waits a frame before it looks for its entry, so the entry is in the map by
        // then, even when InitAvatar returned early without making one.
        entries_[body->trackableId].entrance =
            StartCoroutine(InitStartAnim(body->trackableId, body->position, body->anchorParent));
    }
    // Updates move nothing until the first entrance has ended; removals count at any time, so a body that
    // leaves during its entrance ends it.
    if (m_BodyInit) {
        for (const auto* body : changes.updated) {
            if (!body) continue;
            auto it = m_SkeletonTracker.find(body->trackableId);
            if (it == m_SkeletonTracker.end() || !it->second) continue;
            BoneController* bones = it->second.get();
            bones->ApplyBodyPose(*body);
            Transform& rig = bones->gameObject()->transform();
            rig.SetRotation(body->rotation);
            // The rig stands beside the body along world x: with `avatarOffset` 0.5, a body at x =
            // 2 puts its rig at x = 1.5. Height and depth are the body's own.
            rig.SetPosition({body->position.x - avatarOffset, body->position.y, body->position.z});
            // The plane follows the rig's shifted position, not the body's, and lies `kStageDrop`
            // below it.
            if (GameObject* plane = PlaneOf(body->trackableId)) {
                const Vector3 p = rig.position();
                plane->transform().SetPosition({p.x, p.y - kStageDrop, p.z});
            }
        }
    }
    for (const auto* body : changes.removed) {
        if (!body) continue;
        Help::DebugLog(QFrame::Format("Removing a skeleton [{0}].", body->trackableId));
        RemoveBody(body->trackableId);
    }
}

void HumanBodyTracker::InitAvatar(const platform::ar::HumanBody& body) {
    if (!m_SkeletonPrefab) return;
    Transform* parent = body.anchorParent.get();
    GameObject* rig = platform::Instantiate(m_SkeletonPrefab.get());
    rig->transform().SetParent(parent, true);
    // The scale goes on the "Reference" child, so the rig's root keeps its own scale.
    if (Transform* reference = rig->transform().Find("Reference")) reference->SetLocalScale(Vector3::one() * kRigScale);
    rig->transform().SetPosition({body.position.x - avatarOffset, body.position.y, body.position.z});
    // Hidden until InitStartAnim ends; meanwhile the entrance shows a figure of its own.
    rig->SetActive(false);
    m_AvatarGo = rig;

    m_AvatarAnimController = rig->GetComponent<AvatarAnimController>();
    if (auto* anim = m_AvatarAnimController.get()) anim->SetAvatarPos(body.position);

    // The callbacks below sit on the rig and may be called after the tracker is gone, so they hold
    // a Ref and test it.
    Ref<HumanBodyTracker> self = this;
    // The pinch callback is set only while the first-time guide is still due. The first pinch
    // clears that setting, which stops ShowGuide from bringing the guide back, and then hides it.
    if (AppData::IsARBodyFirstGuide())
        if (auto* control = rig->GetComponent<AvatarController>())
            control->onPinchEvent = [self] {
                AppData::SetIsARBodyFirstGuide(false);
                if (self) self->HideGuide();
            };
    // When the rig leaves the camera's view the session is reset. The search is told to include
    // inactive children, which matters because the rig has just been switched off.
    if (auto* reporter = rig->GetComponentInChildren<RenderInCamera>(true))
        reporter->handleRenderInCamera = [self](bool visible) {
            if (!visible && self && self->m_Session) self->m_Session->Reset();
        };

    if (auto* bones = rig->GetComponent<BoneController>()) {
        // The joints must be set up before the first pose is applied to them. Only a rig with a
        // BoneController enters `m_SkeletonTracker`, and only such a rig is moved by updates.
        bones->InitializeSkeletonJoints();
        bones->ApplyBodyPose(body);
        m_SkeletonTracker[body.trackableId] = bones;
    }

    Entry& entry = entries_[body.trackableId];
    // Serials only rise, so the highest one among the entries belongs to the newest body;
    // RemoveBody relies on this.
    entry.serial = ++serial_;
    if (arPlanePrefab) {
        GameObject* plane = platform::Instantiate(arPlanePrefab.get(), parent);
        const Vector3 p = rig->transform().position();
        plane->transform().SetPosition({p.x, p.y - kStageDrop, p.z});
        if (auto* stage = plane->GetComponent<StageCheck>()) stage->avatarAnimController = m_AvatarAnimController;
        entry.plane = plane;
        m_ARPlaneGo = plane;
    }
}

// All parameters are taken by value, since the task outlives the event that delivered the body.
platform::Task HumanBodyTracker::InitStartAnim(std::string trackableId, Vector3 bodyPosition, Ref<Transform> parent) {
    co_await platform::WaitFrame();
    // The body may have been removed during the frame's wait; making the effect then would leave
    // it without an owner.
    if (!entries_.count(trackableId)) co_return;
    // Without a prefab an empty object takes its place, so the rising figure still has a parent
    // and the clean-up has one object to destroy.
    GameObject* effect = startAnimPrefab ? platform::Instantiate(startAnimPrefab.get(), parent.get())
                                         : GameObject::Create("StartAnim", parent.get());
    effect->transform().SetPosition({bodyPosition.x - avatarOffset, bodyPosition.y - kStageDrop, bodyPosition.z});
    effect->transform().SetLocalScale(Vector3::one() * kRigScale);
    entries_[trackableId].effect = effect;
    if (m_SkeletonPrefab) {
        // This figure is a second copy of the skeleton, apart from the hidden rig. It hangs under
        // the effect and rises from `kRiseFrom` to `kStageDrop` in the effect's local space.
        GameObject* figure = platform::Instantiate(m_SkeletonPrefab.get(), &effect->transform());
        figure->transform().SetLocalPosition({0, kRiseFrom, 0});
        figure->transform().SetLocalScale(Vector3::one());
        if (auto t = platform::ui::Tweens::LocalMove(&figure->transform(), {0, kStageDrop, 0}, kRiseSeconds)) t->SetTarget(figure);
    }
    co_await platform::WaitSeconds(kEntranceSeconds);
    // Searched again after the wait, as entries may have come and gone in the meantime.
    auto it = entries_.find(trackableId);
    if (it == entries_.end()) co_return;  // the body left; its removal took the entrance with it
    if (GameObject* e = it->second.effect.get()) {
        e->SetActive(false);
        platform::Destroy(e);
    }
    it->second.effect.reset();
    // Emptied so that a later RemoveBody does not try to stop a task that has already ended.
    it->second.entrance = {};
    // One flag serves all bodies. Once the first entrance is over, updates also move a rig whose
    // own entrance is still running, though it stays hidden until that ends.
    m_BodyInit = true;
    if (auto bones = m_SkeletonTracker.find(trackableId); bones != m_SkeletonTracker.end() && bones->second)
        bones->second->gameObject()->SetActive(true);
    Help::DebugLog("初始化完成");
}

void HumanBodyTracker::RemoveBody(const std::string& trackableId) {
    if (auto it = entries_.find(trackableId); it != entries_.end()) {
        // A stopped entrance never reaches its own clean-up, so its effect is destroyed here.
        if (it->second.entrance) StopCoroutine(it->second.entrance);
        DestroyIfLive(it->second.effect);
        DestroyIfLive(it->second.plane);
        entries_.erase(it);
    }
    if (auto it = m_SkeletonTracker.find(trackableId); it != m_SkeletonTracker.end()) {
        if (it->second) platform::Destroy(it->second->gameObject());
        m_SkeletonTracker.erase(it);
    }
    // The scene-wide handles follow the latest body still tracked.
    const Entry* latest = nullptr;
    std::string latestId;
    for (const auto& [id, e] : entries_)
        if (!latest || e.serial > latest->serial) latest = &e, latestId = id;
    if (latest) {
        // The count comes first because indexing the map with an unknown ID would insert an empty
        // skeleton, and the test for an empty map below would then fail.
        BoneController* bones = m_SkeletonTracker.count(latestId) ? m_SkeletonTracker[latestId].get() : nullptr;
        m_AvatarGo = bones ? bones->gameObject() : nullptr;
        m_AvatarAnimController = bones ? bones->GetComponent<AvatarAnimController>() : nullptr;
        m_ARPlaneGo = latest->plane;
    } else {
        m_AvatarGo.reset();
        m_AvatarAnimController.reset();
        m_ARPlaneGo.reset();
    }
    if (m_SkeletonTracker.empty()) HideGuide();
}

// Called each frame, so the guide keeps following the rig. It needs a rig, the first-time setting
// and no recording in progress. The guide object is made once and then reused.
void HumanBodyTracker::ShowGuide() {
    GameObject* rig = m_AvatarGo.get();
    if (!rig || !AppData::IsARBodyFirstGuide()) return;
    // Nothing is hidden here; OnBeginRecording did that when the recording started.
    if (auto* rec = replayCamComponent.get(); rec && rec->IsRecording()) return;
    platform::ui::Canvas* canvas = uiCanvas.get();
    if (!m_ZoomGuideGo) {
        if (!zoomGuidePrefab || !canvas) return;
        GameObject* guide = platform::Instantiate(zoomGuidePrefab.get(), canvas->transform());
        guide->transform().SetLocalScale(Vector3::one());
        m_ZoomGuideGo = guide;
    }
    GameObject* guide = m_ZoomGuideGo.get();
    platform::Camera* cam = platform::Camera::main();
    auto* canvasRect = canvas ? canvas->GetComponent<platform::ui::RectTransform>() : nullptr;
    if (cam && canvasRect) {
        // The rig's world position becomes a screen point, then a point local to the canvas, and
        // the guide sits `kGuideOffset` away from it. If a camera, a canvas or the conversion is
        // missing, the guide is shown where it last was.
        const Vector3 screen = cam->WorldToScreenPoint(rig->transform().position());
        platform::Vector2 local;
        if (platform::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {screen.x, screen.y},
                                                                                  canvas->worldCamera.get(), local))
            if (auto* rect = guide->GetComponent<platform::ui::RectTransform>()) rect->anchoredPosition = local + kGuideOffset;
    }
    guide->SetActive(true);
}

void HumanBodyTracker::HideGuide() {
    if (GameObject* guide = m_ZoomGuideGo.get()) guide->SetActive(false);
}

// Once the recording is over, ShowGuide brings the guide back if the first pinch has still not
// happened.
void HumanBodyTracker::OnBeginRecording() { HideGuide(); }

void HumanBodyTracker::OpenBgMusic() {
    if (auto* music = bgMusic.get()) music->Play();
}

void HumanBodyTracker::CloseBgMusic() {
    if (auto* music = bgMusic.get()) music->Stop();
}

void HumanBodyTracker::Register() {
    using T = HumanBodyTracker;
    // The code above never assigns the registered fields, hence its null tests on the objects
    // before it uses them.
    platform::TypeRegistry::Register<T>("HumanBodyTracker")
        .Field("m_Session", &T::m_Session)
        .Field("m_SkeletonPrefab", &T::m_SkeletonPrefab)
        .Field("m_HumanBodyManager", &T::m_HumanBodyManager)
        .Field("arPlanePrefab", &T::arPlanePrefab)
        .Field("startAnimPrefab", &T::startAnimPrefab)
        .Field("humanHintGo", &T::humanHintGo)
        .Field("zoomGuidePrefab", &T::zoomGuidePrefab)
        .Field("uiCanvas", &T::uiCanvas)
        .Field("bgMusic", &T::bgMusic)
        .Field("replayCamComponent", &T::replayCamComponent)
        .Field("avatarOffset", &T::avatarOffset)
        .Method("OpenBgMusic", &T::OpenBgMusic)
        .Method("CloseBgMusic", &T::CloseBgMusic)
        .Method("UnityCheckHumanInCamera", &T::UnityCheckHumanInCamera)
        .Method("SetHumanHintActive", &T::SetHumanHintActive);
}
