#pragma once
// InitCharacer: the scene component through which the host hands the system the user's profile file.
// At start it seeds the settings with the default parts of both sexes (when no suit of either sex is stored
// yet). SendJson takes a profile file, makes the own Character.json the current profile in the settings and
// fetches every bundle the given file names; the host hears the progress and the outcome from the bundle
// downloader (_unityDownloadProcess, _unityDownloadDataStatus). Reached by host message as
// "InitCharacer.SendJson(<path>)".
#include <string>

#include "frame/StringMap.h"
#include "platform/Object.h"

class InitCharacer : public platform::Component {
public:
    float DownLoadProgess = 0;
    float DownLoadCout = 0;
    float DownLoadAbCount = 0;

    void Start() override;
    // Every entry of the female and then the male default profile into the settings.
    void CopyDefaultAssetBundle();
    // A missing or unreadable file: the host gets "false" and both sexes go back to their defaults.
    void SendJson(const std::string& jsonPath);
    // Deletes the own Character.json when it exists.
    void DeletErrorJson();
    void CopyOtherDefaultAssetBundle(const QFrame::StringMap& othDictionary);
    void CancalRequestDownLoad();
    // The end of the bundle fetch of SendJson: only logged.
    void HanderOtherAssetBundleDownLoad(const QFrame::StringMap& otherDictionary);
    void CopyZipFileToDocment(const std::string& zipName);
    void CopyAssetbundleToDocment(const std::string& ab_name);

    static void Register();
};
