#pragma once
// The in-memory record of the user's avatar in its older form: the sex, the time of the last save and one
// FeatureDesc per part, saved as "Character Profile.json" in the app data folder. One instance is current;
// it is loaded on first use (from the file, or from the built-in default profile of the selected sex).
//
// Edits are recorded only while a modification runs (StartModification or UpdateSex up to Save or
// CancelModification). The first of those stores a copy of the profile, and CancelModification brings it
// back, so a cancelled edit leaves the profile as it was. An edit ended by the editor's OK keeps its changes
// (EndModification): the next edit copies the profile afresh.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "avatar/AvatarRecords.h"
#include "frame/TimeUtils.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace Tavimo::Resources {

using OnSexUpdate = platform::Event<Sex>;
using OnAssetUpdate = platform::Event<AssetType, std::string>;
using OnProfileSave = platform::Event<>;

class CharacterProfile {
public:
    static inline const std::string FILE_NAME = "Character Profile.json";
    static inline const std::string DEFAULT_PROFILE_PATH = "Default Profile";

    Sex sex = Sex::female;
    std::int32_t lastUpdateTime = 0;  // whole seconds since 2018-01-01 00:00 universal time
    std::vector<FeatureDesc> selectedFeatures;

    bool hasSavedProfile() const { return hasSavedProfile_; }
    void set_hasSavedProfile(bool value) { hasSavedProfile_ = value; }

    // The current profile; loaded first when there is none. Never null.
    static CharacterProfile& instance();
    static void Load();
    static void LoadFromFile(const std::string& filePathName);
    static void LoadFromJson(const std::string& json);
    // The current profile takes the sex and the default features of that sex.
    static void LoadDefault(Sex sex);
    // Forgets the current and the saved profile, the selected sex and the save count; deletes the file.
    static void Reset();
    static void UpdateSex(Sex sex);
    static void StartModification();
    static void CancelModification();
    // Ends the modification keeping the current profile; the saved copy is dropped.
    static void EndModification();

    void Save();
    void UpdateSelectedFeature(AssetType part, const std::string& assetID);
    void UpdateSelectedFeature(AssetType part, const platform::Color& color);
    // The first feature of that part, or null.
    const FeatureDesc* GetSelectedFeature(AssetType part) const;
    bool IsModified() const;
    void Validate();
    CharacterProfile Clone() const;
    static FeatureDesc DeepCopyDesc(const FeatureDesc& src);

    // The record's JSON text, and back (throws nlohmann::json::exception on a bad text).
    std::string ToJson() const;
    static CharacterProfile FromJson(const std::string& json);

    static int modifiedStamp() { return sModifiedStamp; }
    static void set_modifiedStamp(int value) { sModifiedStamp = value; }
    static bool isModifying() { return sIsModifying; }
    static Sex selectedSex() { return _selectedSex; }
    static bool hasSavedCopy() { return sSavedInstance != nullptr; }
    static std::string FilePath();

    static inline OnSexUpdate onSexUpdate;
    static inline OnAssetUpdate onAssetUpdate;
    static inline OnProfileSave onProfileSave;

    // The app data folder the file lives in (the asset loader's path). Default: App::persistentDataPath() + "/".
    static inline std::function<std::string()> assetPath;
    // The default profile JSON of a sex (the resource facade's default profiles). Default: the built-in
    // resource <install data>/resources/DefaultProfiles/<sex>.json.
    static inline std::function<std::string(Sex)> defaultProfileJson;
    // Universal time now (tests set it).
    static inline std::function<QFrame::DateTime()> utcNow;

private:
    static void KeepSavedCopy();
    static std::vector<FeatureDesc> DefaultFeatures(Sex sex);

    bool hasSavedProfile_ = false;

    static inline std::unique_ptr<CharacterProfile> sInstance;
    static inline std::unique_ptr<CharacterProfile> sSavedInstance;
    static inline bool sIsModifying = false;
    static inline Sex _selectedSex = Sex::female;
    static inline int sModifiedStamp = 0;
};

}  // namespace Tavimo::Resources
