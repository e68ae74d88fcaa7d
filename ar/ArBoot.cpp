#include "ar/ArBoot.h"

#include "ar/ARAdapter.h"
#include "ar/ARDebugAdapter.h"
#include "ar/CharacterController.h"

namespace ArBoot {

void Register() {
    ARAdapter::Register();
    Tavimo::AR::ARDebugAdapter::Register();
    Tavimo::AR::CharacterController::Register();
}

}  // namespace ArBoot
