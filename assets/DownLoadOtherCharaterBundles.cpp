#include "assets/DownLoadOtherCharaterBundles.h"

#include <filesystem>

#include <fmt/format.h>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/NetWorkCheck.h"
#include "platform/Log.h"

namespace fs = std::filesystem;
using Tavimo::NetWork::DownloadResultMap;
using Tavimo::NetWork::KeyValuePair;
using Tavimo::NetWork::NetworkService;
using Tavimo::NetWork::ProgessType;

DownLoadOtherCharaterBundles* DownLoadOtherCharaterBundles::sInstance = nullptr;

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool IsSuitKey(const std::string& key) { return key == "femalesuit" || key == "malesuit"; }

}  // namespace

DownLoadOtherCharaterBundles& DownLoadOtherCharaterBundles::instance() {
    if (!sInstance) sInstance = new DownLoadOtherCharaterBundles();
    return *sInstance;
}

void DownLoadOtherCharaterBundles::Forget() {
    delete sInstance;
    sInstance = nullptr;
}

DownLoadOtherCharaterBundles::DownLoadOtherCharaterBundles() {
    networkToken_ = NetWorkCheck::netWorkCheckDelegate.Subscribe([](int index) { NetWorkChange(index); });
}

DownLoadOtherCharaterBundles::~DownLoadOtherCharaterBundles() {
    NetWorkCheck::netWorkCheckDelegate.Unsubscribe(networkToken_);
}

void DownLoadOtherCharaterBundles::DownLoadOtherWithJson(const std::string& jsonPath, Handler myotherAssetBundleDownLoadHander) {
    otherAssetBundleDownLoadHander = std::move(myotherAssetBundleDownLoadHander);
    otherCharacrDictionary = Help::JsonCheck(jsonPath);
    // A copy: the callback of the run may replace the stored dictionary while the run walks it.
    const Dictionary profile = otherCharacrDictionary;
    DownLoadOrCopyAssetBundle(&profile, {});
}

void DownLoadOtherCharaterBundles::DownLoadOrCopyAssetBundle(const Dictionary* otherDictionary, Handler handerDownloadComplete) {
    if (handerDownloadComplete) otherAssetBundleDownLoadHander = std::move(handerDownloadComplete);
    DownLoadProgess = 0;
    DownLoadCout = 0;
    DownLoadAbCount = 0;
    iDownloadStartCount = 0;
    waitingFor_.clear();
    if (!otherDictionary) return;
    if (Help::GetBodyABSaveFolder().empty()) {
        // No bundle folder (logged): no part can be on the device or saved, so the run fails.
        HomeNative::_unityDownloadDataStatus("failure");
        return;
    }

    for (const auto& [key, value] : *otherDictionary) {
        if (Contains(key, "color")) continue;
        if (value.rfind("http", 0) != 0) {
            // A pack that ships with the app: nothing to copy.
            Help::CopyAssetbundleToDocment(value);
            continue;
        }
        const std::string url = Help::GetCurrentPlanfromAssetsBundleUrl(value);
        const std::string saveName = Help::GetSaveBundleName(value);
        const std::string local = Help::GetBundleFilePath(saveName);
        if (url.empty() || local.empty()) {
            Help::DebugLog("DownLoadOtherCharaterBundles::DownLoadOrCopyAssetBundle skips " + key +
                           ": no download URL or no plain bundle name in '" + value + "'");
            continue;
        }
        std::error_code ec;
        if (IsSuitKey(key)) {
            if (fs::is_directory(local, ec)) continue;
            Fetch(key, value, url, saveName + ".zip");
        } else {
            if (fs::is_regular_file(local, ec)) continue;
            Fetch(key, value, url, saveName);
        }
    }
    iDownloadStartCount = static_cast<int>(DownLoadCout);
    if (DownLoadCout == 0) {
        HomeNative::_unityDownloadProcess("1");
        HomeNative::_unityDownloadDataStatus("true");
        if (otherAssetBundleDownLoadHander) {
            Handler call = otherAssetBundleDownLoadHander;
            call(otherCharacrDictionary);
        }
    }
}

void DownLoadOtherCharaterBundles::Fetch(const std::string& key, const std::string& value, const std::string& url,
                                         const std::string& saveName) {
    if (!waitingFor_.insert(saveName).second) return;
    DownLoadCout += 1;
    DownLoadAbCount += 1;
    Help::DebugLog("DownLoadOtherCharaterBundles::DownLoadOrCopyAssetBundle download " + key + " as " + saveName);
    NetworkService::DownloadFileForOtherCharater(
        url, KeyValuePair{key, value},
        [](const DownloadResultMap& result) { instance().AssetBunldeDownLoadResult(result); },
        [](float progess) { instance().AssetBunldeLoadProgess(progess); }, ProgessType::augmenter,
        Help::GetBodyABSaveFolder(), saveName);
}

void DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult(const DownloadResultMap& resultDic) {
    const std::string saveName = resultDic.Get(Help::SAVE_BUNDLE_NAME);
    if (!waitingFor_.contains(saveName)) {
        Help::DebugLog("DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult '" + saveName +
                       "' is not waited for by this run: " + resultDic.Get(Help::RESULT));
        return;
    }
    waitingFor_.erase(saveName);
    if (!resultDic.Has(Help::RESULT)) {
        HomeNative::_unityDownloadDataStatus("failure");
        return;
    }
    const std::string result = resultDic.Get(Help::RESULT);
    if (result == Help::TIMEOUT || result == Help::ConnectionTimedOut) {
        Help::DebugLog("DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult " + result);
        HomeNative::_unityDownloadDataStatus("failure");
        return;
    }
    if (result == Help::SUCCES) {
        --iDownloadStartCount;
        if (iDownloadStartCount < 1) autoCheckEnd();
        return;
    }
    platform::Log::Error("DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult " + saveName + ": " + result);
    Help::DelAssetBundleWithSaveName(saveName);
    HomeNative::_unityDownloadDataStatus("failure");
}

void DownLoadOtherCharaterBundles::AssetBunldeLoadProgess(float progess) {
    if (DownLoadCout <= 0) return;  // a transfer of an earlier run, with nothing of this run to weigh it by
    DownLoadProgess += progess;
    HomeNative::_unityDownloadProcess(fmt::format("{:.7g}", DownLoadProgess / DownLoadCout));
}

void DownLoadOtherCharaterBundles::autoCheckEnd() {
    if (otherAssetBundleDownLoadHander) {
        Handler call = otherAssetBundleDownLoadHander;
        call(otherCharacrDictionary);
    }
    HomeNative::_unityDownloadProcess("1");
    HomeNative::_unityDownloadDataStatus("true");
}

void DownLoadOtherCharaterBundles::NetWorkChange(int index) {
    if (index != 0) return;
    Help::DebugLog("DownLoadOtherCharaterBundles::NetWorkChange no network");
    NetworkService::CancalRequest();
    HomeNative::_unityDownloadDataStatus("failure");
}
