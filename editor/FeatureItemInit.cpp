/*
 * Fills one feature page of the editor with cells and colours from a server list that is cached
 * per sex and asset type. Start and OnEnable draw from the cached list or, without one, post a
 * request whose reply is held in ResultjsonData, drawn and written to the cache. The list's "info"
 * array becomes title cells and selectable cells in one toggle group, and its "color" array goes
 * to the colour palette. mIsShowColor carries the colour flag of the chosen cell from the items to
 * the colour panel, so items are built before colours. OnDisable drops the cells, and later
 * enables build them again.
 */
#include "editor/FeatureItemInit.h"

#include <cmath>
#include <cstdlib>

#include "assets/DownLoadIconImage.h"
#include "editor/FeatureTabs.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/MixedLayoutGroup.h"
#include "platform/Settings.h"
#include "platform/ui/RectTransform.h"


using Tavimo::Resources::AssetType;
using QFrame::OrderedJson;

namespace {

bool OneOf(AssetType t, std::initializer_list<AssetType> set) {
    for (AssetType s : set)
        if (s == t) return true;
    return false;
}

// For these types the chosen cell's flag decides whether the colour panel shows. For any other
// type ShowEyeBallOrGlassColorSelectPanel stores the flag and leaves the panel alone.
bool HasSelectableColor(AssetType t) {
    return OneOf(t, {AssetType::eyeball, AssetType::glass, AssetType::mouth, AssetType::beard});
}

std::string TextOf(const OrderedJson& entry, const char* member) { return ServerListGrid::EntryText(entry, member); }

}  // namespace

void FeatureItemInit::Awake() { SetQuestionMarkActive(true); }

void FeatureItemInit::Start() {
    itemToggleGroup = GetComponent<platform::ui::ToggleGroup>();
    _featureItemColorGrid = FindPalette();
    if (showRetryBt()) return;
    SetLoadingShown(false);
    // Drops a value set through the registered field, so the panel starts from no flag until a
    // saved cell supplies one.
    mIsShowColor = "";
    ResultjsonData = ReadJsonDataWithName();
    if (ResultjsonData) {
        InitFeatureItems();
        InitFeatureColors();
    } else {
        SetLoadingShown(true);
        requestFeatureItemData();
    }
    // Set last: the first OnEnable runs before Start and must not load, or the first showing would
    // build the page twice.
    isalreadyStart = true;
}

void FeatureItemInit::OnEnable() {
    if (btnQuestionMark) questionMarkToken_ = btnQuestionMark->onClick.runtime.Subscribe([this] { OnBtnQuestonMarkClick(); });
    // Null on the first enable, since Start is what finds the palette.
    if (_featureItemColorGrid) _featureItemColorGrid->Clear();
    ShowColorSelectPanal();
    if (isalreadyStart && !showRetryBt()) {
        // Replaces the held list even when nothing is cached, so HoldsList judges the entry for
        // the current sex and type and not a list left from before.
        ResultjsonData = ReadJsonDataWithName();
        if (HoldsList()) {
            SetLoadingShown(false);
            InitFeatureItems();
            InitFeatureColors();
        } else {
            SetLoadingShown(true);
            requestFeatureItemData();
        }
    }
    if (scroll) scroll->content = GetComponent<platform::ui::RectTransform>();
}

// Undoes OnEnable. The click handler captures this page, so it is removed while the page is off,
// and the token goes back to -1 so that a repeated disable does not unsubscribe twice.
void FeatureItemInit::OnDisable() {
    if (btnQuestionMark && questionMarkToken_ >= 0) btnQuestionMark->onClick.runtime.Unsubscribe(questionMarkToken_);
    questionMarkToken_ = -1;
    Tavimo::NetWork::NetworkService::CancalRequest();
    if (_featureItemColorGrid) _featureItemColorGrid->Clear();
    ClearItemIcon();
}

void FeatureItemInit::requestFeatureItemData() {
    // The loading look appears only when nothing is cached. With a cached list the request
    // refreshes the page behind the cells already shown.
    if (!ReadJsonDataWithName()) {
        SetLoadingShown(true);
        SetRetryShown(false);
    }
    Help::DebugLog("FeatureItemInit::requestFeatureItemData type: " + typeName());
    PostListRequest(
        API_PATH, QFrame::StringMap{{"type", typeName()}}, [this](const Tavimo::NetWork::SuccessMap& r) { RequestSucces(r); },
        [this](const Tavimo::NetWork::FailMap& f) { RequestFail(f); });
}

// Three outcomes: a reply without the key keeps the held list, an object replaces it and is drawn
// and cached, and a value of another kind empties it. Only the object case returns early; the
// others go on to the retry check.
void FeatureItemInit::RequestSucces(const Tavimo::NetWork::SuccessMap& result) {
    SetLoadingShown(false);
    auto it = result.find("ReqestResult");
    if (it == result.end()) {
        Help::DebugLog("FeatureItemInit::RequestSucces no ReqestResult for " + typeName());
    } else if (it->second.is_object()) {
        ResultjsonData = it->second;
        ClearItemIcon();
        InitFeatureItems();
        InitFeatureColors();
        // The result is not checked: a failed write costs only the cached copy, as the page is
        // already drawn from memory.
        SaveReqeustDataWithJsonData(*ResultjsonData);
        return;
    } else {
        ResultjsonData.reset();
    }
    // A reply without a usable list: with nothing held the page would stay empty, so offer the retry.
    ShowRetryUnlessHeld();
}

void FeatureItemInit::RequestFail(const Tavimo::NetWork::FailMap& failure) {
    auto it = failure.find("ErrorMessage");
    Help::DebugLog("FeatureItemInit::RequestFail " + typeName() + ": " + (it == failure.end() ? "" : it->second));
    ListRequestFailed();
}

// Sex name and type name together form the cache key, so each sex has its own list for a type.
// Reading and saving must use the same pair.
std::optional<OrderedJson> FeatureItemInit::ReadJsonDataWithName() const {
    return ServerListCache::Read(ServerListCache::CurrentSexName(), typeName());
}

bool FeatureItemInit::SaveReqeustDataWithJsonData(const OrderedJson& list) const {
    return ServerListCache::Write(ServerListCache::CurrentSexName(), typeName(), list);
}

// Items come first: the saved cell sets mIsShowColor, which ShowColorSelectPanal reads while the
// colours are built.
void FeatureItemInit::StartInitItem() {
    InitFeatureItems();
    InitFeatureColors();
}

// Without a held object or an "info" member this returns before anything is cleared, so the
// present cells stay.
void FeatureItemInit::InitFeatureItems() {
    if (!ResultjsonData || !ResultjsonData->is_object()) return;
    auto it = ResultjsonData->find("info");
    if (it == ResultjsonData->end()) return;
    // A separate copy: the cells must not hold into the held list, which a later reply replaces.
    initFeatureItemGrid(OrderedJson::parse(it->dump()));
}

// Clears before it checks the type, so an "info" that is not an array leaves the page empty.
void FeatureItemInit::initFeatureItemGrid(const OrderedJson& entries) {
    if (transform()->childCount() > 0) ClearItemIcon();
    if (!entries.is_array()) return;
    for (const auto& entry : entries) CreatIconWith(entry);
}

// The two name patterns override the server's flag: an entry "x_glasses_a000" with "is_color" =
// "1" still gives "0", which hides the panel. The glasses pattern may stand anywhere in the name,
// while the beard name must match in full.
std::string FeatureItemInit::ColorFlagOf(const OrderedJson& entry) const {
    if (!HasSelectableColor(assetType)) return "";
    const std::string name = TextOf(entry, "res_name");
    if (name.find("_glasses_a000") != std::string::npos || name == "b_beard_a000") return "0";
    return TextOf(entry, "is_color");
}

void FeatureItemInit::CreatIconWith(const OrderedJson& entry) {
    const std::string urlAll = TextOf(entry, "download_url_all");
    const std::string platformUrl = urlAll.empty() ? "" : Help::GetCurrentPlanfromAssetsBundleUrl(urlAll);
    const std::string name = TextOf(entry, "res_name");
    // The platform URL serves only to choose the kind of cell: an entry without one becomes a
    // title, any other a selectable cell. Both kinds are handed the complete URL text.
    if (platformUrl.empty()) {
        if (!LabelItemObj) {
            platform::Log::Error("FeatureItemInit LabelItemObj is missing!");
            return;
        }
        platform::GameObject* cell = platform::Instantiate(LabelItemObj.get(), transform());
        cell->SetName("title " + CellName(name));
        cell->transform().SetLocalScale({1, 1, 1});
        if (auto* d = cell->GetComponent<DownLoadIconImage>()) {
            d->imageUrl = TextOf(entry, "icon_url");
            if (d->titleLb) d->titleLb->text = name;
            d->assetBundleUrl = urlAll;
            d->StartDownImage();
        }
    } else {
        if (!ToggleItemObj) {
            platform::Log::Error("FeatureItemInit ToggleItemObj is missing!");
            return;
        }
        platform::GameObject* cell = platform::Instantiate(ToggleItemObj.get(), transform());
        cell->SetName(CellName(name));
        cell->transform().SetLocalScale({1, 1, 1});
        auto* toggle = cell->GetComponent<platform::ui::Toggle>();
        // The cell joins the group before it may be switched on below, so the saved choice is made
        // as a member of the group.
        if (toggle && itemToggleGroup) toggle->SetGroup(itemToggleGroup.get());
        const std::string flag = ColorFlagOf(entry);
        // The fields are filled first and StartDownImage comes last, so the icon download finds
        // its URL.
        if (auto* d = cell->GetComponent<DownLoadIconImage>()) {
            d->imageUrl = TextOf(entry, "icon_url");
            d->assetBundleName = name;
            d->rs_version = TextOf(entry, "res_version");
            d->assetBundleUrlAll = urlAll;
            d->featureId = TextOf(entry, "uid");
            d->last_version = TextOf(entry, "last_sup_app_version");
            d->CurrentAssetType = assetType;
            d->isShowColorPanel = flag;
            d->StartDownImage();
        }
        // Marks the saved choice only: the cell listens to its toggle once it has started, after this.
        const std::string saved = platform::Settings::GetString(ServerListCache::CurrentSexName() + typeName());
        if (toggle && !saved.empty() && Help::GetCurrentAssetBunldeName(saved) == name) {
            toggle->SetIsOn(true);
            if (HasSelectableColor(assetType)) ShowEyeBallOrGlassColorSelectPanel(flag);
        }
    }
    UpdateFlowLayout();
}

void FeatureItemInit::UpdateFlowLayout() {
    if (auto* layout = GetComponent<Tavimo::UI::MixedLayoutGroup>()) layout->UpdateLayout();
}

// A list without a "color" member leaves the palette untouched, while one that is not an array
// reaches it as an empty list.
void FeatureItemInit::InitFeatureColors() {
    if (!ResultjsonData || !ResultjsonData->is_object()) return;
    auto it = ResultjsonData->find("color");
    if (it == ResultjsonData->end()) return;
    CreatColorWithJsonData(OrderedJson::parse(it->dump()));
}

// A missing member takes its fallback, so an empty record is opaque black. Example: r "300", g
// "12.9", b "-4" and no a give 255, 12, 0, 255.
platform::Color32 FeatureItemInit::ColorOf(const OrderedJson& record) {
    auto channel = [&](const char* member, std::uint8_t fallback) -> std::uint8_t {
        if (!record.is_object() || !record.contains(member)) return fallback;
        const std::string text = QFrame::Json::ValueText(record[member]);
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // A member that is present but not a finite number becomes 0, not the fallback, so an
        // alpha of "x" makes the colour fully transparent.
        if (end == text.c_str() || !std::isfinite(v)) return 0;
        v = std::trunc(v);
        // The range is limited before the cast, because converting a double that does not fit into
        // the 8-bit type is undefined in C++.
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    return {channel("r", 0), channel("g", 0), channel("b", 0), channel("a", 255)};
}

void FeatureItemInit::CreatColorWithJsonData(const OrderedJson& colors) {
    std::vector<platform::Color32> list;
    if (colors.is_array()) {
        if (!colors.empty()) ShowColorSelectPanal();
        for (const auto& record : colors) list.push_back(ColorOf(record));
    }
    // Looked up again here, so a palette that was not there at Start is still picked up.
    _featureItemColorGrid = FindPalette();
    if (_featureItemColorGrid) _featureItemColorGrid->CreateColorWithColors(list, assetType);
}

// The palette is expected on the panel's second child, so the order of the panel's children
// matters. With fewer than two children there is none.
IFeatureColorPalette* FeatureItemInit::FindPalette() const {
    if (!colorSelectionPanelObj || colorSelectionPanelObj->transform().childCount() < 2) return nullptr;
    return FindImplementation<IFeatureColorPalette>(colorSelectionPanelObj->transform().GetChild(1)->gameObject());
}

void FeatureItemInit::SetColorPanelShown(bool shown) {
    if (colorSelectionPanelObj) colorSelectionPanelObj->SetActive(shown);
}

// The type gives a first answer, which the flag then corrects. A haircut page always shows the
// panel; a mouth page shows it and hides it again unless the flag is "1"; an eyeball page hides it
// and shows it again for "1".
void FeatureItemInit::ShowColorSelectPanal() {
    SetColorPanelShown(OneOf(assetType, {AssetType::haircut, AssetType::eyebrow, AssetType::mouth, AssetType::beard}));
    ShowEyeBallOrGlassColorSelectPanel(mIsShowColor);
}

void FeatureItemInit::ShowEyeBallOrGlassColorSelectPanel(const std::string& isShowColor) {
    mIsShowColor = isShowColor;
    if (HasSelectableColor(assetType)) SetColorPanelShown(isShowColor == "1");
}

// More than a query: each call also registers the page with the top bar and applies the retry
// look. A cached list is as good as a network here, so a page can open offline.
bool FeatureItemInit::showRetryBt() {
    RegisterWithTopBar(Kind::featureItems);
    return ApplyRetryLook(Help::checkNetworkReachability() || ReadJsonDataWithName().has_value());
}

void FeatureItemInit::ClearItemIcon() {
    platform::Transform* t = transform();
    // Runs from the last child to the first, so the indexes still to come hold even if a child
    // leaves the list.
    for (int i = t->childCount() - 1; i >= 0; --i) {
        platform::GameObject* cell = t->GetChild(i)->gameObject();
        // Out of the toggle group and out of sight now; the object itself goes at the end of the frame.
        cell->SetActive(false);
        platform::Destroy(cell);
    }
}

// Redraws from the held list, without reading the cache or asking the server.
void FeatureItemInit::UpdateCurrentFeatureData() {
    if (!ResultjsonData) return;
    StartInitItem();
}

// Matches by bundle name and passes over cells that lack either component. Unlike the marking in
// CreatIconWith, this can reach cells that have already started, and those hear the change.
void FeatureItemInit::UpdateCurrentItemSelectStatus(const std::string& assetsName) {
    platform::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        platform::GameObject* cell = t->GetChild(i)->gameObject();
        auto* d = cell->GetComponent<DownLoadIconImage>();
        auto* toggle = cell->GetComponent<platform::ui::Toggle>();
        if (d && toggle && d->assetBundleName == assetsName) toggle->SetIsOn(true);
    }
}

void FeatureItemInit::SetQuestionMarkActive(bool isActive) {
    if (btnQuestionMark) btnQuestionMark->gameObject()->SetActive(isActive);
}

void FeatureItemInit::OnBtnQuestonMarkClick() {
    Help::DebugLog("Show Mark");
    HomeNative::_unityShowReviewPage();
}

std::string FeatureItemInit::HandleRData(const OrderedJson&) const { return ""; }

void FeatureItemInit::ClearItem() { Help::DebugLog("ClearItem==" + gameObject()->name()); }

void FeatureItemInit::DeletItem() { Help::DebugLog("DeletItem==" + gameObject()->name()); }

// Registered on top of ServerListGrid, which supplies the shared list handling. The listed methods
// can be reached by these names, so the strings, odd spellings included, must stay as their users
// write them.
void FeatureItemInit::Register() {
    platform::TypeRegistry::Register<FeatureItemInit, ServerListGrid>("FeatureItemInit")
        .Field("btnQuestionMark", &FeatureItemInit::btnQuestionMark)
        .Field("ToggleItemObj", &FeatureItemInit::ToggleItemObj)
        .Field("LabelItemObj", &FeatureItemInit::LabelItemObj)
        .Field("itemToggleGroup", &FeatureItemInit::itemToggleGroup)
        .Field("assetType", &FeatureItemInit::assetType)
        .Field("_clearItem", &FeatureItemInit::_clearItem)
        .Field("scroll", &FeatureItemInit::scroll)
        .Field("colorSelectionPanelObj", &FeatureItemInit::colorSelectionPanelObj)
        .Field("mIsShowColor", &FeatureItemInit::mIsShowColor)
        .Field("isalreadyStart", &FeatureItemInit::isalreadyStart)
        .Field("MaskUiGameObject", &FeatureItemInit::MaskUiGameObject)
        .Field("female_defaultIcon", &FeatureItemInit::female_defaultIcon)
        .Field("male_defaultIcon", &FeatureItemInit::male_defaultIcon)
        .Method("requestFeatureItemData", &FeatureItemInit::requestFeatureItemData)
        .Method("UpdateCurrentFeatureData", &FeatureItemInit::UpdateCurrentFeatureData)
        .Method("UpdateCurrentItemSelectStatus", &FeatureItemInit::UpdateCurrentItemSelectStatus)
        .Method("OnBtnQuestonMarkClick", &FeatureItemInit::OnBtnQuestonMarkClick)
        .Method("ClearItem", &FeatureItemInit::ClearItem)
        .Method("DeletItem", &FeatureItemInit::DeletItem);
}
