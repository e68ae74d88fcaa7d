/*
 * Compares the stored resource version with the server's and clears cached list files when they
 * differ. Start posts the stored version, and the reply arrives in GetNewRsVersion or RequestFail.
 * A differing version starts the deleteCacheJson coroutine, whose last step stores it. mResVersion
 * is set before the post because the reply is compared with it.
 */
#include "assets/VersionCheck.h"

#include <exception>
#include <vector>

#include "assets/TavimoInterface.h"
#include "frame/Help.h"
#include "frame/Json.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace {

// Matches "jsonData.json" itself and names such as "body_jsonData.json". The size test comes first
// because for a shorter name, such as the 6 characters of "a.json" against 13, the unsigned
// subtraction would wrap.
bool IsCachedListName(const std::string& name) {
    static const std::string suffix = "jsonData.json";
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void VersionCheck::Start() {
    // Runs before the post, since GET_VERSION_CHECK is a relative path and takes its root from
    // BaseURL.
    Help::GetRootUrl();
    mResVersion = platform::Settings::HasKey(RES_VERSION) ? platform::Settings::GetString(RES_VERSION) : "0";
    Help::DebugLog("VersionCheck res_version: " + mResVersion);
    // The reply can come after this component is destroyed; the callbacks test the Ref and then do
    // nothing.
    platform::Ref<VersionCheck> self(this);
    Tavimo::NetWork::NetworkService::PostHttpRequest(
        TavimoInterface::GET_VERSION_CHECK, QFrame::StringMap{{RES_VERSION, mResVersion}},
        [self](const Tavimo::NetWork::SuccessMap& r) {
            if (self) self->GetNewRsVersion(r);
        },
        [self](const Tavimo::NetWork::FailMap& f) {
            if (self) self->RequestFail(f);
        });
}

void VersionCheck::GetNewRsVersion(const Tavimo::NetWork::SuccessMap& RequestResultDic) {
    auto it = RequestResultDic.find(TavimoInterface::REQUESTRS);
    // A reply without a result object is dropped without a log line, and the stored version stays
    // as it was.
    if (it == RequestResultDic.end() || !it->second.is_object()) return;
    const QFrame::OrderedJson& data = it->second;
    Help::DebugLog("VersionCheck reply: " + data.dump());
    auto version = data.find(RES_VERSION);
    auto change = data.find(TavimoInterface::ISCHANGE);
    if (version == data.end() || change == data.end() || version->is_null() || change->is_null()) {
        platform::Log::Error("VersionCheck reply lacks res_version or is_change");
        return;
    }
    const std::string newVersion = QFrame::Json::ValueText(*version);
    const std::string isChange = QFrame::Json::ValueText(*change);
    // Storing an equal version matters when none was stored: mResVersion is then "0", and a reply
    // of "0" creates the setting.
    if (newVersion == mResVersion) {
        platform::Settings::SetString(RES_VERSION, newVersion);
        return;
    }
    // Stored before the deletion starts, so it stays set even if the deletion fails.
    platform::Settings::SetString(TavimoInterface::ISCHANGE, isChange);
    Help::DebugLog("VersionCheck new version " + newVersion + " (stored " + mResVersion + ")");
    StartCoroutine(deleteCacheJson(newVersion));
}

// Only logs. No setting changes, so the next start sends the same version again.
void VersionCheck::RequestFail(const Tavimo::NetWork::FailMap& RequestFailDic) {
    auto it = RequestFailDic.find(TavimoInterface::ERRORMESSAGE);
    if (it != RequestFailDic.end()) Help::DebugLog("VersionCheck::RequestFail " + it->second);
    std::string all;
    for (const auto& [k, v] : RequestFailDic) all += k + "=" + v + " ";
    Help::DebugLog("VersionCheck::RequestFail " + all);
}

platform::Task VersionCheck::deleteCacheJson(std::string newVersion) {
    co_await platform::WaitFrame();
    namespace fs = std::filesystem;
    Help::DebugLog("VersionCheck deleting the cached lists");
    try {
        // The paths are collected first so that no file is removed while the directory is still
        // being iterated.
        std::vector<fs::path> lists;
        for (const auto& entry : fs::directory_iterator(platform::App::persistentDataPath()))
            if (entry.is_regular_file() && IsCachedListName(entry.path().filename().string())) lists.push_back(entry.path());
        for (const fs::path& file : lists) {
            Help::DebugLog("fi.Name===" + file.filename().string());
            if (beforeDelete) beforeDelete(file);
            // A file already gone is no failure: remove then returns false without throwing, and
            // the loop goes on.
            fs::remove(file);  // throws on failure
        }
    } catch (const std::exception& e) {
        // The old version stays stored, so the next start deletes what is left.
        platform::Log::Error(std::string("VersionCheck could not delete the cached lists: ") + e.what());
        co_return;
    }
    platform::Settings::SetString(RES_VERSION, newVersion);
}

void VersionCheck::Register() { platform::TypeRegistry::Register<VersionCheck>("VersionCheck"); }
