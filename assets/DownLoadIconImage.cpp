/*
 * Runs one item cell: shows its icon, finds out whether its pack is on disk, downloads the pack
 * and puts it on the character. StartDownImage leads through the texture loader to ShowLoaded,
 * which works out the save name and hides the download button when the file exists.
 * DownLoadAssetBunldeWith starts the download through CellDownload::Start and a forwarder, and the
 * answer comes back in AssetBunldeDownLoadResult or, when the network goes, NetWorkChange. The
 * button is shared state: while it is visible, UpdateBodyMeshWithType does nothing.
 */
#include "assets/DownLoadIconImage.h"

#include <algorithm>

#include "assets/CellDownload.h"
#include "assets/ResLoader.h"
#include "avatar/AvatarRecords.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "editor/EditorSeams.h"
#include "editor/ThumbnailToggle.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/NetWorkCheck.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"

using Tavimo::NetWork::DownloadResultMap;
using Tavimo::NetWork::NetworkService;
using Tavimo::Resources::AssetType;
using Tavimo::Resources::CharacterProfile;
using Tavimo::Resources::Sex;

// ---------------------------------------------------------------- forwarder

std::shared_ptr<DownLoadAssetTypeBundle> DownLoadAssetTypeBundle::instance() {
    // Each call makes a new forwarder, so two downloads started one after the other do not
    // overwrite each other's callbacks.
    auto forwarder = std::make_shared<DownLoadAssetTypeBundle>();
    // Lets the forwarder hand out owning references to itself later; StartDownLoadAssetTyptBundle
    // locks it to keep the object alive.
    forwarder->self_ = forwarder;
    sInstance = forwarder;
    return forwarder;
}

void DownLoadAssetTypeBundle::StartDownLoadAssetTyptBundle(const std::string& requestUrl, ResultAction HanderRequestResult,
                                                          ProgessAction HanderRequestProgess, const std::string& assetBundleSaveName) {
    // Stored before the request is made, because a refused download answers at once through these
    // members.
    downLoadAssetTypeResultAction = std::move(HanderRequestResult);
    downLoadAssetTypeProgessAction = std::move(HanderRequestProgess);
    Tavimo::NetWork::SaveResultAction onResult;
    Tavimo::NetWork::DownloadProgressAction onProgress;
    if (auto self = self_.lock()) {
        // The queue's callbacks own the forwarder until the download ends or is cancelled.
        onResult = [self](const DownloadResultMap& m) { self->AssetBunldeDownLoadResult(m); };
        onProgress = [self](float p) { self->AssetBunldeLoadProgess(p); };
    } else {
        // A forwarder not made by instance() may be gone before the queue answers: hand on copies.
        onResult = downLoadAssetTypeResultAction;
        onProgress = downLoadAssetTypeProgessAction;
    }
    NetworkService::DownloadFileForAsset(requestUrl, {}, std::move(onResult), std::move(onProgress),
                                         Tavimo::NetWork::ProgessType::fulldose, Help::GetBodyABSaveFolder(), assetBundleSaveName);
}

void DownLoadAssetTypeBundle::AssetBunldeLoadProgess(float progess) {
    if (downLoadAssetTypeProgessAction) downLoadAssetTypeProgessAction(progess);
}

void DownLoadAssetTypeBundle::AssetBunldeDownLoadResult(const DownloadResultMap& RequestResultDic) {
    if (downLoadAssetTypeResultAction) downLoadAssetTypeResultAction(RequestResultDic);
}

// ---------------------------------------------------------------- cell

namespace {

// A missing object counts as hidden, so a cell without a download button is treated as having its
// pack.
bool Shown(const platform::Ref<platform::GameObject>& g) { return g && g->activeSelf(); }
void SetShown(const platform::Ref<platform::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}
bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::shared_ptr<platform::Texture2D> DefaultIconFor(const platform::Component& cell, Sex sex) {
    // The search for the page's grid starts at the parent; a cell without one starts at itself.
    platform::Transform* parent = cell.transform()->parent();
    platform::GameObject* from = parent ? parent->gameObject() : cell.gameObject();
    // The feature grid is asked before the suit grid, and a grid that has no icon for this sex
    // lets the search go on.
    if (auto* grid = from->GetComponentInParent<EditorSeams::IFeatureItemGrid>())
        if (auto icon = grid->DefaultIcon(sex)) return icon;
    if (auto* grid = from->GetComponentInParent<EditorSeams::ISuitItemGrid>())
        if (auto icon = grid->DefaultIcon(sex)) return icon;
    // The built-in default icons, when the page gives none.
    return platform::Resources::Load<platform::Texture2D>(std::string("Icons/") + (sex == Sex::male ? "male" : "female") + "_defaultIcon");
}

void DownLoadIconImage::Register() {
    platform::TypeRegistry::Register<DownLoadIconImage>("DownLoadIconImage")
        .Field("IconRawImage", &DownLoadIconImage::IconRawImage)
        .Field("imageUrl", &DownLoadIconImage::imageUrl)
        .Field("assetBundleUrlAll", &DownLoadIconImage::assetBundleUrlAll)
        .Field("assetBundleName", &DownLoadIconImage::assetBundleName)
        .Field("last_version", &DownLoadIconImage::last_version)
        .Field("rs_version", &DownLoadIconImage::rs_version)
        .Field("featureId", &DownLoadIconImage::featureId)
        .Field("CurrentAssetType", &DownLoadIconImage::CurrentAssetType)
        .Field("isShowColorPanel", &DownLoadIconImage::isShowColorPanel)
        .Field("assetBundleUrl", &DownLoadIconImage::assetBundleUrl)
        .Field("titleLb", &DownLoadIconImage::titleLb)
        .Field("suitTypeId", &DownLoadIconImage::suitTypeId)
        .Field("DownLoadBtObj", &DownLoadIconImage::DownLoadBtObj)
        .Field("DownLoadBgObj", &DownLoadIconImage::DownLoadBgObj)
        .Field("StatusObj", &DownLoadIconImage::StatusObj)
        .Method("StartDownImage", &DownLoadIconImage::StartDownImage)
        .Method("DownLoadAssetBunldeWith", &DownLoadIconImage::DownLoadAssetBunldeWith)
        .Method("showIconNormalColor", &DownLoadIconImage::showIconNormalColor);
}

void DownLoadIconImage::ComputeSaveName() {
    assetBundleSaveName = Help::GetItemResSaveNameWith(Help::GetCurrentPlanfromAssetsBundleUrl(assetBundleUrlAll), assetBundleName);
}

void DownLoadIconImage::Start() {
    _thumbnailToggle = GetComponent<Tavimo::UI::ThumbnailToggle>();
    if (auto* t = _thumbnailToggle.get()) t->SetUpToggle();
    isDownLoading = false;
    // Cells without a pack URL, such as titles, keep an empty save name.
    if (!assetBundleUrlAll.empty()) ComputeSaveName();
}

// A running download is not cancelled here; its callbacks hold the cell weakly and find it gone.
void DownLoadIconImage::OnDestroy() { StopListeningForNetwork(); }

void DownLoadIconImage::StopListeningForNetwork() { CellDownload::StopListening(netToken_); }

std::string DownLoadIconImage::IconFilePath() const {
    // Without a bundle folder the icon is shown but not kept.
    const std::string folder = Help::GetBodyABSaveFolder();
    // The file name comes from the URL, so the same URL maps to the same file and a changed URL to
    // another.
    return folder.empty() ? "" : folder + Help::StringToHashCode(imageUrl);
}

void DownLoadIconImage::StartDownImage() {
    if (!IconRawImage || imageUrl.empty()) return;
    // Items with a built-in icon have nothing to fetch, so both download objects are hidden and
    // the texture loader is not asked.
    if (Contains(Help::DEFULT_IMAGE_ICON_NAME, assetBundleName)) {
        auto icon = DefaultIconFor(*this, CharacterProfile::instance().sex);
        IconRawImage->texture = icon;
        // The default icon can be missing, so it is tested before its wrap mode is set.
        if (icon) icon->wrapMode = platform::TextureWrapMode::Clamp;
        SetShown(DownLoadBgObj, false);
        SetShown(DownLoadBtObj, false);
        return;
    }
    auto* loader = QFrame::ResLoader::instance();
    if (!loader) {
        platform::Log::Error("DownLoadIconImage::StartDownImage ResLoader is missing!");
        return;
    }
    // The texture can arrive after the cell was destroyed, so the callback holds it weakly and
    // checks before touching it.
    platform::Ref<DownLoadIconImage> self(this);
    loader->LoadTexture(imageUrl, IconFilePath(), [self](std::shared_ptr<platform::Texture2D> texture) {
        if (!texture) {
            Help::DebugLog("图片下载失败！");
            return;
        }
        DownLoadIconImage* cell = self.get();
        if (!cell) {
            Help::DebugLog("回调的时候物体 已经被销毁了");
            return;
        }
        cell->OnIconLoaded(std::move(texture));
    });
}

void DownLoadIconImage::OnIconLoaded(std::shared_ptr<platform::Texture2D> texture) {
    if (IconRawImage) {
        IconRawImage->texture = texture;
        IconRawImage->SetEnabled(true);
        IconRawImage->gameObject()->SetActive(true);
    }
    // The texture must not be null here; the callback in StartDownImage has already turned that
    // case away.
    texture->wrapMode = platform::TextureWrapMode::Clamp;
    ShowLoaded();
}

void DownLoadIconImage::ShowLoaded() {
    // Starts from the state "not downloaded"; the button is hidden again below once the pack file
    // is found.
    SetShown(DownLoadBtObj, true);
    SetShown(DownLoadBgObj, false);
    Help::DebugLog("图片加载成功！");
    ComputeSaveName();
    // Default bundles are stored under their plain name. DownLoadAssetBunldeWith makes the same
    // replacement, and the two must agree, or a downloaded pack would not be found here.
    if (Help::IsDefaultBundleName(assetBundleName)) assetBundleSaveName = assetBundleName;
    // A title cell has no pack, so no save name: nothing to look for.
    const std::string file = assetBundleSaveName.empty() ? "" : Help::GetBundleFilePath(assetBundleSaveName);
    if (!file.empty() && Help::HaveFileExistsWithPath(file)) {
        SetShown(DownLoadBtObj, false);
        showIconNormalColor();
        // Fetched again, so this step does not depend on Start having run.
        _thumbnailToggle = GetComponent<Tavimo::UI::ThumbnailToggle>();
        if (auto* t = _thumbnailToggle.get()) t->currentLoadAbPath = assetBundleName;
    }
}

void DownLoadIconImage::DownLoadImageResult(const QFrame::StringMap& DownImgResultDic) {
    auto it = DownImgResultDic.find("ReqestResult");
    // The key's spelling is part of the contract with the sender; a missing key counts as a
    // failure, like a value other than "1".
    if (it != DownImgResultDic.end() && it->second == "1") ShowLoaded();
    else Help::DebugLog("图片下载失败！");
}

void DownLoadIconImage::showIconNormalColor() {
    if (IconRawImage) IconRawImage->color = Help::NORMAL_COLOR;
}

void DownLoadIconImage::DownLoadAssetBunldeWith() {
    // The background object is hidden once the icon has loaded, so while it still shows a tap does
    // nothing.
    if (Help::ShowResVersionNotMatch(last_version) == 1 || Shown(DownLoadBgObj)) return;
    if (!Help::checkNetworkReachability()) {
        HomeNative::_toast("Network disconnected.Check your network.");
        return;
    }
    // The flag stops a second tap from queuing the same pack again while the first request runs.
    if (isDownLoading || assetBundleName.empty() || assetBundleUrlAll.empty()) return;
    ComputeSaveName();
    if (Help::IsDefaultBundleName(assetBundleName)) assetBundleSaveName = assetBundleName;
    // The toggle has to change before the download starts: a refused request answers at once, and
    // its failure display would otherwise be overwritten by the started one.
    if (auto* t = _thumbnailToggle.get()) {
        t->ShowStartDownloadAsset();
        t->currentLoadAbPath = assetBundleName;
    }
    CellDownload::Start(*this, netToken_, assetBundleSaveName);
}

void DownLoadIconImage::AssetBunldeLoadProgess(float progess) {
    // The fill follows the bytes; only the result tells whether they were the pack.
    if (auto* t = _thumbnailToggle.get()) t->SetProgessFill(progess);
}

void DownLoadIconImage::AssetBunldeDownLoadResult(const DownloadResultMap& resultDic) {
    // Dropped first in both outcomes, so a network change after the end no longer cancels requests
    // on behalf of this cell.
    StopListeningForNetwork();
    isDownLoading = false;
    if (resultDic.Get(Help::RESULT) == Help::SUCCES) {
        SetShown(DownLoadBtObj, false);
        showIconNormalColor();
        if (auto* t = _thumbnailToggle.get()) t->SetProgess(1.0f);
        return;
    }
    // A failed download can leave a file behind. ShowLoaded tests only that the file exists, so
    // without this deletion the broken pack would pass for a downloaded one.
    if (resultDic.Has(Help::SAVE_BUNDLE_NAME)) {
        const std::string file = Help::GetBundleFilePath(resultDic.Get(Help::SAVE_BUNDLE_NAME));
        if (!file.empty() && Help::HaveFileExistsWithPath(file)) {
            Help::DelAssetBundleWithSaveName(resultDic.Get(Help::SAVE_BUNDLE_NAME));
            Help::DebugLog("删除坏的资源文件");
        }
    }
    if (auto* t = _thumbnailToggle.get()) t->HideResetDownloadUI(false);
}

void DownLoadIconImage::NetWorkChange(int index) {
    Help::DebugLog("DownLoadIconImage::NetWorkChange " + assetBundleName + " status " + std::to_string(index));
    // Index 0 is the loss of the network; other states leave the download running.
    if (index != 0) return;
    // The flag and the listener are cleared before the cancel, so the cell can retry even if the
    // cancelled request sends no result.
    isDownLoading = false;
    StopListeningForNetwork();
    if (auto* t = _thumbnailToggle.get()) t->SetReTry();
    NetworkService::CancalRequest();
}

void DownLoadIconImage::UpdateBodyMeshWithType(AssetType currentType, Tavimo::Characters::Character* _character) {
    // A visible button means the pack is not on disk, so there is nothing to put on yet.
    if (Shown(DownLoadBtObj)) return;
    mCharacter = _character;
    const Sex sex = CharacterProfile::instance().sex;
    const std::string sexName = Tavimo::Resources::ToString(sex);
    BodyTypeData data;
    data._assetType = currentType;
    data._character = _character;
    data._assetBundleName = assetBundleName;
    data._assetBundleSaveName = assetBundleSaveName;
    data._sex = sexName;
    data._color = Help::GetTypeColor(currentType, sex, _character);
    // The record is moved into the coroutine, which then works on its own copy of the names even
    // if the cell's fields change meanwhile.
    StartCoroutine(Help::StartAssembleCharacter(std::move(data)));
    // Saved without waiting for the assembly to finish; URL and bundle name go in as one text, as
    // in "url,name".
    Help::SaveInitAssets(assetBundleUrlAll + "," + assetBundleName, sexName, currentType);
}
