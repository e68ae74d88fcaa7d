#pragma once
// The extra data kept as JSON text in the manifests' `extraInfo` fields: per asset its custom colours, per
// manifest the display order of the assets and the colour palettes by part (common, male, female). Colours
// are {"r","g","b","a"} objects of 0..255; the JSON form is compact with fields in declaration order. A text
// that is not such a record reads as an empty one.
#include <optional>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "frame/Json.h"
#include "platform/Math.h"

namespace Tavimo::Resources {

struct AssetExtraData {
    bool hasCustomColors = false;
    std::vector<platform::Color32> colors;

    // The extra data of a local asset; none (logged) without local metadata.
    static std::optional<AssetExtraData> Create(const std::string& assetID);
    std::string ToJsonText() const;
    static AssetExtraData FromJsonText(const std::string& text);
};

struct FeatureColor {
    int type = 0;  // AssetType number
    std::vector<platform::Color32> colors;
};

struct AssetManifestExtraData {
    std::vector<std::string> assetOrder;
    std::vector<FeatureColor> commonFeatureColors;
    std::vector<FeatureColor> maleFeatureColors;
    std::vector<FeatureColor> femaleFeatureColors;

    // The sex's colours of a part, falling back to the common ones when the sex has none; none when absent.
    std::optional<std::vector<platform::Color32>> GetColors(Sex sex, AssetType type) const;
    // Old palettes kept in order, each new entry replacing the colours of the first old entry of its type or
    // appended; the new text's asset order. The merged record as JSON text.
    static std::string UpdateManifestExtra(const std::string& oldExtraInfo, const std::string& newExtraInfo);
    static std::vector<FeatureColor> UpdateColors(const std::vector<FeatureColor>& oldColors,
                                                  const std::vector<FeatureColor>& newColors);
    static void UpdateColor(std::vector<FeatureColor>& colors, const FeatureColor& newColor);

    std::string ToJsonText() const;
    static AssetManifestExtraData FromJsonText(const std::string& text);
};

}  // namespace Tavimo::Resources
