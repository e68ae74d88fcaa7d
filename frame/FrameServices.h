#pragma once
// Services that the app frame calls in other subsystems. Each subsystem installs its own when the system
// boots; a service that is not installed does nothing, so the frame runs on its own in tests.
#include <functional>
#include <string>

namespace platform {
class GameObject;
}

struct FrameServices {
    // Empties the asset-pack cache (unloading the packs, and their assets when `unloadAll`).
    static inline std::function<void(bool unloadAll)> clearAssetPackCache;
    // Destroys the cached textures of the texture loader.
    static inline std::function<void()> clearTextureCache;
    // Adds a pattern to the asset-pack search paths ("?" stands for the file name).
    static inline std::function<bool(const std::string& pattern, bool front)> addAssetSearchPath;
    // Cancels the download queue.
    static inline std::function<void()> cancelDownloads;
    // Destroys the user's avatar.
    static inline std::function<void()> destroyUser;
    // The scene object of the user's avatar, or null when there is none.
    static inline std::function<platform::GameObject*()> userAvatar;
    // Sets the current sex (0 female, 1 male).
    static inline std::function<void(int sex)> updateSex;
    // The host's feature bundle folder, ending in "/".
    static inline std::function<std::string()> bodyBundleSaveFolder;
};
