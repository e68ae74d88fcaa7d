// The host interface of the desktop host: every function the system binds by name, with its C kinds
// (const char* texts in, malloc'd char* texts out, int flags and integers, int* out-parameters).
#include <fstream>
#include <sstream>

#include <cstdlib>
#include <cstring>

#include "host/plugin/TavimoHostControl.h"
#include "host/plugin/HostState.h"

using host::Config;
using host::Text;
using nlohmann::json;

// A notice without an answer.
#define NOTICE0(name) \
    TAVIMO_EXPORT void name(void) { host::Note(#name, json::array()); }
// #name turns the export's own symbol into the recorded name, so _toast("hi") is recorded as
// "_toast" with args ["hi"]. Text turns a null pointer into JSON null, which keeps null apart from
// an empty text.
#define NOTICE1(name, a) \
    TAVIMO_EXPORT void name(const char* a) { host::Note(#name, json::array({Text(a)})); }
#define NOTICE2(name, a, b) \
    TAVIMO_EXPORT void name(const char* a, const char* b) { host::Note(#name, json::array({Text(a), Text(b)})); }
// The flag is recorded as the integer that was passed, not as true or false.
#define FLAG1(name, a) \
    TAVIMO_EXPORT void name(int a) { host::Note(#name, json::array({a})); }
// A text answer taken from the configuration.
#define ANSWER(name, field)                                                                   \
    TAVIMO_EXPORT char* name(void) {                                                          \
        return host::AnswerText(#name, json::array(), [](Config& c, const json&) { return c.field; }); \
    }
// app has to be a literal: AnswerOut takes a plain function pointer, so the lambda can capture
// nothing. The answer is written through _iInstall and the record shows no arguments.
#define INSTALLED(name, app) \
    TAVIMO_EXPORT void name(int* _iInstall) { host::AnswerOut(#name, _iInstall, [](Config& c) { return c.installed[app]; }); }

// Scenes and navigation
NOTICE1(_loadSceneComplete, sceneName)
NOTICE1(_loadSceneAssetsComplete, name)
NOTICE0(_wantToBack)
NOTICE1(_setUpComplete, isChange)
NOTICE0(_unityCallNativeAddPage)
NOTICE2(_unityCallbacFeatureIsChanged, isChange, strCharatorJosn)
ANSWER(_getCurrentInitSenceName, initSceneName)
TAVIMO_EXPORT void _setCurrentInitSenceName(const char* strName) {
    // The new name travels through the recorded arguments, because the lambda cannot capture
    // strName. Null becomes an empty name, and _getCurrentInitSenceName answers with the new value
    // until the configuration is replaced or reset.
    host::Change("_setCurrentInitSenceName", json::array({Text(strName)}), [](Config& c, const json& args) {
        c.initSceneName = args[0].is_string() ? args[0].get<std::string>() : "";
    });
}
NOTICE1(_toast, message)
NOTICE1(_unityDialogCallback, type)
NOTICE0(_unityShowReviewPage)

// Folders, settings and device
ANSWER(_getCurrentFeatureSaveBundleFolder, featureBundleFolder)
ANSWER(_getCurrentUserInfoFolder, userInfoFolder)
ANSWER(_getRootUrl, rootUrl)
ANSWER(_getAppCurrentVersion, appVersion)
ANSWER(_getDid, did)
TAVIMO_EXPORT int _getNetworkStatus(void) {
    return host::AnswerInt("_getNetworkStatus", json::array(), [](Config& c, const json&) { return c.networkStatus; });
}
ANSWER(_getThemeStatus, theme)
ANSWER(_getAnimationPlayStatus, animationPlay)
ANSWER(_getWaterMaskStatus, waterMask)
ANSWER(_getUserCount, userCount)
TAVIMO_EXPORT int _getMaxCountOfAvatars(void) {
    return host::AnswerInt("_getMaxCountOfAvatars", json::array(),
                           [](Config& c, const json&) { return c.maxCountOfAvatars; });
}
TAVIMO_EXPORT char* _getAvatarJsonPathWithIndex(int iIndex) {
    return host::AnswerText("_getAvatarJsonPathWithIndex", json::array({iIndex}), [](Config& c, const json& args) {
        const int i = args[0].get<int>();
        // The sign is tested before the cast, since a negative index would become a huge size_t.
        // With two paths, index 1 gives the second and index 2 an empty text.
        return i >= 0 && static_cast<size_t>(i) < c.avatarJsonPaths.size() ? c.avatarJsonPaths[i] : std::string();
    });
}
ANSWER(_unityGetProfileCharacterOffset, profileCharacterOffset)
ANSWER(_getHomeActionPath, homeActionPath)
NOTICE1(_unityCharacterAnimationStatusCallback, status)

// Avatar parts and downloads
NOTICE1(_unityDownloadProcess, process)
NOTICE1(_unityDownloadDataStatus, status)
NOTICE0(_unityFeatureInvariant)
NOTICE1(_unityFeatureItemTapEvent, tapJson)
NOTICE1(_unityFeatureChangeEvent, resChangeJson)

// GIF, MP4, photos and recordings
ANSWER(_getCurrentGifBundlePath, gifBundlePath)
ANSWER(_getCurrentRenderGifSaveFolder, gifSaveFolder)
ANSWER(_getCurrentGifFrameRate, gifFrameRate)
ANSWER(_getCurrentGifFrameWidth, gifFrameWidth)
ANSWER(_getCurrentGifFrameHeight, gifFrameHeight)
NOTICE1(_margeGifFromNativeReceived, path)
NOTICE1(_margeDoubleGifFromNativeReceived, path)
NOTICE1(_margeGifFromNativeError, strError)
NOTICE1(_unityReloadData, folderPath)
NOTICE1(_unityGifCount, gifCount)
NOTICE1(_unityGifMainfest, mainfestJson)
NOTICE1(_unityAvatatPath, avatatPath)
NOTICE1(_unityTakePhotePath, photePath)
NOTICE1(_unityMyHomePhotoSaveDone, savePath)
NOTICE1(_unityMyCharacterPhotoSaveDone, savePath)
NOTICE1(_switchFlashLights, isLightOn)
NOTICE1(_unityVrFilmRecordDoneCallback, vrFilmSavePath)
ANSWER(_getFilmPath, filmPath)
NOTICE0(_unityFilmAllCharaterLoadDoneCallback)
ANSWER(_getCurrentRecordVideoPath, recordVideoPath)
TAVIMO_EXPORT void _setCurrentRecordVideoPath(const char* strVideoPath) {
    // The path is stored as passed. Settle does not run here, so a relative path is not joined to
    // the root as recordVideoPath from the configuration is.
    host::Change("_setCurrentRecordVideoPath", json::array({Text(strVideoPath)}), [](Config& c, const json& args) {
        c.recordVideoPath = args[0].is_string() ? args[0].get<std::string>() : "";
    });
}
NOTICE1(_unityShareToMusiclly, strVideoPath)
NOTICE1(_unityShareToInstagram, strVideoPath)
NOTICE1(_unityShareToSnapchat, strVideoPath)
NOTICE1(_unityShareToFacebook, strVideoPath)
NOTICE1(_unityShareToTwitter, strVideoPath)
NOTICE1(_unityShareToMore, strVideoPath)
NOTICE1(_unitySaveToAlbum, strVideoPath)
INSTALLED(_detectFacebookInstall, "facebook")
INSTALLED(_detectMusicllyInstall, "musiclly")
INSTALLED(_detectInstagramInstall, "instagram")
INSTALLED(_detectSnapchatInstall, "snapchat")
NOTICE0(_reloadData)

// Photo booth and new photo
ANSWER(_getPhotoBoothOtherJson, photoBoothOtherJson)
NOTICE1(_unitySenderPhotoBothJsonConfig, ConfigJsonPath)
NOTICE2(_unityRenderResult, imageSavePath, renderType)
NOTICE0(_unityCanNotAddSticker)
NOTICE0(_unityStopPhotoBoothRenderSucces)
NOTICE1(_unityNewPhotoSaveDone, savePath)
FLAG1(_unityLoadNewPhotoDone, isDone)

// AR
NOTICE1(_unityScenarioName, scenarioName)
ANSWER(_getCurrentDoubleLensBundlePath, doubleLensBundlePath)
NOTICE0(_hideRecordBtn)
NOTICE0(_showRecordBtn)
FLAG1(_unityCameraFrontNow, bFront)
ANSWER(_unityARInitWithFrontCamera, arInitWithFrontCamera)
NOTICE0(_unityActionDetectMoreFaceNow)

// --- control exports
namespace {
// Copies the terminator too, which is why size() + 1 bytes are taken. A failed allocation gives
// null.
char* Out(const std::string& text) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}
// Recorded texts are raw bytes from the caller. The replace handler substitutes invalid UTF-8,
// where the default would throw out of a C function.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

// Returns 1 on success and 0 on failure. A refused configuration leaves the current one in force,
// and the reason is kept for tavimo_host_last_error; success clears that text.
TAVIMO_EXPORT int tavimo_host_configure(const char* jsonText) {
    std::string error;
    // Configure takes a std::string, which must not be built from a null pointer.
    if (!jsonText) {
        host::SetLastError("bad host configuration: null text");
        return 0;
    }
    if (!host::Configure(jsonText, error)) {
        host::SetLastError(error);
        return 0;
    }
    host::SetLastError("");
    return 1;
}

TAVIMO_EXPORT int tavimo_host_configure_file(const char* path) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!path || !in) {
        host::SetLastError(std::string("cannot read host configuration file ") + (path ? path : "(null)"));
        return 0;
    }
    // The whole file is read first and handed on as C text, so parse errors are reported the same
    // way as for direct text.
    std::stringstream text;
    text << in.rdbuf();
    return tavimo_host_configure(text.str().c_str());
}

// Asking for the configuration before one is set builds the defaults and creates their folders, as
// the first recorded call would.
TAVIMO_EXPORT char* tavimo_host_config(void) { return Out(Dump(host::EffectiveConfig())); }
TAVIMO_EXPORT char* tavimo_host_last_error(void) { return Out(host::LastError()); }
// first is an index into the record: after tavimo_host_call_count gives 5, passing 5 later returns
// the calls made since, provided the record was not cleared between.
TAVIMO_EXPORT char* tavimo_host_calls(int first) { return Out(Dump(host::Calls(first))); }
TAVIMO_EXPORT int tavimo_host_call_count(void) { return host::CallCount(); }
TAVIMO_EXPORT void tavimo_host_clear_calls(void) { host::ClearCalls(); }
// A new listener replaces the earlier one, and null stops the notices. user is passed back
// unchanged with each line.
TAVIMO_EXPORT void tavimo_host_set_listener(tavimo_host_listener listener, void* user) {
    host::SetListener(listener, user);
}
// Also drops the listener and the error text; the default configuration returns on the next use.
TAVIMO_EXPORT void tavimo_host_reset(void) { host::ResetAll(); }
