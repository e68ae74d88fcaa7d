/*
 * Turns a booth text into the same JSON with local paths written beside the resource names it
 * handles, and counts them. FillBoothFile sets the result text last, so a refused name ends the
 * call by exception and the caller gets no partly filled text.
 */
#include "host/driver/BoothFile.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "frame/FileUtility.h"
#include "frame/Json.h"

namespace driver {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The name is checked before it is joined to a path. Folder "/b", sub "sticker", name "star" and
// ext ".png" give "/b/sticker/star.png".
std::string PathOf(const std::string& folder, const std::string& sub, const std::string& name, const std::string& ext) {
    if (!Utils::FileUtility::IsSafeFileName(name)) throw std::runtime_error("booth file names \"" + name + "\", not a plain file name");
    const fs::path p = fs::path(folder) / sub / (name + ext);
    if (!fs::is_regular_file(p)) throw std::runtime_error("booth file names \"" + name + "\", but there is no " + p.string());
    return p.string();
}

// A missing or non-string member reads as the static empty text. A found one is a reference into
// `item`, so it lasts no longer than that member.
const std::string& TextMember(const ordered_json& item, const char* key) {
    static const std::string none;
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

}  // namespace

FilledBoothFile FillBoothFile(const std::string& boothText, const std::string& folder) {
    ordered_json j = QFrame::Json::ParseOrDiscarded(boothText);
    if (!j.is_object()) throw std::runtime_error("not a booth file (no JSON object)");
    FilledBoothFile out;
    if (const std::string& bg = TextMember(j, "character_bg"); !bg.empty()) {
        j["character_bg_url"] = PathOf(folder, "background", bg, ".png");
        ++out.paths;
    }
    if (auto it = j.find("charater_config"); it != j.end() && it->is_array())
        for (auto& item : *it) {
            if (!item.is_object()) continue;
            const std::string& action = TextMember(item, "action");
            // The action is compared as text: a JSON number 1 reads as empty here, so that item is
            // passed over and not counted.
            if (action != "1" && action != "2") continue;
            item["res_url"] = PathOf(folder, action == "1" ? "emoji" : "pose", TextMember(item, "res"), "");
            ++out.paths;
        }
    if (auto it = j.find("sticker_config"); it != j.end() && it->is_array())
        for (auto& item : *it) {
            if (!item.is_object()) continue;
            item["res_url"] = PathOf(folder, "sticker", TextMember(item, "res"), ".png");
            ++out.paths;
        }
    out.text = j.dump(2);
    return out;
}

}  // namespace driver
