/*
 * Keeps one current avatar profile in a static pointer, filled on first use from the profile file
 * or from default features. An edit first stores a copy of the profile; cancelling moves that copy
 * back, while saving or ending the edit drops it. Saving stamps the time, checks the features
 * against the sex, writes the JSON and raises the save event. The edit state is static, so it is
 * shared by all profile objects.
 */
#include "avatar/CharacterProfile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "frame/FileUtility.h"
#include "frame/Json.h"
#include "platform/App.h"
#include "platform/Log.h"

namespace Tavimo::Resources {
namespace {

using QFrame::OrderedJson;

// A missing or non-numeric channel reads as 0. Numbers are rounded and capped: 127.6 gives 128 and
// 300 gives 255.
std::uint8_t Channel(const OrderedJson& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_number()) return 0;
    double v = it->get<double>();
    // Written as a negated comparison so that NaN also ends up as 0, along with negative values.
    if (!(v > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(255.0, std::round(v)));
}

// Maps 0..1 to 0..255 with rounding: 0.5 becomes 127.5 and is stored as 128. Values above 1 are
// capped before scaling, so the cast stays in range.
std::uint8_t ToChannel(float v) {
    if (!(v > 0)) return 0;
    return static_cast<std::uint8_t>(std::round(std::min(1.0f, v) * 255.0f));
}

}  // namespace

std::string CharacterProfile::FilePath() {
    // The file name is appended as is, so a folder supplied through assetPath must end with a
    // separator.
    std::string folder = assetPath ? assetPath() : platform::App::persistentDataPath() + "/";
    return folder + FILE_NAME;
}

// hasSavedProfile_ is not written; LoadFromFile and Save set it instead.
std::string CharacterProfile::ToJson() const {
    OrderedJson j;
    j["sex"] = static_cast<int>(sex);
    j["lastUpdateTime"] = lastUpdateTime;
    j["selectedFeatures"] = OrderedJson::array();
    for (const auto& f : selectedFeatures) {
        OrderedJson fj;
        fj["part"] = static_cast<int>(f.part);
        fj["assetID"] = f.assetID;
        fj["color"] = {{"r", f.color.r}, {"g", f.color.g}, {"b", f.color.b}, {"a", f.color.a}};
        j["selectedFeatures"].push_back(std::move(fj));
    }
    return j.dump();
}

CharacterProfile CharacterProfile::FromJson(const std::string& json) {
    OrderedJson j = QFrame::Json::Parse(json);
    // Valid JSON of another kind, such as an array, is reported by the same exception family as a
    // syntax error, so the callers' handlers cover both.
    if (!j.is_object()) throw OrderedJson::type_error::create(302, "profile is not a JSON object", &j);
    CharacterProfile p;
    p.sex = static_cast<Sex>(j.value("sex", 0));
    p.lastUpdateTime = j.value("lastUpdateTime", 0);
    auto features = j.find("selectedFeatures");
    if (features != j.end() && features->is_array()) {
        for (const auto& fj : *features) {
            // An entry that is not an object is skipped, but a field of the wrong type inside an
            // object throws and rejects the whole profile.
            if (!fj.is_object()) continue;
            FeatureDesc f;
            f.part = static_cast<AssetType>(fj.value("part", 0));
            f.assetID = fj.value("assetID", std::string());
            auto color = fj.find("color");
            if (color != fj.end() && color->is_object())
                f.color = {Channel(*color, "r"), Channel(*color, "g"), Channel(*color, "b"), Channel(*color, "a")};
            p.selectedFeatures.push_back(std::move(f));
        }
    }
    return p;
}

// An unparsable default profile gives an empty list, so callers must cope with a profile that has
// no features.
std::vector<FeatureDesc> CharacterProfile::DefaultFeatures(Sex sex) {
    std::string json;
    if (defaultProfileJson) {
        json = defaultProfileJson(sex);
    } else {
        json = Utils::FileUtility::ReadText(platform::App::installDataPath() + "/resources/DefaultProfiles/" +
                                            ToString(sex) + ".json");
    }
    try {
        return FromJson(json).selectedFeatures;
    } catch (const std::exception& e) {
        platform::Log::Error("CharacterProfile default profile of " + ToString(sex) + " is unreadable: " + e.what());
        return {};
    }
}

CharacterProfile& CharacterProfile::instance() {
    // Load leaves sInstance set on each path by which it returns, which is what makes the
    // dereference below valid.
    if (!sInstance) Load();
    return *sInstance;
}

void CharacterProfile::Load() {
    std::string path = FilePath();
    platform::Log::Info("CharacterProfile path : " + path);
    if (Utils::FileUtility::Exists(path)) {
        LoadFromFile(path);
        // When a reload meets a damaged file, the instance held before is still there and stays
        // current; the defaults are used only when there is none.
        if (sInstance) return;
    } else {
        platform::Log::Info("CharacterProfile doesn't exist");
    }
    sInstance = std::make_unique<CharacterProfile>();
    LoadDefault(_selectedSex);
}

void CharacterProfile::LoadFromFile(const std::string& filePathName) {
    platform::Log::Info("CharacterProfile exist");
    try {
        // The text is parsed completely before sInstance is touched, so a failure leaves the
        // previous profile in place.
        auto loaded = std::make_unique<CharacterProfile>(FromJson(Utils::FileUtility::ReadText(filePathName)));
        loaded->hasSavedProfile_ = true;
        sInstance = std::move(loaded);
    } catch (const std::exception& e) {
        // A damaged file is treated as missing; the defaults take over.
        platform::Log::Error("CharacterProfile file is unreadable, using the defaults: " + std::string(e.what()));
    }
}

void CharacterProfile::LoadFromJson(const std::string& json) {
    platform::Log::Info(json);
    try {
        sInstance = std::make_unique<CharacterProfile>(FromJson(json));
    } catch (const std::exception& e) {
        platform::Log::Error("CharacterProfile::LoadFromJson bad profile text: " + std::string(e.what()));
        return;
    }
    // The new profile goes to disk at once, which also ends any running modification and drops its
    // saved copy.
    sInstance->Save();
}

void CharacterProfile::LoadDefault(Sex sex) {
    if (!sInstance) sInstance = std::make_unique<CharacterProfile>();
    sInstance->sex = sex;
    // Only the sex and the features are replaced; the save time and the saved flag of an existing
    // instance stay.
    sInstance->selectedFeatures = DefaultFeatures(sex);
}

void CharacterProfile::Reset() {
    platform::Log::Info("CharacterProfile is reset");
    sModifiedStamp = 0;
    _selectedSex = Sex::female;
    sInstance.reset();
    sSavedInstance.reset();
    sIsModifying = false;
    std::error_code ec;
    // The error_code overload keeps a missing file from throwing.
    std::filesystem::remove(FilePath(), ec);
}

void CharacterProfile::KeepSavedCopy() {
    // Only the first call of a modification copies. Switching the sex twice therefore still
    // cancels back to the profile before the first switch.
    if (!sSavedInstance) sSavedInstance = std::make_unique<CharacterProfile>(instance().Clone());
}

void CharacterProfile::UpdateSex(Sex sex) {
    // The copy must be taken before LoadDefault overwrites the features, or there would be nothing
    // to go back to.
    KeepSavedCopy();
    sIsModifying = true;
    _selectedSex = sex;
    if (instance().sex != sex) LoadDefault(sex);
    onSexUpdate.Invoke(sex);
}

void CharacterProfile::StartModification() {
    KeepSavedCopy();
    sIsModifying = true;
}

void CharacterProfile::CancelModification() {
    sIsModifying = false;
    // The old current profile is destroyed here, so references obtained from instance() before a
    // cancel must not be used afterwards.
    if (sSavedInstance) sInstance = std::move(sSavedInstance);
    sSavedInstance.reset();
}

void CharacterProfile::EndModification() {
    sIsModifying = false;
    sSavedInstance.reset();
}

void CharacterProfile::Save() {
    ++sModifiedStamp;
    hasSavedProfile_ = true;
    sIsModifying = false;
    sSavedInstance.reset();
    QFrame::DateTime now = utcNow ? utcNow() : QFrame::DateTime::UtcNow();
    // Ticks are divided down to whole seconds: 2018-01-02 00:00 gives 86400.
    std::int64_t seconds = (now.Ticks() - QFrame::DateTime::FromParts(2018, 1, 1).Ticks()) / QFrame::DateTime::kTicksPerSecond;
    lastUpdateTime = static_cast<std::int32_t>(seconds);
    // Must run before ToJson, so that the file receives the corrected features.
    Validate();
    std::string error;
    if (Utils::FileUtility::WriteTextDurable(FilePath(), ToJson(), &error)) platform::Log::Info("Character profile saved.");
    else platform::Log::Error("CharacterProfile save failed : " + error);
    // Raised whether or not the write succeeded.
    onProfileSave.Invoke();
}

void CharacterProfile::UpdateSelectedFeature(AssetType part, const std::string& assetID) {
    if (!sIsModifying) return;
    auto it = std::find_if(selectedFeatures.begin(), selectedFeatures.end(), [&](auto& f) { return f.part == part; });
    // A new part gets the default colour. Adding it can move the vector's storage, which
    // invalidates pointers returned by GetSelectedFeature.
    if (it == selectedFeatures.end()) selectedFeatures.push_back({part, assetID, {}});
    else it->assetID = assetID;
    onAssetUpdate.Invoke(part, assetID);
}

// Like the asset overload this works only during a modification, but it raises no event. A part
// not yet listed is added with an empty asset ID.
void CharacterProfile::UpdateSelectedFeature(AssetType part, const platform::Color& color) {
    if (!sIsModifying) return;
    platform::Color32 c{ToChannel(color.r), ToChannel(color.g), ToChannel(color.b), ToChannel(color.a)};
    auto it = std::find_if(selectedFeatures.begin(), selectedFeatures.end(), [&](auto& f) { return f.part == part; });
    if (it == selectedFeatures.end()) selectedFeatures.push_back({part, "", c});
    else it->color = c;
}

const FeatureDesc* CharacterProfile::GetSelectedFeature(AssetType part) const {
    for (const auto& f : selectedFeatures)
        if (f.part == part) return &f;
    return nullptr;
}

bool CharacterProfile::IsModified() const {
    // Without a saved copy there is nothing to compare with, and the profile counts as modified.
    if (!sSavedInstance || sSavedInstance->sex != sex) return true;
    const auto& saved = sSavedInstance->selectedFeatures;
    if (saved.size() != selectedFeatures.size()) return true;
    // Features are compared position by position, so their order matters.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const auto& a = saved[i];
        const auto& b = selectedFeatures[i];
        if (a.assetID != b.assetID || a.color.r != b.color.r || a.color.g != b.color.g || a.color.b != b.color.b ||
            a.color.a != b.color.a)
            return true;
    }
    return false;
}

void CharacterProfile::Validate() {
    // The prefix names the opposite sex: a male profile is searched for IDs that begin with
    // "assets/female".
    std::string prefix = "assets/" + ToString(sex == Sex::female ? Sex::male : Sex::female);
    for (const auto& f : selectedFeatures) {
        if (f.assetID.rfind(prefix, 0) == 0) {
            platform::Log::Error("Feature error, load default!");
            // One foreign feature replaces the whole list. The loop must end here because its
            // iterators belong to the old contents.
            selectedFeatures = DefaultFeatures(sex);
            return;
        }
    }
}

FeatureDesc CharacterProfile::DeepCopyDesc(const FeatureDesc& src) { return FeatureDesc{src.part, src.assetID, src.color}; }

CharacterProfile CharacterProfile::Clone() const {
    CharacterProfile copy;
    copy.sex = sex;
    copy.lastUpdateTime = lastUpdateTime;
    // The flag is copied too, so that a cancelled edit restores it together with the features.
    copy.hasSavedProfile_ = hasSavedProfile_;
    for (const auto& f : selectedFeatures) copy.selectedFeatures.push_back(DeepCopyDesc(f));
    return copy;
}

}  // namespace Tavimo::Resources
