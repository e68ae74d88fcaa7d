/*
 * Converts the colour records to and from JSON text and merges an old manifest record with a new
 * one. Reading is tolerant at each level: a missing or mistyped field keeps its default and a list
 * element of the wrong kind is skipped, so a bad text gives a sparse record rather than an error.
 * UpdateManifestExtra parses both texts, merges the three palettes through UpdateColors and writes
 * text again, while GetColors looks up a palette in a parsed record.
 */
#include "assets/AssetExtraData.h"

#include "assets/AssetLoader.h"
#include "platform/Log.h"

namespace Tavimo::Resources {

using QFrame::OrderedJson;

namespace {

// Clamps before the cast, because converting a double outside the target's range is undefined. So
// 300 becomes 255, -5 becomes 0 and 12.7 is cut to 12. A missing channel reads as 0, alpha
// included.
std::uint8_t Channel(const OrderedJson& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    return static_cast<std::uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
}

std::vector<platform::Color32> ColorsFrom(const OrderedJson& j, const char* key) {
    std::vector<platform::Color32> colors;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return colors;
    for (const OrderedJson& c : *it)
        if (c.is_object()) colors.push_back({Channel(c, "r"), Channel(c, "g"), Channel(c, "b"), Channel(c, "a")});
    return colors;
}

OrderedJson ColorsTo(const std::vector<platform::Color32>& colors) {
    OrderedJson list = OrderedJson::array();
    for (const auto& c : colors) list.push_back(OrderedJson{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
    return list;
}

std::vector<FeatureColor> FeatureColorsFrom(const OrderedJson& j, const char* key) {
    std::vector<FeatureColor> list;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return list;
    for (const OrderedJson& e : *it) {
        if (!e.is_object()) continue;
        FeatureColor f;
        // A type that is missing or not an integer leaves 0, and the entry is still kept with its
        // colours.
        if (auto t = e.find("type"); t != e.end() && t->is_number_integer()) f.type = t->get<int>();
        f.colors = ColorsFrom(e, "colors");
        list.push_back(std::move(f));
    }
    return list;
}

OrderedJson FeatureColorsTo(const std::vector<FeatureColor>& list) {
    OrderedJson out = OrderedJson::array();
    for (const auto& f : list) {
        OrderedJson e;
        e["type"] = f.type;
        e["colors"] = ColorsTo(f.colors);
        out.push_back(std::move(e));
    }
    return out;
}

// Guarantees an object, so callers can search it for fields without checking the kind of the
// parsed text.
OrderedJson ObjectOf(const std::string& text) {
    OrderedJson j = QFrame::Json::ParseOrDiscarded(text);
    return j.is_object() ? j : OrderedJson::object();
}

// The pointer leads into the given list and holds only while that list is unchanged. With
// duplicate types the earliest entry wins.
const FeatureColor* FirstOfType(const std::vector<FeatureColor>& list, int type) {
    for (const auto& f : list)
        if (f.type == type) return &f;
    return nullptr;
}

}  // namespace

// A missing loader and missing metadata end the same way. Metadata with unreadable extra text
// still gives a record, with default values.
std::optional<AssetExtraData> AssetExtraData::Create(const std::string& assetID) {
    std::optional<Utils::AssetManagement::AssetMetaData> meta;
    if (auto* loader = Utils::AssetManagement::AssetLoader::instance()) meta = loader->GetLocalAssetMetaData(assetID);
    if (!meta) {
        platform::Log::Error("Get AssetMetaData failed, ID : " + assetID);
        return std::nullopt;
    }
    return FromJsonText(meta->extraInfo);
}

std::string AssetExtraData::ToJsonText() const {
    OrderedJson j;
    j["hasCustomColors"] = hasCustomColors;
    j["colors"] = ColorsTo(colors);
    return j.dump();
}

AssetExtraData AssetExtraData::FromJsonText(const std::string& text) {
    const OrderedJson j = ObjectOf(text);
    AssetExtraData d;
    if (auto it = j.find("hasCustomColors"); it != j.end() && it->is_boolean()) d.hasCustomColors = it->get<bool>();
    d.colors = ColorsFrom(j, "colors");
    return d;
}

std::optional<std::vector<platform::Color32>> AssetManifestExtraData::GetColors(Sex sex, AssetType type) const {
    const auto& own = sex == Sex::male ? maleFeatureColors : femaleFeatureColors;
    // An empty palette for the sex counts as having none and falls through to the common list. An
    // empty common palette is returned as it is, so a caller can get an empty list as well as no
    // value.
    if (const FeatureColor* f = FirstOfType(own, static_cast<int>(type)); f && !f->colors.empty()) return f->colors;
    if (const FeatureColor* f = FirstOfType(commonFeatureColors, static_cast<int>(type))) return f->colors;
    return std::nullopt;
}

void AssetManifestExtraData::UpdateColor(std::vector<FeatureColor>& colors, const FeatureColor& newColor) {
    for (auto& f : colors)
        if (f.type == newColor.type) {
            f.colors = newColor.colors;
            return;
        }
    colors.push_back(newColor);
}

// Old types 1 and 2 merged with new types 2 and 3 give 1, 2, 3, where 2 has the new colours. If
// the new list repeats a type, its last entry wins.
std::vector<FeatureColor> AssetManifestExtraData::UpdateColors(const std::vector<FeatureColor>& oldColors,
                                                               const std::vector<FeatureColor>& newColors) {
    std::vector<FeatureColor> merged = oldColors;
    for (const auto& n : newColors) UpdateColor(merged, n);
    return merged;
}

std::string AssetManifestExtraData::UpdateManifestExtra(const std::string& oldExtraInfo, const std::string& newExtraInfo) {
    const AssetManifestExtraData o = FromJsonText(oldExtraInfo);
    const AssetManifestExtraData n = FromJsonText(newExtraInfo);
    AssetManifestExtraData merged;
    // The order comes from the new text alone, so a new text without one clears it, while old
    // palettes the new text does not mention survive.
    merged.assetOrder = n.assetOrder;
    merged.commonFeatureColors = UpdateColors(o.commonFeatureColors, n.commonFeatureColors);
    merged.maleFeatureColors = UpdateColors(o.maleFeatureColors, n.maleFeatureColors);
    merged.femaleFeatureColors = UpdateColors(o.femaleFeatureColors, n.femaleFeatureColors);
    return merged.ToJsonText();
}

std::string AssetManifestExtraData::ToJsonText() const {
    OrderedJson j;
    j["assetOrder"] = assetOrder;
    j["commonFeatureColors"] = FeatureColorsTo(commonFeatureColors);
    j["maleFeatureColors"] = FeatureColorsTo(maleFeatureColors);
    j["femaleFeatureColors"] = FeatureColorsTo(femaleFeatureColors);
    return j.dump();
}

AssetManifestExtraData AssetManifestExtraData::FromJsonText(const std::string& text) {
    const OrderedJson j = ObjectOf(text);
    AssetManifestExtraData d;
    // Entries that are not strings are dropped, and the rest keep their relative order.
    if (auto it = j.find("assetOrder"); it != j.end() && it->is_array())
        for (const auto& id : *it)
            if (id.is_string()) d.assetOrder.push_back(id.get<std::string>());
    d.commonFeatureColors = FeatureColorsFrom(j, "commonFeatureColors");
    d.maleFeatureColors = FeatureColorsFrom(j, "maleFeatureColors");
    d.femaleFeatureColors = FeatureColorsFrom(j, "femaleFeatureColors");
    return d;
}

}  // namespace Tavimo::Resources
