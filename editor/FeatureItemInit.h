#pragma once
// The item grid of one feature page of the editor: it asks the API for the feature's resource list
// ("v1/get_body_list_info"), keeps it in the list cache file of the sex and feature, and builds one cell per
// entry: a title cell for an entry without this platform's download URL, else an item cell in the grid's
// toggle group, turned on when the settings hold that item for the feature. It also decides when the page's
// colour panel shows and hands the list's colours to the palette.
//
// A cached list is shown at once and no request is made while the cache file exists. Offline with nothing
// cached, and after any failed request that leaves nothing held, the page shows its retry button.
#include <memory>
#include <optional>
#include <string>

#include "avatar/AssetType.h"
#include "editor/EditorSeams.h"
#include "editor/ListSeams.h"
#include "editor/ServerListGrid.h"
#include "frame/Json.h"
#include "platform/Event.h"
#include "platform/assets/Texture.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

class ClearItem;

class FeatureItemInit : public ServerListGrid, public EditorSeams::IFeatureItemGrid {
public:
    static inline const std::string API_PATH = "v1/get_body_list_info";

    platform::Ref<platform::ui::Button> btnQuestionMark;
    std::shared_ptr<platform::GameObject> ToggleItemObj;
    std::shared_ptr<platform::GameObject> LabelItemObj;
    platform::Ref<platform::ui::ToggleGroup> itemToggleGroup;
    IFeatureColorPalette* _featureItemColorGrid = nullptr;
    Tavimo::Resources::AssetType assetType = Tavimo::Resources::AssetType::head;
    platform::Ref<::ClearItem> _clearItem;
    platform::Ref<platform::ui::ScrollRect> scroll;
    platform::Ref<platform::GameObject> colorSelectionPanelObj;
    std::string mIsShowColor;
    bool isalreadyStart = false;
    platform::Ref<platform::GameObject> MaskUiGameObject;
    std::shared_ptr<platform::Texture2D> female_defaultIcon;
    std::shared_ptr<platform::Texture2D> male_defaultIcon;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void requestFeatureItemData() override;
    void RequestSucces(const Tavimo::NetWork::SuccessMap& result);
    void RequestFail(const Tavimo::NetWork::FailMap& failure);

    std::optional<QFrame::OrderedJson> ReadJsonDataWithName() const;
    bool SaveReqeustDataWithJsonData(const QFrame::OrderedJson& list) const;

    void StartInitItem();
    void InitFeatureItems();
    void InitFeatureColors();
    void initFeatureItemGrid(const QFrame::OrderedJson& entries);
    void CreatIconWith(const QFrame::OrderedJson& entry);
    void CreatColorWithJsonData(const QFrame::OrderedJson& colors);

    void ShowColorSelectPanal();
    void ShowEyeBallOrGlassColorSelectPanel(const std::string& isShowColor) override;
    // Online, or with a cache file of the list, hides the retry button; registers with the top bar first.
    bool showRetryBt() override;
    void OnRetryShown() override { SetColorPanelShown(false); }
    void ClearItemIcon();
    void UpdateCurrentFeatureData() override;
    void UpdateCurrentItemSelectStatus(const std::string& assetsName);
    void SetQuestionMarkActive(bool isActive);
    void OnBtnQuestonMarkClick();
    std::string HandleRData(const QFrame::OrderedJson& list) const;
    void ClearItem();
    void DeletItem();

    // The colour flag of an entry on this grid: "is_color" on the eyeball, glass, mouth and beard pages (but
    // "0" for the no-glasses and no-beard items), "" on every other page.
    std::string ColorFlagOf(const QFrame::OrderedJson& entry) const;
    // One colour record's channels as 8-bit values: each member read as text, as a real, fraction dropped.
    static platform::Color32 ColorOf(const QFrame::OrderedJson& record);
    // The grid's feature as its settings and list name ("haircut").
    std::string typeName() const { return Tavimo::Resources::ToString(assetType); }

    // What the cells ask of their grid.
    platform::GameObject* MaskObject() const override { return MaskUiGameObject.get(); }
    Tavimo::Resources::AssetType GridAssetType() const override { return assetType; }
    std::shared_ptr<platform::Texture2D> DefaultIcon(Tavimo::Resources::Sex sex) const override {
        return sex == Tavimo::Resources::Sex::male ? male_defaultIcon : female_defaultIcon;
    }

    static void Register();

private:
    IFeatureColorPalette* FindPalette() const;
    void SetColorPanelShown(bool shown);
    void UpdateFlowLayout();

    platform::Event<>::Token questionMarkToken_ = -1;
};
