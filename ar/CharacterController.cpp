/*
 * Four of the six gesture handlers feed the AR adapter, and the other two turn and scale this
 * object's own transform. Start connects them to the gesture kit's events, and OnDestroy gives the
 * connections back. `isDragging` is the state they share: the drag handlers set it, and twist and
 * pinch do nothing while it holds. Update runs apart from the gestures and writes the adapter's
 * tracking state into the scale of the children, never into this object's own scale, which belongs
 * to the pinch.
 */
#include "ar/CharacterController.h"

#include <string>

#include "ar/ARAdapter.h"
#include "avatar/Character.h"
#include "avatar/InitAssembleCharacter.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::AR {

using platform::Gesture;
using platform::Gestures;
using platform::Vector3;

namespace {
std::string NameOf(const platform::GameObject* g) { return g ? g->name() : "null"; }
std::string AdapterName() {
    ARAdapter* a = ARAdapter::instance();
    return a ? a->typeName() + " on " + a->gameObject()->name() : "null";
}
}  // namespace

// The match is case-sensitive and may sit anywhere in the name. With no active scene the answer is
// false, so the one-avatar rules apply.
bool CharacterController::InDoubleScene() {
    platform::Scene* scene = platform::SceneManager::GetActiveScene();
    return scene && scene->name().find("Double") != std::string::npos;
}

void CharacterController::Start() {
    // Read before the gestures are connected, because the pinch step and both pinch limits are
    // multiples of it.
    initScale = transform()->localScale().x;

    Gestures::Enable();
    // Connects one member function to one event. The lambda holds a Ref instead of `this`, so an
    // event raised after the controller is gone finds null and does nothing. The event is stored
    // beside its token because a token only means something to the event that issued it.
    auto on = [this](platform::Event<const Gesture&>& event, void (CharacterController::*handler)(const Gesture&)) {
        platform::Ref<CharacterController> self(this);
        int token = event.Subscribe([self, handler](const Gesture& g) {
            if (CharacterController* c = self.get()) (c->*handler)(g);
        });
        subscriptions_.push_back({&event, token});
    };
    on(Gestures::On_SimpleTap, &CharacterController::OnSimpleTap);
    on(Gestures::On_Twist, &CharacterController::OnTwist);
    on(Gestures::On_Pinch, &CharacterController::OnPinch);
    on(Gestures::On_DragStart, &CharacterController::OnDragStart);
    on(Gestures::On_Drag, &CharacterController::OnDrag);
    on(Gestures::On_DragEnd, &CharacterController::OnDragEnd);

    // The gestures are already connected here, so the two-avatar scenes get them too and only skip
    // the making of the avatar.
    if (InDoubleScene()) return;

    Characters::CharacterSpawner* spawner = Characters::CharacterSpawner::instance();
    Characters::Character* user = spawner ? spawner->CreateUser() : nullptr;
    if (!user) return;  // the spawner has said why
    user->transform()->SetParent(transform(), false);
    if (auto* assembler = user->gameObject()->GetComponent<Characters::InitAssembleCharacter>())
        assembler->StartAssembleSelfCharacter([] {});
}

void CharacterController::OnDestroy() { Unsubscribe(); }

// Clearing the list makes a second call harmless: it finds nothing left to give back.
void CharacterController::Unsubscribe() {
    for (auto& s : subscriptions_) s.event->Unsubscribe(s.token);
    subscriptions_.clear();
}

void CharacterController::Update() {
    Characters::Character* user = Characters::Character::user.get();
    platform::Log::Info("CharacterController user : " + NameOf(user ? user->gameObject() : nullptr));
    platform::Log::Info("CharacterController adapter : " + AdapterName());
    if (InDoubleScene()) return;
    ARAdapter* adapter = ARAdapter::instance();
    if (!adapter) return;
    // Hiding goes through the children, so the turn and scale the user gave this root are still
    // there when tracking returns. Without an adapter the scales stay as they were.
    const Vector3 scale = adapter->IsTracking() ? Vector3::one() : Vector3::zero();
    platform::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->SetLocalScale(scale);
    // The avatar is scaled by itself as well, since DoubleScenarioPlayer::Play can mount it deeper
    // than a direct child.
    if (user) user->transform()->SetLocalScale(scale);
}

void CharacterController::OnSimpleTap(const Gesture& gesture) {
    if (blockInput || !inputBlockers.empty()) return;
    // A tap also ends the dragging state, which lets twist and pinch work again.
    isDragging = false;
    platform::Log::Info("CharacterController tap, adapter : " + AdapterName());
    if (ARAdapter* a = ARAdapter::instance()) a->OnClick(gesture.position);
}

bool CharacterController::DragAccepted(const Gesture& gesture) const {
    platform::GameObject* picked = gesture.pickedObject.get();
    if (InDoubleScene()) {
        platform::Log::Error("gesture.pickedObject====" + NameOf(picked));
        // Nothing under the finger is not the ground plane either.
        return !picked || picked->name() != "Hit Plane";
    }
    // In the one-avatar scenes the picked object must be the avatar's centre itself. No avatar, no
    // centre or nothing picked refuses the drag.
    Characters::Character* user = Characters::Character::user.get();
    platform::Transform* center = user ? user->characterCenter.get() : nullptr;
    return picked && center && picked == center->gameObject();
}

void CharacterController::OnDragStart(const Gesture& gesture) {
    if (blockInput || !DragAccepted(gesture)) return;
    isDragging = true;
    if (ARAdapter* a = ARAdapter::instance()) a->OnDragStart();
}

void CharacterController::OnDrag(const Gesture& gesture) {
    if (blockInput || !DragAccepted(gesture)) return;
    // Decided again at each accepted step: a second finger turns dragging off, which opens twist
    // and pinch, and going back to one finger turns it on again.
    isDragging = gesture.touchCount == 1;
    if (!isDragging) return;
    if (ARAdapter* a = ARAdapter::instance()) a->OnDrag(gesture.deltaPosition);
}

void CharacterController::OnDragEnd(const Gesture&) {
    if (blockInput) return;
    if (isDragging)
        if (ARAdapter* a = ARAdapter::instance()) a->OnDragEnd();
    isDragging = false;
}

void CharacterController::OnTwist(const Gesture& gesture) {
    if (blockInput || isDragging) return;
    // A twist of 10 at speed 2.5 gives x = 25: the root turns by -25 about y and the offset falls
    // by 25. The offset is a plain running sum and is not wrapped at 360.
    const float x = gesture.twistAngle * rotateSpeed;
    rotationOffsetY_ -= x;
    transform()->Rotate({0, -x, 0});
}

void CharacterController::OnPinch(const Gesture& gesture) {
    if (blockInput || isDragging) return;
    platform::Transform* t = transform();
    // With initScale 2 and the default speeds, a pinch of 35 pixels adds 35 * 2 * 0.0028571428,
    // about 0.2, to each axis. The limits are then 0.6 and 10. Only x is tested, and a clamped
    // scale is written evenly to all three axes.
    Vector3 s = t->localScale() + Vector3::one() * (gesture.deltaPinch * initScale * scaleSpeed);
    const float low = initScale * minScale, high = initScale * maxScale;
    if (s.x < low) s = Vector3::one() * low;
    if (s.x > high) s = Vector3::one() * high;
    t->SetLocalScale(s);
}

// `initScale` is not registered, as Start overwrites it with the measured scale.
void CharacterController::Register() {
    platform::TypeRegistry::Register<CharacterController>("CharacterController")
        .Field("permanent", &CharacterController::permanent)
        .Field("minScale", &CharacterController::minScale)
        .Field("maxScale", &CharacterController::maxScale)
        .Field("rotateSpeed", &CharacterController::rotateSpeed)
        .Field("scaleSpeed", &CharacterController::scaleSpeed)
        .Field("blockInput", &CharacterController::blockInput)
        .Field("inputBlockers", &CharacterController::inputBlockers);
}

}  // namespace Tavimo::AR
