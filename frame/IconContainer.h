#pragma once
// The thumbnail grid base: a container that makes one cell per thumbnail ID of its kind and loads at most one
// queued thumbnail per frame, and the cell base that downloads its thumbnail first when it is not on the
// device (retrying every RETRY_DELAY seconds while the cell is shown). Also the object pool's Spawn.
//
// The IDs, loads and downloads come from the manifest asset layer (Utils::AssetManagement::ManifestAssets);
// with nothing installed there the grids stay empty.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/ManifestAssets.h"
#include "frame/Singletons.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Selectable.h"

namespace Utils {

// Made copies of templates, reused once released. Spawn needs no pool in the scene: it makes one on first use.
class ObjectPool : public MonoSingleton<ObjectPool> {
public:
    // Component T on an instance of `prefab` at position zero with rotation zero: a released instance of that
    // template when there is one, else a new copy. Null (logged) when there is no template or it lacks T.
    template <class T>
    static T* Spawn(const std::shared_ptr<platform::GameObject>& prefab) {
        platform::Component* c = SpawnObject(prefab, [](platform::GameObject* g) -> platform::Component* { return g->GetComponent<T>(); });
        return dynamic_cast<T*>(c);
    }
    // Gives a spawned component's object back to its template's free list (deactivated).
    static void Release(platform::Component* spawned);

    std::map<const platform::Component*, std::weak_ptr<platform::GameObject>> mPrefabLookup;
    std::map<const platform::GameObject*, std::vector<platform::Ref<platform::Component>>> mObjectLookup;

    static void Register();

private:
    static ObjectPool* Pool();
    static platform::Component* SpawnObject(const std::shared_ptr<platform::GameObject>& prefab,
                                            platform::Component* (*pick)(platform::GameObject*));
};

}  // namespace Utils

namespace Tavimo::UI {

class Icon;
using IconLoadQueue = std::deque<platform::Ref<Icon>>;

class Icon : public platform::Component {
public:
    static constexpr float RETRY_DELAY = 3;
    static inline const platform::Color DOWNLOAD_COLOR{1, 1, 1, 1};

    platform::Ref<platform::ui::RawImage> rawImage;
    platform::Ref<platform::ui::Image> iconDownloadingImage;
    bool iconReady = false;
    std::shared_ptr<Utils::AssetManagement::DownloadTask> iconDownloadTask;
    std::shared_ptr<IconLoadQueue> iconLoadQueue;

    const std::string& iconAssetID() const { return iconAssetID_; }

    void Start() override;
    void OnDestroy() override;
    // Prepares the cell under the group's object and starts its load (asset on the device) or download.
    virtual void Setup(const std::string& iconAssetID, platform::ui::ToggleGroup* parent, std::shared_ptr<IconLoadQueue> loadQueue);
    // Hides the downloading picture, takes the ID and queues the cell for its load.
    virtual void Load(const std::string& assetID);
    virtual void OnLoaded(Utils::AssetManagement::LoadTask* sender, bool success);
    virtual void UpdateIconTexture(Utils::AssetManagement::LoadTask* task) = 0;
    virtual platform::Task StartDownload(std::string assetID, float delayInSec);
    virtual void OnDownloaded(Utils::AssetManagement::DownloadTask* sender, bool success);

protected:
    void UnsubscribeIconDownload();
    std::string iconAssetID_;
    int iconDownloadToken_ = 0;
};

// The container without its cell type. IconContainer<T> below is the one concrete grids derive from.
class IconContainerBase : public platform::Component {
public:
    std::shared_ptr<platform::GameObject> togglePrefab;  // template of a toggle cell
    std::shared_ptr<platform::GameObject> labelPrefab;   // template of a label cell
    platform::Ref<platform::ui::ToggleGroup> toggleGroup;
    std::vector<platform::Ref<platform::GameObject>> createdGameObjects;
    std::shared_ptr<IconLoadQueue> iconLoadQueue = std::make_shared<IconLoadQueue>();

    static inline const std::string LABEL_PREFIX = "ui/thumbnail_label/";

    virtual std::string thumbnailType() const = 0;
    void OnApplicationQuit() override { quittingFlag() = true; }
    void OnEnable() override { CreateIcons(); }
    void OnDisable() override;
    void Start() override;
    // Loads one queued thumbnail.
    void Update() override;
    virtual void CreateIcons();
    virtual void DestroyIcons();
    virtual platform::Task CreateIconsWithDelay();
    virtual std::shared_ptr<platform::GameObject> GetIconPrefab(const std::string& iconAssetID) const;
    void RecreateIcons();

protected:
    virtual bool& quittingFlag() = 0;
    // Whether a toggle template carries the grid's cell type.
    virtual bool IsCellTemplate(const platform::GameObject& prefab) const = 0;
};

template <class T>
class IconContainer : public IconContainerBase {
public:
    // One per cell type: set when the app quits, so the disables that follow destroy nothing.
    static inline bool quitting = false;

protected:
    bool& quittingFlag() override { return quitting; }
    bool IsCellTemplate(const platform::GameObject& prefab) const override { return prefab.GetComponent<T>() != nullptr; }
};

// Registers Utils.ObjectPool and the abstract bases "Tavimo.UI.Icon" and "Tavimo.UI.IconContainer" with their
// fields; concrete grids and cells register against these bases.
void RegisterIconTypes();

}  // namespace Tavimo::UI
