/*
 * Drag events add up in rotateAngle the turn a finger gives an avatar, and Update plays that sum
 * backwards once the finger lifts. Subclasses supply the avatar through Target(), which is asked
 * again on each use, so one swapped in between is picked up. isRotatingBack hands control from the
 * drag handlers to Update.
 */
#include "editor/AvatarRotaters.h"

#include <cmath>

#include "avatar/Character.h"
#include "platform/Engine.h"

namespace Tavimo::UI::Setup {

void AvatarRotater::OnBeginDrag(platform::ui::PointerEventData&) {
    isRotatingBack = false;
    rotateAngle = 0;
    rotateBackSpeed = 0;
    rotateBackCounter = 0;
    SetDragging(true);
}

void AvatarRotater::OnDrag(platform::ui::PointerEventData& data) {
    const float x = data.delta.x * rotateSpeed;
    // At 170 degrees, x = -6 would give 176 and is dropped, while x = -4 gives 174 and is applied.
    if (std::fabs(rotateAngle - x) >= MAX_ANGLE) return;
    platform::Transform* t = Target();
    if (t) t->Rotate({0, -x, 0});
    else if (!CountsDragWithoutAvatar()) return;
    rotateAngle -= x;
}

void AvatarRotater::OnEndDrag(platform::ui::PointerEventData&) {
    isRotatingBack = true;
    rotateBackCounter = 0;
    // Spreads the sum evenly: 90 degrees over 0.3 s is 300 degrees per second, or 6 degrees in a
    // 0.02 s frame.
    rotateBackSpeed = rotateAngle / ROTATE_BACK_TIME;
    SetDragging(false);
}

void AvatarRotater::Update() {
    if (!isRotatingBack) return;
    platform::Transform* t = Target();
    // The counter stands still without an avatar, so the turn back goes on when one appears.
    if (!t) return;
    const float dt = platform::Time::deltaTime();
    rotateBackCounter += dt;
    if (rotateBackCounter < ROTATE_BACK_TIME) {
        t->Rotate({0, -(rotateBackSpeed * dt), 0});
        return;
    }
    rotateBackCounter = 0;
    isRotatingBack = false;
    // Frame times seldom add up to exactly ROTATE_BACK_TIME, so the last step sets the rotation
    // outright, which also clears what an interrupted turn back left over.
    t->SetLocalRotation(platform::Quaternion::identity());
}

void SuitPanelRotater::OnTap(platform::ui::PointerEventData&) {
    // isDrag holds from OnBeginDrag to OnEndDrag, so a click arriving in between belongs to a
    // drag.
    if (isDrag) return;
    auto* panel = dynamic_cast<EditorSeams::ISuitPanel*>(suitItemPlane.get());
    if (panel && panel->IsShowItem()) panel->back();
}

platform::Transform* CharacterRotater::Target() {
    Characters::Character* c = Characters::Character::user.get();
    return c ? c->transform() : nullptr;
}

void CharacterRotater::Register() {
    platform::TypeRegistry::Register<CharacterRotater>("Tavimo.UI.Setup.CharacterRotater")
        .Field("rotateSpeed", &CharacterRotater::rotateSpeed)
        .Field("suitItemPlane", &CharacterRotater::suitItemPlane);
}

}  // namespace Tavimo::UI::Setup

void MyHomeCharacterRotater::SetCharacter(Tavimo::Characters::Character* character) {
    if (user) return;
    user = character;
}

platform::Transform* MyHomeCharacterRotater::Target() {
    Tavimo::Characters::Character* c = user.get();
    return c ? c->transform() : nullptr;
}

void MyHomeCharacterRotater::Register() {
    platform::TypeRegistry::Register<MyHomeCharacterRotater>("MyHomeCharacterRotater")
        .Field("rotateSpeed", &MyHomeCharacterRotater::rotateSpeed)
        .Field("suitItemPlane", &MyHomeCharacterRotater::suitItemPlane)
        .Field("user", &MyHomeCharacterRotater::user);
}

platform::Transform* ProfileRotater::Target() {
    platform::GameObject* g = user.get();
    platform::Transform* t = g ? &g->transform() : nullptr;
    return t && t->childCount() > 0 ? t->GetChild(0) : nullptr;
}

void ProfileRotater::Register() {
    platform::TypeRegistry::Register<ProfileRotater>("ProfileRotater")
        .Field("rotateSpeed", &ProfileRotater::rotateSpeed)
        .Field("user", &ProfileRotater::user);
}
