#pragma once
// DownLoadOtherCharaterBundles: makes sure every part pack a whole profile names lies in the host's feature
// bundle folder before an avatar is built from it (the user's own at start-up, a friend's, the second avatar
// of a double scene). Missing packs go through the download queue; the host hears the overall progress
// (_unityDownloadProcess) and the outcome (_unityDownloadDataStatus "true" or "failure"), and the caller's
// callback runs once every pack of the run is present.
//
// One run at a time: a new run resets the counters. A download result counts for the current run only when
// its save name is one the run still waits for, so a transfer left over from an earlier run cannot complete
// a new one early (a transfer of the same pack still serves the new run). Bundle names that are not plain
// file names are skipped with a log line and count as done. A pack named twice in one run is fetched once.
//
// One instance, made on first use and never attached to a scene object. From then on every loss of the
// network cancels the download queue and sends "failure" to the host, whether or not a run is going on.
#include <functional>
#include <set>
#include <string>

#include "assets/NetworkService.h"
#include "frame/StringMap.h"
#include "platform/Event.h"

class DownLoadOtherCharaterBundles {
public:
    using Dictionary = QFrame::StringMap;
    using Handler = std::function<void(const Dictionary&)>;

    static DownLoadOtherCharaterBundles& instance();
    // Drops the instance and its reachability subscription; the next use makes a new one (tests).
    static void Forget();

    // The profile dictionary last read by DownLoadOtherWithJson.
    Dictionary otherCharacrDictionary;
    Handler otherAssetBundleDownLoadHander;
    float DownLoadCout = 0;
    float DownLoadAbCount = 0;
    int iDownloadStartCount = 0;
    float DownLoadProgess = 0;
    // May be subscribed to; nothing raises it.
    static inline platform::Event<const Dictionary&> otherAssetBundleDownLoad;

    // Stores the callback, reads the profile file through Help::JsonCheck (a missing or empty file gives the
    // defaults of the current sex) and runs DownLoadOrCopyAssetBundle on it.
    void DownLoadOtherWithJson(const std::string& jsonPath, Handler myotherAssetBundleDownLoadHander);
    // One run over a dictionary (null: the counters are reset and nothing else happens). A given callback
    // replaces the stored one. When nothing has to be downloaded the host gets "1" and "true" and then the
    // stored callback runs with otherCharacrDictionary, before this returns.
    void DownLoadOrCopyAssetBundle(const Dictionary* otherDictionary, Handler handerDownloadComplete = {});
    void DownLoadOrCopyAssetBundle(const Dictionary& otherDictionary, Handler handerDownloadComplete = {}) {
        DownLoadOrCopyAssetBundle(&otherDictionary, std::move(handerDownloadComplete));
    }

    void AssetBunldeDownLoadResult(const Tavimo::NetWork::DownloadResultMap& resultDic);
    // One fragment's share of its file: the host gets the sum of shares over the downloads of the run.
    void AssetBunldeLoadProgess(float progess);
    // The run is complete: the stored callback with otherCharacrDictionary, then "1" and "true".
    void autoCheckEnd();
    // Reachability event: status 0 cancels the download queue and sends "failure".
    static void NetWorkChange(int index);

    void CancalDownLoad() {}
    void Start() {}
    void Update() {}

    // Save names (as handed to the queue) the current run still waits for.
    const std::set<std::string>& waitingFor() const { return waitingFor_; }

private:
    DownLoadOtherCharaterBundles();
    ~DownLoadOtherCharaterBundles();
    DownLoadOtherCharaterBundles(const DownLoadOtherCharaterBundles&) = delete;
    DownLoadOtherCharaterBundles& operator=(const DownLoadOtherCharaterBundles&) = delete;

    // Starts one download of the run unless the same save name is already waited for.
    void Fetch(const std::string& key, const std::string& value, const std::string& url, const std::string& saveName);

    std::set<std::string> waitingFor_;
    int networkToken_ = 0;
    static DownLoadOtherCharaterBundles* sInstance;
};
