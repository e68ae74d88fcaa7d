/*
 * Reads a film's role list and the costume files of its roles into lookup tables, and interprets
 * two small inputs: a role's default sex and the host's avatar choice. The role list is keyed by
 * the role number as text, while costumes are keyed by the number as an int and are added one role
 * at a time. Bad input is never thrown to the caller: a bad entry is logged and skipped, and a
 * failed lookup or parse gives a null pointer, false or an empty optional.
 */
#include "media/FilmConfig.h"

#include <cctype>
#include <charconv>

#include "frame/FileUtility.h"
#include "frame/Format.h"
#include "frame/Json.h"
#include "frame/Path.h"
#include "platform/Log.h"

namespace TavimoFilm {

namespace {

using QFrame::OrderedJson;

// A role number as the role list must write it: decimal digits, no sign, no leading zero, 1..max.
bool IsRoleKey(const std::string& key, std::size_t max) {
    // The limit of nine digits keeps the value at or below 999999999, which fits an unsigned long
    // of 32 bits, so std::stoul below can't throw.
    if (key.empty() || key.size() > 9 || key[0] == '0') return false;
    for (char c : key)
        if (c < '0' || c > '9') return false;
    return std::stoul(key) <= max;
}

// A member as text: strings as they are, other values in their JSON form; "" when absent.
std::string MemberText(const OrderedJson& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? std::string() : QFrame::Json::ValueText(*it);
}

}  // namespace

void FilmConfig::LoadFilmCharacterConfig(const std::string& filmFolder) {
    // Cleared before the file is checked, so a missing or malformed list leaves no roles rather
    // than those of an earlier load.
    _filmCharacterConfigDic.clear();
    const std::string jsonPath = QFrame::Path::GetCombinePath(filmFolder, FilmDefine::FilmConfigFileName);
    if (!Utils::FileUtility::Exists(jsonPath)) {
        platform::Log::Error(QFrame::Format("FilmConfig::LoadFilmCharacterConfig jsonPath => {0} not exist", jsonPath));
        return;
    }
    const OrderedJson doc = QFrame::Json::ParseOrDiscarded(Utils::FileUtility::ReadText(jsonPath));
    if (doc.is_discarded() || !doc.is_object()) {
        platform::Log::Error(QFrame::Format("FilmConfig::LoadFilmCharacterConfig jsonPath => {0} is not a role list", jsonPath));
        return;
    }
    // Counts skipped entries too: with keys "1", "x" and "3" the limit is 3, so "3" is kept; with
    // "1", "2" and "5" it is also 3, and "5" is dropped.
    const std::size_t entries = doc.size();
    for (const auto& [key, record] : doc.items()) {
        if (!IsRoleKey(key, entries)) {
            platform::Log::Error(QFrame::Format("FilmConfig::LoadFilmCharacterConfig role '{0}' skipped: not a role number from 1 to {1}",
                                                key, entries));
            continue;
        }
        if (!record.is_object()) {
            platform::Log::Error(QFrame::Format("FilmConfig::LoadFilmCharacterConfig role '{0}' skipped: not a role record", key));
            continue;
        }
        _filmCharacterConfigDic[key] = {MemberText(record, "default_aim"), MemberText(record, "default_sex"),
                                        MemberText(record, "configure_json")};
    }
}

// Returns true only when a costume was stored; on each failure an entry already held for the role
// stays as it was.
bool FilmConfig::AddCharacterInfoConfig(int role, const std::string& filmFolder, const std::string& fileName) {
    // The name comes from data, so it is checked before it is joined to the folder path.
    if (!Utils::FileUtility::IsSafeFileName(fileName)) {
        platform::Log::Error(QFrame::Format("FilmConfig::LoadCharacterInfoConfig configure_json '{0}' of role {1} is not a plain file name; skipped",
                                            fileName, role));
        return false;
    }
    const std::string jsonPath = QFrame::Path::GetCombinePath(filmFolder, fileName);
    if (!Utils::FileUtility::Exists(jsonPath)) {
        platform::Log::Error(QFrame::Format("FilmConfig::LoadCharacterInfoConfig jsonPath => {0} not exist", jsonPath));
        return false;
    }
    const OrderedJson doc = QFrame::Json::ParseOrDiscarded(Utils::FileUtility::ReadText(jsonPath));
    if (doc.is_discarded() || !doc.is_object()) {
        platform::Log::Error(QFrame::Format("FilmConfig::LoadCharacterInfoConfig jsonPath => {0} is not a costume", jsonPath));
        return false;
    }
    CharacterInfoConfig costume;
    // The pointers lead into the local costume, so both maps must be filled before it is moved
    // into the table. A sex that is absent or not an object keeps an empty map, and the costume is
    // still stored.
    for (auto [sex, out] : {std::pair<const char*, QFrame::StringMap*>{"female", &costume.female}, {"male", &costume.male}}) {
        auto it = doc.find(sex);
        if (it != doc.end() && it->is_object()) *out = QFrame::Json::StringMapOf(*it);
    }
    _characterInfoConfigDic[role] = std::move(costume);
    return true;
}

// The pointer refers to the stored entry, so it must not be kept across a replacement of that
// role's costume.
const FilmConfig::CharacterInfoConfig* FilmConfig::GetCharacterInfoConfig(int role) const {
    auto it = _characterInfoConfigDic.find(role);
    return it == _characterInfoConfigDic.end() ? nullptr : &it->second;
}

// The match is on the exact text, and the pointer dies with the next load of the role list, which
// clears the table.
const FilmConfig::FilmCharacterConfig* FilmConfig::GetRole(const std::string& key) const {
    auto it = _filmCharacterConfigDic.find(key);
    return it == _filmCharacterConfigDic.end() ? nullptr : &it->second;
}

bool FilmConfig::DefaultIsMale(const FilmCharacterConfig& config, const std::string& roleKey) {
    std::string text = config.default_sex;
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // std::from_chars accepts neither leading blanks nor a plus sign, hence the trimming: " +1 "
    // becomes "1" and gives male.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text: "1.0" parses as 1 but stops at the dot, so it is logged
    // and the role is female. A valid integer other than 1 is female without a log entry.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        platform::Log::Error(QFrame::Format("FilmConfig default_sex '{0}' of role {1} is not an integer; the role is female",
                                            config.default_sex, roleKey));
        return false;
    }
    return value == 1;
}

std::optional<FilmConfig::FriendSelectConfig> FilmConfig::ParseFriendSelect(const std::string& json) {
    const OrderedJson doc = QFrame::Json::ParseOrDiscarded(json);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("r") || !doc.contains("p")) return std::nullopt;
    FriendSelectConfig config{MemberText(doc, "r"), MemberText(doc, "p")};
    // Catches members that are present but null or an empty string, so a returned config has text
    // in both fields.
    if (config.r.empty() || config.p.empty()) return std::nullopt;
    return config;
}

}  // namespace TavimoFilm
