#pragma once
// The suit lists of the clothes page, fed from "v1/get_suit_list_info" (type "suit_new") and kept in the
// suit list cache file of the sex ("<sex>suitjsonData.json"). Entries without this platform's download URL are
// categories, the others suits naming their category in "parent_name".
//
// Two layouts: the category view (SuitTypeInit shows a cell per category; a tap slides in SuitItemPlane,
// whose SuitItemData shows that category's suits from the cached list; back slides it out) and the flat view
// (SuitItemInit: every suit in one grid, with a label cell per category).
//
// Unlike the feature pages the list is requested at each start even with a cache; while a list is held a
// reply only writes the held list back, so the server list takes over only after the cache was deleted.
// Any failure that leaves a list grid without a list hides the loading look and shows retry.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/NetworkService.h"
#include "avatar/AssetType.h"
#include "editor/EditorSeams.h"
#include "editor/ServerListGrid.h"
#include "frame/Json.h"
#include "platform/Event.h"
#include "platform/assets/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

class DownLoadIconImage;
class DownLoadSuit;

// What the category list and the flat grid share: the list's start, request, reply and cache.
class SuitListGrid : public ServerListGrid {
public:
    static inline const std::string API_PATH = "v1/get_suit_list_info";
    static inline const std::string SUIT_LIST_TYPE = "suit_new";

    platform::Ref<platform::ui::ToggleGroup> itemToggleGroup;
    Tavimo::Resources::AssetType assetType = Tavimo::Resources::AssetType::suit;
    bool isalreadyStart = false;
    // The last successful result map; not read.
    Tavimo::NetWork::SuccessMap resultDictionary;
    platform::Ref<platform::ui::RectTransform> mRectTransform;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void requestFeatureItemData() override;
    void RequestSucces(const Tavimo::NetWork::SuccessMap& result);
    void RequestFail(const Tavimo::NetWork::FailMap& failure);
    std::optional<QFrame::OrderedJson> ReadJsonDataWithName() const;
    bool SaveReqeustDataWithJsonData(const QFrame::OrderedJson& list) const;
    // Registers with the top bar; online, or with a cache file of the list, hides the retry button.
    bool showRetryBt() override;
    std::string HandleRData(const QFrame::OrderedJson&) const { return ""; }

    // Builds the cells of the held list's "info" (a copy of it).
    void BuildFromHeldList();
    virtual void initFeatureItemGrid(const QFrame::OrderedJson& entries) = 0;
    virtual void ClearSuitItem() = 0;

    // The list and settings name ("suit").
    std::string typeName() const { return Tavimo::Resources::ToString(assetType); }
    // The settings key of the chosen suit ("femalesuit").
    std::string SuitSettingKey() const { return ServerListCache::CurrentSexName() + typeName(); }

    static void Register();

protected:
    virtual Kind GridKind() const = 0;
    // Before a reply's list is built.
    virtual void BeforeReplyBuild() {}
};

// The category list.
class SuitTypeInit : public SuitListGrid {
public:
    std::shared_ptr<platform::GameObject> TypeItemObj;
    std::string firstSuitTypeName;
    std::vector<platform::Ref<DownLoadIconImage>> mCreatedToggles;

    void initFeatureItemGrid(const QFrame::OrderedJson& entries) override;
    void CreatIconWith(const QFrame::OrderedJson& entry, int index);
    void ClearSuitItem() override;
    void UpdateContentSize(platform::ui::RectTransform* lastItem);

    static void Register();

protected:
    Kind GridKind() const override { return Kind::suitTypes; }
};

// A category cell's toggle handler: raises the class-wide selection event with the cell's category.
class SuitTypeToggle : public platform::Component {
public:
    using SuitTypeEvent = platform::Event<std::string>;
    static inline platform::Ref<SuitTypeToggle> selectedSuitType;
    static inline SuitTypeEvent onSelectionSuitType;

    void Start() override;
    void OnDestroy() override;
    void OnValueChanged(bool isOn);

    static void Register();

private:
    platform::Ref<platform::ui::Toggle> toggle_;
    int token_ = -1;
};

class SuitItemData;

// The panel that slides in with the suits of a category (x 0) and out again (x 513).
class SuitItemPlane : public platform::Component {
public:
    static constexpr float SLIDE_SECONDS = 0.3f;
    static constexpr float SHOWN_X = 0;
    static constexpr float HIDDEN_X = 513;

    platform::Ref<platform::ui::RectTransform> mRectTransform;
    platform::Ref<SuitItemData> suitItemData;
    bool isShowItem = false;
    platform::Ref<platform::GameObject> suitTypePlane;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnSelectedSuitUpdate(const std::string& suitType);
    void back();

    static void Register();

private:
    platform::Task SubscribeNextFrame();
    void SlideTo(float x);
    int token_ = -1;
};

// The suits of one category, from the cached list.
class SuitItemData : public ServerListGrid, public EditorSeams::ISuitItemGrid {
public:
    platform::Ref<platform::ui::Button> btnQuestionMark;
    platform::Ref<SuitTypeInit> suitTypeInit;
    std::shared_ptr<platform::GameObject> ToggleItemObj;
    platform::Ref<platform::ui::ToggleGroup> itemToggleGroup;
    Tavimo::Resources::AssetType assetType = Tavimo::Resources::AssetType::suit;
    platform::Ref<platform::GameObject> MaskUiGameObject;
    platform::Ref<platform::ui::RectTransform> mRectTransform;
    std::shared_ptr<platform::Texture2D> female_defaultIcon;
    std::shared_ptr<platform::Texture2D> male_defaultIcon;
    std::vector<platform::Ref<platform::GameObject>> mCreatedToggles;
    std::string mSuitType;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The category list asks the server; this one only reads the cache.
    void requestFeatureItemData() override {}
    void initData(const std::string& suitType);
    void initFeatureItemGrid(const QFrame::OrderedJson& list, const std::string& suitType);
    void CreatIconWith(const QFrame::OrderedJson& entry, const std::string& suitType);
    void UpdateContentSize(platform::ui::RectTransform* lastItem);
    void ClearSuitItem();
    void UpdateCurrentFeatureData() override;
    void UpdateCurrentItemSelectStatus(const std::string& assetsName);
    void SetQuestionMarkActive(bool isActive);
    void OnBtnQuestonMarkClick();

    platform::GameObject* MaskObject() const override { return MaskUiGameObject.get(); }
    std::shared_ptr<platform::Texture2D> DefaultIcon(Tavimo::Resources::Sex sex) const override {
        return sex == Tavimo::Resources::Sex::male ? male_defaultIcon : female_defaultIcon;
    }

    static void Register();

private:
    int questionMarkToken_ = -1;
};

// The flat grid: every suit of the list, with a label cell per category.
class SuitItemInit : public SuitListGrid, public EditorSeams::ISuitItemGrid {
public:
    std::shared_ptr<platform::GameObject> ToggleItemObj;
    std::shared_ptr<platform::GameObject> LabelItemObj;
    platform::Ref<platform::GameObject> MaskUiGameObject;
    std::shared_ptr<platform::Texture2D> female_defaultIcon;
    std::shared_ptr<platform::Texture2D> male_defaultIcon;

    void initFeatureItemGrid(const QFrame::OrderedJson& entries) override;
    void CreatIconWith(const QFrame::OrderedJson& entry, int index);
    void ClearSuitItem() override;
    void UpdateCurrentFeatureData() override;

    platform::GameObject* MaskObject() const override { return MaskUiGameObject.get(); }
    std::shared_ptr<platform::Texture2D> DefaultIcon(Tavimo::Resources::Sex sex) const override {
        return sex == Tavimo::Resources::Sex::male ? male_defaultIcon : female_defaultIcon;
    }

    static void Register();

protected:
    Kind GridKind() const override { return Kind::suitItems; }
    void BeforeReplyBuild() override { ClearSuitItem(); }

private:
    void UpdateFlowLayout();
};

namespace SuitLists {
// Registers the suit list types and the suit cell's downloader.
void Register();
}
