#pragma once
// The resource version check, placed in the start scene: it takes the API root from the host, asks the API
// for the server's resource version ("v1/get_version_check", form "res_version" = the stored one or "0")
// and, when the reply names another version, stores the reply's "is_change" and deletes every cached list
// (<app data>/*jsonData.json, top level only), so the next page fetches its list again.
//
// "res_version" is stored only once it is safe: at once for the same version, and for a new one only after
// every cached list is gone. A deletion that fails keeps the old version, so the next start deletes again
// rather than trusting stale lists. Versions compare as text, whatever their JSON kind (1 equals "1").
#include <filesystem>
#include <functional>
#include <string>

#include "assets/NetworkService.h"
#include "platform/Object.h"
#include "platform/Task.h"

class VersionCheck : public platform::Component {
public:
    static inline const std::string RES_VERSION = "res_version";

    // The version stored when the check started ("0" when none was).
    std::string mResVersion;

    void Start() override;
    void GetNewRsVersion(const Tavimo::NetWork::SuccessMap& RequestResultDic);
    void RequestFail(const Tavimo::NetWork::FailMap& RequestFailDic);
    // Deletes the cached lists a frame later, then stores `newVersion` when all of them are gone.
    platform::Task deleteCacheJson(std::string newVersion);

    // Called before each cached list is deleted; a throw counts as a failed deletion.
    static inline std::function<void(const std::filesystem::path&)> beforeDelete;

    static void Register();
};
