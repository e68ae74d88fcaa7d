// The editor's events to the host, the item version check and the cached resource lists.
#include <algorithm>
#include <filesystem>

#include "assets/TavimoInterface.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Settings.h"

using QFrame::OrderedJson;

namespace {

// Keeps empty parts, so the result has at least one: "1.2.10" gives "1", "2" and "10", and an
// empty text gives one empty part.
std::vector<std::string> SplitDots(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('.', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// An empty part counts as non-numeric, which sends it to the plain text comparison in
// CompareVersions.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// string::compare promises just the sign of its result, while ShowResVersionNotMatch tests for
// exactly 1.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The "info" entries of a resource list whose "res_name" is `name`, last one first found by a reverse walk.
const OrderedJson* LastEntryNamed(const OrderedJson& list, const std::string& name) {
    if (!list.is_object()) return nullptr;
    auto info = list.find("info");
    if (info == list.end() || !info->is_array()) return nullptr;
    const OrderedJson* last = nullptr;
    // Later matches overwrite earlier ones, so the last duplicate wins. The pointer refers into
    // `list`, which must outlive it.
    for (const auto& entry : *info) {
        if (!entry.is_object()) continue;
        auto res = entry.find("res_name");
        if (res != entry.end() && QFrame::Json::ValueText(*res) == name) last = &entry;
    }
    return last;
}

}  // namespace

std::string Help::TapEventJson(const std::string& assetType, const std::string& assetId, const std::string& assetName,
                               const std::string& suitType) {
    OrderedJson j;
    // With no stored sex the prefix is "female", so asset type "tops" becomes "female_tops".
    j["assetType"] = platform::Settings::GetString(TavimoInterface::CURRENTUSERSEX, "female") + "_" + assetType;
    j["assetId"] = assetId;
    j["resName"] = assetName;
    j["suitType"] = suitType;
    return QFrame::Json::ToJson(j, true);
}

void Help::UnityTapResEvent(AssetType assetType, const std::string& assetId, const std::string& assetName,
                            const std::string& suitType) {
    std::string json = TapEventJson(Tavimo::Resources::ToString(assetType), assetId, assetName, suitType);
    platform::Log::Warning("Help::UnityTapResEvent type: " + Tavimo::Resources::ToString(assetType) + " id: " + assetId +
                           " name: " + assetName + " suit: " + suitType);
    HomeNative::_unityFeatureItemTapEvent(json);
}

// Walks the new profile and looks each key up in the old one: a key the old profile lacks counts
// as changed, while a key found just in the old one is not reported.
std::string Help::ChangeEventJson(const std::string& oldJson, const std::string& newJson) {
    Dictionary oldMap = QFrame::Json::ToStringMap(oldJson);
    Dictionary newMap = QFrame::Json::ToStringMap(newJson);
    std::vector<std::pair<std::string, std::string>> changes;
    for (const auto& [key, value] : newMap) {
        if (key.find("color") != std::string::npos) continue;
        auto old = oldMap.find(key);
        if (old != oldMap.end() && old->second == value) continue;
        // The comparison above uses the full values, so a new URL with the same bundle name still
        // counts as a change. The value is shortened to the name because the list lookup matches
        // on that.
        changes.emplace_back(key, GetCurrentAssetBunldeName(value));
    }
    if (changes.empty()) return "";
    OrderedJson records = OrderedJson::array();
    for (const auto& [key, value] : changes) {
        std::string suitType;
        // Reads the list file anew for each changed key. Without a list, a matching entry or a
        // parent_name, the record still goes out with an empty suit_type. The entry points into
        // `list`, so it must not be used beyond this block.
        if (auto list = ReadJsonDataWithName(key)) {
            if (const OrderedJson* entry = LastEntryNamed(*list, value)) {
                auto parent = entry->find("parent_name");
                if (parent != entry->end()) suitType = QFrame::Json::ValueText(*parent);
            }
        }
        OrderedJson record;
        record["res_key"] = key;
        record["res_value"] = value;
        record["suit_type"] = suitType;
        records.push_back(std::move(record));
    }
    return QFrame::Json::ToJson(records, true);
}

void Help::UnityCheckChangeJson(const std::string& oldJson, const std::string& newJson) {
    std::string text;
    // Guards just the building of the text, since parsing either profile can throw. The host call
    // lies outside, and it receives an empty text too when nothing was found to report.
    try {
        text = ChangeEventJson(oldJson, newJson);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Help::UnityCheckChangeJson profile text is not a JSON object: ") + e.what());
        return;
    }
    platform::Log::Warning("checkjson resChangeString:" + text);
    HomeNative::_unityFeatureChangeEvent(text);
}

// Returns -1, 0 or 1 at the first differing part. A missing part counts as 0, so "1.2" equals
// "1.2.0".
int Help::CompareVersions(const std::string& a, const std::string& b) {
    auto pa = SplitDots(a), pb = SplitDots(b);
    std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::string x = i < pa.size() ? pa[i] : "0";
        std::string y = i < pb.size() ? pb[i] : "0";
        if (AllDigits(x) && AllDigits(y)) {
            // Strips leading zeros but leaves one digit: for "00" the search gives npos, so the
            // minimum is size - 1. The longer digit string is then the larger number, and no
            // conversion can overflow: "1.10" beats "1.9" because "10" is longer than "9".
            x.erase(0, std::min(x.find_first_not_of('0'), x.size() - 1));
            y.erase(0, std::min(y.find_first_not_of('0'), y.size() - 1));
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        }
        if (int c = Sign(x.compare(y)); c != 0) return c;
    }
    return 0;
}

int Help::ShowResVersionNotMatch(const std::string& last_sup_version) {
    int result = CompareVersions(last_sup_version, HomeNative::_getAppCurrentVersion());
    if (result == 1) HomeNative::_unityFeatureInvariant();
    return result;
}

std::optional<OrderedJson> Help::ReadJsonDataWithName(const std::string& assetType) {
    platform::Log::Warning("checkjson assetType" + assetType);
    std::string name = assetType + "jsonData.json";
    platform::Log::Warning("checkjson myDateDicName" + name);
    // Profile keys arrive here through ChangeEventJson, so the finished name is checked before it
    // becomes part of the path.
    if (!Utils::FileUtility::IsSafeFileName(name)) {
        platform::Log::Error("Help::ReadJsonDataWithName refusing list name '" + name + "'");
        return std::nullopt;
    }
    std::string path = platform::App::persistentDataPath() + "/" + name;
    // Tested before reading because ReadText logs a missing file as an error, while here it just
    // means there is no cached list.
    if (!Utils::FileUtility::Exists(path)) {
        platform::Log::Warning("checkjson myDateDicName file not exit");
        return std::nullopt;
    }
    std::string text = Utils::FileUtility::ReadText(path);
    if (text.empty()) return std::nullopt;
    try {
        return QFrame::Json::Parse(text);
    } catch (const std::exception& e) {
        // A damaged cache reads as no cache; the list is fetched again later.
        platform::Log::Error("Help::ReadJsonDataWithName " + path + " is not JSON: " + e.what());
        return std::nullopt;
    }
}

bool Help::shouldHideHair(const Dictionary& characterDictionary) {
    // The presence of the key decides between the two suits; its value is not looked at.
    std::string key = characterDictionary.find("femalehaircut") != characterDictionary.end() ? "femalesuit" : "malesuit";
    auto it = characterDictionary.find(key);
    if (it == characterDictionary.end()) return false;
    std::string name = GetCurrentAssetBunldeName(it->second);
    auto list = ReadJsonDataWithName(key);
    if (!list || !list->is_object()) return false;
    auto info = list->find("info");
    if (info == list->end() || !info->is_array()) return false;
    bool hide = false;
    for (const auto& entry : *info) {
        if (!entry.is_object()) continue;
        auto res = entry.find("res_name");
        auto extra = entry.find("extra_info");
        if (res == entry.end() || extra == entry.end() || QFrame::Json::ValueText(*res) != name) continue;
        // Each matching entry that has extra_info overwrites the result, so the last one decides:
        // "hidehair" followed by "none" gives false. An entry without the field was skipped above
        // and leaves the earlier result. The is_string test comes first because get<std::string>
        // throws on other types.
        hide = extra->is_string() && extra->get<std::string>() == "hidehair";
    }
    return hide;
}
