/*
 * Builds colour swatches and turns a chosen one into a recoloured avatar and a stored setting. A
 * grid gets its colours from its caller or from a server list; ColorGrid::CreateColorToggles then
 * replaces the old swatches, hooks each new one up through Init and turns on the one matching the
 * setting. That last step runs the same OnValueChanged as a user's tap, so building a grid can
 * recolour the avatar. Settings and cached lists are keyed by the current sex, and mInitUINow in
 * the shared Singleton is true while swatches are being built.
 */
#include "editor/ColorGrids.h"

#include "avatar/Character.h"
#include "editor/FeatureItemInit.h"
#include "frame/ComponentExtensions.h"
#include "frame/Help.h"
#include "frame/IconContainer.h"
#include "frame/MixedLayoutGroup.h"
#include "frame/Singletons.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Layout.h"

using Tavimo::Characters::Character;
using Tavimo::Resources::AssetType;
using QFrame::OrderedJson;

namespace Tavimo::UI::Setup {

// ---------------------------------------------------------------- swatch

void ColorToggle::Init(platform::ui::ToggleGroup* parent, const platform::Color& color) {
    if (!mImage) platform::Log::Error("Image is missing!");
    if (!mToggle) platform::Log::Error("Toggle is missing!");
    if (parent) transform()->SetParent(parent->transform(), false);
    if (mImage) mImage->color = color;
    if (!mToggle) return;
    mToggle->SetGroup(parent);
    // A second Init must first drop the earlier listener, or one change would run OnValueChanged
    // twice. subscribed_ remembers which toggle holds token_, since mToggle is public and may have
    // been pointed elsewhere.
    if (subscribed_) subscribed_->onValueChanged.RemoveListener(token_);
    // The Ref tests false once the swatch is destroyed, so a late event does nothing.
    platform::Ref<ColorToggle> self(this);
    token_ = mToggle->onValueChanged.AddListener([self](bool isOn) {
        if (self) self->OnValueChanged(isOn);
    });
    subscribed_ = mToggle;
}

void ColorToggle::OnDestroy() {
    if (subscribed_) subscribed_->onValueChanged.RemoveListener(token_);
    subscribed_.reset();
}

platform::Color ColorToggle::color() const { return mImage ? mImage->color : platform::Color::white(); }

// ---------------------------------------------------------------- grid

std::string ColorGrid::ColorKey(AssetType type) {
    // The current sex leads the key, so each sex keeps its own colours, and a key asked for after
    // a sex change names another setting.
    const std::string sex = ServerListCache::CurrentSexName();
    if (type == AssetType::skincolor) return sex + "skincolor";
    return sex + Tavimo::Resources::ToString(type) + "color";
}

void ColorGrid::StartColorGrid() {
    mToggleGroup = gridComponent().GetComponent<platform::ui::ToggleGroup>();
    if (!mToggleGroup) platform::Log::Error("ToggleGroup is missing!");
}

void ColorGrid::DestroySwatches() {
    for (auto& t : mCreatedToggles) {
        if (!t) continue;
        // Hiding comes first, so the old swatch is out of view whenever the destruction takes
        // effect.
        t->gameObject()->SetActive(false);
        platform::Destroy(t->gameObject());
    }
    mCreatedToggles.clear();
}

void ColorGrid::CreateColorToggles(const std::vector<platform::Color32>& colors, AssetType type) {
    // Each path from here must reach the line at the end that sets the flag back to false; a
    // failed spawn therefore skips one colour instead of returning.
    Singleton::GetInstance()->mInitUINow = true;
    DestroySwatches();
    // A palette filled before its own start has not taken its group yet.
    if (!mToggleGroup) mToggleGroup = gridComponent().GetComponent<platform::ui::ToggleGroup>();
    const std::string key = ColorKey(type);
    // Read once before the loop, because turning on a swatch writes this same setting.
    const std::string saved = platform::Settings::GetString(key);
    for (const platform::Color32& c : colors) {
        ColorToggle* swatch = Utils::ObjectPool::Spawn<ColorToggle>(colorTogglePrefab);
        if (!swatch) continue;
        // Numbered, so each swatch has its own path in the scene.
        swatch->gameObject()->SetName("Color " + std::to_string(mCreatedToggles.size()));
        // Init parents the swatch only when there is a group, so without one it is put under the
        // grid here.
        if (!mToggleGroup) swatch->transform()->SetParent(gridComponent().transform(), false);
        // Bytes become fractions of 1, so 128 gives about 0.502; the colour text compared below is
        // made from these fractions.
        const platform::Color color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        swatch->Init(mToggleGroup.get(), color);
        // The type has to be set before SetIsOn below: OnValueChanged uses it to pick the part to
        // recolour and the key to write, and a fresh swatch starts with haircut.
        if (type != AssetType::skincolor)
            if (auto* feature = dynamic_cast<FeatureItemColorToggle*>(swatch)) feature->MyAssetType = type;
        mCreatedToggles.push_back(swatch);
        // The stored text is compared as written (three decimals), so only the very swatch matches.
        if (!saved.empty() && saved == Help::ColorToText(color) && swatch->mToggle) swatch->mToggle->SetIsOn(true);
    }
    // With no swatches there is nothing to measure, and the content size stays as it was.
    if (!mCreatedToggles.empty() && mCreatedToggles.back())
        UpdateContentSize(ComponentExtensions::rectTransform(mCreatedToggles.back().get()));
    Singleton::GetInstance()->mInitUINow = false;
}

}  // namespace Tavimo::UI::Setup

// ---------------------------------------------------------------- feature palette

void FeatureItemColorToggle::OnValueChanged(bool isOn) {
    // Switching swatches in a group also reports the one going off; acting on it would store the
    // colour just left.
    if (!isOn) return;
    const platform::Color c = color();
    if (Character* user = Character::user.get()) user->UpdateColor(MyAssetType, c);
    // Stored even when there is no avatar, so the next build of the grid still finds the choice.
    platform::Settings::SetString(Tavimo::UI::Setup::ColorGrid::ColorKey(MyAssetType), Help::ColorToText(c));
}

void SkinColorItemToggle::OnValueChanged(bool isOn) {
    if (!isOn) return;
    const platform::Color c = color();
    if (Character* user = Character::user.get()) {
        user->UpdateColor(AssetType::head, c);
        user->ChangSkinColor(c);
    }
    platform::Settings::SetString(Tavimo::UI::Setup::ColorGrid::ColorKey(AssetType::skincolor), Help::ColorToText(c));
}

void FeatureItemColorGrid::Start() {
    StartColorGrid();
    if (!background) platform::Log::Error("Background image is missing!");
}

void FeatureItemColorGrid::CreateColorToggles(const std::vector<platform::Color32>& colors, AssetType type) {
    ColorGrid::CreateColorToggles(colors, type);
}

void FeatureItemColorGrid::CreateColorWithColors(const std::vector<platform::Color32>& colors, AssetType type) {
    CreateColorToggles(colors, type);
    if (background) background->SetActive(!colors.empty());
}

// Removes just the swatches; the background keeps its state until CreateColorWithColors sets it.
void FeatureItemColorGrid::Clear() { DestroySwatches(); }

void FeatureItemColorGrid::UpdateContentSize(platform::ui::RectTransform* lastItem) {
    auto* own = ComponentExtensions::rectTransform(this);
    if (!own || !lastItem) return;
    float spacing = 0;
    if (auto* row = GetComponent<platform::ui::HorizontalLayoutGroup>()) spacing = row->spacing;
    // Takes each swatch to be as wide as the last one: width 60, spacing 10 and 5 swatches give
    // 350, with one spacing after the last swatch included. Axis 0 is the horizontal one.
    own->SetSizeWithCurrentAnchors(0, (lastItem->rect().width + spacing) * static_cast<float>(mCreatedToggles.size()));
    own->anchoredPosition = {0, own->anchoredPosition.y};
}

// ---------------------------------------------------------------- skin-colour grid

void SkinColorItemGrid::Start() {
    StartColorGrid();
    if (!downloadingWindowBlocker) platform::Log::Error("Download blocker is missing!");
    if (!showRetryBt()) {
        BuildFromCacheOrRequest();
        MakeScrollContent();
    }
    if (colorSelectionPanelObj) colorSelectionPanelObj->SetActive(false);
    // Until this is set, OnEnable leaves the first build to Start, so the swatches are not built
    // twice on the first showing.
    isalreadyStart = true;
}

void SkinColorItemGrid::OnEnable() {
    if (colorSelectionPanelObj) colorSelectionPanelObj->SetActive(false);
    if (isalreadyStart && !showRetryBt()) BuildFromCacheOrRequest();
    onEnableEvent.Invoke();
    if (downloadingWindowBlocker) downloadingWindowBlocker->SetActive(true);
    MakeScrollContent();
}

void SkinColorItemGrid::OnDisable() {
    if (downloadingWindowBlocker) downloadingWindowBlocker->SetActive(false);
    onDisableEvent.Invoke();
}

void SkinColorItemGrid::BuildFromCacheOrRequest() {
    // Replaces the held list by the cached one for the current sex, even by none, so a missing
    // cache leads to a request rather than to another sex's list.
    ResultjsonData = ReadJsonDataWithName();
    if (HoldsList()) CreatColorWithJsonData(*ResultjsonData);
    else requestFeatureItemData();
}

void SkinColorItemGrid::MakeScrollContent() {
    if (scroll) scroll->content = ComponentExtensions::rectTransform(this);
}

bool SkinColorItemGrid::showRetryBt() {
    RegisterWithTopBar(Kind::skinColors);
    // A cached list counts as much as swatches: offline, the grid shows it rather than the retry.
    const auto cached = ReadJsonDataWithName();
    return ApplyRetryLook(Help::checkNetworkReachability() || !mCreatedToggles.empty() || (cached && !cached->empty()));
}

void SkinColorItemGrid::requestFeatureItemData() {
    // The loading sign is for a grid without a list; with one held, the request runs behind the
    // swatches already shown.
    if (!HoldsList()) {
        SetLoadingShown(true);
        SetRetryShown(false);
    }
    PostListRequest(
        API_PATH, QFrame::StringMap{{"type", LIST_TYPE}}, [this](const Tavimo::NetWork::SuccessMap& r) { RequestSucces(r); },
        [this](const Tavimo::NetWork::FailMap& f) { RequestFail(f); });
}

void SkinColorItemGrid::RequestSucces(const Tavimo::NetWork::SuccessMap& result) {
    SetLoadingShown(false);
    // An answer without this entry keeps the list held before, while an entry that is no object
    // drops it; both then go on to ShowRetryUnlessHeld. An object is drawn, then cached, and skips
    // that step.
    auto it = result.find("ReqestResult");
    if (it == result.end()) {
        Help::DebugLog("SkinColorItemGrid::RequestSucces no ReqestResult");
    } else if (it->second.is_object()) {
        ResultjsonData = it->second;
        CreatColorWithJsonData(*ResultjsonData);
        SaveReqeustDataWithJsonData(*ResultjsonData);
        return;
    } else {
        ResultjsonData.reset();
    }
    ShowRetryUnlessHeld();
}

void SkinColorItemGrid::RequestFail(const Tavimo::NetWork::FailMap& failure) {
    auto it = failure.find("ErrorMessage");
    Help::DebugLog("SkinColorItemGrid::RequestFail " + (it == failure.end() ? std::string() : it->second));
    ListRequestFailed();
}

std::optional<OrderedJson> SkinColorItemGrid::ReadJsonDataWithName() const {
    return ServerListCache::Read(ServerListCache::CurrentSexName(), LIST_TYPE);
}

bool SkinColorItemGrid::SaveReqeustDataWithJsonData(const OrderedJson& list) const {
    return ServerListCache::Write(ServerListCache::CurrentSexName(), LIST_TYPE, list);
}

void SkinColorItemGrid::CreatColorWithJsonData(const OrderedJson& list) {
    // Without an array under "info" this stays empty, and the rebuild just removes the old
    // swatches.
    std::vector<platform::Color32> colors;
    if (list.is_object())
        if (auto it = list.find("info"); it != list.end() && it->is_array())
            for (const auto& record : *it) colors.push_back(FeatureItemInit::ColorOf(record));
    CreateColorToggles(colors, AssetType::skincolor);
}

void SkinColorItemGrid::UpdateContentSize(platform::ui::RectTransform*) {
    if (auto* layout = GetComponent<Tavimo::UI::MixedLayoutGroup>()) layout->UpdateLayout();
    else platform::Log::Error("MixedLayoutGroup is missing!");
}

void SkinColorItemGrid::UpdateColorItems() {
    if (!ResultjsonData) return;
    // Reads the cache anew under the current sex, so a sex change brings that sex's colours;
    // without a cached list the held one is drawn again.
    if (HoldsList())
        if (auto cached = ReadJsonDataWithName()) ResultjsonData = std::move(cached);
    CreatColorWithJsonData(*ResultjsonData);
}

// ---------------------------------------------------------------- skin tab

void SkinColorToggle::Start() {
    auto* toggle = GetComponent<platform::ui::Toggle>();
    if (!toggle) platform::Log::Error("Toggle is missing!");
    if (!grid) platform::Log::Error("Grid is missing!");
    if (!toggle) return;
    platform::Ref<SkinColorToggle> self(this);
    toggle->onValueChanged.AddListener([self](bool isOn) {
        if (self) self->OnValueChanged(isOn);
    });
}

void SkinColorToggle::OnValueChanged(bool isOn) {
    // Switching the grid object on or off runs the grid's OnEnable or OnDisable, which do the
    // rebuild and raise the events.
    if (grid) grid->gameObject()->SetActive(isOn);
}

// ---------------------------------------------------------------- registration

void FeatureItemColorToggle::Register() {
    platform::TypeRegistry::Register<FeatureItemColorToggle, Tavimo::UI::Setup::ColorToggle>("FeatureItemColorToggle")
        .Field("MyAssetType", &FeatureItemColorToggle::MyAssetType);
}

void SkinColorItemToggle::Register() {
    platform::TypeRegistry::Register<SkinColorItemToggle, Tavimo::UI::Setup::ColorToggle>("SkinColorItemToggle");
}

void FeatureItemColorGrid::Register() {
    platform::TypeRegistry::Register<FeatureItemColorGrid>("FeatureItemColorGrid")
        .Field("colorTogglePrefab", &FeatureItemColorGrid::colorTogglePrefab)
        .Field("background", &FeatureItemColorGrid::background)
        .Field("mCustomColor", &FeatureItemColorGrid::mCustomColor);
}

void SkinColorItemGrid::Register() {
    platform::TypeRegistry::Register<SkinColorItemGrid, ServerListGrid>("SkinColorItemGrid")
        .Field("colorTogglePrefab", &SkinColorItemGrid::colorTogglePrefab)
        .Field("scroll", &SkinColorItemGrid::scroll)
        .Field("downloadingWindowBlocker", &SkinColorItemGrid::downloadingWindowBlocker)
        .Field("colorSelectionPanelObj", &SkinColorItemGrid::colorSelectionPanelObj)
        .Field("isalreadyStart", &SkinColorItemGrid::isalreadyStart)
        .Method("requestFeatureItemData", &SkinColorItemGrid::requestFeatureItemData)
        .Method("UpdateColorItems", &SkinColorItemGrid::UpdateColorItems);
}

void SkinColorToggle::Register() {
    platform::TypeRegistry::Register<SkinColorToggle>("SkinColorToggle").Field("grid", &SkinColorToggle::grid);
}

namespace ColorGrids {

void Register() {
    // The base swatch type is registered ahead of the two types that name it as their base.
    platform::TypeRegistry::Register<Tavimo::UI::Setup::ColorToggle>("Tavimo.UI.Setup.ColorToggle")
        .Field("mImage", &Tavimo::UI::Setup::ColorToggle::mImage)
        .Field("mToggle", &Tavimo::UI::Setup::ColorToggle::mToggle);
    FeatureItemColorToggle::Register();
    SkinColorItemToggle::Register();
    FeatureItemColorGrid::Register();
    SkinColorItemGrid::Register();
    SkinColorToggle::Register();
}

}  // namespace ColorGrids
