#pragma once
// What the editor's cells need of the pages that hold them and of the suit cell's downloader, as small
// interfaces. The page components implement them beside platform::Component; a cell finds them with
// GetComponentInParent / GetComponent (which cast across to the interface).
#include <memory>
#include <string>

#include "avatar/AssetType.h"
#include "platform/Object.h"

namespace platform {
class Texture2D;
}
namespace Tavimo::Characters {
class Character;
}

namespace EditorSeams {

// The item grid of one feature page (FeatureItemInit).
class IFeatureItemGrid {
public:
    virtual ~IFeatureItemGrid() = default;
    // The page's input mask, shown by a cell while its part loads; may be null.
    virtual platform::GameObject* MaskObject() const = 0;
    virtual Tavimo::Resources::AssetType GridAssetType() const = 0;
    // Shows or hides the eyeball / glass colour panel by the cell's colour flag ("1" shows).
    virtual void ShowEyeBallOrGlassColorSelectPanel(const std::string& isShowColor) = 0;
    // The icon that default items show for that sex; may be null.
    virtual std::shared_ptr<platform::Texture2D> DefaultIcon(Tavimo::Resources::Sex sex) const = 0;
};

// The suit grid of the clothes page (SuitItemInit, SuitItemData).
class ISuitItemGrid {
public:
    virtual ~ISuitItemGrid() = default;
    virtual platform::GameObject* MaskObject() const = 0;
    virtual std::shared_ptr<platform::Texture2D> DefaultIcon(Tavimo::Resources::Sex sex) const = 0;
};

// The downloader on a suit cell (DownLoadSuit).
class ISuitCellDownloader {
public:
    virtual ~ISuitCellDownloader() = default;
    virtual std::string SuitFeatureId() const = 0;
    virtual std::string SuitBundleName() const = 0;
    virtual std::string SuitClassifyType() const = 0;
    // Puts the suit on the avatar (nothing when the suit is not on the device).
    virtual void UpdateBodyMeshWithType(Tavimo::Resources::AssetType type, Tavimo::Characters::Character* character) = 0;
};

// The suit panel of the clothes page (SuitItemPlane): whether its item list is shown, and closing it.
class ISuitPanel {
public:
    virtual ~ISuitPanel() = default;
    virtual bool IsShowItem() const = 0;
    virtual void back() = 0;
};

}  // namespace EditorSeams
