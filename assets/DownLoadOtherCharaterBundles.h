#pragma once
// DownLoadOtherCharaterBundles: makes sure every part pack a whole profile names lies in the host's feature
// bundle folder before an avatar is built from it (the user's own at start-up, a friend's, the second avatar
// of a double scene). Missing packs go through the download queue; the host hears the overall progress
// (_unityDownloadProcess) and the outcome (_unityDownloadDataStatus "true" or "failure"), and the caller's
// callback runs once every pack of the run is present.
//
// Several calls may wait at once (the roles of a photo, the two avatars of a pair): each call has its own
// callback and its own set of save names, and is called back once, when its own set is complete. One
// transfer serves every call that waits for its save name; a result counts only for the calls that wait for
// it. A failed pack ends every call waiting for it without a callback. The counters and the progress sent
// to the host are those of the latest call. Bundle names that are not plain file names are skipped with a
// log line and count as done. A pack named twice in one call is fetched once.
//
// One instance, made on first use and never attached to a scene object. From then on every loss of the
// network cancels the download queue and sends "failure" to the host, whether or not a run is going on.
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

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
    // Raised with the id of a call that ends without its callback (a pack failed, the network went, there
    // is no bundle folder), so a caller waiting for several calls can give up on one.
    static inline platform::Event<int> callFailed;
    // The id of the latest call (0 before any); read it right after starting a call.
    int lastCallId() const { return nextCall_; }

    // Stores the callback, reads the profile file through Help::JsonCheck (a missing or empty file gives the
    // defaults of the current sex) and runs DownLoadOrCopyAssetBundle on it.
    void DownLoadOtherWithJson(const std::string& jsonPath, Handler myotherAssetBundleDownLoadHander);
    // One call over a dictionary (null: the counters are reset and nothing else happens). A given callback
    // replaces the stored one; the call keeps the callback it started with. When nothing has to be
    // downloaded the host gets "1" and "true" and then the callback runs with otherCharacrDictionary, before
    // this returns.
    void DownLoadOrCopyAssetBundle(const Dictionary* otherDictionary, Handler handerDownloadComplete = {});
    void DownLoadOrCopyAssetBundle(const Dictionary& otherDictionary, Handler handerDownloadComplete = {}) {
        DownLoadOrCopyAssetBundle(&otherDictionary, std::move(handerDownloadComplete));
    }

    void AssetBunldeDownLoadResult(const Tavimo::NetWork::DownloadResultMap& resultDic);
    // One fragment's share of its file: the host gets the sum of shares over the downloads of the run.
    void AssetBunldeLoadProgess(float progess);
    // The stored callback with otherCharacrDictionary, then "1" and "true".
    void autoCheckEnd();
    // Reachability event: status 0 cancels the download queue and sends "failure".
    static void NetWorkChange(int index);

    void CancalDownLoad() {}
    void Start() {}
    void Update() {}

    // Save names (as handed to the queue) that some call still waits for.
    std::set<std::string> waitingFor() const;
    // Calls still waiting for packs.
    std::size_t waitingCalls() const { return calls_.size(); }

private:
    DownLoadOtherCharaterBundles();
    ~DownLoadOtherCharaterBundles();
    DownLoadOtherCharaterBundles(const DownLoadOtherCharaterBundles&) = delete;
    DownLoadOtherCharaterBundles& operator=(const DownLoadOtherCharaterBundles&) = delete;

    struct Call {
        int id = 0;
        Handler done;
        std::set<std::string> waiting;
        bool ownProfile = false;  // called back with the profile its own file read
        Dictionary profile;
        bool listing = true;  // still being filled: it cannot complete yet
    };
    // Adds a save name to the call; starts a transfer unless one for that name is already running.
    void Fetch(int callId, const std::string& key, const std::string& value, const std::string& url,
               const std::string& saveName);
    Call* Find(int callId);
    void Run(const Dictionary* otherDictionary, Handler done, const Dictionary* ownProfile);
    void Finish(Call call);

    std::list<Call> calls_;
    std::set<std::string> inFlight_;
    int nextCall_ = 0;
    int networkToken_ = 0;
    static DownLoadOtherCharaterBundles* sInstance;
};
