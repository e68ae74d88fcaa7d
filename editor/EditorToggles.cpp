// The editor's thumbnail cells, their manifest grids, the label cell and the developer page flipper.
#include <algorithm>
#include <any>

#include "assets/DownLoadIconImage.h"
#include "assets/TavimoInterface.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "editor/DownLoadSuit.h"
#include "editor/ThumbnailToggle.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

using Tavimo::Characters::Character;
using Tavimo::Resources::AssetType;
using Tavimo::Resources::CharacterProfile;
using Utils::AssetManagement::DownloadTask;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

namespace {

// Looks in the subtree of the scene object with that name. The result is null when there is no
// such object or no Character below it. Both OnValueChanged handlers keep what they get, and
// search again on the next toggle while it is still null.
Character* AvatarUnder(const std::string& anchorName) {
    platform::GameObject* anchor = platform::GameObject::Find(anchorName);
    return anchor ? anchor->GetComponentInChildren<Character>() : nullptr;
}

// The component of interface type I on the cell's parent or above.
template <class I>
I* OnParent(const platform::Component& cell) {
    // The search begins at the parent, so an interface implemented on the cell itself is not
    // found. A cell without a parent gives null.
    platform::Transform* parent = cell.transform()->parent();
    return parent ? parent->gameObject()->GetComponentInParent<I>() : nullptr;
}

// MaskObject() may be null, so a grid without a mask is passed over.
void ShowMask(platform::GameObject* mask) {
    if (mask) mask->SetActive(true);
}

}  // namespace

// ---------------------------------------------------------------- feature item

AssetType FeatureItemToggle::GridType() const {
    // A grid above the cell wins over the cell's own data: the page's grid first, then the
    // manifest grid, then the type on the cell's downloader. The stored currAssetType comes last,
    // and OnValueChanged writes the answer back into it.
    if (auto* grid = OnParent<EditorSeams::IFeatureItemGrid>(*this)) return grid->GridAssetType();
    if (auto* grid = OnParent<FeatureItemGrid>(*this)) return grid->assetType;
    if (auto* item = _DownLoadIconImage.get()) return item->CurrentAssetType;
    return currAssetType;
}

// The check for an empty id matters: without it a cell that has no assetID yet would match a
// profile slot that is empty too.
bool FeatureItemToggle::IsSelected() {
    const auto* selected = CharacterProfile::instance().GetSelectedFeature(GridType());
    return selected && !selected->assetID.empty() && selected->assetID == assetID;
}

void FeatureItemToggle::OnValueChanged(bool isOn) {
    Help::DebugLog("加载Ab资源！");
    // Done before the isOn test, so switching a cell off can fill the avatar reference as well.
    if (!character) character = AvatarUnder("Feature Selection Anchor");
    if (!isOn) return;
    auto* grid = OnParent<EditorSeams::IFeatureItemGrid>(*this);
    if (!_DownLoadIconImage) _DownLoadIconImage = GetComponent<DownLoadIconImage>();
    DownLoadIconImage* item = _DownLoadIconImage.get();
    if (grid) {
        ShowMask(grid->MaskObject());
        if (item) grid->ShowEyeBallOrGlassColorSelectPanel(item->isShowColorPanel);
    }
    // Comes after the downloader lookup above, because GridType falls back on _DownLoadIconImage
    // when no grid is found.
    currAssetType = GridType();
    if (!item) {
        platform::Log::Error("FeatureItemToggle::OnValueChanged DownLoadIconImage is missing!");
        return;
    }
    item->UpdateBodyMeshWithType(currAssetType, character.get());
    Help::UnityTapResEvent(currAssetType, item->featureId, item->assetBundleName, "");
    // Remembers the kind of part tapped last. The suit cell writes "suit" under the same key, so a
    // tap on either sort of cell replaces the other's entry.
    platform::Settings::SetString(TavimoInterface::CURRENTASSETSTYPE, Tavimo::Resources::ToString(currAssetType));
}

// ---------------------------------------------------------------- suit

EditorSeams::ISuitCellDownloader* ClothesSuitToggle::Downloader() const {
    // dynamic_cast gives null both for an unset reference and for a component that lacks the
    // interface. Either way the component on the cell itself is tried next.
    if (auto* d = dynamic_cast<EditorSeams::ISuitCellDownloader*>(downLoadSuit.get())) return d;
    return GetComponent<EditorSeams::ISuitCellDownloader>();
}

// Unsubscribes before the list is cleared, since the tokens live only in the list. No cancel is
// called on the downloads; their completions just no longer reach this cell.
void ClothesSuitToggle::DropTasks() {
    for (auto& [task, token] : tasks) task->onDownloadComplete.Unsubscribe(token);
    tasks.clear();
}

// selectedSuit is emptied only while selectedToggle is this cell, so the end of another cell
// leaves the choice alone.
void ClothesSuitToggle::OnDestroy() {
    ThumbnailToggle::OnDestroy();
    DropTasks();
    if (selectedToggle == this) selectedSuit.clear();
}

// The pointer form of any_cast returns null on a type mismatch instead of throwing, so a null
// task, a wrong type and an empty pointer all end in the log branch, with the former ids and
// picture kept. The three ids set here are what IsSelected, IsAssetDownloaded and DownloadAsset
// work on.
void ClothesSuitToggle::UpdateIconTexture(LoadTask* task) {
    auto* suit = task ? std::any_cast<std::shared_ptr<Tavimo::Resources::ClothesSuitAsset>>(&task->asset) : nullptr;
    if (!suit || !*suit) {
        Help::DebugLog("Loaded asset is not ClothesSuitAsset, name : " + (task ? task->assetName : std::string()));
        return;
    }
    top = (*suit)->topAssetID;
    bottom = (*suit)->bottomAssetID;
    shoe = (*suit)->shoeAssetID;
    if (rawImage) rawImage->texture = (*suit)->thumbnail;
}

void ClothesSuitToggle::OnLoaded(LoadTask* sender, bool success) {
    ThumbnailToggle::OnLoaded(sender, success);
    // IsSelected compares ids that come from the loaded suit asset, so it is asked only on success
    // and after the base handler has run.
    if (success && toggle && IsSelected()) {
        toggle->SetIsOn(true);
        selectedToggle = this;
    }
}

// A suit counts as selected only when top, bottom and shoe all match the profile. Before the asset
// is loaded all three ids are empty, and a profile with nothing chosen yields empty ids too; the
// test on top keeps those from matching.
bool ClothesSuitToggle::IsSelected() {
    const auto& profile = CharacterProfile::instance();
    auto id = [&](AssetType part) {
        const auto* f = profile.GetSelectedFeature(part);
        return f ? f->assetID : std::string();
    };
    return !top.empty() && id(AssetType::top) == top && id(AssetType::bottom) == bottom && id(AssetType::shoe) == shoe;
}

bool ClothesSuitToggle::IsAssetDownloaded() {
    if (top.empty()) return false;
    auto has = [](const std::string& id) { return ManifestAssets::GetLocalAssetMetaData(id).has_value(); };
    // All three parts are looked up before the result is formed, so the log tells the state of
    // each even when the first is absent.
    const bool t = has(top), b = has(bottom), s = has(shoe);
    auto word = [](bool v) { return std::string(v ? "True" : "False"); };
    Help::DebugLog("Suit status : \nTop Exist : " + word(t) + ", top : " + top + "\nBottom Exist : " + word(b) +
                   ", bottom : " + bottom + "\nShoe Exist : " + word(s) + ", shoe : " + shoe);
    return t && b && s;
}

// Starts one task for each part that is not on the device, after dropping those of an earlier call
// so that late completions cannot mix in. Example: the top is present, the bottom starts and the
// shoe is refused. One task is pending and allDownloadSuccess is already false, so the UI is reset
// as failed even if the bottom arrives.
void ClothesSuitToggle::DownloadAsset() {
    DropTasks();
    allDownloadSuccess = true;
    platform::Ref<ClothesSuitToggle> self(this);
    for (const std::string* part : {&top, &bottom, &shoe}) {
        if (ManifestAssets::HasLocalAsset(*part)) continue;
        auto task = ManifestAssets::DownloadAsset(*part, 3);
        if (!task) {
            Help::DebugLog("Download clothes asset failed, asset ID : " + *part);
            allDownloadSuccess = false;
            continue;
        }
        // The token is stored beside its task because both OnAssetDownloaded and DropTasks need it
        // to unsubscribe.
        const int token = task->onDownloadComplete.Subscribe([self](DownloadTask* sender, bool success) {
            if (auto* t = self.get()) t->OnAssetDownloaded(sender, success);
        });
        tasks.emplace_back(task, token);
    }
    // Nothing started: every part is on the device (done) or was refused (retry), so no completion will come.
    if (tasks.empty()) ResetDownloadUI(allDownloadSuccess);
}

// Finds the entry by its sender and ignores a task that is no longer listed. The flag is combined
// with "and", so one failure sticks: with two tasks, a failure followed by a success gives false,
// then false, and ResetDownloadUI(false) runs once, after the last one.
void ClothesSuitToggle::OnAssetDownloaded(DownloadTask* sender, bool success) {
    auto it = std::find_if(tasks.begin(), tasks.end(), [sender](const auto& p) { return p.first.get() == sender; });
    if (it == tasks.end()) return;
    // Must come before the erase, which invalidates the iterator holding the token.
    it->first->onDownloadComplete.Unsubscribe(it->second);
    tasks.erase(it);
    allDownloadSuccess = allDownloadSuccess && success;
    if (tasks.empty()) ResetDownloadUI(allDownloadSuccess);
}

// The mean over the three parts, where a part without a pending task counts as full, including one
// that was refused or failed. Example: two tasks at 0.5 and 0.25 give (3 - 2 + 0.75) / 3, about
// 0.58.
float ClothesSuitToggle::assetDownloadProgress() const {
    if (tasks.empty()) return 1;
    float sum = 0;
    for (const auto& [task, token] : tasks) sum += task->progress;
    return (3.0f - static_cast<float>(tasks.size()) + sum) / 3.0f;
}

void ClothesSuitToggle::OnValueChanged(bool isOn) {
    if (!character) character = AvatarUnder("Clothes Selection Anchor");
    if (!isOn) return;
    if (auto* grid = OnParent<EditorSeams::ISuitItemGrid>(*this)) ShowMask(grid->MaskObject());
    auto* downloader = Downloader();
    if (!downloader) {
        platform::Log::Error("ClothesSuitToggle::OnValueChanged DownLoadSuit is missing!");
        return;
    }
    // The downloader does the dressing and does nothing for a suit that is not on the device. The
    // setting and the tap event are written in either case.
    downloader->UpdateBodyMeshWithType(AssetType::suit, character.get());
    platform::Settings::SetString(TavimoInterface::CURRENTASSETSTYPE, "suit");
    Help::UnityTapResEvent(AssetType::suit, downloader->SuitFeatureId(), downloader->SuitBundleName(), downloader->SuitClassifyType());
}

// ---------------------------------------------------------------- grids and label

void FeatureItemGrid::OnEnable() {
    // Each enable points the scroll view at this grid's own rect, so where grids share a scroll
    // view, the one enabled last is what it scrolls.
    IconContainer<FeatureItemToggle>::OnEnable();
    if (scroll)
        if (auto* rect = GetComponent<platform::ui::RectTransform>()) scroll->content = rect;
}

// A label whose asset has the wrong type removes its whole cell, unlike a suit cell, which stays
// as it was. Destruction waits for the end of the frame, so the id can still be read for the log
// after the Destroy call.
void ThumbnailLabel::UpdateIconTexture(LoadTask* task) {
    auto* label = task ? std::any_cast<std::shared_ptr<Tavimo::Resources::ThumbnailLabelAsset>>(&task->asset) : nullptr;
    if (!label || !*label) {
        platform::Destroy(gameObject());
        platform::Log::Error("Loaded ThumbnailLabelAsset type error, aseet ID : " + iconAssetID());
        return;
    }
    // Only the first label is shown, and an empty list keeps the present text. A missing sprite,
    // in contrast, clears the picture.
    if (text && !(*label)->label.empty()) text->text = (*label)->label.front();
    if (rawImage) rawImage->texture = (*label)->sprite ? (*label)->sprite->texture : nullptr;
}

// ---------------------------------------------------------------- developer page flipper

void FeatureItemDebugger::PlaceAvatar(platform::Transform* anchor) {
    // Passing false keeps the avatar's local placement, so it moves to the new anchor instead of
    // staying where it stood in the world.
    Character* avatar = Character::user.get();
    if (avatar && anchor) avatar->transform()->SetParent(anchor, false);
}

// Missing references are only logged, because the later uses test them for null. The sex goes into
// the profile before the avatar is created, and the avatar is placed last since PlaceAvatar reads
// Character::user.
void FeatureItemDebugger::Start() {
    if (!featureSelection) platform::Log::Error("Feature selection is missing!");
    if (!clothesSelection) platform::Log::Error("Clothes selection is missing!");
    if (!featureSelectionAnchor) platform::Log::Error("Feature selection anchor is missing!");
    if (!clothesSelectionAnchor) platform::Log::Error("Clothes selection anchor is missing!");
    CharacterProfile::UpdateSex(sex);
    auto* spawner = Tavimo::Characters::CharacterSpawner::instance();
    if (!spawner) {
        platform::Log::Error("FeatureItemDebugger::Start CharacterSpawner is missing!");
        return;
    }
    spawner->CreateUser();
    PlaceAvatar(featureSelectionAnchor.get());
}

// Steps forward through two pages: from the features to the clothes, taking the avatar along, and
// from the clothes to saving the profile and leaving.
void FeatureItemDebugger::OnOK() {
    if (featureSelection && featureSelection->activeSelf()) {
        featureSelection->SetActive(false);
        if (clothesSelection) clothesSelection->SetActive(true);
        PlaceAvatar(clothesSelectionAnchor.get());
        // Without this return the test below would see the clothes page that was just switched on,
        // and one tap would save and leave at once.
        return;
    }
    if (clothesSelection && clothesSelection->activeSelf()) {
        CharacterProfile::instance().Save();
        HomeNative::_wantToBack();
    }
}

// Acts only while the clothes page is shown, so a tap on the feature page does nothing. The
// profile is not saved on the way back.
void FeatureItemDebugger::OnBack() {
    if (!clothesSelection || !clothesSelection->activeSelf()) return;
    clothesSelection->SetActive(false);
    if (featureSelection) featureSelection->SetActive(true);
    PlaceAvatar(featureSelectionAnchor.get());
}

// ---------------------------------------------------------------- registration

namespace EditorCells {

// Goes from base to derived: the icon types first, then ThumbnailToggle, then the cells that name
// it as their base. The strings are the names by which types, fields and methods are known to the
// registry, so renaming a C++ member does not call for a new string.
void Register() {
    using platform::TypeRegistry;
    using Tavimo::UI::Icon;
    using Tavimo::UI::IconContainerBase;
    using Tavimo::UI::ThumbnailToggle;
    Tavimo::UI::RegisterIconTypes();
    TypeRegistry::Register<ThumbnailToggle, Icon>("Tavimo.UI.ThumbnailToggle")
        .Field("downloadButton", &ThumbnailToggle::downloadButton)
        .Field("statusImage", &ThumbnailToggle::statusImage)
        .Field("downloadingSpriteBG", &ThumbnailToggle::downloadingSpriteBG)
        .Field("downloadingSprite", &ThumbnailToggle::downloadingSprite)
        .Field("retrySprite", &ThumbnailToggle::retrySprite)
        .Field("currentLoadAbPath", &ThumbnailToggle::currentLoadAbPath)
        .Method("OnClick", &ThumbnailToggle::OnClick)
        .Method("SetUpToggle", &ThumbnailToggle::SetUpToggle)
        .Method("ShowStartDownloadAsset", &ThumbnailToggle::ShowStartDownloadAsset)
        .Method("SetReTry", &ThumbnailToggle::SetReTry);
    TypeRegistry::Register<FeatureItemToggle, ThumbnailToggle>("FeatureItemToggle")
        .Field("character", &FeatureItemToggle::character)
        .Field("_DownLoadIconImage", &FeatureItemToggle::_DownLoadIconImage)
        .Field("currAssetType", &FeatureItemToggle::currAssetType);
    TypeRegistry::Register<ClothesSuitToggle, ThumbnailToggle>("ClothesSuitToggle")
        .Field("character", &ClothesSuitToggle::character)
        .Field("downLoadSuit", &ClothesSuitToggle::downLoadSuit);
    TypeRegistry::Register<FeatureItemGrid, IconContainerBase>("FeatureItemGrid")
        .Field("assetType", &FeatureItemGrid::assetType)
        .Field("scroll", &FeatureItemGrid::scroll);
    TypeRegistry::Register<ClothesSuitGrid, IconContainerBase>("ClothesSuitGrid");
    TypeRegistry::Register<ThumbnailLabel, Icon>("ThumbnailLabel").Field("text", &ThumbnailLabel::text);
    // SetVisible receives its argument as text, so a wrapper turns it into a bool: "True", "true"
    // and "1" show the window, and any other text, such as "TRUE" or an empty one, hides it.
    TypeRegistry::Register<Tavimo::UI::UpdateWindow>("Tavimo.UI.UpdateWindow")
        .Field("permanent", &Tavimo::UI::UpdateWindow::permanent)
        .Method("OnUpdateClick", &Tavimo::UI::UpdateWindow::OnUpdateClick)
        .Method("SetVisible", std::function<void(Tavimo::UI::UpdateWindow&, const std::string&)>(
                                  [](Tavimo::UI::UpdateWindow& w, const std::string& a) { w.SetVisible(a == "True" || a == "true" || a == "1"); }));
    TypeRegistry::Register<FeatureItemDebugger>("FeatureItemDebugger")
        .Field("sex", &FeatureItemDebugger::sex)
        .Field("featureSelection", &FeatureItemDebugger::featureSelection)
        .Field("clothesSelection", &FeatureItemDebugger::clothesSelection)
        .Field("featureSelectionAnchor", &FeatureItemDebugger::featureSelectionAnchor)
        .Field("clothesSelectionAnchor", &FeatureItemDebugger::clothesSelectionAnchor)
        .Method("OnBack", &FeatureItemDebugger::OnBack)
        .Method("OnOK", &FeatureItemDebugger::OnOK);
    // These two components register their own members.
    DownLoadIconImage::Register();
    DownLoadSuit::Register();
}

}  // namespace EditorCells
