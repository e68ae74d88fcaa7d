// The profile file Character.json, its check, its settings mirror, the default profiles and colours.
#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace fs = std::filesystem;
using Tavimo::Resources::CharacterProfile;

namespace {

bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

void AppendEscaped(std::string& out, const std::string& text) {
    // Walk UTF-8 into UTF-16 units so that \u escapes name code units; malformed bytes become U+FFFD.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto unit = [&](std::uint32_t u) { out += fmt::format("\\u{:04X}", u); };
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case 8: out += "\\b"; break;
                case 9: out += "\\t"; break;
                case 10: out += "\\n"; break;
                case 12: out += "\\f"; break;
                case 13: out += "\\r"; break;
                default:
                    if (c >= 32 && c <= 126) out.push_back(static_cast<char>(c));
                    else unit(c);
            }
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        // The lead byte gives the sequence length. Stray continuation bytes, C0, C1 and F5 upward
        // get 0 and count as malformed.
        std::size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The length test comes before any continuation byte is read, so a sequence cut off at the
        // end of the text is never read past n.
        bool ok = len != 0 && i + len <= n;
        if (ok) {
            // The mask keeps the payload bits of the lead byte and each following byte adds six
            // more. E4 BD A0 goes 0x4, 0x13D, 0x4F60.
            cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (std::size_t k = 1; ok && k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) ok = false;
                else cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            // Well-formed bit patterns can still be invalid: overlong forms (E0 80 80 would decode
            // to 0), surrogate code points and values above 10FFFF are refused here.
            if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
                ok = false;
        }
        if (!ok) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        // Code points above FFFF need a surrogate pair. U+1F600 leaves 0xF600 after the
        // subtraction, which gives D83D and DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += len;
    }
}

// The members of a JSON file, or nothing when it is absent or not a JSON object (logged).
std::optional<Help::Dictionary> ReadProfileFile(const std::string& path) {
    // An absent file is a normal case and returns without a log line; only a file that fails to
    // parse is reported.
    if (path.empty() || !Utils::FileUtility::Exists(path)) return std::nullopt;
    std::string text = Utils::FileUtility::ReadText(path);
    try {
        return QFrame::Json::ToStringMap(text);
    } catch (const std::exception& e) {
        platform::Log::Error("profile file is not a JSON object, taken as missing: " + path + " (" + e.what() + ")");
        return std::nullopt;
    }
}

// Reads the sex held by the shared CharacterProfile, so the answer changes once UpdateSelfJson has
// stored another one. Anything but male gets the female table.
Help::Dictionary DefaultsOfCurrentSex() {
    return CharacterProfile::instance().sex == Tavimo::Resources::Sex::male ? Help::getDefaultMaleDict()
                                                                            : Help::getDefaultFemaleDict();
}

// Replaces a broken member by its default, or drops it (logged) when the defaults do not hold the key.
void TakeDefault(Help::Dictionary& out, const std::string& key) {
    // The key itself picks the male or female table, not the current sex, so a member is replaced
    // from the table it belongs to.
    if (!Help::setDefaultValueWithKey(out, key))
        platform::Log::Error("JsonCheck: no default for broken member '" + key + "', dropped");
}

}  // namespace

// Writes each value as a JSON string, colours included, in the dictionary's own order and without
// spaces. An empty profile gives {}.
std::string Help::ProfileToJson(const Dictionary& profile) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : profile) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('"');
        AppendEscaped(out, key);
        out += "\":\"";
        AppendEscaped(out, value);
        out.push_back('"');
    }
    out.push_back('}');
    return out;
}

// Writes the whole profile over Character.json and returns true only when the write reported
// success. Members of the old file are not merged in; a caller that wants to keep them must load
// them first with JsonToDictionary.
bool Help::DictionaryToJson(const Dictionary& Dic_Value) {
    std::string json = ProfileToJson(Dic_Value);
    DebugLog(json);
    std::string folder = GetCurrentUserInfoFolder();
    if (folder.empty()) {
        platform::Log::Error("Help::DictionaryToJson no user-info folder; Character.json not written");
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        DebugLog("文件目录不存在，创建目录");
        // The error code keeps this call from throwing; the outcome of the write below decides
        // what the method returns.
        fs::create_directories(folder, ec);
    }
    std::string path = folder + CharacterJsonName;
    std::string error;
    if (!Utils::FileUtility::WriteTextDurable(path, json, &error)) {
        platform::Log::Error("Help::DictionaryToJson cannot write " + path + ": " + error);
        return false;
    }
    DebugLog(QFrame::Format("角色写入成功 => {0}", path));
    return true;
}

// Merges the file into the caller's dictionary: members of the file replace equal keys and other
// entries stay. With no folder, or a missing or broken file, the dictionary is left untouched.
void Help::JsonToDictionary(Dictionary& Dic_Value) {
    const std::string folder = GetCurrentUserInfoFolder();
    if (folder.empty()) return;
    auto members = ReadProfileFile(folder + CharacterJsonName);
    if (!members) return;
    for (const auto& [k, v] : *members) Dic_Value[k] = v;
}

// An absent file, a broken file and an empty JSON object all give an empty dictionary, so the
// caller cannot tell them apart.
Help::Dictionary Help::JsonToDictionaryWithPath(const std::string& jsonPath) {
    auto members = ReadProfileFile(jsonPath);
    return members ? *members : Dictionary{};
}

// Checks a profile member by member and returns a repaired copy; the file itself is not changed. A
// missing, unreadable or empty profile is replaced by the full default set, but keys merely absent
// from a readable profile are not filled in.
Help::Dictionary Help::JsonCheck(const std::string& jsonPath) {
    DebugLog("json check path:===" + jsonPath);
    if (jsonPath.empty() || !Utils::FileUtility::Exists(jsonPath)) {
        platform::Log::Error(QFrame::Format("json check erro -> json path为空 => {0}",
                                            Tavimo::Resources::ToString(CharacterProfile::instance().sex)));
        return DefaultsOfCurrentSex();
    }
    auto members = ReadProfileFile(jsonPath);
    if (!members || members->empty()) {
        platform::Log::Error("check json erro -> jsonpath 为空");
        return DefaultsOfCurrentSex();
    }
    std::string bundleFolder = GetBodyABSaveFolder();
    Dictionary out;
    for (const auto& [key, value] : *members) {
        // Colours are taken over unchecked. Their text is parsed only when a colour is asked for,
        // and ColorFromSettings falls back to the default if it cannot be read.
        if (Contains(key, "color")) {
            out[key] = value;
            continue;
        }
        if (value.rfind("http", 0) == 0) {
            std::size_t parts = 1 + static_cast<std::size_t>(std::count(value.begin(), value.end(), ','));
            std::string name = GetCurrentAssetBunldeName(value);
            // The name later becomes part of a file name on the device, so it must be one of the
            // default names or pass as a plain file name.
            if (parts >= 3 && (IsDefaultBundleName(name) || Utils::FileUtility::IsSafeFileName(name))) {
                out[key] = value;
            } else {
                if (parts >= 3) platform::Log::Error("JsonCheck: bundle name is not a plain file name: '" + name + "'");
                TakeDefault(out, key);
            }
            continue;
        }
        // A value that is not a URL names an entry in the bundle folder. The name is checked
        // before it is joined to the folder, and the error code makes exists answer false instead
        // of throwing.
        std::error_code ec;
        // Without a bundle folder no downloaded part is on the device.
        if (!bundleFolder.empty() && Utils::FileUtility::IsSafeFileName(value) && fs::exists(bundleFolder + value, ec)) {
            out[key] = value;
        } else {
            DebugLog("json key资源有问题 更新");
            TakeDefault(out, key);
        }
    }
    DebugLog("newJsonDictionary==" + std::to_string(out.size()));
    return out;
}

Help::Dictionary Help::JsonSelfCheck() {
    const std::string folder = GetCurrentUserInfoFolder();
    // A refused folder becomes an empty path, which JsonCheck answers with the default set.
    // Joining the name to an empty folder would give a relative path instead.
    std::string path = folder.empty() ? "" : folder + CharacterJsonName;
    platform::Log::Warning("current user json:" + path);
    return JsonCheck(path);
}

// Carries the checked profile into the shared sex and into the settings, where GetTypeColor later
// finds the colours under the same keys. Settings whose keys are not in the profile keep their old
// values.
void Help::UpdateSelfJson() {
    Dictionary profile = JsonSelfCheck();
    // The first key is read next, which needs at least one member. JsonCheck can return none when
    // it had to drop them all.
    if (profile.empty()) return;
    // One key decides the sex for the whole profile. The search is for "female" because "male" is
    // also found inside "female".
    Sex sex = Contains(profile.begin()->first, "female") ? Sex::female : Sex::male;
    CharacterProfile::UpdateSex(sex);
    for (const auto& [key, value] : profile) platform::Settings::SetString(key, value);
}

// Serialises the saved profile with each URL list cut down to its bundle name. Colour texts hold
// commas too but do not start with "http", so they pass unchanged. The members are not checked,
// and without a readable file the result is {}.
std::string Help::GetCurrentCharacterJsonStr() {
    Dictionary profile;
    JsonToDictionary(profile);
    for (auto& [key, value] : profile) value = GetCurrentAssetBunldeName(value);
    std::string json = ProfileToJson(profile);
    DebugLog("jsonStr == " + json);
    return json;
}

// The file is parsed and written again, so the result has ProfileToJson's layout and escapes
// rather than the file's own. An unreadable file gives "", while an empty object gives {}.
std::string Help::GetOtherJsonWithPath(const std::string& jsonPath) {
    auto members = ReadProfileFile(jsonPath);
    return members ? ProfileToJson(*members) : "";
}

void Help::SaveInitAssets(const std::string& path, const std::string& sex, AssetType assetType) {
    platform::Settings::SetString(sex + Tavimo::Resources::ToString(assetType), path);
}

// Builds the same settings key as SaveInitAssets; the two must change together or stored paths are
// no longer found.
std::string Help::GetInitAssetPath(const std::string&, const std::string& sex, AssetType assetType) {
    return platform::Settings::GetString(sex + Tavimo::Resources::ToString(assetType));
}

// Returns false and leaves the dictionary alone when the table lacks the key. A key without
// "female" is looked up in the male table, so an unrelated key simply is not found there.
bool Help::setDefaultValueWithKey(Dictionary& newJsonDictionary, const std::string& key) {
    Dictionary defaults = Contains(key, "female") ? getDefaultFemaleDict() : getDefaultMaleDict();
    auto it = defaults.find(key);
    if (it == defaults.end()) return false;
    newJsonDictionary[key] = it->second;
    return true;
}

// Lays the colours and the suit of destDic over originDic and ignores its other members. With a
// suit and a head in both, the suit comes from destDic and the head stays. The result never gains
// a key that originDic lacks, and empty values do not overwrite.
Help::Dictionary Help::CombineDictionary(const Dictionary& originDic, const Dictionary& destDic) {
    if (destDic.empty()) return originDic;
    Dictionary out;
    for (const auto& [key, value] : originDic) {
        out[key] = value;
        if (Contains(key, "color") || Contains(key, "suit")) {
            auto it = destDic.find(key);
            if (it != destDic.end() && !it->second.empty()) out[key] = it->second;
        }
    }
    return out;
}

// Works in place, unlike the overload above, and returns the caller's own dictionary. A listed key
// counts only when both sides hold it and the new value is not empty, so no key is added.
Help::Dictionary& Help::CombineDictionary(Dictionary& originDic, const Dictionary& destDic,
                                          const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        auto o = originDic.find(key);
        auto d = destDic.find(key);
        if (o != originDic.end() && d != destDic.end() && !d->second.empty()) o->second = d->second;
    }
    return originDic;
}

// The part names here are also listed in DEFAULT_AB_NAMES. A new default has to go into both, or
// IsDefaultBundleName will not recognise it.
Help::Dictionary Help::getDefaultFemaleDict() {
    Dictionary d;
    d["femaleeyeball"] = "eyes_a000";
    d["femaleeyebrow"] = "g_eyebrow_a007";
    d["femaleeyelash"] = "g_eyelash00";
    d["femaleeyemakeup"] = "none";
    d["femaleeyeshape"] = "g_eyep_a";
    d["femalehead"] = "g_head_a";
    d["femalehaircut"] = "g_hair_a082";
    d["femaleglass"] = "g_glasses_a000";
    d["femalemouth"] = "g_mouth_a000";
    d["femalesuit"] = "g_a114";
    d["femalehaircutcolor"] = "RGBA(0.392, 0.271, 0.188, 1.000)";
    d["femaleeyebrowcolor"] = "RGBA(0.392, 0.271, 0.188, 1.000)";
    d["femaleeyeballcolor"] = "RGBA(0.361, 0.608, 0.859, 1.000)";
    d["femalemouthcolor"] = "RGBA(0.867, 0.243, 0.478, 1.000)";
    d["femaleglasscolor"] = "RGBA(0.000, 0.000, 0.000, 1.000)";
    // Head, eye shape and skin share one colour in this table; changing one alone makes them
    // differ in tone.
    d["femaleheadcolor"] = "RGBA(0.988, 0.820, 0.827, 1.000)";
    d["femaleeyeshapecolor"] = "RGBA(0.988, 0.820, 0.827, 1.000)";
    // Alpha 0 makes this colour fully transparent, in line with the "none" part above.
    d["femaleeyemakeupcolor"] = "RGBA(0.000, 0.000, 0.000, 0.000)";
    d["femaleeyelashcolor"] = "RGBA(0.000, 0.000, 0.000, 1.000)";
    d["femaleskincolor"] = "RGBA(0.988, 0.820, 0.827, 1.000)";
    // Each call also refreshes this shared copy, so even looking up a single default colour writes
    // to it.
    FemaleInitDictionary = d;
    return d;
}

// Has beard entries but none for eyelashes or eye make-up, so setDefaultValueWithKey returns false
// for a key such as "maleeyelash".
Help::Dictionary Help::getDefaultMaleDict() {
    Dictionary d;
    d["malebeard"] = "b_beard_a000";
    d["maleeyeball"] = "eyes_a000";
    d["maleeyebrow"] = "b_eyebrow_a011";
    d["maleeyeshape"] = "b_eyep_a";
    d["malehead"] = "b_head_a";
    d["malehaircut"] = "b_hair_a022";
    d["maleglass"] = "b_glasses_a000";
    d["malemouth"] = "b_mouth_a000";
    d["malesuit"] = "b_a329";
    d["malehaircutcolor"] = "RGBA(0.392, 0.271, 0.188, 1.000)";
    d["malebeardcolor"] = "RGBA(0.392, 0.271, 0.188, 1.000)";
    d["maleeyebrowcolor"] = "RGBA(0.392, 0.271, 0.188, 1.000)";
    d["maleeyeballcolor"] = "RGBA(0.361, 0.608, 0.859, 1.000)";
    d["malemouthcolor"] = "RGBA(0.929, 0.596, 0.600, 1.000)";
    d["maleglasscolor"] = "RGBA(0.000, 0.000, 0.000, 1.000)";
    d["maleheadcolor"] = "RGBA(0.988, 0.820, 0.827, 1.000)";
    d["maleeyeshapecolor"] = "RGBA(0.988, 0.820, 0.827, 1.000)";
    d["maleskincolor"] = "RGBA(0.988, 0.820, 0.827, 1.000)";
    MaleiniDictionary = d;
    return d;
}

// Writes the form TryParseColor reads back, rounded to three decimals: 0.3921 is stored as 0.392.
std::string Help::ColorToText(const platform::Color& c) {
    return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
}

// Strips the "RGBA(" and ")" marks, then reads four comma-separated numbers, so a bare "1,0,0,1"
// is accepted too. The colour is assigned only after all four have parsed; on false it keeps its
// old value.
bool Help::TryParseColor(const std::string& str, platform::Color& color) {
    if (str.empty()) return false;
    std::string rest;
    rest.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        if (str.compare(i, 5, "RGBA(") == 0) { i += 5; continue; }
        if (str[i] == ')') { ++i; continue; }
        rest.push_back(str[i++]);
    }
    float v[4];
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        std::size_t end = rest.find(',', start);
        // Only the last number may lack a comma after it: "1,1,1" fails at the third field.
        if (end == std::string::npos && k < 3) return false;
        std::string_view part(rest.data() + start, (end == std::string::npos ? rest.size() : end) - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        // from_chars does not accept a leading plus sign, so it is removed first.
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v[k]);
        // The whole field must be consumed, which refuses "0.5x". from_chars also reads "inf" and
        // "nan", hence the finite test. Values outside 0 to 1 are not clamped.
        if (part.empty() || ec != std::errc() || p != part.data() + part.size() || !std::isfinite(v[k])) return false;
        start = end == std::string::npos ? rest.size() : end + 1;
    }
    color = {v[0], v[1], v[2], v[3]};
    return true;
}

// Answers white both for empty text and for unreadable text, logging only the latter. Code that
// must tell a failure from real white uses TryParseColor.
platform::Color Help::StringTOColol(const std::string& str) {
    platform::Color c{1, 1, 1, 1};
    if (str.empty()) return c;
    if (!TryParseColor(str, c)) {
        platform::Log::Error("Help::StringTOColol unreadable colour text '" + str + "'");
        return {1, 1, 1, 1};
    }
    return c;
}

// mSex picks the table, not the key, so "femalemouthcolor" asked with the male sex is not found
// and gives white.
platform::Color Help::GetDefaultColorWithType(const std::string& theKey, Sex mSex) {
    platform::Color white{1, 1, 1, 1};
    if (theKey.empty()) return white;
    Dictionary defaults = mSex == Sex::female ? getDefaultFemaleDict() : getDefaultMaleDict();
    auto it = defaults.find(theKey);
    if (it == defaults.end()) return white;
    return StringTOColol(it->second);
}

namespace {

// Uses TryParseColor rather than StringTOColol, so that an unreadable setting falls through to the
// default colour instead of turning white.
platform::Color ColorFromSettings(const std::string& settingsKey, const std::string& defaultKey, Help::Sex sex) {
    if (platform::Settings::HasKey(settingsKey)) {
        std::string text = platform::Settings::GetString(settingsKey);
        platform::Color c;
        if (Help::TryParseColor(text, c)) return c;
        platform::Log::Error("Help: unreadable colour '" + text + "' under " + settingsKey + ", using the default");
    }
    return Help::GetDefaultColorWithType(defaultKey, sex);
}

}  // namespace

// The joined key has to match the keys of the default tables, such as "femalemouthcolor", since it
// serves both the settings lookup and the fallback.
platform::Color Help::GetTypeColor(AssetType currentAssetType, Sex mSex, const Tavimo::Characters::Character*) {
    std::string key = Tavimo::Resources::ToString(mSex) + Tavimo::Resources::ToString(currentAssetType) + "color";
    return ColorFromSettings(key, key, mSex);
}

platform::Color Help::GetOtherTypeColor(AssetType currentAssetType, Sex mSex, const Tavimo::Characters::Character*) {
    std::string key = Tavimo::Resources::ToString(mSex) + Tavimo::Resources::ToString(currentAssetType) + "color";
    // Only the settings key takes the suffix; the default tables have no "_other" entries.
    return ColorFromSettings(key + "_other", key, mSex);
}
