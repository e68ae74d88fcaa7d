#include "assets/NetworkService.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "assets/TavimoInterface.h"
#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Format.h"
#include "frame/FrameServices.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/NetWorkCheck.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/assets/Texture.h"
#include "platform/assets/Pack.h"

namespace fs = std::filesystem;
using platform::HttpEndState;
using platform::Settings;

std::string TavimoInterface::APP_KEY() {
    // The app's key; kept in the settings so that it is configured in one place and never in a request.
    static const char* const kBuiltIn = "7c1e94b2a05d3f68e2b7c49a0d51f3e6";
    if (!Settings::HasKey(APP_KEY_SETTING)) Settings::SetString(APP_KEY_SETTING, kBuiltIn);
    return Settings::GetString(APP_KEY_SETTING, kBuiltIn);
}

namespace Tavimo::NetWork {
namespace {

const std::string kNoNetworkText = "无网络，请检查网络连接！";
// The downloads' lane of the HTTP client: the next queued request is handed over while the one before runs,
// so it starts the moment that one ends instead of a frame later; still one transfer at a time, in order.
// A cancel opens a new lane: what is asked for next starts beside the cancelled transfer, not behind it.
const std::string kDownloadLane = "NetworkService.downloads.";
// An error body is kept for the result text only; more than this is cut.
constexpr std::size_t kErrorBodyLimit = 64 * 1024;

struct Download {
    std::string url;
    std::string saveName;
    std::string savePath;
    std::string tempDir;
    std::string stamp;
    std::any requestPar;
    SaveResultAction saveResult;
    DownloadProgressAction progress;
    ProgessType mode = ProgessType::fulldose;
    bool forOther = false;
    platform::HttpId id = 0;   // the transfer that serves this download (0: none)
    bool sent = false;         // taken from the queue by checkAndSendNextRequest
    bool errorStatus = false;
    std::string errorBody;
    bool resultSent = false;  // the partial file could not be written and saveFail went out already
    bool partialMoved = false;  // the partial file became the finished file: nothing left to delete

    std::string PartialFile() const { return tempDir + stamp + saveName; }
    std::string LengthKey() const { return stamp + saveName; }
    std::string ProgressKey() const { return stamp + saveName + "DownloadProgress"; }
};

struct Pending {
    platform::HttpRequest request;
    platform::HttpCallbacks callbacks;
    std::shared_ptr<Download> download;
    bool handedOver = false;  // already with the HTTP client, behind the running download in the lane
};

struct State {
    std::deque<Pending> queue;                                   // AssetBundlehttpRequestsList
    std::vector<std::string> current;                            // mListForCurrentRequest
    std::vector<std::string> live;                               // mListForLiveRequestNow
    std::vector<std::pair<std::string, SaveResultAction>> saveResults;         // mDictSaveResult
    std::vector<std::pair<std::string, DownloadProgressAction>> progressCalls;  // mDictDownloadProgress
    bool requestNow = false;                                     // bRequestNow
    platform::HttpId running = 0;                                // the transfer that set it
    SaveResultAction mSaveResult;
    DownloadProgressAction mDownloadProgress;
    bool rootUsable = false;      // the host gave an API root that is an HTTP URL
    bool fallbackLogged = false;  // the built-in root's use is logged once per run
    int lane = 0;  // the downloads' lane since the last cancel
};

State& S() {
    static State s;
    return s;
}

bool Contains(const std::vector<std::string>& list, const std::string& url) {
    return std::find(list.begin(), list.end(), url) != list.end();
}

template <class F>
F Lookup(const std::vector<std::pair<std::string, F>>& table, const std::string& url) {
    for (const auto& [k, f] : table)
        if (k == url) return f;
    return nullptr;
}

template <class F>
void Replace(std::vector<std::pair<std::string, F>>& table, const std::string& url, F f) {
    std::erase_if(table, [&](const auto& p) { return p.first == url; });
    if (f) table.emplace_back(url, std::move(f));
}

// A host text; a host without the function answers "" (logged).
std::string HostText(std::string (*fn)(), const char* name) {
    try {
        return fn();
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("NetworkService ") + name + ": " + e.what());
        return "";
    }
}

std::string EndStateText(HttpEndState state, const std::string& error) {
    switch (state) {
        case HttpEndState::ConnectionTimedOut: return Help::ConnectionTimedOut;
        case HttpEndState::TimedOut: return Help::TIMEOUT;
        case HttpEndState::Aborted: return "Request Aborted!";
        case HttpEndState::Error: return "Request Finished with Error! " + (error.empty() ? std::string("No Exception") : error);
        case HttpEndState::Finished: break;
    }
    return "Request Finished with default! " + (error.empty() ? std::string("No Exception") : error);
}

void Wait() {
    int ms = NetworkService::queueWaitMs;
    if (ms <= 0) return;
    if (NetworkService::blockingWait) NetworkService::blockingWait(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

DownloadResultMap BaseMap(const Download& d) {
    DownloadResultMap m;
    m.texts[Help::SAVE_BUNDLE_NAME] = d.saveName;
    m.requestPar = d.requestPar;
    return m;
}

// saveResultWithParam: without a URL (the offline answer) or with one (only while it is a current request).
void RouteResult(const std::string* url, const SaveResultAction& caller, const DownloadResultMap& m, bool forOther) {
    State& s = S();
    SaveResultAction target;
    if (url) {
        if (!Contains(s.current, *url)) {
            Help::DebugLog("NetworkService::saveResultWithParam dropped, no longer asked for: " + *url);
            return;
        }
        if (forOther && s.mSaveResult) target = s.mSaveResult;
        else if (auto registered = Lookup(s.saveResults, *url)) target = registered;
        else target = caller;
    } else {
        target = forOther && s.mSaveResult ? s.mSaveResult : caller;
    }
    if (target) target(m);
}

// updateProgress
void RouteProgress(const std::string& url, const DownloadProgressAction& caller, float value, bool forOther) {
    State& s = S();
    if (!Contains(s.current, url)) return;
    DownloadProgressAction target;
    if (forOther && s.mDownloadProgress) target = s.mDownloadProgress;
    else if (auto registered = Lookup(s.progressCalls, url)) target = registered;
    else target = caller;
    if (target) target(value);
}

void DeleteFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string Folder(const std::string& savePath) {
    if (savePath.empty() || savePath.back() == '/') return savePath;
    return savePath + "/";
}

void ProcessFragments(Download& d, std::vector<std::string>& fragments) {
    if (fragments.empty()) return;
    {
        // Straight to the file, fragment by fragment: no stream buffer between (one copy less per fragment).
        const int fd = ::open(d.PartialFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        bool written = fd >= 0;
        for (std::size_t i = 0; written && i < fragments.size(); ++i) {
            const std::string& f = fragments[i];
            for (std::size_t done = 0; written && done < f.size();) {
                const ssize_t n = ::write(fd, f.data() + done, f.size() - done);
                if (n > 0) done += static_cast<std::size_t>(n);
                else written = n < 0 && errno == EINTR;
            }
        }
        if (fd >= 0 && ::close(fd) != 0) written = false;
        if (!written) {
            platform::Log::Error("NetworkService::ProcessFragments cannot write " + d.PartialFile());
            d.resultSent = true;
            platform::HttpClient::Abort(d.id);
            DownloadResultMap m = BaseMap(d);
            m.texts[Help::RESULT] = Help::Fail;
            m.texts[Help::ASSETS_NAME] = d.saveName;
            RouteResult(&d.url, d.saveResult, m, d.forOther);
            return;
        }
    }
    const int total = Settings::GetInt(d.LengthKey(), 0);
    // The count is kept per fragment as the reports need it, and stored once for the batch: one settings
    // write a frame, not one per 4 KiB.
    int count = Settings::GetInt(d.ProgressKey(), 0);
    for (const std::string& f : fragments) {
        const int length = static_cast<int>(f.size());
        if (d.mode == ProgessType::fulldose) count += length;
        else if (d.mode == ProgessType::augmenter) count = length;
        else count = 0;
        // Without a content length there is no share to report.
        if (total <= 0) continue;
        // A cell takes the whole length as a finished download: that report waits for the file's check (OnEnd).
        if (d.mode == ProgessType::fulldose && count >= total) continue;
        float value = static_cast<float>(count) / static_cast<float>(total);
        Help::DebugLog(QFrame::Format("NetworkService::ProcessFragments {0} progress {1}", d.saveName, value));
        RouteProgress(d.url, d.progress, value, d.forOther);
    }
    Settings::SetInt(d.ProgressKey(), count);
    Settings::Save();
}

// The item value of a suit archive to unpack, or null.
const std::string* SuitArchiveValue(const std::any& requestPar) {
    const auto* pair = std::any_cast<KeyValuePair>(&requestPar);
    if (pair && pair->first.find("suit") != std::string::npos && pair->second.find(".zip") != std::string::npos)
        return &pair->second;
    return nullptr;
}

bool IsZipName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0;
}

// A suit archive ("<name>.zip") must open as a zip; every other download is an asset pack and must open as one.
bool OpensAsWhatItClaims(const std::string& file, const std::string& saveName, std::string& why) {
    if (IsZipName(saveName)) return Help::ZipUnpacks(file, &why);
    return platform::AssetPack::OpenFile(file, &why) != nullptr;
}

// The finished body: unpack a suit archive of another user's avatar, else move the file into place.
std::string Place(Download& d) {
    const std::string partial = d.PartialFile();
    if (const std::string* suit = SuitArchiveValue(d.requestPar)) {
        std::string folderName = Help::GetSaveBundleName(*suit);
        if (!Utils::FileUtility::IsSafeFileName(folderName)) {
            platform::Log::Error("NetworkService suit folder name is not a plain file name: '" + folderName + "'");
            return Help::Fail;
        }
        std::string folder = Folder(d.savePath) + folderName;
        if (Help::Unzip(partial, folder) == 1) return Help::SUCCES;
        std::error_code ec;
        fs::remove_all(folder, ec);
        return Help::Fail;
    }
    // A body that is not what its name says (an HTML page, a cut-short archive) never gets the final name.
    std::string why;
    if (!OpensAsWhatItClaims(partial, d.saveName, why)) {
        platform::Log::Error("NetworkService::DownLoadFile " + d.url + " is not a usable " +
                             (IsZipName(d.saveName) ? "zip" : "asset pack") + ", deleted: " + why);
        return Help::Fail;
    }
    try {
        Help::CopyFileToPath(partial, Folder(d.savePath) + d.saveName);
    } catch (const std::exception& e) {
        platform::Log::Error("NetworkService cannot move " + partial + ": " + e.what());
        return Help::Fail;
    }
    if (!fs::exists(Folder(d.savePath) + d.saveName)) return Help::Fail;
    d.partialMoved = true;
    return Help::SUCCES;
}

// Gives the request to the HTTP client in the downloads' lane.
void HandOver(Pending& p) {
    p.request.lane = kDownloadLane + std::to_string(S().lane);
    p.download->id = platform::HttpClient::Send(p.request, p.callbacks);
    p.handedOver = true;
}

// Takes back a transfer handed over early (the queue stops or goes): its events are ignored from now on.
void TakeBack(Pending& p) {
    if (!p.handedOver) return;
    platform::HttpClient::Abort(p.download->id);
    p.download->id = 0;
    p.handedOver = false;
}

// A transfer handed over early whose download was not sent when its first event came (the queue was
// cancelled or stopped meanwhile): it goes, and the download is handed over again if it is ever sent.
bool Premature(Download& d, platform::HttpExchange& x) {
    if (x.id != d.id) return true;  // a transfer given up earlier
    if (d.sent) return false;
    platform::HttpClient::Abort(d.id);
    d.id = 0;
    for (Pending& p : S().queue)
        if (p.download.get() == &d) p.handedOver = false;
    return true;
}

void OnHead(Download& d, platform::HttpExchange& x) {
    const platform::HttpResponse& r = *x.response;
    d.errorStatus = !r.IsSuccess();
    std::string length = r.Header("content-length");
    if (!Settings::HasKey(d.LengthKey()) && !length.empty()) {
        long long n = 0;
        try {
            n = std::stoll(length);
        } catch (const std::exception&) {
            n = 0;
        }
        Settings::SetInt(d.LengthKey(), static_cast<int>(std::clamp<long long>(n, 0, INT32_MAX)));
    }
}

void OnEnd(Download& d, platform::HttpExchange& x) {
    State& s = S();
    if (auto it = std::find(s.live.begin(), s.live.end(), d.url); it != s.live.end()) s.live.erase(it);
    const bool wasRunning = s.running == d.id;

    if (!d.resultSent) {
        DownloadResultMap m = BaseMap(d);
        if (!x.response) {
            NetWorkCheck::HandleErrorLikeNoNet();
            m.texts[Help::RESULT] = Help::Fail;
            m.texts[Help::ASSETS_NAME] = d.saveName;
        } else if (x.result.state == HttpEndState::Finished) {
            if (d.errorStatus) {
                std::string text = QFrame::Format(
                    "Request finished Successfully, but the server sent an error. Status Code: {0}-{1} Message: {2}",
                    x.response->statusCode, x.response->message, d.errorBody);
                platform::Log::Error("NetworkService::DownLoadFile " + d.url + " " + text);
                m.texts[Help::RESULT] = text;
            } else if (x.result.streamFinished) {
                m.texts[Help::RESULT] = Place(d);
            } else {
                m.texts[Help::RESULT] = Help::Fail;
            }
            m.texts[Help::ASSETS_NAME] = d.saveName;
        } else {
            std::string text = EndStateText(x.result.state, x.result.error);
            if (x.result.state == HttpEndState::Aborted) platform::Log::Warning("NetworkService::DownLoadFile " + d.url + " " + text);
            else platform::Log::Error("NetworkService::DownLoadFile " + d.url + " " + text);
            m.texts[Help::RESULT] = text;
        }
        if (!d.partialMoved) DeleteFile(d.PartialFile());
        Settings::DeleteKey(d.LengthKey());
        Settings::DeleteKey(d.ProgressKey());
        Settings::Save();
        // The whole-length report of a placed file (also when the reply gave no length); never for a failure.
        if (d.mode == ProgessType::fulldose && m.texts[Help::RESULT] == Help::SUCCES) RouteProgress(d.url, d.progress, 1.0f, d.forOther);
        RouteResult(&d.url, d.saveResult, m, d.forOther);
    } else {
        DeleteFile(d.PartialFile());
        Settings::DeleteKey(d.LengthKey());
        Settings::DeleteKey(d.ProgressKey());
    }
    // A transfer cancelled earlier must not clear the flag of the one that runs now.
    if (wasRunning) {
        s.requestNow = false;
        s.running = 0;
    }
    NetworkService::checkAndSendNextRequest();
}

}  // namespace

std::string DownloadResultMap::Get(const std::string& key) const {
    auto it = texts.find(key);
    return it == texts.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- API

void NetworkService::Install() {
    Help::baseUrlSink = [](const std::string& url) {
        if (url.rfind("http", 0) == 0) {
            TavimoInterface::BaseURL = url;
            S().rootUsable = true;
        } else {
            Help::DebugLog("NetworkService the host's API root '" + url + "' is not an HTTP URL; keeping " +
                           TavimoInterface::BaseURL);
        }
    };
    FrameServices::cancelDownloads = [] { CancalRequest(); };
}

void NetworkService::Reset() {
    S() = State{};
    TavimoInterface::BaseURL = TavimoInterface::TEST_ROOTURL;
}

std::string NetworkService::getRequestUrl(const std::string& url) {
    if (url.rfind("http", 0) == 0) return url;
    State& s = S();
    // The host may know its root only later: it is asked again at each call until it gives a usable one.
    if (!s.rootUsable) {
        Install();
        std::string why;
        try {
            Help::GetRootUrl();
        } catch (const std::exception& e) {
            why = std::string(": ") + e.what();
        }
        if (!s.rootUsable && !s.fallbackLogged) {
            s.fallbackLogged = true;
            platform::Log::Error("NetworkService the host gave no usable API root (_getRootUrl)" + why +
                                 "; the built-in root " + TavimoInterface::BaseURL + " serves until it does");
        }
    }
    return TavimoInterface::BaseURL + url;
}

std::string NetworkService::creatToken() {
    return Help::GetMD5(TavimoInterface::APP_VESION + Help::GetCurrTime() + TavimoInterface::APP_KEY());
}

void NetworkService::addPublicParameter(platform::HttpRequest& request) {
    request.form.emplace_back("app_version", TavimoInterface::APP_VESION);
    request.form.emplace_back("channel", Help::GetChannelPlanfrom());
    request.form.emplace_back("sex", Tavimo::Resources::CharacterProfile::instance().sex == Tavimo::Resources::Sex::female ? "2" : "1");
}

platform::HttpRequest& NetworkService::AddFieldToRequest(const QFrame::StringMap* requestDic, platform::HttpRequest& request) {
    if (!requestDic) return request;
    for (const auto& [key, value] : *requestDic) {
        Help::DebugLog(QFrame::Format("Key = {0}, Value = {1}", key, value));
        request.form.emplace_back(key, value);
    }
    addPublicParameter(request);
    return request;
}

void NetworkService::PostHttpRequest(const std::string& requestUrl, const QFrame::StringMap* requestDic,
                                     HTTPRequestSuccessAction requestSuccess, HTTPRequestFailAction requestFail) {
    Install();
    const std::string app = platform::App::identifier();
    const std::string did = HostText(&HomeNative::_getDid, "_getDid");
    const std::string version = HostText(&HomeNative::_getAppCurrentVersion, "_getAppCurrentVersion");
    const std::string channel = Help::GetChannelPlanfrom();
    Help::DebugLog("NetworkService::PostHttpRequest app: " + app + " did: " + did + " version: " + version);
    if (!Help::checkNetworkReachability()) {
        if (requestFail) requestFail(FailMap{{TavimoInterface::ERRORMESSAGE, kNoNetworkText}});
        return;
    }
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.timeoutMs = requestTimeoutMs;
    request.url = getRequestUrl(requestUrl);
    Help::DebugLog("NetworkService::PostHttpRequest url: " + request.url);
    AddFieldToRequest(requestDic, request);
    RequestRecord record;
    record.HTTPRequestSuccessAction = std::move(requestSuccess);
    record.HTTPRequestFailAction = std::move(requestFail);
    request.userData = std::move(record);
    request.headers = {{"did", did}, {"dtype", channel}, {"app", app}, {"version", version}};
    platform::HttpCallbacks callbacks;
    callbacks.onEnd = [](platform::HttpExchange& x) { OnRequestFinished(x); };
    platform::HttpClient::Send(std::move(request), std::move(callbacks));
}

void NetworkService::OnRequestFinished(platform::HttpExchange& x) {
    const auto* record = std::any_cast<RequestRecord>(&x.request.userData);
    if (!record) return;
    auto fail = [&](const std::string& text) {
        if (record->HTTPRequestFailAction) record->HTTPRequestFailAction(FailMap{{TavimoInterface::ERRORMESSAGE, text}});
    };
    if (x.result.state != HttpEndState::Finished || !x.response) {
        std::string text = EndStateText(x.result.state, x.result.error);
        platform::Log::Error("NetworkService::OnRequestFinished " + x.request.url + " " + text);
        fail(text);
        return;
    }
    const std::string& body = x.result.body;
    if (!x.response->IsSuccess()) {
        Help::DebugLog("NetworkService::OnRequestFinished " + x.request.url + " " + body);
        fail(body);
        return;
    }
    QFrame::OrderedJson reply = QFrame::Json::ParseOrDiscarded(body);
    auto malformed = [&](const std::string& why) {
        std::string text = "Malformed reply from " + x.request.url + ": " + why;
        platform::Log::Error("NetworkService::OnRequestFinished " + text);
        fail(text);
    };
    if (reply.is_discarded() || !reply.is_object()) return malformed("not a JSON object");
    if (!reply.contains("code")) return malformed("no \"code\"");
    if (QFrame::Json::ValueText(reply["code"]) == "200") {
        if (!reply.contains("data")) return malformed("no \"data\"");
        if (record->HTTPRequestSuccessAction)
            record->HTTPRequestSuccessAction(SuccessMap{{TavimoInterface::REQUESTRS, reply["data"]}});
    } else {
        if (!reply.contains("err_msg")) return malformed("no \"err_msg\"");
        fail(QFrame::Json::ValueText(reply["err_msg"]));
    }
}

// ---------------------------------------------------------------- image download

namespace {

const std::string kImageFailText = "图片下载失败";

// The cache file of an image URL, or "" when the folder cannot hold one.
std::string ImageCacheFile(const std::string& folder, const std::string& url) {
    if (folder.empty() || folder.front() != '/') return "";
    return folder + "/" + Help::StringToHashCode(url);
}

}  // namespace

bool NetworkService::LoadExistsImageWithPath(const std::string& imagePath, platform::Texture2D& texture) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::uint8_t> bytes = Utils::FileUtility::ReadBytes(imagePath);
    if (bytes.empty() || !texture.LoadImage(bytes)) return false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Help::DebugLog("IO加载用时:" + QFrame::ToText(seconds));
    return true;
}

void NetworkService::ImageDownLoad(const std::string& requestUrl, const QFrame::StringMap*,
                                   ImageDownLoadResultAction CallBackImageDownLoadResult,
                                   std::shared_ptr<platform::Texture2D> currTexture, const std::string& saveImgPath) {
    auto answer = [&](const std::string& key, const std::string& value) {
        if (CallBackImageDownLoadResult) CallBackImageDownLoadResult(QFrame::StringMap{{key, value}});
    };
    const std::string url = getRequestUrl(requestUrl);
    const std::string cache = ImageCacheFile(saveImgPath, url);
    if (!currTexture) {
        platform::Log::Error("NetworkService::ImageDownLoad no texture for " + url);
        return answer(Help::RESULT, kImageFailText);
    }
    if (!cache.empty() && Utils::FileUtility::Exists(cache)) {
        if (LoadExistsImageWithPath(cache, *currTexture)) return answer(TavimoInterface::REQUESTRS, "1");
        // A damaged cache file would fail every later call: it goes, and the image is fetched again.
        platform::Log::Error("NetworkService::ImageDownLoad cached image is not an image, fetched again: " + cache);
        std::error_code ec;
        fs::remove(cache, ec);
    }
    if (!Help::checkNetworkReachability()) return answer(TavimoInterface::ERRORMESSAGE, "无网络，请检查网络连接");
    platform::HttpRequest request;
    request.url = url;
    request.timeoutMs = requestTimeoutMs;
    RequestRecord record;
    record.CallBackImageDownLoadResult = std::move(CallBackImageDownLoadResult);
    record.imageSavePath = saveImgPath;
    record.currTexture = std::move(currTexture);
    request.userData = std::move(record);
    platform::HttpCallbacks callbacks;
    callbacks.onEnd = [](platform::HttpExchange& x) { ImageDownloaded(x); };
    platform::HttpClient::Send(std::move(request), std::move(callbacks));
}

void NetworkService::ImageDownloaded(platform::HttpExchange& x) {
    const auto* record = std::any_cast<RequestRecord>(&x.request.userData);
    if (!record) return;
    auto answer = [&](const std::string& key, const std::string& value) {
        if (record->CallBackImageDownLoadResult) record->CallBackImageDownLoadResult(QFrame::StringMap{{key, value}});
    };
    if (x.result.state != HttpEndState::Finished || !x.response) {
        platform::Log::Error("NetworkService::ImageDownloaded " + x.request.url + " " + EndStateText(x.result.state, x.result.error));
        return answer(Help::RESULT, kImageFailText);
    }
    const std::string& body = x.result.body;
    if (!x.response->IsSuccess()) {
        platform::Log::Error(QFrame::Format(
            "NetworkService::ImageDownloaded Request finished Successfully, but the server sent an error. Status Code: {0}-{1} Message: {2}",
            x.response->statusCode, x.response->message, body.substr(0, kErrorBodyLimit)));
        return answer(Help::RESULT, kImageFailText);
    }
    const std::vector<std::uint8_t> bytes(body.begin(), body.end());
    if (!x.result.streamFinished || !record->currTexture || !record->currTexture->LoadImage(bytes)) {
        platform::Log::Error("NetworkService::ImageDownloaded " + x.request.url + " is not a whole image; not kept");
        return answer(Help::RESULT, kImageFailText);
    }
    const std::string cache = ImageCacheFile(record->imageSavePath, x.request.url);
    std::string error;
    if (!cache.empty() && !Utils::FileUtility::WriteTextDurable(cache, body, &error))
        platform::Log::Error("NetworkService::ImageDownloaded cannot keep " + cache + ": " + error);
    answer(TavimoInterface::REQUESTRS, "1");
}

// ---------------------------------------------------------------- downloads

std::string NetworkService::getTimeString() {
    using namespace std::chrono;
    // To the nearest millisecond, halves to even (chrono's round), not cut off.
    return std::to_string(round<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void NetworkService::setSaveResultValue(const std::string& url, SaveResultAction action) {
    Replace(S().saveResults, url, std::move(action));
}
SaveResultAction NetworkService::getValueFromSaveResultWithKey(const std::string& url) { return Lookup(S().saveResults, url); }
void NetworkService::setDownloadProgressValue(const std::string& url, DownloadProgressAction action) {
    Replace(S().progressCalls, url, std::move(action));
}
DownloadProgressAction NetworkService::getValueFromDownloadProgressWithKey(const std::string& url) {
    return Lookup(S().progressCalls, url);
}

void NetworkService::DownloadFileForAsset(const std::string& requestUrl, std::any parDictionary, SaveResultAction saveResult,
                                          DownloadProgressAction DownloadProgress, ProgessType progesstype,
                                          const std::string& savePath, const std::string& saveName) {
    std::string url = getRequestUrl(requestUrl);
    setSaveResultValue(url, saveResult);
    setDownloadProgressValue(url, DownloadProgress);
    DownLoadFile(requestUrl, std::move(parDictionary), std::move(saveResult), std::move(DownloadProgress), progesstype,
                 savePath, saveName, false);
}

void NetworkService::DownloadFileForOtherCharater(const std::string& requestUrl, std::any parDictionary,
                                                  SaveResultAction saveResult, DownloadProgressAction DownloadProgress,
                                                  ProgessType progesstype, const std::string& savePath,
                                                  const std::string& saveName) {
    if (saveResult) S().mSaveResult = saveResult;
    if (DownloadProgress) S().mDownloadProgress = DownloadProgress;
    DownLoadFile(requestUrl, std::move(parDictionary), std::move(saveResult), std::move(DownloadProgress), progesstype,
                 savePath, saveName, true);
}

void NetworkService::DownLoadFile(const std::string& requestUrl, std::any parDictionary, SaveResultAction saveResult,
                                  DownloadProgressAction DownloadProgress, ProgessType progesstype,
                                  const std::string& savePath, const std::string& saveName, bool bForOtherCharator) {
    State& s = S();
    auto d = std::make_shared<Download>();
    d->url = getRequestUrl(requestUrl);
    d->saveName = saveName;
    d->savePath = savePath;
    d->requestPar = std::move(parDictionary);
    d->saveResult = std::move(saveResult);
    d->progress = std::move(DownloadProgress);
    d->mode = progesstype;
    d->forOther = bForOtherCharator;

    // A name from a server list or a profile becomes a file name here: only plain names, and no file touched.
    NetworkService::Install();
    const std::string* suit = SuitArchiveValue(d->requestPar);
    const bool suitNameBad = suit && !Utils::FileUtility::IsSafeFileName(Help::GetSaveBundleName(*suit));
    if (!Utils::FileUtility::IsSafeFileName(saveName) || suitNameBad) {
        platform::Log::Error("NetworkService::DownLoadFile name is not a plain file name: '" +
                             (suitNameBad ? *suit : saveName) + "'");
        DownloadResultMap m = BaseMap(*d);
        m.texts[Help::RESULT] = Help::Fail;
        m.texts[Help::ASSETS_NAME] = saveName;
        RouteResult(nullptr, d->saveResult, m, d->forOther);
        return;
    }
    d->tempDir = Help::getTempDir();
    if (d->tempDir.empty() || savePath.empty()) {
        // No folder of the host's to write into (logged by the folder helpers): nothing is written.
        platform::Log::Error("NetworkService::DownLoadFile no folder to save '" + saveName + "' into");
        DownloadResultMap m = BaseMap(*d);
        m.texts[Help::RESULT] = Help::Fail;
        m.texts[Help::ASSETS_NAME] = saveName;
        RouteResult(nullptr, d->saveResult, m, d->forOther);
        return;
    }
    if (!Help::checkNetworkReachability()) {
        DownloadResultMap m = BaseMap(*d);
        m.texts[Help::RESULT] = Help::NotNetWork;
        RouteResult(nullptr, d->saveResult, m, d->forOther);
        return;
    }
    {
        Settings::Batch batch;
        Settings::DeleteKey(saveName);
        Settings::DeleteKey(saveName + "DownloadProgress");
    }
    d->stamp = getTimeString();

    platform::HttpRequest request;
    request.url = d->url;
    request.stream = true;
    request.timeoutMs = requestTimeoutMs;
    request.fragmentSize = 4096;
    request.disableCache = true;
    RequestRecord record;
    record.times = d->stamp;
    record.bDownloadForOtherCharator = bForOtherCharator;
    request.userData = record;

    // Each step of a download writes its settings keys in one transaction (the end of one download and
    // the start of the next are one step).
    platform::HttpCallbacks cb;
    cb.onResponse = [d](platform::HttpExchange& x) {
        Settings::Batch batch;
        if (!Premature(*d, x)) OnHead(*d, x);
    };
    cb.onFragments = [d](platform::HttpExchange& x, std::vector<std::string>& fragments) {
        Settings::Batch batch;
        if (Premature(*d, x) || d->resultSent) return;
        if (d->errorStatus) {
            // An error body is the server's message, not the file: kept for the result text, no progress.
            for (const auto& f : fragments)
                d->errorBody.append(f, 0, std::min(f.size(), kErrorBodyLimit - std::min(kErrorBodyLimit, d->errorBody.size())));
            return;
        }
        ProcessFragments(*d, fragments);
    };
    cb.onEnd = [d](platform::HttpExchange& x) {
        Settings::Batch batch;
        if (!Premature(*d, x)) OnEnd(*d, x);
    };

    if (!Contains(s.live, d->url)) {
        // A new progress key is written with 0 when the request is sent (asking for 200 files costs no
        // settings write each).
        if (Settings::HasKey(d->ProgressKey())) request.rangeFrom = Settings::GetInt(d->ProgressKey());
        s.queue.push_back(Pending{std::move(request), std::move(cb), d, false});
    }
    s.current.push_back(d->url);
    Wait();
    checkAndSendNextRequest();
}

bool NetworkService::checkAndSendNextRequest() {
    State& s = S();
    if (s.queue.empty()) return false;
    if (s.requestNow) {
        // The next one waits in the client's lane and starts as soon as the running one ends.
        if (!s.queue.front().handedOver) HandOver(s.queue.front());
        return false;
    }
    s.requestNow = true;
    Pending next = std::move(s.queue.front());
    s.queue.pop_front();
    s.live.push_back(next.download->url);
    if (!Settings::HasKey(next.download->ProgressKey())) Settings::SetInt(next.download->ProgressKey(), 0);
    next.download->sent = true;
    if (!next.handedOver) HandOver(next);
    s.running = next.download->id;
    // The next one waits in the client's lane and starts as soon as this one ends.
    if (!s.queue.empty() && !s.queue.front().handedOver) HandOver(s.queue.front());
    return true;
}

void NetworkService::CancalRequest() {
    State& s = S();
    Settings::Batch batch;
    s.current.clear();
    // Queued downloads never start now: their settings keys go with them.
    for (Pending& p : s.queue) {
        TakeBack(p);
        Settings::DeleteKey(p.download->ProgressKey());
    }
    s.queue.clear();
    s.saveResults.clear();
    s.progressCalls.clear();
    s.requestNow = false;
    s.running = 0;
    ++s.lane;
}

std::size_t NetworkService::GetAssetBundlehttpRequestsListCount() { return S().queue.size(); }
const std::vector<std::string>& NetworkService::getListForCurrentRequest() { return S().current; }
const std::vector<std::string>& NetworkService::getListForLiveRequestNow() { return S().live; }
bool NetworkService::bRequestNow() { return S().requestNow; }

}  // namespace Tavimo::NetWork
