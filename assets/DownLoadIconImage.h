#pragma once
// The item cell's downloader of the server-list grids: shows the item's icon (downloaded once, kept as a
// file named by the icon URL's hash in the feature bundle folder), offers the part pack's download while the
// pack is not on disk, downloads it through the queue when the download button is tapped, and applies the
// part to the avatar when the cell's toggle is switched on.
//
// A download ends as a success only on the queue's "saveSucces" result; any other result deletes what was
// saved under the save name, clears the running flag and puts the badge in its retry look, so the user can
// tap again. The cell listens for a lost network only while its own download runs.
//
// DownLoadAssetTypeBundle is the forwarder in front of the queue: each download gets a forwarder of its own,
// so cells that download at the same time each see only their own progress and result.
#include <functional>
#include <memory>
#include <string>

#include "assets/NetworkService.h"
#include "avatar/AssetType.h"
#include "platform/Object.h"
#include "platform/assets/Texture.h"
#include "platform/ui/Graphics.h"

namespace Tavimo::UI {
class ThumbnailToggle;
}
namespace Tavimo::Characters {
class Character;
}

class DownLoadAssetTypeBundle {
public:
    using ResultAction = std::function<void(const Tavimo::NetWork::DownloadResultMap&)>;
    using ProgessAction = std::function<void(float)>;

    ResultAction downLoadAssetTypeResultAction;
    ProgessAction downLoadAssetTypeProgessAction;

    // A new forwarder (kept as the latest in sInstance; never handed out again).
    static std::shared_ptr<DownLoadAssetTypeBundle> instance();
    static inline std::shared_ptr<DownLoadAssetTypeBundle> sInstance;

    // Stores the caller's callbacks and queues the download into the feature bundle folder (fulldose progress).
    void StartDownLoadAssetTyptBundle(const std::string& requestUrl, ResultAction HanderRequestResult,
                                      ProgessAction HanderRequestProgess, const std::string& assetBundleSaveName);
    void AssetBunldeLoadProgess(float progess);
    void AssetBunldeDownLoadResult(const Tavimo::NetWork::DownloadResultMap& RequestResultDic);

private:
    std::weak_ptr<DownLoadAssetTypeBundle> self_;
};

// The default icon of that sex for an editor cell: the one of the grid holding the cell (a feature page or a
// suit list), else the built-in one.
std::shared_ptr<platform::Texture2D> DefaultIconFor(const platform::Component& cell, Tavimo::Resources::Sex sex);

class DownLoadIconImage : public platform::Component {
public:
    platform::Ref<platform::ui::RawImage> IconRawImage;
    std::string imageUrl;
    std::string assetBundleUrlAll;
    std::string assetBundleName;
    std::string assetBundleSaveName;
    std::string last_version;
    std::string rs_version;
    std::string featureId;
    Tavimo::Resources::AssetType CurrentAssetType = Tavimo::Resources::AssetType::head;
    std::string isShowColorPanel;
    std::string assetBundleUrl;
    platform::Ref<platform::ui::Text> titleLb;
    std::string suitTypeId;
    platform::Ref<platform::GameObject> DownLoadBtObj;
    platform::Ref<platform::GameObject> DownLoadBgObj;
    platform::Ref<Tavimo::UI::ThumbnailToggle> _thumbnailToggle;
    bool isDownLoading = false;
    platform::Ref<Tavimo::Characters::Character> mCharacter;
    std::shared_ptr<platform::Texture2D> IconTexture2D;  // not used
    std::string imageName;                              // not used
    platform::Ref<platform::GameObject> StatusObj;       // not used

    void Start() override;
    void Update() override {}
    void OnDestroy() override;

    void StartDownImage();
    void DownLoadAssetBunldeWith();
    void UpdateBodyMeshWithType(Tavimo::Resources::AssetType currentType, Tavimo::Characters::Character* _character);
    void AssetBunldeLoadProgess(float progess);
    void AssetBunldeDownLoadResult(const Tavimo::NetWork::DownloadResultMap& resultDic);
    void NetWorkChange(int index);
    void showIconNormalColor();
    // A reply map of the image download: "ReqestResult" = "1" shows the cell as loaded.
    void DownLoadImageResult(const QFrame::StringMap& DownImgResultDic);
    void GetUpdateMesh(const std::string&) {}

    // The icon's file: feature bundle folder + decimal hash of the icon URL.
    std::string IconFilePath() const;
    static void Register();

private:
    void ComputeSaveName();
    void OnIconLoaded(std::shared_ptr<platform::Texture2D> texture);
    void ShowLoaded();
    void StopListeningForNetwork();
    int netToken_ = 0;
};
