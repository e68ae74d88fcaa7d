// Item values, the string hash and local save names.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

// Keeps empty parts: "a,,b" gives "a", "" and "b". Even empty text yields one part, so callers may
// take back() without a check.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD, as the platform's decoder does.
std::vector<char16_t> Utf16Units(const std::string& text) {
    std::vector<char16_t> units;
    // The byte count is an upper bound: a four-byte sequence gives two units and a malformed byte
    // gives one.
    units.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if (c >= 0xC2 && c < 0xE0) { cp = c & 0x1F; len = 2; }
        else if (c >= 0xE0 && c < 0xF0) { cp = c & 0x0F; len = 3; }
        else if (c >= 0xF0 && c < 0xF5) { cp = c & 0x07; len = 4; }
        else { units.push_back(0xFFFD); ++i; continue; }
        bool ok = i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values above 10FFFF, the same rule as
        // AppendEscaped in the profile code.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) { units.push_back(0xFFFD); ++i; continue; }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return units;
}

}  // namespace

// The part names of the female default table, then those of the male one; "eyes_a000" occurs in
// both and so appears twice. Names listed here are used as they are, without a hash added.
const std::vector<std::string> Help::DEFAULT_AB_NAMES = {
    "eyes_a000",      "g_eyebrow_a007", "g_eyelash00",  "none",           "g_eyep_a",
    "g_head_a",       "g_hair_a082",    "g_glasses_a000", "g_mouth_a000", "g_a114",
    "b_beard_a000",   "eyes_a000",      "b_eyebrow_a011", "b_eyep_a",     "b_head_a",
    "b_hair_a022",    "b_glasses_a000", "b_mouth_a000", "b_a329"};

// Holds the same names as DEFAULT_AB_NAMES but with the male ones first, so an index into one list
// does not fit the other.
const std::vector<std::string> Help::DEFULT_IMAGE_ICON_NAME = {
    "b_beard_a000", "eyes_a000",    "b_eyebrow_a011", "b_eyep_a",       "b_head_a",
    "b_hair_a022",  "b_glasses_a000", "b_mouth_a000", "b_a329",         "eyes_a000",
    "g_eyebrow_a007", "g_eyelash00", "none",          "g_eyep_a",       "g_head_a",
    "g_hair_a082",  "g_glasses_a000", "g_mouth_a000", "g_a114"};

bool Help::IsDefaultBundleName(const std::string& name) {
    return std::find(DEFAULT_AB_NAMES.begin(), DEFAULT_AB_NAMES.end(), name) != DEFAULT_AB_NAMES.end();
}

std::string Help::GetCurrentPlanfromAssetsBundleUrl(const std::string& downloadUrl_all) {
    auto parts = Split(downloadUrl_all, ',');
    if (parts.size() >= 2) return parts[1];
    DebugLog("没有返回两个平台的url");
    return "";
}

// Only URL lists are split. Other text comes back whole, even with commas in it, which keeps
// colour values intact.
std::string Help::GetCurrentAssetBunldeName(const std::string& name) {
    if (name.rfind("http", 0) != 0) return name;
    return Split(name, ',').back();
}

// Two running hashes take the UTF-16 units in turn and are joined at the end, stopping at a zero
// unit. The arithmetic is unsigned so that overflow wraps. For "a", h1 becomes 177573 ^ 97 =
// 177604, h2 stays 5381 and the result is 372029373. Save names contain this number, so any change
// to it makes files already stored under the old names unfindable.
std::int32_t Help::StringHash(const std::string& str) {
    auto units = Utf16Units(str);
    std::uint32_t h1 = 5381, h2 = 5381;
    for (std::size_t i = 0;;) {
        if (i >= units.size() || units[i] == 0) break;
        h1 = (h1 * 33u) ^ units[i++];
        if (i >= units.size() || units[i] == 0) break;
        h2 = (h2 * 33u) ^ units[i++];
    }
    return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

// Decimal text that may start with a minus sign. Empty input gives "" rather than the hash of an
// empty string.
std::string Help::StringToHashCode(const std::string& str) {
    if (str.empty()) return "";
    return std::to_string(StringHash(str));
}

// The hash covers the URL as well as the name, so the same item name from two URLs normally gets
// two different save names.
std::string Help::GetItemResSaveNameWith(const std::string& url, const std::string& itemName) {
    if (url.empty() || itemName.empty()) return "";
    return itemName + "_" + StringToHashCode(url + itemName);
}

std::string Help::GetSaveBundleName(const std::string& assetBundleStr) {
    std::string url = GetCurrentPlanfromAssetsBundleUrl(assetBundleStr);
    std::string name = GetCurrentAssetBunldeName(assetBundleStr);
    DebugLog("GetSaveBundleName url: " + url + " name: " + name);
    // Must come before the URL is used: a default name usually arrives without one, and the last
    // step would then return "".
    if (IsDefaultBundleName(name)) return name;
    if (!Utils::FileUtility::IsSafeFileName(name)) {
        platform::Log::Error("Help::GetSaveBundleName bundle name is not a plain file name: '" + name + "'");
        return "";
    }
    return GetItemResSaveNameWith(url, name);
}

// Unlike GetSaveBundleName, gives back a value that is not a URL unchanged, once its name has
// passed the check.
std::string Help::GetFilmBundleName(const std::string& assetBundleStr) {
    DebugLog(QFrame::Format("GetFilmBundleName test1 {0}", assetBundleStr));
    std::string name = GetCurrentAssetBunldeName(assetBundleStr);
    if (IsDefaultBundleName(name)) return name;
    if (!Utils::FileUtility::IsSafeFileName(name)) {
        platform::Log::Error("Help::GetFilmBundleName bundle name is not a plain file name: '" + name + "'");
        return "";
    }
    if (assetBundleStr.rfind("http", 0) != 0) return assetBundleStr;
    return GetItemResSaveNameWith(GetCurrentPlanfromAssetsBundleUrl(assetBundleStr), name);
}

// Maps each clothing slot to the bare name of one file directly in the folder; the caller has to
// put the path in front again. Slots without a file are absent from the map.
Help::Dictionary Help::GetfilePathWithRootFilePath(const std::string& path) {
    DebugLog("GetfilePathWithRootFilePath4444===" + path);
    Dictionary map;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        platform::Log::Error("Help::GetfilePathWithRootFilePath no such folder: " + path);
        return map;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path, ec))
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting makes the choice between two files for one slot the
    // same on each run.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name.empty() || (name.size() >= 4 && name.compare(name.size() - 4, 4, "meta") == 0)) continue;
        DebugLog(name);
        const char* key = nullptr;
        // The first match wins, so a name holding both "shoes" and "tops" counts as shoes.
        if (name.find("bottoms") != std::string::npos) key = "bottoms";
        else if (name.find("shoes") != std::string::npos) key = "shoes";
        else if (name.find("tops") != std::string::npos) key = "tops";
        else if (name.find("body_all") != std::string::npos) key = "bodyTX";
        if (!key) continue;
        // The first name in sorted order keeps the slot; later ones are logged and skipped.
        if (map.find(key) != map.end()) {
            platform::Log::Error(std::string("Help::GetfilePathWithRootFilePath second file for ") + key + " skipped: " +
                                 name + " (kept " + map[key] + ")");
            continue;
        }
        map[key] = name;
    }
    return map;
}
