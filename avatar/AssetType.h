#pragma once
// The avatar's vocabulary: part kinds and sexes. Their texts are part of every settings key, profile key and
// manifest asset identifier, so they are exact and case-sensitive.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Tavimo::Resources {

enum class AssetType : int {
    top = 0,
    bottom = 1,
    shoe = 2,
    head = 3,
    haircut = 4,
    eyebrow = 5,
    eyeball = 6,
    glass = 7,
    mouth = 8,
    beard = 9,
    eyeshape = 10,
    eyemakeup = 11,
    eyelash = 12,
    scenario = 13,
    multiscenario = 14,
    gif = 15,
    suit = 16,
    skincolor = 17,
};

inline constexpr int kAssetTypeCount = 18;

// Every member in enumeration order.
inline constexpr std::array<AssetType, kAssetTypeCount> kAllAssetTypes = {
    AssetType::top,      AssetType::bottom,    AssetType::shoe,     AssetType::head,          AssetType::haircut,
    AssetType::eyebrow,  AssetType::eyeball,   AssetType::glass,    AssetType::mouth,         AssetType::beard,
    AssetType::eyeshape, AssetType::eyemakeup, AssetType::eyelash,  AssetType::scenario,      AssetType::multiscenario,
    AssetType::gif,      AssetType::suit,      AssetType::skincolor};

enum class Sex : int { female = 0, male = 1 };

// The member's name; an out-of-range value gives its number as text.
std::string ToString(AssetType type);
std::string ToString(Sex sex);
// Exact, case-sensitive: "Head" is not a member.
std::optional<AssetType> ParseAssetType(std::string_view text);
std::optional<Sex> ParseSex(std::string_view text);

}  // namespace Tavimo::Resources
