/*
 * Drives a thumbnail cell and its download badge along two paths. On the manifest path Setup binds
 * the cell to an asset, OnLoaded picks the badge, and a tap runs OnClick, StartDownloadAsset,
 * DownloadAsset and OnAssetDownloaded in turn. On the other path SetUpToggle binds the toggle and
 * an outside downloader moves the badge through the public badge methods. Both share
 * HideResetDownloadUI for the closing look. The flag downloadingAsset belongs to the manifest path
 * alone: it blocks a second start and makes Update poll the progress.
 */
#include "editor/ThumbnailToggle.h"

#include <any>

#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/NetWorkCheck.h"
#include "platform/Log.h"
#include "platform/ui/RectTransform.h"

using Utils::AssetManagement::DownloadTask;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

namespace Tavimo::UI {

namespace {
void SetShown(platform::Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}
}  // namespace

void ThumbnailToggle::Start() {
    Icon::Start();
    if (!downloadButton) platform::Log::Error("Download button is missing!");
    if (!statusImage) platform::Log::Error("Status image is missing!");
    if (!downloadingSpriteBG) platform::Log::Error("Downloading sprite is missing!");
    if (!retrySprite) platform::Log::Error("Update sprite is missing!");
}

// Both subscriptions are dropped here, so neither the download task nor the toggle keeps a
// listener for a destroyed cell.
void ThumbnailToggle::OnDestroy() {
    Icon::OnDestroy();
    if (assetDownloadTask) assetDownloadTask->onDownloadComplete.Unsubscribe(assetDownloadToken_);
    assetDownloadToken_ = 0;
    UnsubscribeToggle();
}

// Cleared first, so a status image without children leaves null here rather than an image taken
// earlier.
void ThumbnailToggle::TakeDownloadingImage() {
    downloadingImage = nullptr;
    if (statusImage && statusImage->transform()->childCount() > 0)
        downloadingImage = statusImage->transform()->GetChild(0)->gameObject()->GetComponent<platform::ui::Image>();
}

// Dropping the old listener first keeps one listener per cell, however often Setup or SetUpToggle
// runs. The callback goes through a Ref and does nothing once the cell is gone.
void ThumbnailToggle::SubscribeToggle() {
    UnsubscribeToggle();
    if (!toggle) return;
    platform::Ref<ThumbnailToggle> self(this);
    toggleToken_ = toggle->onValueChanged.AddListener([self](bool isOn) {
        if (auto* t = self.get()) t->OnValueChanged(isOn);
    });
    subscribedToggle_ = toggle;
}

// Removes the listener from the toggle it was added to, which need not be the one now in the
// toggle field.
void ThumbnailToggle::UnsubscribeToggle() {
    if (auto* t = subscribedToggle_.get()) t->onValueChanged.RemoveListener(toggleToken_);
    subscribedToggle_ = nullptr;
    toggleToken_ = 0;
}

void ThumbnailToggle::Setup(const std::string& iconAssetID, platform::ui::ToggleGroup* parent, std::shared_ptr<IconLoadQueue> loadQueue) {
    Icon::Setup(iconAssetID, parent, std::move(loadQueue));
    // Must be set before IsAssetDownloaded below, whose base version looks up this ID.
    assetID = ManifestAssets::GetAssetID(iconAssetID);
    toggle = GetComponent<platform::ui::Toggle>();
    if (!toggle) platform::Log::Error("Toggle is missing!");
    if (!rawImage) platform::Log::Error("Feature image is missing!");
    TakeDownloadingImage();
    if (!downloadingImage) platform::Log::Error("Downloading image is missing!");
    SetShown(downloadingImage.get(), false);
    // Without a local thumbnail the status image stays hidden until OnLoaded reports success and
    // UpdateDownloadButton chooses the look.
    if (!ManifestAssets::HasLocalAsset(iconAssetID)) {
        SetShown(statusImage.get(), false);
    } else if (IsAssetDownloaded()) {
        if (rawImage) rawImage->color = platform::Color::white();
        SetShown(downloadButton.get(), false);
    }
    if (toggle) {
        toggle->SetGroup(parent);
        // On a first Setup the listener is not yet added, so restoring the selection does not run
        // OnValueChanged. That is why selectedToggle is set by hand on the next line.
        if (IsSelected()) toggle->SetIsOn(true);
        if (toggle->isOn) selectedToggle = this;
    }
    SubscribeToggle();
}

void ThumbnailToggle::OnLoaded(LoadTask* sender, bool success) {
    Icon::OnLoaded(sender, success);
    if (success) UpdateDownloadButton();
}

void ThumbnailToggle::UpdateIconTexture(LoadTask* task) {
    if (!rawImage) return;
    rawImage->texture = nullptr;
    if (!task) return;
    // The pointer form of any_cast gives null for another type instead of throwing, so such an
    // asset leaves the picture empty.
    if (auto* tex = std::any_cast<std::shared_ptr<platform::Texture2D>>(&task->asset)) rawImage->texture = *tex;
}

// Three cases: already local shows the plain picture, a download in progress puts the cell into
// the downloading look, and anything else offers the download.
void ThumbnailToggle::UpdateDownloadButton() {
    if (IsAssetDownloaded()) {
        if (rawImage) rawImage->color = platform::Color::white();
        SetShown(downloadButton.get(), false);
    } else if (auto task = ManifestAssets::GetDownloadTask(assetID); task && task->processing) {
        StartDownloadAsset();
    } else {
        SetShown(statusImage.get(), true);
    }
}

bool ThumbnailToggle::IsAssetDownloaded() { return ManifestAssets::GetLocalAssetMetaData(assetID).has_value(); }

// Looks at the thumbnail's metadata, not that of the asset behind it. With manifest version 4, a
// thumbnail of version 4 passes and one of version 5 fails; missing metadata fails too.
bool ThumbnailToggle::IsAvailableVersion() const {
    auto meta = ManifestAssets::GetLocalAssetMetaData(iconAssetID());
    return meta && meta->version <= ManifestAssets::AssetManifestVersion();
}

float ThumbnailToggle::assetDownloadProgress() const { return assetDownloadTask ? assetDownloadTask->progress : 0.0f; }

void ThumbnailToggle::Update() {
    if (downloadingAsset) UpdateDownloadProgress();
}

void ThumbnailToggle::UpdateDownloadProgress() {
    if (downloadingImage) downloadingImage->SetFillAmount(assetDownloadProgress());
}

// The checks run in order: thumbnail ready, version known to the manifest, network present. The
// first that fails ends the tap, so a too new thumbnail opens the update window even when offline.
void ThumbnailToggle::OnClick() {
    if (!iconReady) {
        Help::DebugLog("Thumbnail is not ready, click event blocked");
        return;
    }
    if (!IsAvailableVersion()) {
        if (auto* window = UpdateWindow::Find()) window->SetVisible(true);
        else platform::Log::Error("ThumbnailToggle::OnClick UpdateWindow is missing!");
        return;
    }
    if (NetWorkCheck::CurrentStatus() != 0) {
        StartDownloadAsset();
        return;
    }
    Help::DebugLog("[TIP] Network disconnected");
    HomeNative::_toast("Network disconnected.Check your network.");
}

void ThumbnailToggle::StartDownloadAsset() {
    if (downloadingAsset) return;
    // Set before DownloadAsset, which can finish within the call when it gets no task. Set
    // afterwards, the flag would stay true and block later taps.
    downloadingAsset = true;
    if (statusImage) {
        statusImage->sprite = downloadingSpriteBG;
        statusImage->SetFillAmount(1);
    }
    if (downloadingImage) {
        SetShown(downloadingImage.get(), true);
        // A nudge of the fill, alternately up and down, makes the engine redraw it.
        pingpongDelta = -pingpongDelta;
        // The sign flips at each start: the first moves the image by -0.00001, the second by
        // +0.00001, so the shifts cancel out instead of adding up.
        if (auto* rect = downloadingImage->rectTransform()) rect->anchoredPosition = rect->anchoredPosition + platform::Vector2{0, pingpongDelta};
    }
    DownloadAsset();
}

void ThumbnailToggle::DownloadAsset() {
    assetDownloadTask = ManifestAssets::DownloadAsset(assetID, MANIFEST_TIMEOUT);
    if (!assetDownloadTask) {
        // No task counts as success, so the badge closes at once instead of waiting for an event.
        OnAssetDownloaded(nullptr, true);
        return;
    }
    platform::Ref<ThumbnailToggle> self(this);
    assetDownloadToken_ = assetDownloadTask->onDownloadComplete.Subscribe([self](DownloadTask* sender, bool success) {
        if (auto* t = self.get()) t->OnAssetDownloaded(sender, success);
    });
}

// The task is released before the look changes, so from here assetDownloadProgress falls back to
// 0. Reached without a task, only the look is reset.
void ThumbnailToggle::OnAssetDownloaded(DownloadTask*, bool success) {
    if (assetDownloadTask) {
        assetDownloadTask->onDownloadComplete.Unsubscribe(assetDownloadToken_);
        assetDownloadTask.reset();
        assetDownloadToken_ = 0;
    }
    ResetDownloadUI(success);
}

void ThumbnailToggle::ResetDownloadUI(bool success) {
    // Stops the polling in Update and lets the next tap start a download again.
    downloadingAsset = false;
    HideResetDownloadUI(success);
}

// ---------------------------------------------------------------- the badge

void ThumbnailToggle::SetUpToggle() {
    toggle = GetComponent<platform::ui::Toggle>();
    if (toggle && toggle->isOn) selectedToggle = this;
    SubscribeToggle();
}

// Leaves downloadingAsset alone, so Update does not overwrite the fill that the outside downloader
// sets through SetProgess or SetProgessFill.
void ThumbnailToggle::ShowStartDownloadAsset() {
    TakeDownloadingImage();
    if (statusImage) {
        statusImage->sprite = downloadingSpriteBG;
        statusImage->SetFillAmount(1);
    }
    if (downloadingImage) {
        downloadingImage->sprite = downloadingSprite;
        SetShown(downloadingImage.get(), true);
    }
}

void ThumbnailToggle::SetProgess(float progess) {
    SetProgessFill(progess);
    if (progess == 1.0f) HideResetDownloadUI(true);
}

void ThumbnailToggle::SetProgessFill(float progess) {
    if (downloadingImage) downloadingImage->SetFillAmount(progess);
}

// After a failure the download button is left as it was and the picture is tinted, while the retry
// sprite shows at full fill.
void ThumbnailToggle::HideResetDownloadUI(bool success) {
    SetShown(downloadingImage.get(), false);
    if (statusImage) statusImage->SetFillAmount(1);
    if (success) {
        if (rawImage) rawImage->color = platform::Color::white();
        SetShown(downloadButton.get(), false);
    } else {
        if (rawImage) rawImage->color = DOWNLOAD_COLOR;
        if (statusImage) statusImage->sprite = retrySprite;
    }
}

// Unlike a failed download this leaves the picture's colour untouched.
void ThumbnailToggle::SetReTry() {
    SetShown(downloadingImage.get(), false);
    if (statusImage) {
        statusImage->SetFillAmount(0);
        statusImage->sprite = retrySprite;
    }
}

// ---------------------------------------------------------------- update window

UpdateWindow* UpdateWindow::Find() {
    if (auto* w = instance()) return w;
    // The true argument includes inactive objects, so a window that starts hidden is found as
    // well.
    return platform::FindObjectOfType<UpdateWindow>(true);
}

void UpdateWindow::SetVisible(bool visible) {
    gameObject()->SetActive(visible);
    platform::Transform* t = transform();
    // Direct children are switched one by one, because a child whose own flag is off would stay
    // hidden under an active parent.
    for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(visible);
}

void UpdateWindow::OnUpdateClick() {
    Help::DebugLog("OnUpdateClick invoked!");
    SetVisible(false);
    HomeNative::_unityDialogCallback("Go2AppStore");
}

}  // namespace Tavimo::UI
