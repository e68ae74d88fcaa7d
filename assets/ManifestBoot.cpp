/*
 * Fills the function slots through which avatar, profile, thumbnail and image taker code reaches
 * the manifest layer, after registering the component types that answer them. The lambdas capture
 * nothing and find the live component through instance() at the moment of the call, so filling a
 * slot needs no component to exist and no slot can hold a pointer to a destroyed one. Most
 * requests pass through the ResourceManager facade, while downloads, metadata and the manifest
 * version go straight to the downloader or loader.
 */
#include "assets/ManifestBoot.h"

#include "assets/AssetDownloader.h"
#include "assets/AssetLoader.h"
#include "assets/DownloadManager.h"
#include "assets/ManifestDownloadingWindow.h"
#include "assets/ManifestResourceManager.h"
#include "avatar/CharacterProfile.h"
#include "avatar/FeatureUpdater.h"
#include "frame/FileUtility.h"
#include "frame/ManifestAssets.h"
#include "media/ImageTaker.h"
#include "platform/App.h"

namespace ManifestBoot {

namespace {

using Tavimo::Resources::ResourceManager;
using Utils::AssetManagement::AssetDownloader;
using Utils::AssetManagement::AssetLoader;
using Utils::AssetManagement::ManifestAssets;

// A caller gets the same kind of answer whether the component is absent or simply has nothing: an
// empty list, false, a null task or no metadata. Callers must therefore test the returned task
// before use.
void FillManifestAssets() {
    ManifestAssets::getThumbnailIDs = [](const std::string& type) {
        ResourceManager* facade = ResourceManager::instance();
        return facade ? facade->GetThumbnailIDs(type) : std::vector<std::string>{};
    };
    ManifestAssets::hasLocalAsset = [](const std::string& id) {
        ResourceManager* facade = ResourceManager::instance();
        return facade && facade->HasLocalAsset(id);
    };
    ManifestAssets::loadThumbnail = [](const std::string& id) -> std::shared_ptr<Utils::AssetManagement::LoadTask> {
        ResourceManager* facade = ResourceManager::instance();
        return facade ? facade->LoadThumbnail(id) : nullptr;
    };
    ManifestAssets::unloadThumbnails = [] {
        if (ResourceManager* facade = ResourceManager::instance()) facade->UnloadThumbnails();
    };
    ManifestAssets::downloadAsset = [](const std::string& id, float timeout) -> std::shared_ptr<Utils::AssetManagement::DownloadTask> {
        AssetDownloader* downloader = AssetDownloader::instance();
        return downloader ? downloader->DownloadAsset(id, timeout) : nullptr;
    };
    // GetDownloadTask is static, so this slot needs no instance check, unlike downloadAsset above.
    ManifestAssets::getDownloadTask = [](const std::string& id) { return AssetDownloader::GetDownloadTask(id); };
    ManifestAssets::getLocalAssetMetaData = [](const std::string& id) -> std::optional<Utils::AssetManagement::AssetMetaData> {
        AssetLoader* loader = AssetLoader::instance();
        return loader ? loader->GetLocalAssetMetaData(id) : std::nullopt;
    };
    // 0 is also the answer without a loader, so a caller cannot take it as proof that a manifest
    // was read.
    ManifestAssets::assetManifestVersion = [] {
        AssetLoader* loader = AssetLoader::instance();
        return loader ? loader->assetManifestVersion() : 0;
    };
}

void FillAvatarSeams() {
    using Tavimo::Characters::ManifestLoads;
    // The facade's LoadTask pointer is returned as it is, so it must stay convertible to a shared
    // pointer to ManifestLoadTask.
    ManifestLoads::loadAsset = [](const std::string& id) -> std::shared_ptr<Tavimo::Characters::ManifestLoadTask> {
        ResourceManager* facade = ResourceManager::instance();
        return facade ? facade->LoadAsset(id) : nullptr;
    };
    ManifestLoads::unloadAsset = [](const std::shared_ptr<Tavimo::Characters::ManifestLoadTask>& task) {
        if (ResourceManager* facade = ResourceManager::instance()) facade->UnloadAsset(task);
    };
    using Tavimo::Resources::CharacterProfile;
    CharacterProfile::assetPath = [] { return AssetLoader::assetPath(); };
    CharacterProfile::defaultProfileJson = [](Tavimo::Resources::Sex sex) {
        // An empty text does not end the search: a facade with no profile for this sex, or with an
        // empty one, falls through to the installed file just as a missing facade does.
        if (ResourceManager* facade = ResourceManager::instance()) {
            std::string json = facade->DefaultProfileJson(sex);
            if (!json.empty()) return json;
        }
        // No facade (a scene without one, a test): the built-in default profiles it would hold.
        return Utils::FileUtility::ReadText(platform::App::installDataPath() + "/resources/DefaultProfiles/" +
                                            Tavimo::Resources::ToString(sex) + ".json");
    };
}

// Contract of the seam: a null result comes with a reason in why, and on success why is left
// untouched, so the returned object decides and not the text.
void FillImageTakerSeam() {
    Tavimo::GIF::ImageTaker::avatarSeam().loadScenario = [](const std::string& id,
                                                             std::string& why) -> std::shared_ptr<platform::GameObject> {
        ResourceManager* facade = ResourceManager::instance();
        if (!facade) {
            why = "no resource facade in the scene";
            return nullptr;
        }
        auto task = facade->LoadAsset(id);
        if (!task) {
            why = "no load task";
            return nullptr;
        }
        auto object = Tavimo::Characters::LoadedObject(*task);
        // Both conditions matter: a successful task may carry no object, and a failed task may
        // still carry one, which is withheld below. The task is read straight after LoadAsset with
        // no wait, so this path suits loads that are complete when that call returns.
        if (!task->success || !object) why = "the load task gave no scenario";
        return task->success ? object : nullptr;
    };
}

}  // namespace

// The slots are plain assignments and the last one wins, so a replacement slot, for instance in a
// test, has to be set after this call.
void Register() {
    AssetLoader::Register();
    AssetDownloader::Register();
    ResourceManager::Register();
    Tavimo::Resources::DownloadManager::Register();
    Tavimo::UI::ManifestDownloadingWindow::Register();
    FillManifestAssets();
    FillAvatarSeams();
    FillImageTakerSeam();
}

}  // namespace ManifestBoot
