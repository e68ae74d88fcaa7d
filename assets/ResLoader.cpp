/*
 * Hands out textures from one map, whose keys may be file paths, URLs or resource names. Each load
 * looks in the map first. A URL that misses goes to StartRequest, which either starts the
 * LoadWWWTexture coroutine or parks the callback in waiting_ beside the request already running.
 * The coroutine then updates m_AssetLoading, the map and waiting_ before it answers anyone, so
 * callbacks find all three settled.
 */
#include "assets/ResLoader.h"

#include <algorithm>

#include "assets/TextureUtils.h"
#include "frame/FileUtility.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/TextureDownload.h"

namespace QFrame {

using platform::Log;
using platform::Texture2D;

std::shared_ptr<Texture2D> ResLoader::GetCacheTexture(const std::string& key) const {
    auto it = m_TextureCaches.find(key);
    // Null means either no entry or an entry stored empty; callers cannot tell the two apart and
    // load again in both cases.
    return it == m_TextureCaches.end() ? nullptr : it->second;
}

void ResLoader::AddTextureCache(const std::string& key, std::shared_ptr<Texture2D> texture) {
    m_TextureCaches[key] = std::move(texture);
}

std::shared_ptr<Texture2D> ResLoader::LoadTexture(const std::string& path) {
    if (auto cached = GetCacheTexture(path)) return cached;
    auto tex = TextureUtils::CreateTexture(0, 0, path);
    AddTextureCache(path, tex);  // also an empty result: the next call reads the file again
    return tex;
}

void ResLoader::LoadTexture(const std::string& path, TextureCallback handleLoadTexture) {
    if (path.empty()) return;
    Log::Info(path);
    if (auto cached = GetCacheTexture(path)) {
        // A hit calls back before this method returns, so callers must be ready for the callback
        // at that point.
        if (handleLoadTexture) handleLoadTexture(cached);
        return;
    }
    StartRequest(path, std::move(handleLoadTexture));
}

void ResLoader::LoadTexture(const std::string& path, const std::string& savePath, TextureCallback handleLoadTexture) {
    if (path.empty()) return;
    Log::Info("texPath => " + path);
    Log::Info("texSavePath => " + savePath);
    if (auto cached = GetCacheTexture(path)) {
        if (handleLoadTexture) handleLoadTexture(cached);
        return;
    }
    if (!savePath.empty() && Utils::FileUtility::Exists(savePath)) {
        // The disk copy is cached under savePath, not under the URL, so a later call misses on the
        // URL and then hits here. A file that gives no texture falls through to a request.
        if (auto tex = LoadTexture(savePath)) {
            if (handleLoadTexture) handleLoadTexture(tex);
            return;
        }
    }
    // Each caller's wrapper is parked separately, so every savePath given for one URL gets its own
    // PNG. On failure the caller gets null and nothing is written.
    StartRequest(path, [handleLoadTexture, savePath](std::shared_ptr<Texture2D> tex) {
        if (handleLoadTexture) handleLoadTexture(tex);
        if (!savePath.empty() && tex) Utils::FileUtility::WriteBytes(savePath, tex->EncodeToPNG());
    });
}

void ResLoader::StartRequest(const std::string& path, TextureCallback callback) {
    if (std::find(m_AssetLoading.begin(), m_AssetLoading.end(), path) != m_AssetLoading.end()) {
        Log::Warning("asset is loading => " + path);
        waiting_[path].push_back(std::move(callback));
        return;
    }
    m_AssetLoading.push_back(path);
    waiting_[path].push_back(std::move(callback));
    StartCoroutine(LoadWWWTexture(path));
}

// The path is taken by value because the coroutine goes on after the caller's string may be gone.
platform::Task ResLoader::LoadWWWTexture(std::string path) {
    auto download = platform::TextureDownload::Start(path);
    platform::WaitUntil finished([download] { return download->isDone(); });  // named: see ResourceManager.h
    co_await finished;
    // Unlisting comes before the callbacks: one that asks for the same URL again after an error
    // starts a new request instead of waiting on this finished one.
    m_AssetLoading.erase(std::remove(m_AssetLoading.begin(), m_AssetLoading.end(), path), m_AssetLoading.end());
    std::shared_ptr<Texture2D> tex;
    if (!download->error().empty()) {
        Log::Error(download->error());
    } else {
        tex = download->texture();
        AddTextureCache(path, tex);
    }
    // The callbacks are moved out and the entry erased first, so a callback that calls LoadTexture
    // can add to waiting_ without changing the vector being looped over.
    auto callbacks = std::move(waiting_[path]);
    waiting_.erase(path);
    for (auto& cb : callbacks)
        if (cb) cb(tex);
}

std::shared_ptr<Texture2D> ResLoader::LoadLocalTexture(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto cached = GetCacheTexture(path)) return cached;
    auto tex = platform::Resources::Load<Texture2D>(path);
    if (tex) AddTextureCache(path, tex);
    return tex;
}

// Requests under way are not touched; their textures enter the emptied map when they finish.
void ResLoader::Clear() {
    for (auto& [key, tex] : m_TextureCaches)
        if (tex) tex->Destroy();
    m_TextureCaches.clear();
}

void ResLoader::Register() {
    platform::TypeRegistry::Register<ResLoader>("QFrame.ResLoader").Field("permanent", &ResLoader::permanent);
}

}  // namespace QFrame
