/*
 * Maps asset kinds to the texts a pack index uses and back, with both directions reading one table
 * so that they cannot disagree.
 */
#include "platform/assets/Asset.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array<std::pair<AssetKind, const char*>, 8> kKinds{{
    {AssetKind::GameObject, "GameObject"},
    {AssetKind::Texture2D, "Texture2D"},
    {AssetKind::TextAsset, "TextAsset"},
    {AssetKind::Json, "Json"},
    {AssetKind::AnimationClip, "AnimationClip"},
    {AssetKind::Material, "Material"},
    {AssetKind::AudioClip, "AudioClip"},
    {AssetKind::Mesh, "Mesh"},
}};
}  // namespace

bool ParseAssetKind(const std::string& text, AssetKind& out) {
    for (const auto& [kind, name] : kKinds) {
        if (text == name) {
            out = kind;
            return true;
        }
    }
    // `out` is left untouched here, so a caller must check the result first.
    return false;
}

const char* AssetKindName(AssetKind kind) {
    for (const auto& [k, name] : kKinds)
        if (k == kind) return name;
    // A value without a table row gives "?", which ParseAssetKind refuses.
    return "?";
}

}  // namespace platform
