#pragma once
// The editor's colour swatch grids: the feature palette under a feature page's colour panel (colours from the
// feature's list) and the skin-colour grid (its own "skincolor" list, cached like the feature lists). A swatch
// turned on recolours the user's avatar and stores the colour text under the feature's colour key
// (<sex><feature>"color", or <sex>"skincolor" for the skin); a grid turns on the swatch whose colour text
// equals the stored one, which re-applies it.
//
// ColorGrid is the swatch logic beside the component rather than a component of its own, because the skin
// grid is also a server-list grid (one component base each).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "editor/ListSeams.h"
#include "editor/ServerListGrid.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace Tavimo::UI::Setup {

class ColorToggle : public platform::Component {
public:
    platform::Ref<platform::ui::Image> mImage;
    platform::Ref<platform::ui::Toggle> mToggle;

    // Puts the swatch under the group's object (keeping its local placement), colours it and joins the group.
    virtual void Init(platform::ui::ToggleGroup* parent, const platform::Color& color);
    virtual void OnValueChanged(bool isOn) = 0;
    // The swatch's colour (white without an image).
    platform::Color color() const;
    void OnDestroy() override;

private:
    platform::Ref<platform::ui::Toggle> subscribed_;
    platform::Event<bool>::Token token_ = -1;
};

class ColorGrid {
public:
    virtual ~ColorGrid() = default;

    std::shared_ptr<platform::GameObject> colorTogglePrefab;
    platform::Ref<platform::ui::ToggleGroup> mToggleGroup;
    std::vector<platform::Ref<ColorToggle>> mCreatedToggles;

    // The settings key of a colour: <sex>"skincolor" for the skin, else <sex><feature>"color".
    static std::string ColorKey(Tavimo::Resources::AssetType type);

    // Replaces the swatches by one per colour; turns on the one whose colour text is the stored one.
    virtual void CreateColorToggles(const std::vector<platform::Color32>& colors, Tavimo::Resources::AssetType currentAssetType);
    virtual void UpdateContentSize(platform::ui::RectTransform* lastItem) = 0;
    // Hides and destroys every swatch.
    void DestroySwatches();

protected:
    // The grid's start step: takes the toggle group of its object.
    void StartColorGrid();
    virtual platform::Component& gridComponent() = 0;
};

}  // namespace Tavimo::UI::Setup

class FeatureItemColorToggle : public Tavimo::UI::Setup::ColorToggle {
public:
    Tavimo::Resources::AssetType MyAssetType = Tavimo::Resources::AssetType::haircut;
    void OnValueChanged(bool isOn) override;
    static void Register();
};

class SkinColorItemToggle : public Tavimo::UI::Setup::ColorToggle {
public:
    void OnValueChanged(bool isOn) override;
    static void Register();
};

class FeatureItemColorGrid : public platform::Component, public Tavimo::UI::Setup::ColorGrid, public IFeatureColorPalette {
public:
    platform::Ref<platform::GameObject> background;
    bool mCustomColor = false;

    void Start() override;
    void CreateColorToggles(const std::vector<platform::Color32>& colors, Tavimo::Resources::AssetType type) override;
    // The swatches, then the background exactly when there is at least one colour.
    void CreateColorWithColors(const std::vector<platform::Color32>& colors, Tavimo::Resources::AssetType type) override;
    void Clear() override;
    // Width (last swatch width + the horizontal layout's spacing) x count, from anchored x 0.
    void UpdateContentSize(platform::ui::RectTransform* lastItem) override;
    static void Register();

protected:
    platform::Component& gridComponent() override { return *this; }
};

class SkinColorItemGrid : public ServerListGrid, public Tavimo::UI::Setup::ColorGrid {
public:
    static inline const std::string API_PATH = "v1/get_body_list_info";
    static inline const std::string LIST_TYPE = "skincolor";

    platform::Ref<platform::ui::ScrollRect> scroll;
    platform::Ref<platform::GameObject> downloadingWindowBlocker;
    platform::Ref<platform::GameObject> colorSelectionPanelObj;
    bool isalreadyStart = false;

    // Raised when a skin-colour grid is enabled or disabled.
    static inline platform::Event<> onEnableEvent;
    static inline platform::Event<> onDisableEvent;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void requestFeatureItemData() override;
    void RequestSucces(const Tavimo::NetWork::SuccessMap& result);
    void RequestFail(const Tavimo::NetWork::FailMap& failure);
    std::optional<QFrame::OrderedJson> ReadJsonDataWithName() const;
    bool SaveReqeustDataWithJsonData(const QFrame::OrderedJson& list) const;
    void CreatColorWithJsonData(const QFrame::OrderedJson& list);
    // Online, with swatches, or with a non-empty cached list, hides the retry button; registers with the top
    // bar first.
    bool showRetryBt() override;
    void UpdateColorItems();
    void UpdateCurrentFeatureData() override { UpdateColorItems(); }
    void UpdateContentSize(platform::ui::RectTransform* lastItem) override;
    static void Register();

protected:
    platform::Component& gridComponent() override { return *this; }

private:
    // Builds from the cache when it holds a list with members, else asks the server.
    void BuildFromCacheOrRequest();
    void MakeScrollContent();
};

class SkinColorToggle : public platform::Component {
public:
    platform::Ref<SkinColorItemGrid> grid;
    void Start() override;
    void OnValueChanged(bool isOn);
    static void Register();
};

namespace ColorGrids {
void Register();
}
