#pragma once
// HomeNative: the system's calls into the host app's native plug-in (TavimoUnityPlugin).
//
// Every function is bound by its exact exported name the first time it is called and the entry point is
// remembered. Texts cross as fresh NUL-terminated UTF-8 buffers that are freed after the call; text results
// are copied and their buffers released with free() (a null result reads as ""). Flags cross as 1/0.
// A missing plug-in or export raises HostFunctionMissing naming the function; nothing is cached then, so the
// next call looks it up again. All calls are made on the main thread.
#include <stdexcept>
#include <string>

struct HostFunctionMissing : std::runtime_error {
    explicit HostFunctionMissing(const std::string& functionName)
        : std::runtime_error("host plug-in function missing: " + functionName), function(functionName) {}
    std::string function;
};

class HomeNative {
public:
    // Scenes and navigation
    static void _loadSceneComplete(const std::string& sceneName);
    static void _loadSceneAssetsComplete(const std::string& name);
    static void _wantToBack();
    static void _setUpComplete(const std::string& isChange);
    static void _unityCallNativeAddPage();
    static void _unityCallbacFeatureIsChanged(const std::string& isChange, const std::string& strCharatorJosn);
    static std::string _getCurrentInitSenceName();
    static void _setCurrentInitSenceName(const std::string& strName);
    static void _toast(const std::string& message);
    static void _unityDialogCallback(const std::string& type);
    static void _unityShowReviewPage();

    // Folders, settings and device
    static std::string _getCurrentFeatureSaveBundleFolder();
    static std::string _getCurrentUserInfoFolder();
    static std::string _getRootUrl();
    static std::string _getAppCurrentVersion();
    static std::string _getDid();
    static int _getNetworkStatus();
    static std::string _getThemeStatus();
    static std::string _getAnimationPlayStatus();
    static std::string _getWaterMaskStatus();
    static std::string _getUserCount();
    static int _getMaxCountOfAvatars();
    static std::string _getAvatarJsonPathWithIndex(int iIndex);
    static std::string _unityGetProfileCharacterOffset();
    static std::string _getHomeActionPath();
    static void _unityCharacterAnimationStatusCallback(const std::string& status);

    // Avatar parts and downloads
    static void _unityDownloadProcess(const std::string& process);
    static void _unityDownloadDataStatus(const std::string& status);
    static void _unityFeatureInvariant();
    static void _unityFeatureItemTapEvent(const std::string& tapJson);
    static void _unityFeatureChangeEvent(const std::string& resChangeJson);

    // GIF, MP4, photos and recordings
    static std::string _getCurrentGifBundlePath();
    static std::string _getCurrentRenderGifSaveFolder();
    static std::string _getCurrentGifFrameRate();
    static std::string _getCurrentGifFrameWidth();
    static std::string _getCurrentGifFrameHeight();
    static void _margeGifFromNativeReceived(const std::string& path);
    static void _margeDoubleGifFromNativeReceived(const std::string& path);
    static void _margeGifFromNativeError(const std::string& strError);
    static void _unityReloadData(const std::string& folderPath);
    static void _unityGifCount(const std::string& gifCount);
    static void _unityGifMainfest(const std::string& mainfestJson);
    static void _unityAvatatPath(const std::string& avatatPath);
    static void _unityTakePhotePath(const std::string& photePath);
    static void _unityMyHomePhotoSaveDone(const std::string& savePath);
    static void _unityMyCharacterPhotoSaveDone(const std::string& savePath);
    static void _switchFlashLights(const std::string& isLightOn);
    static void _unityVrFilmRecordDoneCallback(const std::string& vrFilmSavePath);
    static std::string _getFilmPath();
    static void _unityFilmAllCharaterLoadDoneCallback();
    static std::string _getCurrentRecordVideoPath();
    static void _setCurrentRecordVideoPath(const std::string& strVideoPath);
    static void _unityShareToMusiclly(const std::string& strVideoPath);
    static void _unityShareToInstagram(const std::string& strVideoPath);
    static void _unityShareToSnapchat(const std::string& strVideoPath);
    static void _unityShareToFacebook(const std::string& strVideoPath);
    static void _unityShareToTwitter(const std::string& strVideoPath);
    static void _unityShareToMore(const std::string& strVideoPath);
    static void _unitySaveToAlbum(const std::string& strVideoPath);
    static void _detectFacebookInstall(int* _iInstall);
    static void _detectMusicllyInstall(int* _iInstall);
    static void _detectInstagramInstall(int* _iInstall);
    static void _detectSnapchatInstall(int* _iInstall);
    static void _reloadData();

    // Photo booth and new photo
    static std::string _getPhotoBoothOtherJson();
    static void _unitySenderPhotoBothJsonConfig(const std::string& ConfigJsonPath);
    static void _unityRenderResult(const std::string& imageSavePath, const std::string& renderType);
    static void _unityCanNotAddSticker();
    static void _unityStopPhotoBoothRenderSucces();
    static void _unityNewPhotoSaveDone(const std::string& savePath);
    static void _unityLoadNewPhotoDone(bool isDone);

    // AR
    static void _unityScenarioName(const std::string& scenarioName);
    static std::string _getCurrentDoubleLensBundlePath();
    static void _hideRecordBtn();
    static void _showRecordBtn();
    static void _unityCameraFrontNow(bool bFront);
    static std::string _unityARInitWithFrontCamera();
    static void _unityActionDetectMoreFaceNow();

    // Forgets every resolved entry point, so the next calls look them up again (tests, plug-in swaps).
    static void ForgetEntryPoints();
};
