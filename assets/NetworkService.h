#pragma once
// NetworkService: the app's API client and its file-download queue. Everything runs on the main thread; the
// HTTP client (platform::HttpClient) transfers off it and delivers during the frame's network step.
//
// API calls (PostHttpRequest) post a form to a path under the API root and answer through exactly one of two
// callbacks: the success map {"ReqestResult": the reply's "data" node} or the failure map
// {"ErrorMessage": text}. A transfer that ends without a usable reply (no response, time-out, abort, a body
// that is not the {code, data, err_msg} envelope) is a failure with a text saying why.
//
// Downloads go one at a time through one queue: the body streams in 4096-byte fragments into a partial file
// in the bundle folder's "temp/", progress is reported per fragment, and the finished file is moved into the
// save folder (a suit archive of another user's avatar is unpacked there instead). Each call's result arrives
// as a download result map. A finished body counts as saved only when it opens as what its name says (a
// ".zip" as a zip that unpacks within the suit limits, anything else as an asset pack); otherwise it is deleted
// and the result is "saveFail", and the whole-length progress report (1.0) comes only with a saved file. Save names and suit folder names must be plain file names; any other name ends
// the call with "saveFail" and touches no file.
#include <any>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/Json.h"
#include "frame/StringMap.h"
#include "platform/net/HttpClient.h"

namespace platform {
class Texture2D;
}

namespace Tavimo::NetWork {

// How download progress is reported.
enum class ProgessType {
    augmenter = 0,  // each report is the share of the whole file that one fragment adds
    fulldose = 1,   // each report is the share received so far
};

// The success map: "ReqestResult" -> the parsed "data" node of the reply.
using SuccessMap = std::map<std::string, QFrame::OrderedJson>;
// The failure map: "ErrorMessage" -> text.
using FailMap = QFrame::StringMap;
using HTTPRequestSuccessAction = std::function<void(const SuccessMap&)>;
using HTTPRequestFailAction = std::function<void(const FailMap&)>;

// A profile entry handed to the other-avatar downloads as their parameter object.
using KeyValuePair = std::pair<std::string, std::string>;

// The download result map: "SaveBundleName", "result" and (in most maps) "AssetsName" as texts, and
// "requestPar", the caller's parameter object (empty when there is none).
struct DownloadResultMap {
    QFrame::StringMap texts;
    std::any requestPar;
    bool Has(const std::string& key) const { return key == "requestPar" ? requestPar.has_value() : texts.contains(key); }
    std::string Get(const std::string& key) const;
};
using SaveResultAction = std::function<void(const DownloadResultMap&)>;
// The image download's answer: {"ReqestResult": "1"}, {"ErrorMessage": text} or {"result": "图片下载失败"}.
using ImageDownLoadResultAction = std::function<void(const QFrame::StringMap&)>;
using DownloadProgressAction = std::function<void(float)>;

// The values the service keeps with each HTTP request (the request's user data).
struct RequestRecord {
    Tavimo::NetWork::HTTPRequestSuccessAction HTTPRequestSuccessAction;
    Tavimo::NetWork::HTTPRequestFailAction HTTPRequestFailAction;
    std::string times;
    bool bDownloadForOtherCharator = false;
    // The image download's callback, its cache folder and the texture it decodes into.
    ImageDownLoadResultAction CallBackImageDownLoadResult;
    std::string imageSavePath;
    std::shared_ptr<platform::Texture2D> currTexture;
};

class NetworkService {
public:
    // ---- API
    // requestDic may be null: then no field at all is sent, not even the common ones.
    static void PostHttpRequest(const std::string& requestUrl, const QFrame::StringMap* requestDic,
                                HTTPRequestSuccessAction requestSuccess, HTTPRequestFailAction requestFail);
    static void PostHttpRequest(const std::string& requestUrl, const QFrame::StringMap& requestDic,
                                HTTPRequestSuccessAction requestSuccess, HTTPRequestFailAction requestFail) {
        PostHttpRequest(requestUrl, &requestDic, std::move(requestSuccess), std::move(requestFail));
    }
    // The caller's fields in order, then "app_version", "channel" and "sex"; nothing for a null map.
    static platform::HttpRequest& AddFieldToRequest(const QFrame::StringMap* requestDic, platform::HttpRequest& request);
    static void addPublicParameter(platform::HttpRequest& request);
    // `url` when it starts with "http", else BaseURL + url. The host's API root is read on first use.
    static std::string getRequestUrl(const std::string& url);
    // MD5 over the app version, the current time and the app key. Nothing sends it.
    static std::string creatToken();
    // The completion handler of the API requests (public for the tests of the reply envelope).
    static void OnRequestFinished(platform::HttpExchange& request);

    // ---- downloads
    static void DownloadFileForAsset(const std::string& requestUrl, std::any parDictionary, SaveResultAction saveResult,
                                     DownloadProgressAction DownloadProgress, ProgessType progesstype,
                                     const std::string& savePath, const std::string& saveName);
    static void DownloadFileForOtherCharater(const std::string& requestUrl, std::any parDictionary,
                                             SaveResultAction saveResult, DownloadProgressAction DownloadProgress,
                                             ProgessType progesstype, const std::string& savePath,
                                             const std::string& saveName);
    static void DownLoadFile(const std::string& requestUrl, std::any parDictionary, SaveResultAction saveResult,
                             DownloadProgressAction DownloadProgress, ProgessType progesstype,
                             const std::string& savePath, const std::string& saveName, bool bForOtherCharator);
    static bool checkAndSendNextRequest();
    // Empties the current-request list, the queue and the per-URL callbacks, and clears the running flag.
    // A transfer already running goes on; whatever it delivers at its end is dropped.
    static void CancalRequest();
    // Milliseconds since 1970-01-01 UTC, rounded to the nearest (halves to even), in decimal.
    static std::string getTimeString();

    static void setSaveResultValue(const std::string& url, SaveResultAction action);
    static SaveResultAction getValueFromSaveResultWithKey(const std::string& url);
    static void setDownloadProgressValue(const std::string& url, DownloadProgressAction action);
    static DownloadProgressAction getValueFromDownloadProgressWithKey(const std::string& url);

    // ---- image download with a file cache: saveImgPath + "/" + the string hash of the URL
    // A cached file that decodes is used at once; else (online) the image is fetched, decoded into currTexture
    // and, only when it decodes, kept in the cache. Every call answers exactly once: "1", the no-network text,
    // or "图片下载失败" (an error status, a body that is no image, a transfer that fails). Without a usable
    // cache folder (empty or relative) the image is fetched and shown but not kept. requestDic is not used.
    static void ImageDownLoad(const std::string& requestUrl, const QFrame::StringMap* requestDic,
                              ImageDownLoadResultAction CallBackImageDownLoadResult,
                              std::shared_ptr<platform::Texture2D> currTexture, const std::string& saveImgPath);
    // Decodes the image file into the texture (logging the time it took); false when unreadable or no image.
    static bool LoadExistsImageWithPath(const std::string& imagePath, platform::Texture2D& texture);
    // The completion handler of the image downloads (public for the tests).
    static void ImageDownloaded(platform::HttpExchange& request);

    // ---- state (the tests read it)
    static std::size_t GetAssetBundlehttpRequestsListCount();
    static const std::vector<std::string>& getListForCurrentRequest();
    static const std::vector<std::string>& getListForLiveRequestNow();
    static bool bRequestNow();

    // Each download call blocks the main thread for this many milliseconds before the queue moves on.
    static inline int queueWaitMs = 100;
    // The client's time-out for one whole API call, download or image download; tests shorten it.
    static inline int requestTimeoutMs = 60000;
    // How the wait is spent; tests replace it to keep the suite fast (or to count the waits).
    static inline std::function<void(int ms)> blockingWait;

    // Hooks the service into the helper layer (API root sink, download cancel). Safe to call again.
    static void Install();
    // Forgets every queue, list, callback and the read root (tests).
    static void Reset();
};

}  // namespace Tavimo::NetWork
