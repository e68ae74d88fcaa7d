#pragma once
// One avatar in a scene: the component at the root of an avatar template. It finds its part updaters by
// part, holds the skin colour and paints the body and its outline with it, hides the avatar until its first
// assembly has run, and knows which avatar is the user's own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "avatar/AvatarRecords.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Animation.h"
#include "platform/assets/Renderers.h"
#include "platform/assets/Texture.h"

namespace Tavimo::Characters {

class FeatureUpdater;

// The outline colour of a skin colour: a darker, more saturated shade of the same hue.
class RgbToHsv {
public:
    static platform::Color ConvertRgbToHsv(const platform::Color& color);
};

class Character : public platform::Component {
public:
    static constexpr float DEFAULT_OUTLINE = 0.66f;
    // Default skin colour (243, 203, 202) / 255, used wherever no skin-colour setting exists.
    static platform::Color DefaultSkinColor() { return {243 / 255.0f, 203 / 255.0f, 202 / 255.0f, 1.0f}; }

    int index = 0;
    std::vector<Resources::FeatureDesc> features;
    platform::Ref<CharacterAnimationPlayer> animationPlayer;
    platform::Event<> onSkinColorUpdate;
    platform::Ref<platform::Transform> characterCenter;
    platform::Ref<platform::GameObject> characterHair;
    platform::Color mSkinColor = DefaultSkinColor();
    platform::Ref<platform::SkinnedMeshRenderer> body;
    std::vector<platform::Ref<FeatureUpdater>> featureUpdaters;
    std::shared_ptr<platform::Texture2D> BodyDefultTexture2D;

    bool ready() const { return ready_; }
    Resources::Sex CharacterSex = Resources::Sex::female;

    // The user's own avatar; a destroyed one reads as not set.
    static inline platform::Ref<Character> user;

    // Parent's local x scale times 0.66; 0.66 without a parent.
    float outlineWidth() const;
    const platform::Color& skinColor() const { return mSkinColor; }
    void SetSkinColor(const platform::Color& color);

    void Awake() override;
    void Start() override;
    platform::Task Assemble();

    bool UpdateAsset(Resources::AssetType part, const std::string& assetID);
    bool UpdateColor(Resources::AssetType part, const platform::Color& color);
    void OnSkinColorUpdate();
    void ChangSkinColor(const platform::Color& color);
    const Resources::FeatureDesc* GetSelectedFeature(Resources::AssetType part) const;
    CharacterAnimationPlayer* CreateAnimationPlayer();
    void SetLocalPosition(platform::Vector3 localPos);
    void SetActive(bool value);

    // The updater serving a part, once the start-up has built the lookup; null otherwise.
    FeatureUpdater* FindUpdater(Resources::AssetType part) const;
    bool lookupBuilt() const { return lookupBuilt_; }

    static void Register();

private:
    void PaintBody(const platform::Color& color);

    std::map<Resources::AssetType, platform::Ref<FeatureUpdater>> mPartsLookup;
    bool lookupBuilt_ = false;
    bool ready_ = false;
};

// Creates and destroys the user's avatar from the two sex templates.
class CharacterSpawner : public Utils::MonoSingleton<CharacterSpawner> {
public:
    std::shared_ptr<platform::GameObject> maleTemplatePrefab;
    std::shared_ptr<platform::GameObject> femaleTemplatePrefab;

    void Start() override;
    Character* CreateTemplate(int index, Resources::Sex sex, const std::vector<Resources::FeatureDesc>& initFeatures = {});
    Character* CreateUser();
    static void DestroyUser();

    static void Register();
};

}  // namespace Tavimo::Characters

namespace platform {
// Scene data form of a selected part: {"part": "haircut" or 4, "assetID": "...", "color": [r, g, b, a]}.
template <>
struct FieldCodec<Tavimo::Resources::FeatureDesc> {
    static void Read(Tavimo::Resources::FeatureDesc& v, const Json& j, LoadContext& ctx) {
        v = {};
        if (!j.is_object()) return;
        if (auto it = j.find("part"); it != j.end()) FieldCodec<Tavimo::Resources::AssetType>::Read(v.part, *it, ctx);
        if (auto it = j.find("assetID"); it != j.end()) FieldCodec<std::string>::Read(v.assetID, *it, ctx);
        if (auto it = j.find("color"); it != j.end()) FieldCodec<Color32>::Read(v.color, *it, ctx);
    }
    static Json Write(const Tavimo::Resources::FeatureDesc& v) {
        return Json{{"part", FieldCodec<Tavimo::Resources::AssetType>::Write(v.part)},
                    {"assetID", v.assetID},
                    {"color", FieldCodec<Color32>::Write(v.color)}};
    }
    static void Copy(const Tavimo::Resources::FeatureDesc& src, Tavimo::Resources::FeatureDesc& dst, const CloneContext&) {
        dst = src;
    }
};
}  // namespace platform
