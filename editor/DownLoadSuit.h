#pragma once
// The suit cell's downloader of the clothes page: shows the suit's icon, downloads the suit as
// "<save name>.zip" into the feature bundle folder when the cell's download control is tapped, unpacks it into
// the folder "<save name>" there and deletes the zip, and puts the suit on the avatar when the cell is
// selected (hiding the hair for a "hidehair" suit, showing it for any other). The choice is stored under
// "<sex>suit" as "<URL list>,<bundle name>".
//
// A download ends as a success only once its zip has unpacked: a download that failed, or a zip that does
// not unpack, leaves neither zip nor folder behind, clears the running flag and puts the badge in its retry
// look. The cell listens for a lost network only while its own download runs.
#include <memory>
#include <string>

#include "assets/NetworkService.h"
#include "avatar/AssetType.h"
#include "editor/EditorSeams.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Texture.h"
#include "platform/ui/Graphics.h"

namespace Tavimo::UI {
class ThumbnailToggle;
}

class DownLoadSuit : public platform::Component, public EditorSeams::ISuitCellDownloader {
public:
    platform::Ref<platform::ui::RawImage> IconRawImage;
    std::string imageUrl;
    platform::Ref<platform::GameObject> DownLoadBtObj;
    platform::Ref<platform::GameObject> DownLoadBgObj;
    std::string last_version;
    std::string assetBundleUrlAll;
    std::string assetBundleName;
    std::string assetExtraInfo;
    platform::Ref<Tavimo::UI::ThumbnailToggle> _thumbnailToggle;
    bool isDownLoading = false;
    std::string assetBundleSaveName;
    std::string featureId;
    std::string suitClassifyType;

    static inline const std::string HIDE_HAIR = "hidehair";

    void Start() override;
    void OnDestroy() override;

    void StartDownImage();
    void DownLoadAssetBunldeWith();
    void AssetBunldeDownLoadResult(const Tavimo::NetWork::DownloadResultMap& result);
    void AssetBunldeLoadProgess(float progress);
    void NetWorkChange(int index);
    void UpdateBodyMeshWithType(Tavimo::Resources::AssetType type, Tavimo::Characters::Character* character) override;
    // A reply map of the image download: "ReqestResult" = "1" shows the cell as loaded.
    void DownLoadImageResult(const QFrame::StringMap& result);
    platform::Task UnzipSuit(float progress);
    void GetUpdateMesh(const std::string&) {}

    // The icon's file: feature bundle folder + decimal hash of the icon URL.
    std::string IconFilePath() const;
    // The suit's folder (feature bundle folder + save name); "" while there is no plain save name.
    std::string SuitFolderPath() const;
    // The downloaded zip (the folder's path + ".zip"); "" as above.
    std::string SuitZipPath() const;
    // Unpacks the downloaded zip into the suit folder and deletes the zip; on failure removes both. True when
    // the folder now holds the suit.
    bool UnzipDownloadedSuit();

    std::string SuitFeatureId() const override { return featureId; }
    std::string SuitBundleName() const override { return assetBundleName; }
    std::string SuitClassifyType() const override { return suitClassifyType; }

    static void Register();

private:
    void ComputeSaveName();
    void OnIconLoaded(std::shared_ptr<platform::Texture2D> texture);
    void ShowLoaded();
    void StopListeningForNetwork();
    void ShowIconNormalColor();
    int netToken_ = 0;
};
