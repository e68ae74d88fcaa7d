/*
 * Registers the component types of the asset layer and fills three FrameServices callbacks, so
 * calls made through them reach the pack cache, the texture cache and the search paths.
 */
#include "assets/AssetsBoot.h"

#include "assets/AssetUtils.h"
#include "assets/ManifestBoot.h"
#include "assets/ResLoader.h"
#include "assets/ResourceManager.h"
#include "assets/VersionCheck.h"
#include "frame/FrameServices.h"

namespace AssetsBoot {

void Register() {
    QFrame::ResourceManager::Register();
    QFrame::ResLoader::Register();
    VersionCheck::Register();
    ManifestBoot::Register();
    FrameServices::clearAssetPackCache = [](bool unloadAll) {
        QFrame::ResourceManager::ClearCache(unloadAll);
    };
    FrameServices::clearTextureCache = [] {
        // Looked up on each call, because the loader may not exist; then nothing is cleared.
        if (auto* loader = QFrame::ResLoader::instance()) loader->Clear();
    };
    FrameServices::addAssetSearchPath = [](const std::string& pattern, bool front) {
        return QFrame::AssetUtils::AddSearchPath(pattern, front);
    };
}

}  // namespace AssetsBoot
