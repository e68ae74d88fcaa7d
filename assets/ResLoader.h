#pragma once
// A texture cache with three ways in: an image file, a URL, and a URL with a PNG copy on disk; and one way
// out: Clear destroys them all. Textures handed out stay owned by the cache; callers must not destroy them.
//
// A URL is requested once at a time: callers asking for a URL whose request is under way are answered with
// that one request's result (the warning "asset is loading => <url>" is still logged). A URL whose save file
// exists is read from disk and never requested again.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/Singletons.h"
#include "platform/Task.h"
#include "platform/assets/Texture.h"

namespace QFrame {

class ResLoader : public Utils::MonoSingleton<ResLoader> {
public:
    using TextureCallback = std::function<void(std::shared_ptr<platform::Texture2D>)>;

    std::shared_ptr<platform::Texture2D> LoadTexture(const std::string& path);
    void LoadTexture(const std::string& path, TextureCallback handleLoadTexture);
    void LoadTexture(const std::string& path, const std::string& savePath, TextureCallback handleLoadTexture);
    std::shared_ptr<platform::Texture2D> LoadLocalTexture(const std::string& path);
    std::shared_ptr<platform::Texture2D> GetCacheTexture(const std::string& key) const;
    void AddTextureCache(const std::string& key, std::shared_ptr<platform::Texture2D> texture);
    void Clear();

    const std::map<std::string, std::shared_ptr<platform::Texture2D>>& caches() const { return m_TextureCaches; }
    const std::vector<std::string>& loading() const { return m_AssetLoading; }
    static void Register();

private:
    platform::Task LoadWWWTexture(std::string path);
    void StartRequest(const std::string& path, TextureCallback callback);

    std::map<std::string, std::shared_ptr<platform::Texture2D>> m_TextureCaches;
    std::vector<std::string> m_AssetLoading;
    std::map<std::string, std::vector<TextureCallback>> waiting_;  // callbacks per URL in flight
};

}  // namespace QFrame
