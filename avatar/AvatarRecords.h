#pragma once
// Plain records of the avatar: one selected part, the data assets packs carry for eyes and suits, the record
// that hands one part to the feature-assembly step, and the JSON character description of the avatar copies.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "frame/Json.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {
class Texture2D;
class Asset;
class AssetPack;
}  // namespace platform

namespace Tavimo::Characters {
class Character;
}

namespace Tavimo::Resources {

// One selected part.
struct FeatureDesc {
    AssetType part = AssetType::top;
    std::string assetID;  // empty: nothing chosen
    platform::Color32 color{};
};

// Data assets inside packs: authored content, only read here.
struct EyeShapeAsset {
    int index = 0;  // which element of a scenario's per-eye-shape eye clips is this eye shape's
    std::shared_ptr<platform::GameObject> model;  // template of the eye-shape model (with an animation player)
};

struct EyeMakeupAsset {
    std::vector<std::shared_ptr<platform::Texture2D>> textures;  // element i: for the eye shape of index i
};

struct ClothesSuitAsset {
    std::string topAssetID;
    std::string bottomAssetID;
    std::string shoeAssetID;
    std::shared_ptr<platform::Texture2D> thumbnail;
};

}  // namespace Tavimo::Resources

// One part to apply to one avatar; built by each caller of the feature-assembly step.
struct BodyTypeData {
    Tavimo::Resources::AssetType _assetType = Tavimo::Resources::AssetType::top;
    platform::Ref<Tavimo::Characters::Character> _character;
    std::string _assetBundleName;      // the profile value: a bundle name or an item value
    std::string _assetBundleSaveName;  // the local file (for a suit, folder) name in the bundle folder
    std::string _sex;                  // "female" or "male"
    std::vector<std::map<std::string, std::shared_ptr<platform::AssetPack>>> _assetBundleslist;  // always empty
    platform::Color _color{1, 1, 1, 1};
    std::function<void(BodyTypeData&)> MyHanderAssembleCharacterItemBack;  // called once when applied; may be empty
    bool bOtherBody = false;  // the friend's avatar of a pair: skin colour from the "_other" key
};

namespace Tavimo::Characters {

enum class FeatureType : int {
    skinColor = 101,
    hair = 102,
    head = 103,
    eyebrow = 104,
    eyeshape = 105,
    eyelid = 106,
    eyeball = 107,
    beard = 108,
    mouth = 109,
    glass = 110,
    earrings = 111,
    freckle = 112,
    headTattoo = 113,
    hairColor = 114,
    eyeShadow = 201,
    eyelash = 202,
    eyeliner = 203,
    blusher = 204,
    suit = 301,
    top = 302,
    bottom = 303,
    socks = 304,
    shoe = 305,
    headWear = 306,
    bodyTattoo = 307,
};

enum class CharacterType : int { None = 0, NoSplit = 1, Split = 2, Salsa = 3, Memoji = 4 };

struct FeatureData {
    int type = 0;  // a FeatureType value
    std::string name;
    std::string path;
    std::string color;
};
QFRAME_JSON_RECORD(FeatureData, type, name, path, color)

// The JSON description of an avatar. A null element of `feature` stays as an empty element.
struct CharacterData {
    int gender = 0;  // 1 male; any other value female
    int custom = 0;
    std::vector<std::optional<FeatureData>> feature;

    bool isMale() const { return gender == 1; }
    // Each non-empty element under its type; the first element of a type wins.
    std::map<int, FeatureData> ToMap() const;
};

template <class BasicJsonType, nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0>
void to_json(BasicJsonType& j, const CharacterData& d) {
    j["gender"] = d.gender;
    j["custom"] = d.custom;
    j["feature"] = BasicJsonType::array();
    for (const auto& f : d.feature) {
        if (f) j["feature"].push_back(*f);
        else j["feature"].push_back(nullptr);
    }
}

template <class BasicJsonType, nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0>
void from_json(const BasicJsonType& j, CharacterData& d) {
    d = CharacterData{};
    d.gender = j.value("gender", 0);
    d.custom = j.value("custom", 0);
    auto it = j.find("feature");
    if (it == j.end() || !it->is_array()) return;
    for (const auto& f : *it) {
        if (f.is_null()) d.feature.emplace_back(std::nullopt);
        else d.feature.emplace_back(f.template get<FeatureData>());
    }
}

// Registers the JSON description's records with the JSON facade's object types
// ("Tavimo::Characters::CharacterData", "Tavimo::Characters::FeatureData").
void RegisterRecordTypes();

// Declared and constructible; nothing uses it.
struct FeatureEntity {
    std::shared_ptr<platform::Asset> asset;
    std::shared_ptr<platform::Asset> asset2;
};

}  // namespace Tavimo::Characters
