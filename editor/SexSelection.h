#pragma once
// The "Sex Selection" scene's component: the user picks female or male and the editor "Character Setup"
// opens with that sex's default avatar (RESET_CHAR 1, is_From_Sex "1"). Back returns to the host
// (RESET_CHAR 0, then _wantToBack); its button stays hidden while no Character.json exists, until the host
// sends showBackBtn.
//
// A choice made while a scene load runs opens the editor only once that load has finished.
#include "platform/Object.h"
#include "platform/Task.h"

namespace Tavimo::UI::Setup {

class SexSelection : public platform::Component {
public:
    platform::Ref<platform::GameObject> backButton;

    void Start() override;
    void OnClickFemale();
    void OnClickMale();
    void BackToNative();
    // Host message: shows the back button.
    void showBackBtn();
    platform::Task LoadFeatureSelectionScene();

    static void Register();

private:
    void Choose(bool male);
};

}  // namespace Tavimo::UI::Setup
