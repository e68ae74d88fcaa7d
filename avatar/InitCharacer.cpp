/*
 * Seeds the settings with default parts and takes in a profile file named by the host. SendJson
 * reads the sex from the file's text, resets the settings to the defaults, refreshes them from the
 * user's own profile and then starts the download of the named bundles. The settings are the
 * shared state through which the chosen parts reach the avatar code. The order inside SendJson
 * matters, because later writes replace earlier ones.
 */
#include "avatar/InitCharacer.h"

#include <filesystem>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace fs = std::filesystem;
using platform::Settings;
using Tavimo::Resources::CharacterProfile;
using Tavimo::Resources::Sex;

void InitCharacer::Start() {
    // One stored suit of either sex is enough to skip the seeding, so a returning user's choices
    // are not overwritten.
    if (!Settings::HasKey("femalesuit") && !Settings::HasKey("malesuit")) CopyDefaultAssetBundle();
    DownLoadProgess = 0;
    DownLoadCout = 0;
    DownLoadAbCount = 0;
}

// Overwrites the value of every key the default profiles contain and leaves other keys, such as
// ones only a user profile has, untouched.
void InitCharacer::CopyDefaultAssetBundle() {
    for (const auto& [key, value] : Help::getDefaultFemaleDict()) Settings::SetString(key, value);
    for (const auto& [key, value] : Help::getDefaultMaleDict()) Settings::SetString(key, value);
}

void InitCharacer::SendJson(const std::string& jsonPath) {
    const std::string text = Help::GetOtherJsonWithPath(jsonPath);
    if (text.empty()) {
        HomeNative::_unityDownloadDataStatus("false");
        platform::Log::Error("InitCharacer::SendJson no profile at '" + jsonPath + "', back to the defaults");
        CopyDefaultAssetBundle();
        return;
    }
    // The first key names the sex.
    const std::string firstKey = text.substr(0, text.find(':'));
    // Looks for "female" because "male" is also contained in that word. A text starting
    // {"femalehead": gives female, one starting {"malesuit": gives male, and so does any first key
    // without "female". Without a colon the whole text is searched.
    const Sex sex = firstKey.find("female") != std::string::npos ? Sex::female : Sex::male;
    Settings::SetInt("RESET_CHAR", 0);
    CharacterProfile::instance().sex = sex;
    CharacterProfile::UpdateSex(sex);
    // The defaults go in before UpdateSelfJson; the other way round they would replace whatever it
    // stores.
    CopyDefaultAssetBundle();
    Help::UpdateSelfJson();
    // The download may finish after this component is destroyed, so the callback holds a Ref and
    // checks it instead of capturing this.
    platform::Ref<InitCharacer> self(this);
    DownLoadOtherCharaterBundles::instance().DownLoadOtherWithJson(jsonPath, [self](const QFrame::StringMap& profile) {
        if (InitCharacer* me = self.get()) me->HanderOtherAssetBundleDownLoad(profile);
    });
}

void InitCharacer::DeletErrorJson() {
    const std::string folder = Help::GetCurrentUserInfoFolder();
    // Without a folder the path would be the bare file name, which resolves against the working
    // directory.
    if (folder.empty()) return;
    const std::string path = folder + Help::CharacterJsonName;
    std::error_code ec;
    // The error_code forms do not throw. A missing file is no error, while a failed check or a
    // failed delete leaves ec set and is logged below.
    if (fs::exists(path, ec)) fs::remove(path, ec);
    if (ec) platform::Log::Error("InitCharacer::DeletErrorJson cannot delete " + path + ": " + ec.message());
}

// Merges the entries into the settings; keys that the given profile lacks keep their present
// values.
void InitCharacer::CopyOtherDefaultAssetBundle(const QFrame::StringMap& othDictionary) {
    for (const auto& [key, value] : othDictionary) Settings::SetString(key, value);
}

void InitCharacer::CancalRequestDownLoad() { Tavimo::NetWork::NetworkService::CancalRequest(); }

void InitCharacer::HanderOtherAssetBundleDownLoad(const QFrame::StringMap& otherDictionary) {
    Help::DebugLog("InitCharacer::HanderOtherAssetBundleDownLoad all bundles present, " +
                   std::to_string(otherDictionary.size()) + " entries");
}

void InitCharacer::CopyZipFileToDocment(const std::string&) {}

void InitCharacer::CopyAssetbundleToDocment(const std::string&) {}

// The strings are the names by which fields and methods are reached from outside, such as the
// host's "InitCharacer.SendJson" message. They must keep their spelling even if a C++ member is
// renamed.
void InitCharacer::Register() {
    platform::TypeRegistry::Register<InitCharacer>("InitCharacer")
        .Field("DownLoadProgess", &InitCharacer::DownLoadProgess)
        .Field("DownLoadCout", &InitCharacer::DownLoadCout)
        .Field("DownLoadAbCount", &InitCharacer::DownLoadAbCount)
        .Method("SendJson", &InitCharacer::SendJson)
        .Method("CopyDefaultAssetBundle", &InitCharacer::CopyDefaultAssetBundle)
        .Method("DeletErrorJson", &InitCharacer::DeletErrorJson)
        .Method("CancalRequestDownLoad", &InitCharacer::CancalRequestDownLoad)
        .Method("CopyZipFileToDocment", &InitCharacer::CopyZipFileToDocment)
        .Method("CopyAssetbundleToDocment", &InitCharacer::CopyAssetbundleToDocment);
}
