#pragma once
// Thumbnail toggle cells of the editor's grids: a toggle with a thumbnail and a download badge.
//
// Badge looks (all driven through the public operations, also by the item downloaders of the server-list
// grids): hidden -> download offered (status image and download button) -> downloading (fill rising) ->
// done (picture white, button hidden) or retry (retry sprite; fill 1 after a failed download, 0 after a lost
// network). A tap in the retry look downloads again.
//
// The manifest path (Setup, OnClick, DownloadAsset) goes through Utils::AssetManagement::ManifestAssets.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "avatar/AssetType.h"
#include "editor/EditorSeams.h"
#include "frame/IconContainer.h"
#include "frame/Singletons.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

class DownLoadIconImage;
namespace Tavimo::Characters {
class Character;
}

namespace Tavimo::UI {

class ThumbnailToggle : public Icon {
public:
    static constexpr float MANIFEST_TIMEOUT = 3;

    platform::Ref<platform::ui::Toggle> toggle;
    platform::Ref<platform::ui::Button> downloadButton;
    platform::Ref<platform::ui::Image> statusImage;
    platform::Ref<platform::ui::Image> downloadingImage;  // the image on the first child of statusImage
    std::shared_ptr<platform::ui::Sprite> downloadingSpriteBG;
    std::shared_ptr<platform::ui::Sprite> downloadingSprite;
    std::shared_ptr<platform::ui::Sprite> retrySprite;
    std::string assetID;
    bool downloadingAsset = false;
    std::shared_ptr<Utils::AssetManagement::DownloadTask> assetDownloadTask;
    std::string currentLoadAbPath;
    float pingpongDelta = 0.00001f;

    static inline platform::Ref<ThumbnailToggle> selectedToggle;

    void Start() override;
    void OnDestroy() override;
    void Setup(const std::string& iconAssetID, platform::ui::ToggleGroup* parent, std::shared_ptr<IconLoadQueue> loadQueue) override;
    void OnLoaded(Utils::AssetManagement::LoadTask* sender, bool success) override;
    void UpdateIconTexture(Utils::AssetManagement::LoadTask* task) override;

    virtual float assetDownloadProgress() const;
    void Update() override;
    virtual void UpdateDownloadProgress();
    virtual bool IsAssetDownloaded();
    virtual void OnClick();
    virtual void DownloadAsset();
    virtual void OnAssetDownloaded(Utils::AssetManagement::DownloadTask* sender, bool success);
    virtual void ResetDownloadUI(bool success);
    virtual bool IsSelected() = 0;
    virtual void OnValueChanged(bool isOn) = 0;

    void UpdateDownloadButton();
    bool IsAvailableVersion() const;
    void StartDownloadAsset();

    // ---- the badge, also driven by the item downloaders
    void SetUpToggle();
    void ShowStartDownloadAsset();
    // Fills the progress image; exactly 1.0 also closes the download look as a success.
    void SetProgess(float progess);
    // Fills the progress image without ever closing the look (for downloads whose end is told apart).
    void SetProgessFill(float progess);
    void HideResetDownloadUI(bool success);
    void SetReTry();

protected:
    void TakeDownloadingImage();
    void SubscribeToggle();
    void UnsubscribeToggle();
    int toggleToken_ = 0;
    platform::Ref<platform::ui::Toggle> subscribedToggle_;
    int assetDownloadToken_ = 0;
};

}  // namespace Tavimo::UI

namespace Tavimo::Resources {

// A label cell's asset of the manifest layer.
struct ThumbnailLabelAsset {
    static inline const std::string PREFIX = "ui/thumbnail_label/";
    std::shared_ptr<platform::ui::Sprite> sprite;
    std::vector<std::string> label;  // the first element is the caption
};

}  // namespace Tavimo::Resources

// A feature item cell: applies its item to the avatar when switched on.
class FeatureItemToggle : public Tavimo::UI::ThumbnailToggle {
public:
    platform::Ref<Tavimo::Characters::Character> character;
    platform::Ref<DownLoadIconImage> _DownLoadIconImage;
    Tavimo::Resources::AssetType currAssetType = Tavimo::Resources::AssetType::head;

    // The profile's selected item of the grid's feature is this cell's asset.
    bool IsSelected() override;
    void OnValueChanged(bool isOn) override;

private:
    Tavimo::Resources::AssetType GridType() const;
};

// A suit cell of the manifest layer: a top, a bottom and shoes downloaded as three assets.
class ClothesSuitToggle : public Tavimo::UI::ThumbnailToggle {
public:
    platform::Ref<Tavimo::Characters::Character> character;
    std::string top, bottom, shoe;
    bool allDownloadSuccess = true;
    std::vector<std::pair<std::shared_ptr<Utils::AssetManagement::DownloadTask>, int>> tasks;  // with their tokens
    platform::Ref<platform::Component> downLoadSuit;  // the cell's suit downloader (an EditorSeams::ISuitCellDownloader)

    static inline std::string selectedSuit;

    void OnDestroy() override;
    void OnLoaded(Utils::AssetManagement::LoadTask* sender, bool success) override;
    void UpdateIconTexture(Utils::AssetManagement::LoadTask* task) override;
    float assetDownloadProgress() const override;
    bool IsAssetDownloaded() override;
    void DownloadAsset() override;
    void OnAssetDownloaded(Utils::AssetManagement::DownloadTask* sender, bool success) override;
    bool IsSelected() override;
    void OnValueChanged(bool isOn) override;

private:
    EditorSeams::ISuitCellDownloader* Downloader() const;
    void DropTasks();
};

class FeatureItemGrid : public Tavimo::UI::IconContainer<FeatureItemToggle> {
public:
    Tavimo::Resources::AssetType assetType = Tavimo::Resources::AssetType::head;
    platform::Ref<platform::ui::ScrollRect> scroll;

    std::string thumbnailType() const override { return Tavimo::Resources::ToString(assetType); }
    void OnEnable() override;
};

class ClothesSuitGrid : public Tavimo::UI::IconContainer<ClothesSuitToggle> {
public:
    static inline const std::string THUMBNAIL_TYPE = "suit";
    std::string thumbnailType() const override { return THUMBNAIL_TYPE; }
};

// A non-toggle cell with a picture and a caption.
class ThumbnailLabel : public Tavimo::UI::Icon {
public:
    platform::Ref<platform::ui::Text> text;
    void UpdateIconTexture(Utils::AssetManagement::LoadTask* task) override;
};

namespace Tavimo::UI {

// Asks the user to update the app (a tap on an asset newer than the manifest).
class UpdateWindow : public Utils::MonoSingleton<UpdateWindow> {
public:
    // The remembered window, or a hidden one of the loaded scenes.
    static UpdateWindow* Find();
    void SetVisible(bool visible);
    void OnUpdateClick();
};

}  // namespace Tavimo::UI

// Developer screen: flips between the feature page and the clothes page.
class FeatureItemDebugger : public platform::Component {
public:
    Tavimo::Resources::Sex sex = Tavimo::Resources::Sex::female;
    platform::Ref<platform::GameObject> featureSelection;
    platform::Ref<platform::GameObject> clothesSelection;
    platform::Ref<platform::Transform> featureSelectionAnchor;
    platform::Ref<platform::Transform> clothesSelectionAnchor;

    void Start() override;
    void OnBack();
    void OnOK();

private:
    void PlaceAvatar(platform::Transform* anchor);
};

namespace EditorCells {
// Registers the cell, grid and window types (after the frame's icon bases).
void Register();
}
