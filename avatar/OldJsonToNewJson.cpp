/*
 * Moves a user's old profile file to the new Character.json format, once. Default parts are copied
 * over directly, while the names of all others are sent to the server, which answers with download
 * addresses. newDictionary collects the finished entries and needRequesDictionary the names still
 * to be resolved; both are rebuilt at every attempt. Only when every name has a value is the new
 * file written, the old one deleted and the result handed to InitCharacer. A failed request or an
 * incomplete reply repeats the whole attempt until requestCount is used up.
 */
#include "avatar/OldJsonToNewJson.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "assets/TavimoInterface.h"
#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace fs = std::filesystem;
using QFrame::OrderedJson;
using Tavimo::NetWork::FailMap;
using Tavimo::NetWork::NetworkService;
using Tavimo::NetWork::SuccessMap;

namespace {

// Keeps empty pieces, so positions stay reliable: "a//b" gives "a", "" and "b". An empty text
// gives one empty piece, never an empty list.
std::vector<std::string> SplitAt(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// The top-level members of the old file, the first of a repeated key winning. Discarded for a text that is
// not JSON or nests too deep; an empty object for a value that is no object.
OrderedJson ReadOldRecord(const std::string& text) {
    if (!QFrame::Json::DepthWithin(text)) return OrderedJson(nlohmann::json::value_t::discarded);
    std::vector<std::set<std::string>> seen;  // keys met per open object
    auto firstKeyWins = [&seen](int, nlohmann::json::parse_event_t event, OrderedJson& parsed) {
        using E = nlohmann::json::parse_event_t;
        if (event == E::object_start) seen.emplace_back();
        if (event == E::object_end && !seen.empty()) seen.pop_back();
        // Only keys of the outermost object are filtered. Returning false makes the parser drop
        // the member with its value, so {"sex":"1","sex":"2"} keeps "1".
        if (event == E::key && seen.size() == 1) return seen.back().insert(parsed.get<std::string>()).second;
        return true;
    };
    // The last argument turns exceptions off: malformed text yields a discarded value, which the
    // caller tests for.
    OrderedJson record = OrderedJson::parse(text, firstKeyWins, false);
    if (!record.is_discarded() && !record.is_object()) return OrderedJson::object();
    return record;
}

// Gives the fallback when the colour is no object or the channel is missing or not a number.
// Otherwise it clamps first and then rounds by adding a half: 127.6 becomes 128, 300 becomes 255
// and -4 becomes 0. Clamping must come before the cast, as converting an out-of-range double to a
// byte is undefined.
std::uint8_t Channel(const OrderedJson& color, const char* name, std::uint8_t fallback) {
    if (!color.is_object()) return fallback;
    auto it = color.find(name);
    if (it == color.end() || !it->is_number()) return fallback;
    return static_cast<std::uint8_t>(std::clamp(it->get<double>(), 0.0, 255.0) + 0.5);
}

}  // namespace

// Allows three attempts in all: the first two failures lower the count to 2 and then 1, and the
// third gives up.
void OldJsonToNewJson::Start() { requestCount = 3; }

// Maps a 0 to 255 channel text to the 0 to 1 scale: "51" gives "0.2" and "255" gives "1". Text
// that is no number counts as 0. to_chars writes the shortest form and ignores the locale, so the
// decimal sign is always a point.
std::string OldJsonToNewJson::RGBChangeToNewRGB(const std::string& str) {
    const double value = std::strtod(str.c_str(), nullptr);
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value) / 255.0f).ptr;
    return std::string(text, end);
}

// An empty result means there is no user-info folder; callers must check it before using the path.
std::string OldJsonToNewJson::NewProfilePath() const {
    const std::string folder = Help::GetCurrentUserInfoFolder();
    return folder.empty() ? std::string() : folder + Help::CharacterJsonName;
}

void OldJsonToNewJson::SendJson(const std::string& path) {
    if (InitCharacer* init = initInitCharacer.get()) {
        init->SendJson(path);
        return;
    }
    platform::Log::Error("OldJsonToNewJson has no InitCharacer to hand the profile to");
    HomeNative::_unityDownloadDataStatus("false");
}

void OldJsonToNewJson::MyOldJsonToNewJson() {
    // Loading "Home" again makes a second copy of its permanent object, which goes at the end of the frame:
    // the migration belongs to the first.
    if (platform::GameObject* root = Help::GetRootObject(gameObject()))
        if (Home* home = root->GetComponent<Home>(); home && !home->IsRememberedInstance()) return;
    oldJsonPath = Tavimo::Resources::CharacterProfile::FilePath();
    if (!Utils::FileUtility::Exists(oldJsonPath)) {
        Help::DebugLog("老json文件不存在");
        // The user may have been migrated already: the settings stay as they are.
        HomeNative::_unityDownloadDataStatus("false");
        return;
    }
    // An existing Character.json is never overwritten by the migration, so newer choices win over
    // the old profile.
    const std::string newPath = NewProfilePath();
    if (!newPath.empty() && Utils::FileUtility::Exists(newPath)) {
        Help::DebugLog("OldJsonToNewJson Character.json already present, the old profile is left as it is");
        HomeNative::_unityDownloadDataStatus("false");
        return;
    }
    // A retry enters this method again, and entries left from the failed attempt must not mix with
    // the new ones.
    newDictionary.clear();
    needRequesDictionary.clear();

    const OrderedJson record = ReadOldRecord(Utils::FileUtility::ReadText(oldJsonPath));
    if (record.is_discarded()) {
        platform::Log::Error("OldJsonToNewJson the old profile is not readable JSON: " + oldJsonPath);
        return;
    }
    if (record.empty()) return;

    // Must run before the features are read, since sexStr is the start of every key built below. A
    // record without "sex" keeps the value already held.
    if (auto sex = record.find("sex"); sex != record.end())
        sexStr = QFrame::Json::ValueText(*sex) == "1" ? "male" : "female";
    if (auto features = record.find("selectedFeatures"); features != record.end() && features->is_array()) {
        for (const OrderedJson& feature : *features) {
            if (!feature.is_object()) continue;
            auto id = feature.find("assetID");
            if (id == feature.end() || !id->is_string()) continue;
            // The third piece is the part and the fourth the bundle name: for a male,
            // "a/b/head/x1" gives the key "malehead" with the value "x1". An ID with fewer than
            // four pieces is skipped.
            const std::vector<std::string> parts = SplitAt(id->get<std::string>(), '/');
            if (parts.size() <= 3) continue;
            const std::string& part = parts[2];
            const std::string& name = parts[3];
            // The contains check is required: on a const object, operator[] with a missing key is
            // undefined behaviour. A feature without a colour ends up as opaque black through the
            // fallbacks below.
            const OrderedJson color = feature.contains("color") ? feature["color"] : OrderedJson();
            const platform::Color32 c32{Channel(color, "r", 0), Channel(color, "g", 0), Channel(color, "b", 0),
                                        Channel(color, "a", 255)};
            // The colour is stored for each usable feature, also for one whose name still waits
            // for the server.
            newDictionary[sexStr + part + "color"] = Help::ColorToText(c32.ToColor());
            if (Help::IsDefaultBundleName(name)) newDictionary[sexStr + part] = name;
            else needRequesDictionary[sexStr + part] = name;
        }
    }

    if (needRequesDictionary.empty()) {
        Help::DebugLog("都是默认资源保存新json文件");
        if (!WriteNewProfile()) HomeNative::_unityDownloadDataStatus("false");
        return;
    }
    Help::DebugLog("请求服务器接口获取资源下载路径");
    const Request request = BuildRequest();
    // The reply may arrive after this component is gone, so both callbacks go through a Ref and
    // then do nothing.
    platform::Ref<OldJsonToNewJson> self(this);
    NetworkService::PostHttpRequest(
        TavimoInterface::GET_OLD2NEW_DATA, QFrame::StringMap{{"res_name", request.text}},
        [self](const SuccessMap& result) {
            if (OldJsonToNewJson* me = self.get()) me->RequestSucces(result);
        },
        [self](const FailMap& failure) {
            if (OldJsonToNewJson* me = self.get()) me->RequestFail(failure);
        });
    Help::DebugLog("newDictionary==" + std::to_string(newDictionary.size()) +
                   " needRequesDictionary==" + std::to_string(needRequesDictionary.size()));
}

// Sorts the open names into the three garments and the rest by the word they contain. The text
// starts with top, bottom and shoe joined by "#", then each other name after a comma:
// "tops1#bottoms2#shoes3,brow4". A missing garment leaves its place empty, so without any the text
// starts with "##".
OldJsonToNewJson::Request OldJsonToNewJson::BuildRequest() const {
    Request r;
    std::string others;
    for (const auto& [key, value] : needRequesDictionary) {
        if (value.find("bottoms") != std::string::npos) r.bottom = value;
        else if (value.find("tops") != std::string::npos) r.top = value;
        else if (value.find("shoes") != std::string::npos) r.shoe = value;
        else {
            platform::Log::Error("item.Key==" + key);
            platform::Log::Error("item.Value==" + value);
            others += "," + value;
        }
    }
    r.text = r.top + "#" + r.bottom + "#" + r.shoe + others;
    return r;
}

void OldJsonToNewJson::RequestSucces(const SuccessMap& RequestResultDic) {
    // Built again from needRequesDictionary instead of being stored; the two are equal as long as
    // that dictionary has not changed since the request.
    const Request request = BuildRequest();
    // Without this flag, a reply entry named "##" would match three empty garment names and be
    // taken as a suit.
    const bool askedGarments = !request.top.empty() || !request.bottom.empty() || !request.shoe.empty();
    bool suitGiven = false;
    auto result = RequestResultDic.find(TavimoInterface::REQUESTRS);
    if (result != RequestResultDic.end() && result->second.is_array()) {
        for (const OrderedJson& element : result->second) {
            if (!element.is_object()) continue;
            auto rn = element.find("res_name");
            auto url = element.find("download_url_all");
            if (rn == element.end() || url == element.end() || !rn->is_string() || !url->is_string()) continue;
            const std::string R = rn->get<std::string>(), U = url->get<std::string>();
            if (U.empty()) continue;
            const std::vector<std::string> triple = SplitAt(R, '#');
            if (triple.size() > 2) {
                // Only the triple that was asked for: a reply may list the suits of other garments too.
                if (askedGarments && triple.size() == 3 && triple[0] == request.top && triple[1] == request.bottom &&
                    triple[2] == request.shoe) {
                    newDictionary[sexStr + "suit"] = U;
                    suitGiven = true;
                }
                continue;
            }
            Help::DebugLog("我不是套装");
            // Does not stop at the first match, as several parts may have asked for the same name.
            for (const auto& [key, value] : needRequesDictionary)
                if (value == R) newDictionary[key] = U;
        }
    }
    // Every asked name must have its value, the garments through their suit.
    std::vector<std::string> unresolved;
    for (const auto& [key, value] : needRequesDictionary) {
        // The three garments come back as one suit under a single key, so their own keys may stay
        // absent once that suit is given.
        const bool garment = value == request.top || value == request.bottom || value == request.shoe;
        if (!newDictionary.contains(key) && !(garment && suitGiven)) unresolved.push_back(value);
    }
    if (!unresolved.empty()) {
        std::string names;
        for (const auto& n : unresolved) names += (names.empty() ? "" : ",") + n;
        platform::Log::Error("OldJsonToNewJson the reply left names unresolved: " + names);
        AttemptFailed();
        return;
    }
    Help::DebugLog("保存新json文件");
    if (!WriteNewProfile()) HomeNative::_unityDownloadDataStatus("false");
}

void OldJsonToNewJson::RequestFail(const FailMap& RequestFailDic) {
    std::string text;
    for (const auto& [key, value] : RequestFailDic) text += key + "=" + value + " ";
    Help::DebugLog("请求失败==" + text);
    AttemptFailed();
}

// Repeats the migration from the start, reading the old file again. On the last failure an empty
// path goes to SendJson in place of a profile.
void OldJsonToNewJson::AttemptFailed() {
    if (requestCount < 2) {
        SendJson("");
        return;
    }
    --requestCount;
    MyOldJsonToNewJson();
}

// Gives false when nothing was written, and the callers then report "false" to the host. The old
// file survives each of these cases.
bool OldJsonToNewJson::WriteNewProfile() {
    const std::string newPath = NewProfilePath();
    if (newPath.empty()) {
        platform::Log::Error("OldJsonToNewJson no user-info folder, the old profile is kept");
        return false;
    }
    // Checked again because the file may have appeared while the server request was under way.
    if (Utils::FileUtility::Exists(newPath)) {
        Help::DebugLog("OldJsonToNewJson Character.json already present, the old profile is left as it is");
        return false;
    }
    if (!Help::DictionaryToJson(newDictionary)) {
        platform::Log::Error("OldJsonToNewJson Character.json could not be written, the old profile is kept");
        return false;
    }
    std::error_code ec;
    // Deleted only after the new file is written, as until then it is the only stored copy of the
    // user's choices. A failed delete is just logged: the next run finds Character.json and leaves
    // the old file alone.
    fs::remove(oldJsonPath, ec);
    if (ec) platform::Log::Error("OldJsonToNewJson cannot delete " + oldJsonPath + ": " + ec.message());
    SendJson(newPath);
    return true;
}

void OldJsonToNewJson::Register() {
    platform::TypeRegistry::Register<OldJsonToNewJson>("OldJsonToNewJson")
        .Field("requestCount", &OldJsonToNewJson::requestCount)
        .Field("oldJsonPath", &OldJsonToNewJson::oldJsonPath)
        .Field("sexStr", &OldJsonToNewJson::sexStr)
        .Field("initInitCharacer", &OldJsonToNewJson::initInitCharacer)
        .Method("MyOldJsonToNewJson", &OldJsonToNewJson::MyOldJsonToNewJson)
        .Method("newJsonSaveOkToNative", &OldJsonToNewJson::newJsonSaveOkToNative);
}
