#pragma once
// Avatar rotaters: a horizontal drag over an input area turns an avatar about its own vertical axis, by
// rotateSpeed degrees per pixel, the other way than the finger; the turn of one drag stays below MAX_ANGLE
// either way (a move that would reach it is skipped, not clipped). When the finger lifts, the avatar turns
// back over ROTATE_BACK_TIME and its local rotation is then set to exactly zero. A new drag stops the turn
// back where it is. The three screens differ in the avatar they turn and in the tap:
//   CharacterRotater        the user's avatar (Character::user); a tap outside a drag closes the suit panel
//   MyHomeCharacterRotater  the avatar given to SetCharacter (a destroyed one counts as none); tap as above
//   ProfileRotater          the first child of `user`; no tap. Nothing shown: drags are ignored.
#include "editor/EditorSeams.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/EventSystem.h"

namespace Tavimo::Characters {
class Character;
}

namespace Tavimo::UI::Setup {

class AvatarRotater : public platform::Component,
                      public platform::ui::IBeginDragHandler,
                      public platform::ui::IDragHandler,
                      public platform::ui::IEndDragHandler {
public:
    static constexpr float MAX_ANGLE = 175.0f;
    static constexpr float ROTATE_BACK_TIME = 0.3f;

    float rotateSpeed = 1.0f;
    bool isRotatingBack = false;
    float rotateAngle = 0.0f;
    float rotateBackSpeed = 0.0f;
    float rotateBackCounter = 0.0f;

    void OnBeginDrag(platform::ui::PointerEventData& data) override;
    void OnDrag(platform::ui::PointerEventData& data) override;
    void OnEndDrag(platform::ui::PointerEventData& data) override;
    void Update() override;

protected:
    // The transform turned now; null when no avatar is there.
    virtual platform::Transform* Target() = 0;
    virtual void SetDragging(bool) {}
    // Whether a drag with no avatar shown still counts towards the angle.
    virtual bool CountsDragWithoutAvatar() const { return true; }
};

// The rotaters with a suit panel to close on a tap.
class SuitPanelRotater : public AvatarRotater, public platform::ui::IPointerClickHandler {
public:
    // A component implementing EditorSeams::ISuitPanel.
    platform::Ref<platform::Component> suitItemPlane;
    bool isDrag = false;

    void OnPointerClick(platform::ui::PointerEventData& data) override { OnTap(data); }
    void OnTap(platform::ui::PointerEventData& eventData);

protected:
    void SetDragging(bool dragging) override { isDrag = dragging; }
};

class CharacterRotater : public SuitPanelRotater {
public:
    static void Register();

protected:
    platform::Transform* Target() override;
};

}  // namespace Tavimo::UI::Setup

class MyHomeCharacterRotater : public Tavimo::UI::Setup::SuitPanelRotater {
public:
    platform::Ref<Tavimo::Characters::Character> user;

    // Takes the avatar when none is held (or the held one was destroyed); a live one is kept.
    void SetCharacter(Tavimo::Characters::Character* character);
    static void Register();

protected:
    platform::Transform* Target() override;
};

class ProfileRotater : public Tavimo::UI::Setup::AvatarRotater {
public:
    platform::Ref<platform::GameObject> user;
    static void Register();

protected:
    platform::Transform* Target() override;
    bool CountsDragWithoutAvatar() const override { return false; }
};
