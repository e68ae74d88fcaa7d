/*
 * Turns a click on one of two buttons into a stored choice and a scene change. Both click handlers
 * end in Choose, which writes the settings and the profile first and then starts the coroutine
 * that opens the set-up scene.
 */
#include "editor/SexSelection.h"

#include <filesystem>

#include "avatar/CharacterProfile.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::UI::Setup {

void SexSelection::Start() {
    std::error_code ec;
    // With the error code passed in, a failed check gives false instead of throwing, so an
    // unreadable folder counts as having no profile and hides the button.
    const bool hasProfile = std::filesystem::exists(Help::GetCurrentUserInfoFolder() + Help::CharacterJsonName, ec);
    if (!hasProfile && backButton) backButton->SetActive(false);
}

void SexSelection::Choose(bool male) {
    platform::Settings::SetInt("RESET_CHAR", 1);
    Tavimo::Resources::CharacterProfile::UpdateSex(male ? Tavimo::Resources::Sex::male : Tavimo::Resources::Sex::female);
    Help::DebugLog(male ? "SexSelection OnClickMale" : "SexSelection OnClickFemale");
    platform::Settings::SetString(Help::IS_FORM_SEX, "1");
    StartCoroutine(LoadFeatureSelectionScene());
}

void SexSelection::OnClickFemale() { Choose(false); }
void SexSelection::OnClickMale() { Choose(true); }

void SexSelection::BackToNative() {
    platform::Settings::SetInt("RESET_CHAR", 0);
    HomeNative::_wantToBack();
}

void SexSelection::showBackBtn() {
    if (backButton) backButton->SetActive(true);
}

platform::Task SexSelection::LoadFeatureSelectionScene() {
    while (Home::instance() && Home::instance()->isLoading) co_await platform::WaitFrame();
    // Home is looked up again after the wait, since it may have gone in the meantime; without one
    // nothing is loaded.
    if (Home* home = Home::instance()) home->LoadScene(Home::SCENE_CHAR_SETUP);
}

void SexSelection::Register() {
    platform::TypeRegistry::Register<SexSelection>("Tavimo.UI.Setup.SexSelection")
        .Field("backButton", &SexSelection::backButton)
        .Method("OnClickFemale", &SexSelection::OnClickFemale)
        .Method("OnClickMale", &SexSelection::OnClickMale)
        .Method("BackToNative", &SexSelection::BackToNative)
        .Method("showBackBtn", &SexSelection::showBackBtn);
}

}  // namespace Tavimo::UI::Setup
