#include "ar/ArBoot.h"

#include "ar/ARAdapter.h"
#include "ar/ARDebugAdapter.h"
#include "ar/ArCharacterLoad.h"
#include "ar/ArInstantTrackingController.h"
#include "ar/ArUi.h"
#include "ar/CharacterController.h"
#include "ar/DoubleScenarioPlayer.h"
#include "ar/ScenarioPlayer.h"
#include "ar/ScriptedARAdapter.h"

namespace ArBoot {

void Register() {
    ARAdapter::Register();
    Tavimo::AR::ARDebugAdapter::Register();
    Tavimo::AR::ScriptedARAdapter::Register();
    Tavimo::AR::CharacterController::Register();
    ArCharacterLoad::Register();
    Tavimo::AR::ScenarioPlayer::Register();
    Tavimo::AR::DoubleScenarioPlayer::Register();
    ArInstantTrackingController::Register();
    ARaudioControl::Register();
    ArUi::Register();
}

}  // namespace ArBoot
