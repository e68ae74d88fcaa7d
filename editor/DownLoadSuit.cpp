/*
 * Runs one suit cell: it shows the suit's icon, tells whether the suit is on the device, downloads
 * and unpacks it, and dresses the character in it. A folder under the save name is what counts as
 * having the suit; ShowLoaded hides the download button when it finds one, and
 * UpdateBodyMeshWithType reads that button to decide whether the suit can be worn. The flow is
 * StartDownImage, DownLoadAssetBunldeWith, then AssetBunldeDownLoadResult, which unpacks the zip.
 * The suit paths need assetBundleSaveName, so ComputeSaveName has to run before them.
 */
#include "editor/DownLoadSuit.h"

#include <algorithm>

#include "assets/CellDownload.h"
#include "assets/DownLoadIconImage.h"
#include "assets/ResLoader.h"
#include "avatar/AvatarRecords.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "editor/ThumbnailToggle.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/NetWorkCheck.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

#include <filesystem>

using Tavimo::NetWork::DownloadResultMap;
using Tavimo::NetWork::NetworkService;
using Tavimo::Resources::AssetType;
using Tavimo::Resources::CharacterProfile;
using Tavimo::Resources::Sex;

namespace {

// A missing object counts as hidden, so UpdateBodyMeshWithType treats a cell without a download
// button as having its suit.
bool Shown(const platform::Ref<platform::GameObject>& g) { return g && g->activeSelf(); }
void SetShown(const platform::Ref<platform::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

void DownLoadSuit::Register() {
    platform::TypeRegistry::Register<DownLoadSuit>("DownLoadSuit")
        .Field("IconRawImage", &DownLoadSuit::IconRawImage)
        .Field("imageUrl", &DownLoadSuit::imageUrl)
        .Field("DownLoadBtObj", &DownLoadSuit::DownLoadBtObj)
        .Field("DownLoadBgObj", &DownLoadSuit::DownLoadBgObj)
        .Field("last_version", &DownLoadSuit::last_version)
        .Field("assetBundleUrlAll", &DownLoadSuit::assetBundleUrlAll)
        .Field("assetBundleName", &DownLoadSuit::assetBundleName)
        .Field("assetExtraInfo", &DownLoadSuit::assetExtraInfo)
        .Field("featureId", &DownLoadSuit::featureId)
        .Field("suitClassifyType", &DownLoadSuit::suitClassifyType)
        .Method("StartDownImage", &DownLoadSuit::StartDownImage)
        .Method("DownLoadAssetBunldeWith", &DownLoadSuit::DownLoadAssetBunldeWith);
}

void DownLoadSuit::Start() {
    _thumbnailToggle = GetComponent<Tavimo::UI::ThumbnailToggle>();
    if (auto* t = _thumbnailToggle.get()) t->SetUpToggle();
    isDownLoading = false;
}

// The network listener must not outlive the cell it calls.
void DownLoadSuit::OnDestroy() { StopListeningForNetwork(); }

void DownLoadSuit::StopListeningForNetwork() { CellDownload::StopListening(netToken_); }

void DownLoadSuit::ComputeSaveName() {
    // Default bundles keep their plain name; others get one made from the bundle URL and the name.
    // An empty result makes both suit paths empty, which stops download and unpacking.
    assetBundleSaveName = Help::IsDefaultBundleName(assetBundleName)
                              ? assetBundleName
                              : Help::GetItemResSaveNameWith(Help::GetCurrentPlanfromAssetsBundleUrl(assetBundleUrlAll), assetBundleName);
}

std::string DownLoadSuit::IconFilePath() const {
    // Without a bundle folder the icon is shown but not kept.
    const std::string folder = Help::GetBodyABSaveFolder();
    // The file is named by a hash of the URL, so a changed URL leads to a new file instead of the
    // old picture.
    return folder.empty() ? "" : folder + Help::StringToHashCode(imageUrl);
}

std::string DownLoadSuit::SuitFolderPath() const {
    return assetBundleSaveName.empty() ? "" : Help::GetBundleFilePath(assetBundleSaveName);
}

std::string DownLoadSuit::SuitZipPath() const {
    return assetBundleSaveName.empty() ? "" : Help::GetBundleFilePath(assetBundleSaveName + ".zip");
}

void DownLoadSuit::ShowIconNormalColor() {
    if (IconRawImage) IconRawImage->color = Help::NORMAL_COLOR;
}

void DownLoadSuit::StartDownImage() {
    if (!IconRawImage || imageUrl.empty()) return;
    const auto& defaults = Help::DEFULT_IMAGE_ICON_NAME;
    // A default name needs neither loader nor download, so placeholder and button both go. This
    // path leaves the save name uncomputed; UpdateBodyMeshWithType makes up for that.
    if (std::find(defaults.begin(), defaults.end(), assetBundleName) != defaults.end()) {
        // The icon of the list that holds the cell (either suit view), else the built-in one.
        auto icon = DefaultIconFor(*this, CharacterProfile::instance().sex);
        IconRawImage->texture = icon;
        if (icon) icon->wrapMode = platform::TextureWrapMode::Clamp;
        SetShown(DownLoadBgObj, false);
        SetShown(DownLoadBtObj, false);
        return;
    }
    auto* loader = QFrame::ResLoader::instance();
    if (!loader) {
        platform::Log::Error("DownLoadSuit::StartDownImage ResLoader is missing!");
        return;
    }
    // The cell may be destroyed while the texture loads; the Ref then gives null and the result is
    // dropped. A failed load leaves the placeholder as it is, and a shown placeholder blocks the
    // download.
    platform::Ref<DownLoadSuit> self(this);
    loader->LoadTexture(imageUrl, IconFilePath(), [self](std::shared_ptr<platform::Texture2D> texture) {
        if (!texture) {
            Help::DebugLog("图片下载失败！");
            return;
        }
        if (DownLoadSuit* cell = self.get()) cell->OnIconLoaded(std::move(texture));
    });
}

void DownLoadSuit::OnIconLoaded(std::shared_ptr<platform::Texture2D> texture) {
    texture->wrapMode = platform::TextureWrapMode::Clamp;
    if (IconRawImage) {
        IconRawImage->texture = texture;
        IconRawImage->SetEnabled(true);
        IconRawImage->gameObject()->SetActive(true);
    }
    ShowLoaded();
}

void DownLoadSuit::ShowLoaded() {
    // The button is shown first and taken away again when the folder is found, so a cell whose
    // suit has since been removed offers the download again.
    SetShown(DownLoadBtObj, true);
    SetShown(DownLoadBgObj, false);
    ComputeSaveName();
    if (IsFolder(SuitFolderPath())) {
        SetShown(DownLoadBtObj, false);
        ShowIconNormalColor();
        // Fetched here too, so this step does not rely on Start having run.
        _thumbnailToggle = GetComponent<Tavimo::UI::ThumbnailToggle>();
        if (auto* t = _thumbnailToggle.get()) t->currentLoadAbPath = assetBundleName;
    }
}

void DownLoadSuit::DownLoadImageResult(const QFrame::StringMap& result) {
    auto it = result.find("ReqestResult");
    if (it != result.end() && it->second == "1") ShowLoaded();
    else Help::DebugLog("start load 图片加载失败！-----222222");
}

void DownLoadSuit::DownLoadAssetBunldeWith() {
    if (Help::ShowResVersionNotMatch(last_version) == 1 || Shown(DownLoadBgObj)) return;
    if (!Help::checkNetworkReachability()) {
        HomeNative::_toast("Network disconnected.Check your network.");
        return;
    }
    if (isDownLoading || assetBundleName.empty() || assetBundleUrlAll.empty()) return;
    ComputeSaveName();
    if (SuitZipPath().empty()) {
        platform::Log::Error("DownLoadSuit no plain save name for '" + assetBundleName + "', not downloaded");
        return;
    }
    // The cell's look changes only after the checks above, so a refused tap leaves it as it was.
    if (auto* t = _thumbnailToggle.get()) {
        t->ShowStartDownloadAsset();
        t->currentLoadAbPath = assetBundleName;
    }
    CellDownload::Start(*this, netToken_, assetBundleSaveName + ".zip");
}

bool DownLoadSuit::UnzipDownloadedSuit() {
    const std::string zip = SuitZipPath(), folder = SuitFolderPath();
    if (zip.empty() || folder.empty()) return false;
    // Success takes both the return code 1 and a folder really there. The zip goes either way:
    // with save name "a", "a.zip" is unpacked into folder "a" and then deleted.
    const bool unpacked = Help::Unzip(zip, folder) == 1 && IsFolder(folder);
    Help::DelAssetBundleWithSaveName(assetBundleSaveName + ".zip");
    if (!unpacked) {
        // A folder that is there counts as a suit on the device: none may stay from a bad archive.
        Help::DelAssetBundleWithSaveName(assetBundleSaveName);
        platform::Log::Error("DownLoadSuit " + assetBundleName + ": the downloaded suit did not unpack, removed");
    }
    return unpacked;
}

void DownLoadSuit::AssetBunldeDownLoadResult(const DownloadResultMap& result) {
    // Listening ends and the flag clears on failure as well, so the user can tap again.
    StopListeningForNetwork();
    isDownLoading = false;
    if (result.Get(Help::RESULT) == Help::SUCCES) {
        // A zip that arrives but does not unpack falls through to the reset at the end, like a
        // failed download.
        if (UnzipDownloadedSuit()) {
            SetShown(DownLoadBtObj, false);
            ShowIconNormalColor();
            if (auto* t = _thumbnailToggle.get()) t->SetProgess(1.0f);
            return;
        }
    } else if (result.Has(Help::SAVE_BUNDLE_NAME)) {
        const std::string saved = result.Get(Help::SAVE_BUNDLE_NAME);
        const std::string file = Help::GetBundleFilePath(saved);
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link whose target is gone is found and
        // deleted too.
        if (!file.empty() && std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
            Help::DelAssetBundleWithSaveName(saved);
            Help::DebugLog("zip lib ----------- 删除坏的资源文件");
        }
    }
    if (auto* t = _thumbnailToggle.get()) t->HideResetDownloadUI(false);
}

void DownLoadSuit::AssetBunldeLoadProgess(float progress) {
    // The fill follows the bytes; the cell closes only once the zip has unpacked.
    if (auto* t = _thumbnailToggle.get()) t->SetProgessFill(progress);
}

void DownLoadSuit::NetWorkChange(int index) {
    Help::DebugLog("DownLoadSuit::NetWorkChange " + assetBundleName + " status " + std::to_string(index));
    if (index != 0) return;
    isDownLoading = false;
    StopListeningForNetwork();
    if (auto* t = _thumbnailToggle.get()) t->SetReTry();
    NetworkService::CancalRequest();
}

platform::Task DownLoadSuit::UnzipSuit(float progress) {
    // Unlike AssetBunldeDownLoadResult, this waits half a second after unpacking before the cell
    // is shown as done. The bar ends at 1 whatever value was passed in.
    if (!UnzipDownloadedSuit()) {
        if (auto* t = _thumbnailToggle.get()) t->HideResetDownloadUI(false);
        co_return;
    }
    progress = 1;
    co_await platform::WaitSeconds(0.5);
    if (auto* t = _thumbnailToggle.get()) t->SetProgess(progress);
}

void DownLoadSuit::UpdateBodyMeshWithType(AssetType type, Tavimo::Characters::Character* character) {
    Help::DebugLog("DownLoadSuit::UpdateBodyMeshWithType icon " + IconFilePath());
    // A shown button means the suit is not on the device, so the character, hair included, must
    // stay as it is.
    if (Shown(DownLoadBtObj)) return;
    // Set for each suit, not just when hiding, so hair hidden by one suit comes back with the
    // next.
    if (character && character->characterHair) character->characterHair->SetActive(assetExtraInfo != HIDE_HAIR);
    if (assetBundleSaveName.empty()) ComputeSaveName();
    const Sex sex = CharacterProfile::instance().sex;
    const std::string sexName = Tavimo::Resources::ToString(sex);
    BodyTypeData data;
    data._assetType = type;
    data._character = character;
    data._assetBundleName = assetBundleName;
    data._assetBundleSaveName = assetBundleSaveName;
    data._sex = sexName;
    // The colour is looked up as suit, whatever type was passed in.
    data._color = Help::GetTypeColor(AssetType::suit, sex, character);
    StartCoroutine(Help::StartAssembleCharacter(std::move(data)));
    // Stores the URL and name, joined by a comma, for this sex and type without waiting for the
    // coroutine, which may still be assembling the character.
    Help::SaveInitAssets(assetBundleUrlAll + "," + assetBundleName, sexName, type);
}
