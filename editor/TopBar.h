#pragma once
// The avatar editor's controller, on the scene object named "Top bar" of "Character Setup": it starts an
// edit of the user's own avatar, flips between the feature page and the clothes page, and ends the edit.
// OK compares the avatar with the saved profile, writes Character.json when they differ and tells the
// host; Back throws the edit away. The list grids register with it so that its retry reaches them.
//
// Flow by the integer setting "RESET_CHAR": 1 (a new avatar) makes OK on the feature page go on to the
// clothes page and Back on the feature page return to "Sex Selection"; 0 makes OK save on either page and
// Back leave the editor.
#include <memory>
#include <string>
#include <vector>

#include "editor/ServerListGrid.h"
#include "frame/Json.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Graphics.h"

class FeatureItemInit;

namespace Tavimo::UI::Setup {

class TopBar : public platform::Component {
public:
    struct Feature {
        std::string key;
        std::string value;
    };
    struct CharacterStatistics {
        std::string sex;
        std::vector<Feature> features;
    };

    platform::Ref<platform::GameObject> featureSelection;
    platform::Ref<platform::GameObject> clothesSelection;
    platform::Ref<platform::GameObject> featureSelectionAnchor;
    platform::Ref<platform::GameObject> clothesSelectionAnchor;
    platform::Ref<FeatureItemInit> currentFeatureItemInit;
    // The suit and skin-colour grids register through the shared list core.
    platform::Ref<ServerListGrid> CurrentSuitItemInit;
    platform::Ref<ServerListGrid> CurrentSuitItemData;
    platform::Ref<ServerListGrid> CurrentSuitTypeInit;
    platform::Ref<ServerListGrid> CurrentSkinColorItemGrid;
    platform::Ref<platform::GameObject> currentSelection;
    platform::Ref<platform::GameObject> saveButton;

    void Start() override;
    void Update() override;

    void OnOK();
    void OnBack();
    void ClickRetry();
    void SelectCloth();
    void hideSaveBtn();
    void setOldSex();
    void backHome(bool characterIsChange);
    void OnSetupComplete(const std::string& json);
    void HanderAssembleSelfAction();
    void UpdateCurrentFeatureData();
    void UpdateCurrentSuitData();
    void ResetFeatureData();
    std::string GetCharacterStatisticsJSON() const;

    // A list grid registers (see ServerListGrid::Kind for the fields each kind sets and clears).
    void RegisterGrid(ServerListGrid* grid, ServerListGrid::Kind kind);

    static void Register();

private:
    // The first child of the feature anchor, else of the clothes anchor; null when both are empty.
    platform::GameObject* AvatarUnderAnchors() const;
    static void PlaceUnder(platform::GameObject* avatar, platform::GameObject* anchor);
};

QFRAME_JSON_RECORD(TopBar::Feature, key, value)
QFRAME_JSON_RECORD(TopBar::CharacterStatistics, sex, features)

}  // namespace Tavimo::UI::Setup

// The clothes page's background: the picture of the profile's sex.
class ClothSelectBg : public platform::Component {
public:
    std::shared_ptr<platform::ui::Sprite> GirlBg;
    std::shared_ptr<platform::ui::Sprite> BoyBg;

    void Start() override;
    static void Register();
};
