/*
 * Turns the editor's live choices into a record, and that record into JSON text and back. The Set
 * and Add calls fill the manager while the user edits; GetPhotoConfigData then reads the
 * transforms as they stand at that moment, so the scene objects must still exist when it is
 * called. ToFileText and FromFileText go through the to_json and from_json overloads, which the
 * JSON library finds by argument type. Scene numbers become text through FormatNumber, which keeps
 * the file independent of the device's locale.
 */
#include "media/PhotoBoothData.h"

#include <charconv>
#include <cmath>

#include "frame/TimeUtils.h"
#include "media/StickerOpreation.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/ui/RectTransform.h"

namespace PhotoBooth {

using QFrame::OrderedJson;

std::string PhotoBoothDefine::savePath() { return platform::App::persistentDataPath() + "/photoBoothConfig.json"; }

// ---- numbers

std::string FormatNumber(float value) {
    // Without this, to_chars would write "inf" or "nan", which ParseNumber refuses.
    if (!std::isfinite(value)) return "0.00000";
    char sci[64];
    // Rounding takes two passes because fixed notation alone would print digits beyond a float's
    // precision: 123456.789 becomes 1.234568e+05 here and "123456.80000" below.
    auto s = std::to_chars(sci, sci + sizeof sci, static_cast<double>(value), std::chars_format::scientific, 6);
    double rounded = 0;
    std::from_chars(sci, s.ptr, rounded);
    char out[64];
    auto f = std::to_chars(out, out + sizeof out, rounded, std::chars_format::fixed, 5);
    std::string text(out, f.ptr);
    // A small negative such as -0.000001 prints as "-0.00000"; the sign goes only when no digit
    // other than zero is left.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::optional<float> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    float v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // The fixed format takes no exponent, and from_chars skips no spaces and accepts no leading
    // plus. Parsing "12,5" stops at the comma, so p != e turns it down instead of returning 12.
    // The words "inf" and "nan" do parse, hence the isfinite test.
    auto [p, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
    if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ---- JSON

namespace {

// A missing key leaves the field as it was. A value that is not a JSON string, null included,
// makes get throw, which FromFileText turns into an empty result for the whole record.
template <class T>
void ReadText(const OrderedJson& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it != j.end()) field = it->template get<std::string>();
}

// Keeps two cases apart: an absent list becomes null, a present but empty one becomes []. Null
// items are written as null so the others keep their index.
template <class T>
OrderedJson ListToJson(const std::optional<std::vector<std::optional<T>>>& list) {
    if (!list) return nullptr;
    OrderedJson a = OrderedJson::array();
    for (const auto& item : *list) a.push_back(item ? OrderedJson(*item) : OrderedJson(nullptr));
    return a;
}

template <class T>
void ListFromJson(const OrderedJson& j, const char* key, std::optional<std::vector<std::optional<T>>>& list) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    std::vector<std::optional<T>> out;
    // get_ref throws when the value is not an array. Items are gathered in a local vector, so a
    // bad item halfway leaves the caller's list untouched.
    for (const auto& item : it->get_ref<const OrderedJson::array_t&>()) {
        if (item.is_null()) out.emplace_back();
        else out.emplace_back(item.template get<T>());
    }
    list = std::move(out);
}

}  // namespace

void to_json(OrderedJson& j, const CharacterConfig& v) {
    j = OrderedJson{{"res", v.res}, {"res_url", v.res_url}, {"action", v.action}};
}
void from_json(const OrderedJson& j, CharacterConfig& v) {
    ReadText(j, "res", v.res);
    ReadText(j, "res_url", v.res_url);
    ReadText(j, "action", v.action);
}
void to_json(OrderedJson& j, const StickerData& v) {
    j = OrderedJson{{"res", v.res},   {"res_url", v.res_url},   {"pos", v.pos},
                    {"scale", v.scale}, {"rotation", v.rotation}, {"isFlip", v.isFlip}};
}
void from_json(const OrderedJson& j, StickerData& v) {
    ReadText(j, "res", v.res);
    ReadText(j, "res_url", v.res_url);
    ReadText(j, "pos", v.pos);
    ReadText(j, "scale", v.scale);
    ReadText(j, "rotation", v.rotation);
    ReadText(j, "isFlip", v.isFlip);
}
void to_json(OrderedJson& j, const PhotoBoothData& v) {
    // OrderedJson keeps insertion order, so the order of these assignments is the order in the
    // file.
    j = OrderedJson::object();
    j["is_double"] = v.is_double;
    j["gender"] = v.gender;
    j["create_date"] = v.create_date;
    j["character_rot"] = v.character_rot;
    j["character_pos"] = v.character_pos;
    j["character_sca"] = v.character_sca;
    j["character_bg"] = v.character_bg;
    j["character_bg_url"] = v.character_bg_url;
    j["charater_config"] = ListToJson(v.charater_config);
    j["sticker_config"] = ListToJson(v.sticker_config);
}
void from_json(const OrderedJson& j, PhotoBoothData& v) {
    ReadText(j, "is_double", v.is_double);
    ReadText(j, "gender", v.gender);
    ReadText(j, "create_date", v.create_date);
    ReadText(j, "character_rot", v.character_rot);
    ReadText(j, "character_pos", v.character_pos);
    ReadText(j, "character_sca", v.character_sca);
    ReadText(j, "character_bg", v.character_bg);
    ReadText(j, "character_bg_url", v.character_bg_url);
    ListFromJson(j, "charater_config", v.charater_config);
    ListFromJson(j, "sticker_config", v.sticker_config);
}

std::string ToFileText(const PhotoBoothData& data) { return QFrame::Json::ToJson(data, true); }

std::optional<PhotoBoothData> FromFileText(const std::string& text) {
    try {
        OrderedJson j = QFrame::Json::Parse(text);
        // Valid JSON of another kind, such as a bare number or an array, gives nothing without a
        // log line; only thrown errors are logged.
        if (!j.is_object()) return std::nullopt;
        return j.get<PhotoBoothData>();
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("PhotoBoothData: not a booth file: ") + e.what());
        return std::nullopt;
    }
}

// ---- entities

void PhototBoothEntityManager::SetCharacterRootEntiy(platform::GameObject* go) {
    if (!_characterRootEntity) _characterRootEntity = std::make_unique<CharacterRootEntity>();
    _characterRootEntity->characterRootGo = go;
}

void PhototBoothEntityManager::SetBackGroundEntity(const std::string& resName) {
    if (!_backGroundEntity) _backGroundEntity = std::make_unique<BackGroundEntity>();
    _backGroundEntity->resName = resName;
}

// Keeps at most one entity per type, replaced in place. Choosing expression A, pose B, then
// expression C leaves C first and B second, and the record lists them in that order.
void PhototBoothEntityManager::AddPhotoEntity(const std::string& resName, int type) {
    if (!_photoEntityLst) _photoEntityLst = std::make_unique<std::vector<PhotoEntity>>();
    for (auto& e : *_photoEntityLst)
        if (e.type == type) {
            e.resName = resName;
            return;
        }
    _photoEntityLst->push_back({resName, type});
}

const PhotoEntity* PhototBoothEntityManager::FindEntity(int type) const {
    if (!_photoEntityLst) return nullptr;
    for (auto& e : *_photoEntityLst)
        if (e.type == type) return &e;
    return nullptr;
}

void PhototBoothEntityManager::AddStickerEntity(const std::string& resName, platform::GameObject* go) {
    if (!_stickEntityLst) _stickEntityLst = std::make_unique<std::vector<StickerEntity>>();
    _stickEntityLst->push_back({resName, go});
}

bool PhototBoothEntityManager::RemoveStickerEntity(const platform::GameObject* go) {
    if (!_stickEntityLst || !go) return false;
    for (auto it = _stickEntityLst->begin(); it != _stickEntityLst->end(); ++it)
        if (it->stickGo.get() == go) {
            _stickEntityLst->erase(it);
            return true;
        }
    return false;
}

bool PhototBoothEntityManager::HasStickerEntity(const platform::GameObject* go) const {
    if (!_stickEntityLst || !go) return false;
    for (auto& e : *_stickEntityLst)
        if (e.stickGo.get() == go) return true;
    return false;
}

// Builds a fresh record without changing the manager. Whatever was not chosen keeps its default,
// and is_double, gender and the url members are left empty here.
PhotoBoothData PhototBoothEntityManager::GetPhotoConfigData() const {
    PhotoBoothData data;
    data.create_date = QFrame::TimeUtils::GetTimeStamp(QFrame::DateTime::Now(), 13);
    if (_characterRootEntity)
        if (platform::GameObject* root = _characterRootEntity->characterRootGo.get()) {
            const platform::Transform& t = root->transform();
            float angle = t.localEulerAngles().y;
            // Brings the angle into one turn: -90 becomes 270. A tiny negative such as -0.000001
            // plus 360 rounds to exactly 360 in a float, so the last test sends it to 0.
            angle = std::fmod(angle, 360.0f);
            if (angle < 0) angle += 360.0f;
            if (angle >= 360.0f) angle = 0;
            const platform::Vector3 p = t.localPosition();
            data.character_rot = FormatNumber(angle);
            // Local units are stored in thousandths: x 0.25 and y -1.5 give
            // "250.00000,-1500.00000".
            data.character_pos = FormatNumber(p.x * 1000.0f) + "," + FormatNumber(p.y * 1000.0f);
            data.character_sca = FormatNumber(p.z * 1000.0f);
        }
    if (_backGroundEntity) data.character_bg = _backGroundEntity->resName;
    // A list emptied by deletions is treated like one never made, so it is saved as null, not [].
    if (_photoEntityLst && !_photoEntityLst->empty()) {
        data.charater_config.emplace();
        for (const auto& e : *_photoEntityLst) data.charater_config->push_back(CharacterConfig{e.resName, "", std::to_string(e.type)});
    }
    if (_stickEntityLst && !_stickEntityLst->empty()) {
        data.sticker_config.emplace();
        const float w = static_cast<float>(platform::App::screenWidth());
        for (const auto& e : *_stickEntityLst) {
            StickerData s;
            s.res = e.resName;
            platform::GameObject* go = e.stickGo.get();
            auto* widget = go ? go->GetComponent<StickerOpreation>() : nullptr;
            auto* rt = go ? go->GetComponent<platform::ui::RectTransform>() : nullptr;
            // A sticker whose object or components are gone is still recorded, with its name and
            // empty placement texts. The width test also prevents a division by zero.
            if (widget && rt && w > 0) {
                // Both axes are divided by the screen width, which keeps the layout's proportions
                // on other screens: x 540 on a 1080 wide screen is stored as "500.00000".
                s.pos = FormatNumber(rt->anchoredPosition.x * 1000.0f / w) + "," + FormatNumber(rt->anchoredPosition.y * 1000.0f / w);
                s.scale = FormatNumber(go->transform().localScale().x * 1000.0f / w);
                float rot = std::fmod(go->transform().localEulerAngles().z, 360.0f);
                if (rot < 0) rot += 360.0f;
                if (rot >= 360.0f) rot = 0;
                s.rotation = FormatNumber(rot);
                s.isFlip = widget->isFlip ? "True" : "False";
            }
            data.sticker_config->push_back(std::move(s));
        }
    }
    return data;
}

// Pointers handed out earlier by stickers(), photos(), background() or FindEntity dangle after
// this call.
void PhototBoothEntityManager::Clear() {
    _characterRootEntity.reset();
    _backGroundEntity.reset();
    _photoEntityLst.reset();
    _stickEntityLst.reset();
}

}  // namespace PhotoBooth
