#pragma once
// Help: the static helper layer every subsystem uses: the log call, the host's folders, item values and local
// save names, the profile file Character.json and its settings mirror, colours, the editor's host events and
// small services. Every folder is asked of the host on each call; nothing is cached.
//
// Names from outside (bundle names from server lists and profiles, profile keys) are checked with
// Utils::FileUtility::IsSafeFileName before they become a file name in a folder; a name that fails is treated
// as broken (no file, the default is used, or the entry is skipped) and logged.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "frame/Format.h"
#include "frame/Json.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace platform {
class Material;
class Texture2D;
}  // namespace platform

namespace Tavimo::Characters {
class Character;
}
struct BodyTypeData;

// A component type by declaration only: every member is static and nothing creates one.
class Help : public platform::Component {
public:
    void Start() override {}

    using Dictionary = QFrame::StringMap;
    using AssetType = Tavimo::Resources::AssetType;
    using Sex = Tavimo::Resources::Sex;

    // ---- log
    // The text at the engine's information level.
    static void DebugLog(const std::string& strLog);
    template <class T>
    static void DebugLog(const T& value) { DebugLog(QFrame::ToText(value)); }

    // ---- host folders (each ends in "/")
    static std::string GetBodyABSaveFolder(const std::string& currentAbName = "");
    static std::string GetCurrentUserInfoFolder();
    // Bundle folder + "temp/", created when missing.
    static std::string getTempDir();
    static std::string GetDefaultARAssetBundle();
    static std::string GetSaveFilePath();
    static std::string GetChannelPlanfrom();
    static inline const std::string CharacterJsonName = "Character.json";
    // Set when the folders are first asked for; read by nothing.
    static inline std::string ASSETBULDE_SAVEPATH;
    static inline std::string USER_INFO_FOLDER;

    // ---- item values and save names
    // The bundle names of the items that ship with the app; they keep their plain name on disk.
    static const std::vector<std::string> DEFAULT_AB_NAMES;
    static const std::vector<std::string> DEFULT_IMAGE_ICON_NAME;
    static bool IsDefaultBundleName(const std::string& name);
    // This platform's URL (index 1) of "iosUrl,androidUrl,name"; empty (and logged) for a plain value.
    static std::string GetCurrentPlanfromAssetsBundleUrl(const std::string& downloadUrl_all);
    // The bundle name: the last part of a value starting with "http", else the value itself.
    static std::string GetCurrentAssetBunldeName(const std::string& name);
    // The platform string hash over the UTF-16 units of the text, in signed decimal; empty for an empty text.
    static std::string StringToHashCode(const std::string& str);
    static std::int32_t StringHash(const std::string& str);
    // itemName + "_" + StringToHashCode(url + itemName); empty when either is empty.
    static std::string GetItemResSaveNameWith(const std::string& url, const std::string& itemName);
    // The local file name of an item value: a default keeps its name; a downloaded item gets
    // name_hash; a plain non-default value, or a name that is not a plain file name, gives "".
    static std::string GetSaveBundleName(const std::string& assetBundleStr);
    // As GetSaveBundleName, but a plain non-default value is its own save name.
    static std::string GetFilmBundleName(const std::string& assetBundleStr);
    // The suit folder's files by role: "bottoms", "shoes", "tops", "bodyTX" -> file name. A missing folder
    // gives an empty map (logged); of two files for one role the first (by name) is kept and the other logged.
    static Dictionary GetfilePathWithRootFilePath(const std::string& path);

    // ---- file helpers on those folders
    // Bundle folder + saveName, or "" (logged) when saveName is not a plain file name. Every caller that
    // turns a save name from outside into a path goes through here.
    static std::string GetBundleFilePath(const std::string& saveName);
    static bool HaveFileExistsWithPath(const std::string& filePath);
    static void DelAssetBundleWithSaveName(const std::string& saveBundleName);
    static void DelBadFile(const std::string& name);
    static void DelAllTempFile();
    // Moves oldPath over newPath (an existing file is replaced). Nothing when oldPath is absent; other
    // file-system failures throw std::filesystem::filesystem_error.
    static void CopyFileToPath(const std::string& oldPath, const std::string& newPath);
    static void CopyEntireDir(const std::string& sourcePath, const std::string& destPath);
    static void CopyZipFileToDocment(const std::string& zipName);
    static void CopyAssetbundleToDocment(const std::string& ab_name);
    // Unpacks the zip file below outPath (safe names only; nothing half-written on failure). 1 on success,
    // 0 on failure. progess, when given, gets {entries done, entries in all}.
    static int Unzip(const std::string& zipPath, const std::string& outPath, std::vector<int>* progess = nullptr);
    // Whether Unzip would unpack the file (within the same limits, every entry whole); writes nothing.
    static bool ZipUnpacks(const std::string& zipPath, std::string* why = nullptr);
    // Sets the API root (host's _getRootUrl, with a trailing "/") through baseUrlSink.
    static void GetRootUrl();
    // Where GetRootUrl puts the API root; the network layer sets it (TavimoInterface.BaseURL).
    static inline std::function<void(const std::string&)> baseUrlSink;

    // ---- the profile file and settings
    // The profile as Character.json text: compact, members in map order, exact escapes.
    static std::string ProfileToJson(const Dictionary& profile);
    // Writes Character.json into the user-info folder, replacing the old file only once the new one is
    // complete on disk. False when it could not be written (the old file is then intact).
    static bool DictionaryToJson(const Dictionary& Dic_Value);
    static void JsonToDictionary(Dictionary& Dic_Value);
    static Dictionary JsonToDictionaryWithPath(const std::string& jsonPath);
    static Dictionary JsonCheck(const std::string& jsonPath);
    static Dictionary JsonSelfCheck();
    static void UpdateSelfJson();
    static std::string GetCurrentCharacterJsonStr();
    static std::string GetOtherJsonWithPath(const std::string& jsonPath);
    static void SaveInitAssets(const std::string& path, const std::string& sex, AssetType assetType);
    static std::string GetInitAssetPath(const std::string& path, const std::string& sex, AssetType assetType);
    // Adds key with its default value (female defaults when the key contains "female", else male).
    // False, and nothing added, when the defaults do not hold the key.
    static bool setDefaultValueWithKey(Dictionary& newJsonDictionary, const std::string& key);
    static Dictionary CombineDictionary(const Dictionary& originDic, const Dictionary& destDic);
    static Dictionary& CombineDictionary(Dictionary& originDic, const Dictionary& destDic,
                                         const std::vector<std::string>& keys);
    static Dictionary getDefaultFemaleDict();
    static Dictionary getDefaultMaleDict();
    static inline Dictionary FemaleInitDictionary;
    static inline Dictionary MaleiniDictionary;

    // ---- colours
    // "RGBA(r, g, b, a)" with three decimals, as files and settings hold them.
    static std::string ColorToText(const platform::Color& color);
    // Reads "RGBA(...)" texts of any engine form ("RGBA(0.95,0.8,0.79,1)" too), independent of the locale.
    static bool TryParseColor(const std::string& str, platform::Color& color);
    // White for an empty or unreadable text (an unreadable one is logged).
    static platform::Color StringTOColol(const std::string& str);
    static platform::Color GetTypeColor(AssetType currentAssetType, Sex mSex,
                                        const Tavimo::Characters::Character* character = nullptr);
    static platform::Color GetDefaultColorWithType(const std::string& theKey, Sex mSex);
    static platform::Color GetOtherTypeColor(AssetType currentAssetType, Sex mSex,
                                             const Tavimo::Characters::Character* character = nullptr);

    // ---- result-map keys and values of the downloads
    static inline const std::string RESULT = "result";
    static inline const std::string SUCCES = "saveSucces";
    static inline const std::string Fail = "saveFail";
    static inline const std::string TIMEOUT = "Processing the request Timed Out!";
    static inline const std::string ConnectionTimedOut = "Connection Timed Out!";
    static inline const std::string NotNetWork = "Network disconnected.Check your network";
    static inline const std::string REQUEST_ERROR = "Error";
    static inline const std::string SUCCES_RESULT = "succes_result";
    static inline const std::string ASSETS_NAME = "AssetsName";
    static inline const std::string REQUEST_PAR = "requestPar";
    static inline const std::string SAVE_BUNDLE_NAME = "SaveBundleName";
    static inline const std::string MESSAGE = "message";
    static inline const std::string CHARATER_IS_CHANGE = "characterIsChange";
    static inline const std::string IS_FORM_SEX = "is_From_Sex";
    static inline const platform::Color DOWNLOAD_COLOR{1, 1, 1, 1};
    static inline const platform::Color NORMAL_COLOR{1, 1, 1, 1};

    // ---- editor events to the host
    static std::string TapEventJson(const std::string& assetType, const std::string& assetId,
                                    const std::string& assetName, const std::string& suitType);
    static void UnityTapResEvent(AssetType assetType, const std::string& assetId, const std::string& assetName,
                                 const std::string& suitType);
    // The change event text ("" when nothing but colours changed). Throws when a text is not a JSON object.
    static std::string ChangeEventJson(const std::string& oldJson, const std::string& newJson);
    // Sends the change event; a profile text that is not a JSON object is logged and nothing is sent.
    static void UnityCheckChangeJson(const std::string& oldJson, const std::string& newJson);
    // Compares the item's last supported app version with the app's, part by part as numbers.
    // 1 (and the host told) when the item needs a newer app; 0 when equal; negative otherwise.
    static int ShowResVersionNotMatch(const std::string& last_sup_version);
    static int CompareVersions(const std::string& a, const std::string& b);
    // The cached resource list <app data>/<assetType>jsonData.json, or nothing (absent, empty, unreadable).
    static std::optional<QFrame::OrderedJson> ReadJsonDataWithName(const std::string& assetType);
    static bool shouldHideHair(const Dictionary& characterDictionary);

    // ---- scene helpers
    // A task: when there is a user's avatar, deactivates it and destroys it (FrameServices::userAvatar and
    // destroyUser, when installed), waits 0.1 s, then marks the avatar as changed ("characterIsChange" = 1).
    // Start it on a component.
    static platform::Task ClearSelfCharater2();
    // A 128 x 128 texture with the image file decoded into it (taking the image's size). Throws
    // std::runtime_error when the file cannot be read; an undecodable file leaves the 128 x 128 texture.
    static std::shared_ptr<platform::Texture2D> LoadExistsImageWithPath(const std::string& ImageSavePath);
    // Null for empty bytes; else a texture of that size with the image decoded into it.
    static std::shared_ptr<platform::Texture2D> CreateTexture(int width, int height, const std::vector<std::uint8_t>& bytes);
    // The shared material of the first skinned mesh on an active object (gameObj and its descendants, in
    // hierarchy order) whose material names shaderName; null when none does. A renderer without a shared
    // material is passed over.
    static std::shared_ptr<platform::Material> GetMaterialWithShaderName(platform::GameObject* gameObj,
                                                                        const std::string& shaderName);
    // The topmost ancestor (itself without a parent).
    static platform::GameObject* GetRootObject(platform::GameObject* childObject);

    // ---- avatar assembly (defined in avatar/)
    // A task: one frame later applies one part lying in the bundle folder to the updater slot of its avatar
    // that the part and sex select, then calls the record's callback (always, also when nothing applied).
    static platform::Task StartAssembleCharacter(BodyTypeData bodyTypeData);

    // ---- small services
    static std::string GetMD5(const std::string& msg);
    static std::string GetCurrTime();
    static bool checkNetworkReachability();
    static std::string GetDeviceID();
    static std::string GetclientVersion();
    // The object in the object serialisation (QFrame::Json::ObjectToBytes), after logging "转byte流". No
    // bytes for an empty object or a type that is not registered there (logged).
    static std::vector<std::uint8_t> Object2Bytes(const std::any& obj);
    // The file's text, or "" when it is absent.
    static std::string GetJsonStrByName(const std::string& FileName, const std::vector<std::string>& values = {});
};
