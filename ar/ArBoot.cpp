/*
 * Enters the AR components in the type registry by calling the static Register of each class once,
 * in a fixed order.
 */
#include "ar/ArBoot.h"

#include "ar/ARAdapter.h"
#include "ar/ARKitMapper2.h"
#include "ar/ARDebugAdapter.h"
#include "ar/ArCharacterLoad.h"
#include "ar/ArInstantTrackingController.h"
#include "ar/ArUi.h"
#include "ar/BodyAvatar.h"
#include "ar/BoneController.h"
#include "ar/CharacterController.h"
#include "ar/DoubleScenarioPlayer.h"
#include "ar/HumanBodyTracker.h"
#include "ar/ScenarioPlayer.h"
#include "ar/ScriptedARAdapter.h"
#include "ar/TestAnim.h"

namespace ArBoot {

void Register() {
    // The base type goes first, because ARDebugAdapter names ARAdapter as its base when it
    // registers.
    ARAdapter::Register();
    Tavimo::AR::ARDebugAdapter::Register();
    Tavimo::AR::ScriptedARAdapter::Register();
    Tavimo::AR::CharacterController::Register();
    ArCharacterLoad::Register();
    Tavimo::AR::ScenarioPlayer::Register();
    Tavimo::AR::DoubleScenarioPlayer::Register();
    ArInstantTrackingController::Register();
    // This class has no files of its own; it is declared and defined with
    // ArInstantTrackingController.
    ARaudioControl::Register();
    ArUi::Register();
    // Body tracking.
    BoneController::Register();
    // A component added to the AR scenes needs its own Register call in this list, since nothing
    // here discovers types by itself.
    AvatarController::Register();
    TestAnim::Register();
    AvatarAnimController::Register();
    StageCheck::Register();
    HumanBodyTracker::Register();
    ARKitMapper2::Register();
}

}  // namespace ArBoot
