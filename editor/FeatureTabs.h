#pragma once
// The editor's feature tab row and its tabs, the tab row built from the server's type list, and the small
// component that empties a grid.
#include <memory>
#include <vector>

#include "assets/NetworkService.h"
#include "avatar/AssetType.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Selectable.h"

// One feature tab (a toggle): shows its page's grid object while on.
class FeatureToggle : public platform::Component {
public:
    Tavimo::Resources::AssetType bodyPart = Tavimo::Resources::AssetType::head;
    // The page's grid component; the tab shows and hides its object.
    platform::Ref<platform::Component> grid;

    // The tab selected last, and the event raised when it changes (class-wide, outliving the scene).
    static FeatureToggle* selectedFeature() { return sSelected.get(); }
    static void set_selectedFeature(FeatureToggle* tab) { sSelected = tab; }
    static inline platform::Event<> onSelectionUpdate;

    void Start() override;
    void OnDestroy() override;
    void OnValueChanged(bool isOn);

    static void Register();

private:
    static inline platform::Ref<FeatureToggle> sSelected;
};

// The tab row: hides the tabs the current sex does not have and sizes itself for every tab it holds.
class FeatureGrid : public platform::Component {
public:
    static constexpr float TAB_SPACING = 50;

    std::vector<Tavimo::Resources::AssetType> maleTypes;
    std::vector<Tavimo::Resources::AssetType> femaleTypes;
    std::vector<platform::Ref<FeatureToggle>> featureToggles;

    void Start() override;
    static void Register();
};

// A second tab row made from the server's type list ("v1/get_body_type_list_info"); the types' icons are
// not handed to the tabs.
class FeatureTypeInit : public platform::Component {
public:
    static inline const std::string API_PATH = "v1/get_body_type_list_info";

    std::shared_ptr<platform::GameObject> featurePrefab;
    platform::Ref<platform::GameObject> go;

    void Awake() override;
    void GetNewRsVersion(const Tavimo::NetWork::SuccessMap& result);
    void RequestFail(const Tavimo::NetWork::FailMap& failure);
    void initFeatureGrid(const QFrame::OrderedJson& types);

    static void Register();
};

// Removes every child of `LastTransform` when asked (bound in scene data).
class ClearItem : public platform::Component {
public:
    platform::Ref<platform::GameObject> LastTransform;

    void DeletItemIcon();
    static void Register();
};
