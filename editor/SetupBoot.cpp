/*
 * Registers the editor's set-up screen types in one pass, each class or group through its own
 * Register function. ServerListGrid comes before the grids that name it as their base, such as
 * those in SuitLists.
 */
#include "editor/SetupBoot.h"

#include "editor/ColorGrids.h"
#include "editor/AvatarRotaters.h"
#include "editor/FeatureItemInit.h"
#include "editor/FeatureTabs.h"
#include "editor/HomeSpineAnimCtl.h"
#include "editor/PlayMyHomeAction.h"
#include "editor/ProfileShowTopBar.h"
#include "editor/ServerListGrid.h"
#include "editor/SexSelection.h"
#include "editor/SuitLists.h"
#include "editor/TopBar.h"

namespace SetupBoot {

// A type that derives from another one here belongs below it, as the suit grids do below
// ServerListGrid; SuitLists keeps the same order inside its group.
void Register() {
    Tavimo::UI::Setup::TopBar::Register();
    ClothSelectBg::Register();
    ServerListGrid::Register();
    FeatureItemInit::Register();
    FeatureToggle::Register();
    FeatureGrid::Register();
    FeatureTypeInit::Register();
    ClearItem::Register();
    SuitLists::Register();
    ColorGrids::Register();
    Tavimo::UI::Setup::SexSelection::Register();
    Tavimo::UI::Setup::CharacterRotater::Register();
    MyHomeCharacterRotater::Register();
    ProfileRotater::Register();
    Tavimo::UI::Setup::ProfileShowTopBar::Register();
    HomeSpineAnimCtl::Register();
    ThemeController::Register();
    Tavimo::UI::Setup::MyHomeCom::Register();
    PlayMyHomeAction::Register();
    PlayMyHomeGreetinig::Register();
}

}  // namespace SetupBoot
