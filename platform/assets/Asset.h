#pragma once
// The common base of everything a pack or the built-in resources hand out: a name, a kind for the untyped
// type test, and a destroyed flag so that a handle whose owner was unloaded elsewhere reads as dead.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class AssetKind { GameObject, Texture2D, TextAsset, Json, AnimationClip, Material, AudioClip, Mesh };

// "GameObject", "Texture2D", ... as written in a pack index; false for an unknown text.
bool ParseAssetKind(const std::string& text, AssetKind& out);
const char* AssetKindName(AssetKind kind);

class Asset : public std::enable_shared_from_this<Asset> {
public:
    virtual ~Asset() = default;
    virtual AssetKind kind() const = 0;

    std::string name;

    // Frees the asset's data now. Handles stay valid objects but read as dead (`alive()` false).
    virtual void Destroy() { destroyed_ = true; }
    bool alive() const { return !destroyed_; }

protected:
    bool destroyed_ = false;
};

// A renderer-owned slot on GPU-backed assets (textures, meshes). The asset layer never fills it; it only
// calls `release` when the asset is destroyed so that the renderer can free its object.
struct GpuSlot {
    uint32_t handle = 0;           // renderer's object name; 0 = not uploaded
    uint64_t uploadedVersion = 0;  // the asset's `version()` at the last upload
    void (*release)(uint32_t handle) = nullptr;
    void Release() {
        if (handle != 0 && release) release(handle);
        handle = 0;
        uploadedVersion = 0;
    }
};

}  // namespace platform
