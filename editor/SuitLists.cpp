/*
 * Shows the server's suit list in two ways: as a category list with a sliding panel of suits, or
 * as one flat grid of titles and suits. SuitListGrid does the shared work for SuitTypeInit and
 * SuitItemInit: it requests the list, holds it, writes it to the cache file and hands its "info"
 * entries to the derived grid. A click on a category travels from SuitTypeToggle through the
 * shared onSelectionSuitType event to SuitItemPlane, which slides in and has SuitItemData build
 * the cells. SuitItemData sends no request and reads the cache file instead, so it depends on the
 * category list having written it.
 */
#include "editor/SuitLists.h"

#include "assets/DownLoadIconImage.h"
#include "editor/DownLoadSuit.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/MixedLayoutGroup.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Tween.h"

using QFrame::OrderedJson;
using Tavimo::NetWork::FailMap;
using Tavimo::NetWork::SuccessMap;

namespace {

std::string TextOf(const OrderedJson& entry, const char* member) { return ServerListGrid::EntryText(entry, member); }

// This platform's download URL of an entry; "" for a category.
std::string PlatformUrlOf(const OrderedJson& entry) {
    // An empty result is what tells a category from a suit. SuitTypeInit builds cells only for
    // entries with an empty URL, SuitItemData only for the others, and SuitItemInit picks a title
    // or a suit cell by it.
    const std::string all = TextOf(entry, "download_url_all");
    return all.empty() ? "" : Help::GetCurrentPlanfromAssetsBundleUrl(all);
}

// The list's "info" as a separate copy (the cells must not hold into a list a later reply replaces).
std::optional<OrderedJson> InfoOf(const std::optional<OrderedJson>& list) {
    // Only the presence of "info" is checked here, not its type, so the functions that receive it
    // test for an array themselves.
    if (!list || !list->is_object()) return std::nullopt;
    auto it = list->find("info");
    if (it == list->end()) return std::nullopt;
    return OrderedJson::parse(it->dump());
}

// Without a layout group the spacing counts as 0, so the height sums below still work.
float VerticalSpacingOf(const platform::Component& list) {
    auto* layout = list.GetComponent<platform::ui::VerticalLayoutGroup>();
    return layout ? layout->spacing : 0.0f;
}

// Sets the list's height, keeps its width and moves it to (0, y).
void ResizeList(platform::ui::RectTransform* rect, float height) {
    if (!rect) return;
    rect->SetSizeWithCurrentAnchors(1, height);
    rect->anchoredPosition = {0, rect->anchoredPosition.y};
}

// The bundle name the settings hold for the sex's suit.
std::string SavedSuitBundle(const std::string& key) {
    // No saved suit gives "", which MakeSuitCell takes as nothing to mark.
    const std::string saved = platform::Settings::GetString(key);
    return saved.empty() ? "" : Help::GetCurrentAssetBunldeName(saved);
}

// A suit cell from the template, filled from the entry, icon load started, marked when it is the saved suit.
platform::GameObject* MakeSuitCell(platform::GameObject* templ, platform::Transform* parent, platform::ui::ToggleGroup* group,
                                   const OrderedJson& entry, const char* iconMember, const std::string& category,
                                   const std::string& savedBundle) {
    // The raw name goes into assetBundleName and the comparison with the saved bundle; only the
    // object name is altered. For "a/b" the object is called "a_b" while the bundle name stays
    // "a/b".
    const std::string name = TextOf(entry, "res_name");
    platform::GameObject* cell = platform::Instantiate(templ, parent);
    cell->SetName(ServerListGrid::CellName(name));
    cell->transform().SetLocalScale({1, 1, 1});
    auto* toggle = cell->GetComponent<platform::ui::Toggle>();
    if (toggle && group) toggle->SetGroup(group);
    // StartDownImage takes no arguments, so the cell's fields are filled before it is called.
    if (auto* d = cell->GetComponent<DownLoadSuit>()) {
        d->imageUrl = TextOf(entry, iconMember);
        d->assetBundleName = name;
        d->assetBundleUrlAll = TextOf(entry, "download_url_all");
        d->featureId = TextOf(entry, "uid");
        d->assetExtraInfo = TextOf(entry, "extra_info");
        d->suitClassifyType = category;
        d->last_version = TextOf(entry, "last_sup_app_version");
        d->StartDownImage();
    }
    // Marks the saved choice only: the cell listens to its toggle once it has started, after this.
    if (toggle && !savedBundle.empty() && savedBundle == name) toggle->SetIsOn(true);
    return cell;
}

}  // namespace

// ---------------------------------------------------------------- shared list

void SuitListGrid::Start() {
    mRectTransform = GetComponent<platform::ui::RectTransform>();
    itemToggleGroup = GetComponent<platform::ui::ToggleGroup>();
    // showRetryBt also registers the grid with the top bar, so it has to run even when a list is
    // already held; keep it first in the condition.
    if (!showRetryBt() && !HoldsList()) {
        // The request goes out first and the cached list is drawn right after, without waiting for
        // the reply. When the reply arrives the grid then already holds a list, which decides the
        // branch taken in RequestSucces.
        requestFeatureItemData();
        if (auto cached = ReadJsonDataWithName()) {
            ResultjsonData = std::move(cached);
            BuildFromHeldList();
        }
    }
    isalreadyStart = true;
}

void SuitListGrid::OnEnable() {
    // Until Start or a reply has set the flag, enabling does nothing, which leaves the first load
    // to Start. Later enables have to bring back the cells that OnDisable removed.
    if (!isalreadyStart) return;
    if (showRetryBt()) {
        SetRetryShown(true);
    } else if (HoldsList()) {
        // OnDisable drops the cells but not the held list, so the rebuild needs no new request.
        BuildFromHeldList();
    } else {
        requestFeatureItemData();
    }
}

void SuitListGrid::OnDisable() { ClearSuitItem(); }

void SuitListGrid::requestFeatureItemData() {
    // The loading look appears only when there is no readable cache file; with one, the user can
    // already be looking at a list while the request runs.
    if (!ReadJsonDataWithName()) {
        SetLoadingShown(true);
        SetRetryShown(false);
    }
    Help::DebugLog("SuitListGrid::requestFeatureItemData type: " + typeName());
    // The callbacks can capture a bare this because PostListRequest runs them only while the grid
    // lives.
    PostListRequest(
        API_PATH, QFrame::StringMap{{"type", SUIT_LIST_TYPE}}, [this](const SuccessMap& r) { RequestSucces(r); },
        [this](const FailMap& f) { RequestFail(f); });
}

// Ends in one of three ways: a held list is kept and saved again, a usable reply becomes the held
// list, or nothing is held and the retry button shows.
void SuitListGrid::RequestSucces(const SuccessMap& result) {
    isalreadyStart = true;
    SetLoadingShown(false);
    auto it = result.find("ReqestResult");
    if (it == result.end()) {
        Help::DebugLog("SuitListGrid::RequestSucces no ReqestResult");
        ShowRetryUnlessHeld();
        return;
    }
    resultDictionary = result;
    // With 10 entries held from the cache and 12 in the reply, the grid goes on showing 10 and the
    // file is rewritten with those 10. The reply itself is kept only in resultDictionary.
    if (HoldsList()) {
        // The held list is the cached one: it stays until the resource version check deletes the cache.
        SaveReqeustDataWithJsonData(*ResultjsonData);
        return;
    }
    if (it->second.is_object()) {
        ResultjsonData = it->second;
        // This hook runs when the new list is already held but no cell has been built from it yet.
        BeforeReplyBuild();
        BuildFromHeldList();
        // Saved after the build, and the result is not looked at: a failed write leaves the grid
        // on screen as it is.
        SaveReqeustDataWithJsonData(*ResultjsonData);
        return;
    }
    // A reply that is not an object leaves nothing held, so the call below always brings up the
    // retry button.
    ResultjsonData.reset();
    ShowRetryUnlessHeld();
}

void SuitListGrid::RequestFail(const FailMap& failure) {
    auto it = failure.find("ErrorMessage");
    Help::DebugLog("SuitListGrid::RequestFail " + (it == failure.end() ? std::string() : it->second));
    ListRequestFailed();
}

// The sex is looked up on each call, so after a change of profile the same grid reads and writes
// the other sex's file.
std::optional<OrderedJson> SuitListGrid::ReadJsonDataWithName() const {
    return ServerListCache::Read(ServerListCache::CurrentSexName(), typeName());
}

bool SuitListGrid::SaveReqeustDataWithJsonData(const OrderedJson& list) const {
    return ServerListCache::Write(ServerListCache::CurrentSexName(), typeName(), list);
}

bool SuitListGrid::showRetryBt() {
    RegisterWithTopBar(GridKind());
    // Unlike the core's rule, this one counts a cache file as a list within reach, so an offline
    // grid with a cache shows no retry button. The file is read only when the network check fails.
    return ApplyRetryLook(Help::checkNetworkReachability() || ReadJsonDataWithName().has_value());
}

void SuitListGrid::BuildFromHeldList() {
    // A held list without "info" never reaches initFeatureItemGrid, which does the clearing, so
    // the cells already there stay.
    if (auto info = InfoOf(ResultjsonData)) initFeatureItemGrid(*info);
}

// ---------------------------------------------------------------- category list

void SuitTypeInit::initFeatureItemGrid(const OrderedJson& entries) {
    // Both are reset before the cells are built, because CreatIconWith finds the first category by
    // the size of mCreatedToggles.
    firstSuitTypeName = "";
    mCreatedToggles.clear();
    // Clearing comes before the array check, so entries of another type leave an empty list rather
    // than the old cells.
    if (transform()->childCount() > 0) ClearSuitItem();
    if (!entries.is_array()) return;
    int index = 0;
    for (const auto& entry : entries) CreatIconWith(entry, index++);
    if (!mCreatedToggles.empty())
        if (DownLoadIconImage* last = mCreatedToggles.back().get())
            UpdateContentSize(last->GetComponent<platform::ui::RectTransform>());
}

void SuitTypeInit::CreatIconWith(const OrderedJson& entry, int) {
    if (!PlatformUrlOf(entry).empty()) return;  // a suit: shown in the panel, not here
    if (!TypeItemObj) {
        platform::Log::Error("SuitTypeInit TypeItemObj is missing!");
        return;
    }
    // The raw category goes into suitTypeId, since SuitItemData later compares it with each suit's
    // parent_name; the altered form serves only as the object name.
    const std::string category = TextOf(entry, "parent_name");
    platform::GameObject* cell = platform::Instantiate(TypeItemObj.get(), transform());
    cell->SetName("type " + CellName(category));
    cell->transform().SetLocalScale({1, 1, 1});
    if (auto* toggle = cell->GetComponent<platform::ui::Toggle>(); toggle && itemToggleGroup) toggle->SetGroup(itemToggleGroup.get());
    auto* d = cell->GetComponent<DownLoadIconImage>();
    if (!d) {
        platform::Log::Error("SuitTypeInit category cell without DownLoadIconImage");
        return;
    }
    mCreatedToggles.emplace_back(d);
    d->imageUrl = TextOf(entry, "new_icon");
    d->assetBundleUrl = TextOf(entry, "download_url_all");
    d->StartDownImage();
    d->showIconNormalColor();
    d->suitTypeId = category;
    // A size of 1 means this cell is the first one, even if suits came before it in the list.
    // SuitItemData compares against this name to decide on the question mark.
    if (mCreatedToggles.size() == 1) firstSuitTypeName = category;
}

void SuitTypeInit::ClearSuitItem() {
    platform::Transform* t = transform();
    for (int i = t->childCount() - 1; i >= 0; --i) {
        platform::GameObject* cell = t->GetChild(i)->gameObject();
        // Children without DownLoadIconImage are not cells of this list and are left in place.
        if (!cell->GetComponent<DownLoadIconImage>()) continue;
        // Switched off before Destroy, so the cell neither shows nor takes up room even if its
        // removal comes later.
        cell->SetActive(false);
        platform::Destroy(cell);
    }
}

void SuitTypeInit::UpdateContentSize(platform::ui::RectTransform* lastItem) {
    if (!lastItem) return;
    // The last cell stands for the height of all of them: with cells of 100, spacing 10 and 3
    // categories, the list becomes 110 * 3 + 40 = 370 high.
    const float height = (lastItem->rect().height + VerticalSpacingOf(*this)) * static_cast<float>(mCreatedToggles.size()) + 40;
    ResizeList(mRectTransform.get(), height);
}

// ---------------------------------------------------------------- category cell

void SuitTypeToggle::Start() {
    toggle_ = GetComponent<platform::ui::Toggle>();
    if (!toggle_) {
        platform::Log::Error("Toggle is missing!");
        return;
    }
    // The listener holds the cell through a Ref and checks it on each call, so a change that
    // arrives after the cell is gone does nothing.
    platform::Ref<SuitTypeToggle> self(this);
    token_ = toggle_->onValueChanged.AddListener([self](bool isOn) {
        if (auto* t = self.get()) t->OnValueChanged(isOn);
    });
    // A toggle that is already on is recorded as the selection without invoking
    // onSelectionSuitType, so the panel does not slide in by itself.
    if (toggle_->isOn) selectedSuitType = this;
}

void SuitTypeToggle::OnDestroy() {
    if (toggle_ && token_ >= 0) toggle_->onValueChanged.RemoveListener(token_);
    token_ = -1;
    // Cleared only if it still points at this cell, as another one may have become the selection
    // since.
    if (selectedSuitType == this) selectedSuitType = nullptr;
}

void SuitTypeToggle::OnValueChanged(bool isOn) {
    // A switch within the group can report both the cell going off and the one going on; only the
    // latter is a choice.
    if (!isOn) return;
    selectedSuitType = this;
    auto* d = GetComponent<DownLoadIconImage>();
    const std::string suitType = d ? d->suitTypeId : "";
    Help::DebugLog("SuitTypeToggle selected " + suitType);
    onSelectionSuitType.Invoke(suitType);
}

// ---------------------------------------------------------------- sliding panel

void SuitItemPlane::Start() {
    mRectTransform = GetComponent<platform::ui::RectTransform>();
    isShowItem = false;
    StartCoroutine(SubscribeNextFrame());
}

platform::Task SuitItemPlane::SubscribeNextFrame() {
    // The subscription starts a frame after Start, so a category chosen before then does not open
    // the panel.
    co_await platform::WaitFrame();
    // With a token already held, a second subscription would run OnSelectedSuitUpdate twice for
    // each choice, and initData would add every suit twice.
    if (token_ >= 0) co_return;
    platform::Ref<SuitItemPlane> self(this);
    token_ = SuitTypeToggle::onSelectionSuitType.Subscribe([self](const std::string& suitType) {
        if (auto* p = self.get()) p->OnSelectedSuitUpdate(suitType);
    });
}

void SuitItemPlane::OnDestroy() {
    // The event belongs to the class, not to a single cell, and outlives this panel, so the
    // subscription has to be given back here.
    if (token_ >= 0) SuitTypeToggle::onSelectionSuitType.Unsubscribe(token_);
    token_ = -1;
}

// Disabling the panel puts it back in its hidden state, so the next enable begins with the
// category list and no suit cells.
void SuitItemPlane::OnDisable() { back(); }

void SuitItemPlane::SlideTo(float x) {
    platform::ui::RectTransform* rect = mRectTransform.get();
    if (!rect) return;
    // The tween goes on after this function has returned, so its setter checks a Ref in case the
    // rect has been destroyed by then.
    platform::Ref<platform::ui::RectTransform> target(rect);
    // The slide starts from the current x, not from a fixed end, so a call in the middle of a
    // slide begins where the panel stands. Only x changes.
    platform::ui::Tween::To(rect->anchoredPosition.x, x, SLIDE_SECONDS,
                            [target](float v) {
                                if (auto* r = target.get()) r->anchoredPosition.x = v;
                            })
        ->SetEase(platform::ui::Ease::Linear)
        .SetTarget(rect);
}

void SuitItemPlane::OnSelectedSuitUpdate(const std::string& suitType) {
    if (suitTypePlane) suitTypePlane->SetActive(false);
    Help::DebugLog("SuitItemPlane::OnSelectedSuitUpdate " + suitType);
    SlideTo(SHOWN_X);
    isShowItem = true;
    if (auto* data = suitItemData.get()) data->initData(suitType);
}

void SuitItemPlane::back() {
    if (suitTypePlane) suitTypePlane->SetActive(true);
    SlideTo(HIDDEN_X);
    // initData only adds cells, so they have to be cleared here before another category is opened.
    if (auto* data = suitItemData.get()) data->ClearSuitItem();
    isShowItem = false;
}

// ---------------------------------------------------------------- suits of a category

void SuitItemData::Awake() { SetQuestionMarkActive(false); }

void SuitItemData::Start() {
    RegisterWithTopBar(Kind::suitItemData);
    mRectTransform = GetComponent<platform::ui::RectTransform>();
    itemToggleGroup = GetComponent<platform::ui::ToggleGroup>();
}

void SuitItemData::OnEnable() {
    // Subscribed on enable and released in OnDisable, so switching the object off and on does not
    // leave two handlers that both open the page.
    if (btnQuestionMark) questionMarkToken_ = btnQuestionMark->onClick.runtime.Subscribe([this] { OnBtnQuestonMarkClick(); });
}

void SuitItemData::OnDisable() {
    if (btnQuestionMark && questionMarkToken_ >= 0) btnQuestionMark->onClick.runtime.Unsubscribe(questionMarkToken_);
    questionMarkToken_ = -1;
}

void SuitItemData::initData(const std::string& suitType) {
    // Kept so that UpdateCurrentFeatureData can rebuild the same category later without being told
    // which one it is.
    mSuitType = suitType;
    // The question mark shows only for the first category of the list. It is set before the cells
    // are built because UpdateContentSize adds room for it when it is active.
    if (auto* types = suitTypeInit.get()) SetQuestionMarkActive(suitType == types->firstSuitTypeName);
    // No request here: the category list keeps the cache current.
    ResultjsonData = ServerListCache::Read(ServerListCache::CurrentSexName(), Tavimo::Resources::ToString(assetType));
    // Without a readable cache file nothing is held and no cell is added.
    if (ResultjsonData) initFeatureItemGrid(*ResultjsonData, suitType);
}

void SuitItemData::initFeatureItemGrid(const OrderedJson& list, const std::string& suitType) {
    auto info = InfoOf(list);
    if (!info || !info->is_array()) return;
    for (const auto& entry : *info) CreatIconWith(entry, suitType);
    if (mCreatedToggles.size() >= 2)
        if (platform::GameObject* last = mCreatedToggles.back().get())
            UpdateContentSize(last->GetComponent<platform::ui::RectTransform>());
}

void SuitItemData::CreatIconWith(const OrderedJson& entry, const std::string& suitType) {
    const std::string category = TextOf(entry, "parent_name");
    // Skips categories and the suits of other categories; parent_name has to match the chosen
    // category exactly.
    if (PlatformUrlOf(entry).empty() || category != suitType) return;
    Help::DebugLog("SuitItemData::CreatIconWith " + entry.dump());
    if (!ToggleItemObj) {
        platform::Log::Error("SuitItemData ToggleItemObj is missing!");
        return;
    }
    // The sex is part of the settings key, so a suit saved for one sex is not marked in the
    // other's list.
    const std::string key = ServerListCache::CurrentSexName() + Tavimo::Resources::ToString(assetType);
    platform::GameObject* cell =
        MakeSuitCell(ToggleItemObj.get(), transform(), itemToggleGroup.get(), entry, "new_icon", category, SavedSuitBundle(key));
    mCreatedToggles.emplace_back(cell);
}

void SuitItemData::UpdateContentSize(platform::ui::RectTransform* lastItem) {
    if (!lastItem) return;
    float extra = 0;
    if (btnQuestionMark && btnQuestionMark->gameObject()->activeSelf())
        if (auto* r = btnQuestionMark->GetComponent<platform::ui::RectTransform>()) extra = r->rect().height + 45;
    // With cells of 100, spacing 10, 4 suits and an active question mark 60 high, extra is 60 + 45
    // = 105 and the height is 110 * 4 + 20 + 105 = 565.
    const float height = (lastItem->rect().height + VerticalSpacingOf(*this)) * static_cast<float>(mCreatedToggles.size()) + 20 + extra;
    ResizeList(mRectTransform.get(), height);
}

void SuitItemData::ClearSuitItem() {
    Help::DebugLog("SuitItemData::ClearSuitItem");
    platform::Transform* t = transform();
    for (int i = t->childCount() - 1; i >= 0; --i) {
        platform::GameObject* cell = t->GetChild(i)->gameObject();
        if (!cell->GetComponent<DownLoadSuit>()) continue;
        cell->SetActive(false);
        platform::Destroy(cell);
    }
    // The height is worked out from the number of entries here, so cells left over from the last
    // category would make the next list too long.
    mCreatedToggles.clear();
    // Moves the list back to its origin, so the next category does not open at the old scroll
    // position.
    if (auto* r = mRectTransform.get()) r->anchoredPosition = {0, 0};
}

void SuitItemData::UpdateCurrentFeatureData() {
    if (!ResultjsonData) return;
    // initFeatureItemGrid adds to what is there, so the old cells go first. The list already held
    // is used, not a fresh read of the file.
    ClearSuitItem();
    initFeatureItemGrid(*ResultjsonData, mSuitType);
}

void SuitItemData::UpdateCurrentItemSelectStatus(const std::string& assetsName) {
    Help::DebugLog("SuitItemData::UpdateCurrentItemSelectStatus " + assetsName);
    for (auto& cell : mCreatedToggles)
        if (cell)
            if (auto* toggle = cell->GetComponent<platform::ui::Toggle>()) toggle->SetIsOn(false);
}

void SuitItemData::SetQuestionMarkActive(bool isActive) {
    if (btnQuestionMark) btnQuestionMark->gameObject()->SetActive(isActive);
}

void SuitItemData::OnBtnQuestonMarkClick() {
    Help::DebugLog("Show Mark");
    HomeNative::_unityShowReviewPage();
}

// ---------------------------------------------------------------- flat grid

void SuitItemInit::initFeatureItemGrid(const OrderedJson& entries) {
    // The old cells are gone when this returns, so the layout updates during the build count only
    // new ones.
    if (transform()->childCount() > 0) ClearSuitItem();
    if (!entries.is_array()) return;
    int index = 0;
    for (const auto& entry : entries) CreatIconWith(entry, index++);
}

void SuitItemInit::CreatIconWith(const OrderedJson& entry, int) {
    Help::DebugLog("SuitItemInit::CreatIconWith " + entry.dump());
    if (PlatformUrlOf(entry).empty()) {
        if (!LabelItemObj) {
            platform::Log::Error("SuitItemInit LabelItemObj is missing!");
            return;
        }
        platform::GameObject* cell = platform::Instantiate(LabelItemObj.get(), transform());
        cell->SetName("title " + CellName(TextOf(entry, "res_name")));
        cell->transform().SetLocalScale({1, 1, 1});
        if (auto* d = cell->GetComponent<DownLoadIconImage>()) {
            d->imageUrl = TextOf(entry, "icon_url");
            // The template's text is blanked, which leaves the title cell to its downloaded image.
            if (d->titleLb) d->titleLb->text = "";
            d->assetBundleUrl = TextOf(entry, "download_url_all");
            d->StartDownImage();
        }
    } else {
        if (!ToggleItemObj) {
            platform::Log::Error("SuitItemInit ToggleItemObj is missing!");
            return;
        }
        // The flat grid takes its picture from "icon_url", while the panel's suits use "new_icon".
        MakeSuitCell(ToggleItemObj.get(), transform(), itemToggleGroup.get(), entry, "icon_url", TextOf(entry, "parent_name"),
                     SavedSuitBundle(SuitSettingKey()));
    }
    // Runs after each cell, not once at the end, so 20 entries that all get a cell mean 20 layout
    // updates.
    UpdateFlowLayout();
}

void SuitItemInit::UpdateFlowLayout() {
    if (auto* layout = GetComponent<Tavimo::UI::MixedLayoutGroup>()) layout->UpdateLayout();
}

void SuitItemInit::ClearSuitItem() {
    platform::Transform* t = transform();
    // Counts down because DestroyImmediate shortens the child list at once. Counting up, removing
    // child 0 would move child 1 into its place and the loop would step over it.
    for (int i = t->childCount() - 1; i >= 0; --i) {
        platform::GameObject* cell = t->GetChild(i)->gameObject();
        if (cell->GetComponent<DownLoadSuit>() || cell->GetComponent<DownLoadIconImage>()) platform::DestroyImmediate(cell);
    }
}

void SuitItemInit::UpdateCurrentFeatureData() {
    Help::DebugLog("SuitItemInit::UpdateCurrentFeatureData");
    // Rebuilds only from a list already held; with none, the cells stay as they are and no request
    // is sent.
    if (HoldsList()) BuildFromHeldList();
}

// ---------------------------------------------------------------- registration

void SuitListGrid::Register() {
    // The strings are the names the registry knows the members by; they are separate from the C++
    // names, so renaming a member does not change them.
    platform::TypeRegistry::Register<SuitListGrid, ServerListGrid>("SuitListGrid")
        .Field("itemToggleGroup", &SuitListGrid::itemToggleGroup)
        .Field("assetType", &SuitListGrid::assetType)
        .Field("isalreadyStart", &SuitListGrid::isalreadyStart)
        .Method("requestFeatureItemData", &SuitListGrid::requestFeatureItemData);
}

void SuitTypeInit::Register() {
    platform::TypeRegistry::Register<SuitTypeInit, SuitListGrid>("SuitTypeInit").Field("TypeItemObj", &SuitTypeInit::TypeItemObj);
}

void SuitTypeToggle::Register() { platform::TypeRegistry::Register<SuitTypeToggle>("SuitTypeToggle"); }

void SuitItemPlane::Register() {
    platform::TypeRegistry::Register<SuitItemPlane>("SuitItemPlane")
        .Field("suitItemData", &SuitItemPlane::suitItemData)
        .Field("suitTypePlane", &SuitItemPlane::suitTypePlane)
        .Method("back", &SuitItemPlane::back);
}

void SuitItemData::Register() {
    platform::TypeRegistry::Register<SuitItemData, ServerListGrid>("SuitItemData")
        .Field("btnQuestionMark", &SuitItemData::btnQuestionMark)
        .Field("suitTypeInit", &SuitItemData::suitTypeInit)
        .Field("ToggleItemObj", &SuitItemData::ToggleItemObj)
        .Field("assetType", &SuitItemData::assetType)
        .Field("MaskUiGameObject", &SuitItemData::MaskUiGameObject)
        .Field("female_defaultIcon", &SuitItemData::female_defaultIcon)
        .Field("male_defaultIcon", &SuitItemData::male_defaultIcon)
        .Method("UpdateCurrentFeatureData", &SuitItemData::UpdateCurrentFeatureData)
        .Method("OnBtnQuestonMarkClick", &SuitItemData::OnBtnQuestonMarkClick);
}

void SuitItemInit::Register() {
    platform::TypeRegistry::Register<SuitItemInit, SuitListGrid>("SuitItemInit")
        .Field("ToggleItemObj", &SuitItemInit::ToggleItemObj)
        .Field("LabelItemObj", &SuitItemInit::LabelItemObj)
        .Field("MaskUiGameObject", &SuitItemInit::MaskUiGameObject)
        .Field("female_defaultIcon", &SuitItemInit::female_defaultIcon)
        .Field("male_defaultIcon", &SuitItemInit::male_defaultIcon)
        .Method("UpdateCurrentFeatureData", &SuitItemInit::UpdateCurrentFeatureData);
}

namespace SuitLists {

// SuitListGrid goes first because SuitTypeInit and SuitItemInit name it as their base. Its own
// base, ServerListGrid, is registered earlier by SetupBoot.
void Register() {
    SuitListGrid::Register();
    SuitTypeInit::Register();
    SuitTypeToggle::Register();
    SuitItemPlane::Register();
    SuitItemData::Register();
    SuitItemInit::Register();
}

}  // namespace SuitLists
