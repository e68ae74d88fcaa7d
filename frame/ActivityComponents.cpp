#include "frame/ActivityComponents.h"

#include "avatar/CharacterProfile.h"
#include "frame/FrameServices.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"

namespace Utils {

void AcitivityEventNotifier::OnEnable() {
    onEnableEvent.Invoke();
    onActivityUpdate.Invoke(true);
}

void AcitivityEventNotifier::OnDisable() {
    onDisableEvent.Invoke();
    onActivityUpdate.Invoke(false);
}

void AcitivityEventNotifier::Register() {
    platform::TypeRegistry::Register<AcitivityEventNotifier>("AcitivityEventNotifier")
        .Field("onEnableEvent", &AcitivityEventNotifier::onEnableEvent)
        .Field("onDisableEvent", &AcitivityEventNotifier::onDisableEvent);
}

}  // namespace Utils

void Unzip::Register() { platform::TypeRegistry::Register<Unzip>("Unzip"); }

namespace HelperLayer {

void Register() {
    NetWorkCheck::Register();
    Utils::AcitivityEventNotifier::Register();
    Unzip::Register();
}

void InstallServices() {
    FrameServices::updateSex = [](int sex) {
        Tavimo::Resources::CharacterProfile::UpdateSex(sex == 1 ? Tavimo::Resources::Sex::male
                                                                : Tavimo::Resources::Sex::female);
    };
    FrameServices::bodyBundleSaveFolder = [] { return Help::GetBodyABSaveFolder(); };
}

}  // namespace HelperLayer
