/*
 * Converts part kinds and sexes to their exact texts and back. Both part directions read the same
 * name table, so a text made from a member parses back to that member, while an unknown text gives
 * an empty result.
 */
#include "avatar/AssetType.h"

namespace Tavimo::Resources {
namespace {

// The position is the enum value: element 4, "haircut", stands for AssetType::haircut, so the two
// lists must keep one order.
constexpr std::array<std::string_view, kAssetTypeCount> kNames = {
    "top",     "bottom",  "shoe",  "head",      "haircut",       "eyebrow", "eyeball", "glass", "mouth",
    "beard",   "eyeshape", "eyemakeup", "eyelash", "scenario", "multiscenario", "gif", "suit", "skincolor"};

}  // namespace

std::string ToString(AssetType type) {
    int i = static_cast<int>(type);
    if (i < 0 || i >= kAssetTypeCount) return std::to_string(i);
    return std::string(kNames[static_cast<std::size_t>(i)]);
}

std::string ToString(Sex sex) {
    switch (sex) {
        case Sex::female: return "female";
        case Sex::male: return "male";
    }
    return std::to_string(static_cast<int>(sex));
}

std::optional<AssetType> ParseAssetType(std::string_view text) {
    for (int i = 0; i < kAssetTypeCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == text) return static_cast<AssetType>(i);
    return std::nullopt;
}

std::optional<Sex> ParseSex(std::string_view text) {
    if (text == "female") return Sex::female;
    if (text == "male") return Sex::male;
    return std::nullopt;
}

}  // namespace Tavimo::Resources
