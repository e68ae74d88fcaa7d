/*
 * Keeps one record per call, listing the save names that call still lacks, and settles the records
 * as the queue answers. Both entry points go through Run, which lists the record first, checks the
 * disk for each pack and passes the missing ones to Fetch. A transfer's answer comes back through
 * AssetBunldeDownLoadResult, which crosses the name off in the waiting records and sends the
 * emptied ones to Finish, or drops them on failure. inFlight_ is shared by the calls, so a name
 * must leave it when its transfer ends, or later calls would wait for nothing.
 */
#include "assets/DownLoadOtherCharaterBundles.h"

#include <algorithm>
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

// Decides how a pack is looked up and stored: a suit is a folder on disk and travels as a .zip,
// while other packs are single files.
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
    // The lambda captures nothing, since NetWorkChange is static and looks at sInstance itself.
    // The token is kept so that the destructor can end the subscription.
    networkToken_ = NetWorkCheck::netWorkCheckDelegate.Subscribe([](int index) { NetWorkChange(index); });
}

DownLoadOtherCharaterBundles::~DownLoadOtherCharaterBundles() {
    NetWorkCheck::netWorkCheckDelegate.Unsubscribe(networkToken_);
}

void DownLoadOtherCharaterBundles::DownLoadOtherWithJson(const std::string& jsonPath, Handler myotherAssetBundleDownLoadHander) {
    otherAssetBundleDownLoadHander = std::move(myotherAssetBundleDownLoadHander);
    otherCharacrDictionary = Help::JsonCheck(jsonPath);
    // A copy: the callback may replace the stored dictionary while the call walks it.
    const Dictionary profile = otherCharacrDictionary;
    // The profile is also handed over as the call's own, so its callback gets this file's content
    // even if a later call has replaced otherCharacrDictionary by then.
    Run(&profile, otherAssetBundleDownLoadHander, &profile);
}

void DownLoadOtherCharaterBundles::DownLoadOrCopyAssetBundle(const Dictionary* otherDictionary, Handler handerDownloadComplete) {
    // An empty handler leaves the stored one in place, so a call made without a callback runs the
    // one given earlier.
    if (handerDownloadComplete) otherAssetBundleDownLoadHander = std::move(handerDownloadComplete);
    Run(otherDictionary, otherAssetBundleDownLoadHander, nullptr);
}

std::set<std::string> DownLoadOtherCharaterBundles::waitingFor() const {
    std::set<std::string> all;
    for (const Call& c : calls_) all.insert(c.waiting.begin(), c.waiting.end());
    return all;
}

void DownLoadOtherCharaterBundles::Run(const Dictionary* otherDictionary, Handler done, const Dictionary* ownProfile) {
    // Reset ahead of the null check, so a null dictionary still clears the counters. Records of
    // earlier calls in calls_ stay untouched.
    DownLoadProgess = 0;
    DownLoadCout = 0;
    DownLoadAbCount = 0;
    iDownloadStartCount = 0;
    if (!otherDictionary) return;
    if (Help::GetBodyABSaveFolder().empty()) {
        // No bundle folder (logged): no part can be on the device or saved, so the run fails.
        HomeNative::_unityDownloadDataStatus("failure");
        // The failed call uses up an id although it gets no record, so lastCallId() read right
        // afterwards matches the id raised here.
        callFailed.Invoke(++nextCall_);
        return;
    }

    // Listed before its transfers start: an offline queue answers at once.
    const int id = ++nextCall_;
    {
        Call call;
        call.id = id;
        call.done = std::move(done);
        if (ownProfile) {
            call.ownProfile = true;
            call.profile = *ownProfile;
        }
        calls_.push_back(std::move(call));
    }
    for (const auto& [key, value] : *otherDictionary) {
        // A key with "color" anywhere in it is passed over whatever its value. For the rest, only
        // a value that begins with "http" is treated as a download.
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
            // With an error code passed in, the check does not throw. An error reads as "not
            // there", and the pack is fetched.
            if (fs::is_directory(local, ec)) continue;
            // The waiting name includes the extension: a suit saved as "abc" is looked for as
            // folder "abc" but waited for as "abc.zip", and the result must carry that same name.
            Fetch(id, key, value, url, saveName + ".zip");
        } else {
            if (fs::is_regular_file(local, ec)) continue;
            Fetch(id, key, value, url, saveName);
        }
    }
    // Looked up again by id because a transfer can answer inside Fetch, and a failure there has
    // already removed the record.
    Call* call = Find(id);
    if (!call) return;  // a pack failed at once
    // While listing was set, a result could empty the waiting set without completing the call.
    // From here on results may complete it, and a set that is already empty is settled below.
    call->listing = false;
    iDownloadStartCount = static_cast<int>(call->waiting.size());
    if (!call->waiting.empty()) return;
    // Moved out and unlisted before the callback runs, because the callback may start calls of its
    // own and change calls_.
    Call finished = std::move(*call);
    calls_.remove_if([id](const Call& c) { return c.id == id; });
    // Nothing was missing, so the host is told before the callback. Finish does it in the opposite
    // order.
    if (DownLoadCout == 0) {
        HomeNative::_unityDownloadProcess("1");
        HomeNative::_unityDownloadDataStatus("true");
        if (finished.done) finished.done(finished.ownProfile ? finished.profile : otherCharacrDictionary);
    } else {
        Finish(std::move(finished));  // every transfer it started has answered already
    }
}

DownLoadOtherCharaterBundles::Call* DownLoadOtherCharaterBundles::Find(int callId) {
    for (Call& c : calls_)
        if (c.id == callId) return &c;
    return nullptr;
}

void DownLoadOtherCharaterBundles::Fetch(int callId, const std::string& key, const std::string& value,
                                         const std::string& url, const std::string& saveName) {
    Call* call = Find(callId);
    // The record may be gone after an immediate failure, in which case the remaining packs of that
    // call start nothing. The insert also refuses a repeated name: three missing entries with two
    // sharing a save name give DownLoadCout 2.
    if (!call || !call->waiting.insert(saveName).second) return;
    DownLoadCout += 1;
    DownLoadAbCount += 1;
    // Entered before the queue is called, since an immediate answer erases the name again. Entered
    // afterwards, it would stay behind and block later downloads of that pack.
    if (!inFlight_.insert(saveName).second) {
        Help::DebugLog("DownLoadOtherCharaterBundles::DownLoadOrCopyAssetBundle waits for the running download of " + saveName);
        return;
    }
    Help::DebugLog("DownLoadOtherCharaterBundles::DownLoadOrCopyAssetBundle download " + key + " as " + saveName);
    NetworkService::DownloadFileForOtherCharater(
        url, KeyValuePair{key, value},
        [](const DownloadResultMap& result) { instance().AssetBunldeDownLoadResult(result); },
        [](float progess) { instance().AssetBunldeLoadProgess(progess); }, ProgessType::augmenter,
        Help::GetBodyABSaveFolder(), saveName);
}

void DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult(const DownloadResultMap& resultDic) {
    const std::string saveName = resultDic.Get(Help::SAVE_BUNDLE_NAME);
    // Erased even when no call waits any more, so the pack can be requested again.
    inFlight_.erase(saveName);
    // A result can outlive its call: if a call waits for packs A and B and A fails, the record
    // goes, and B's later answer ends here without a second message to the host.
    const bool waited = std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.waiting.contains(saveName); });
    if (!waited) {
        Help::DebugLog("DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult '" + saveName +
                       "' is not waited for by any call: " + resultDic.Get(Help::RESULT));
        return;
    }
    const std::string result = resultDic.Get(Help::RESULT);
    if (resultDic.Has(Help::RESULT) && result == Help::SUCCES) {
        // Calls complete in the order they were made; a callback may start new calls.
        std::vector<Call> complete;
        for (auto it = calls_.begin(); it != calls_.end();) {
            // The erase comes first, so only records that waited for this name can complete. With
            // call 1 waiting for a and call 2 for a and b, the result for a completes call 1 and
            // leaves call 2 with b.
            if (it->waiting.erase(saveName) && it->waiting.empty() && !it->listing) {
                complete.push_back(std::move(*it));
                it = calls_.erase(it);
            } else {
                ++it;
            }
        }
        if (iDownloadStartCount > 0) --iDownloadStartCount;
        for (Call& c : complete) Finish(std::move(c));
        return;
    }
    // The pack is not there: every call waiting for it ends without a callback.
    std::vector<int> failed;
    // The ids are collected and the records removed before any event is raised, so a subscriber
    // that starts a new call does not disturb this walk. The host then hears "failure" once,
    // however many calls ended.
    calls_.remove_if([&](const Call& c) {
        if (!c.waiting.contains(saveName)) return false;
        failed.push_back(c.id);
        return true;
    });
    for (int id : failed) callFailed.Invoke(id);
    if (!resultDic.Has(Help::RESULT)) {
        HomeNative::_unityDownloadDataStatus("failure");
        return;
    }
    if (result == Help::TIMEOUT || result == Help::ConnectionTimedOut) {
        Help::DebugLog("DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult " + result);
        HomeNative::_unityDownloadDataStatus("failure");
        return;
    }
    platform::Log::Error("DownLoadOtherCharaterBundles::AssetBunldeDownLoadResult " + saveName + ": " + result);
    // A leftover plain file would pass the is_regular_file check in Run and count as present in
    // the next call.
    Help::DelAssetBundleWithSaveName(saveName);
    HomeNative::_unityDownloadDataStatus("failure");
}

// Expects a record already taken out of calls_. A call without its own profile gets
// otherCharacrDictionary as it stands now, not as it was when the call began.
void DownLoadOtherCharaterBundles::Finish(Call call) {
    if (call.done) call.done(call.ownProfile ? call.profile : otherCharacrDictionary);
    HomeNative::_unityDownloadProcess("1");
    HomeNative::_unityDownloadDataStatus("true");
}

void DownLoadOtherCharaterBundles::AssetBunldeLoadProgess(float progess) {
    if (DownLoadCout <= 0) return;  // a transfer of an earlier run, with nothing of this run to weigh it by
    // Shares add up over the packs of the run: with two packs, two shares of 0.5 send 0.25 and
    // then 0.5. The format keeps up to seven significant digits and drops trailing zeros.
    DownLoadProgess += progess;
    HomeNative::_unityDownloadProcess(fmt::format("{:.7g}", DownLoadProgess / DownLoadCout));
}

void DownLoadOtherCharaterBundles::autoCheckEnd() {
    if (otherAssetBundleDownLoadHander) {
        // The copy keeps the callable alive if the callback replaces the stored handler while it
        // runs.
        Handler call = otherAssetBundleDownLoadHander;
        call(otherCharacrDictionary);
    }
    HomeNative::_unityDownloadProcess("1");
    HomeNative::_unityDownloadDataStatus("true");
}

void DownLoadOtherCharaterBundles::NetWorkChange(int index) {
    if (index != 0) return;
    if (sInstance) {
        // The cancelled transfers deliver nothing: their calls can never complete.
        std::vector<int> failed;
        for (const Call& c : sInstance->calls_) failed.push_back(c.id);
        sInstance->calls_.clear();
        for (int id : failed) callFailed.Invoke(id);
        // Cancelled names must not remain, or a later Fetch would take them for running downloads
        // and never start them.
        sInstance->inFlight_.clear();
    }
    Help::DebugLog("DownLoadOtherCharaterBundles::NetWorkChange no network");
    NetworkService::CancalRequest();
    HomeNative::_unityDownloadDataStatus("failure");
}
