/*
 * Creates an avatar from a sex template, hides it while its chosen parts are applied, then shows
 * it. The spawner instantiates the template and keeps the result as the user's avatar; Start
 * indexes the part updaters and launches Assemble, which hands them each feature from the next
 * frame on. Part and colour changes on the user's avatar also go to the profile, before the
 * updater is looked up. Skin colour reaches the body material through one helper that derives the
 * outline colour from it.
 */
#include "avatar/Character.h"

#include <algorithm>
#include <cmath>

#include "avatar/CharacterProfile.h"
#include "avatar/FeatureUpdater.h"
#include "frame/Help.h"
#include "platform/Log.h"

namespace Tavimo::Characters {

using platform::Color;
using platform::Log;
using Resources::AssetType;

namespace {

void ToHsv(const Color& c, float& h, float& s, float& v) {
    const float mx = std::max({c.r, c.g, c.b});
    const float mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // A grey has no hue; leaving here also avoids dividing by a zero spread below.
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == c.r) h = (c.g - c.b) / d;
    else if (mx == c.g) h = 2 + (c.b - c.r) / d;
    else h = 4 + (c.r - c.g) / d;
    h /= 6;
    // A red with more blue than green comes out negative: (1, 0, 0.5) gives -0.083, which wraps to
    // 0.917.
    if (h < 0) h += 1;
}

Color FromHsv(float h, float s, float v) {
    if (s <= 0) return {v, v, v, 1};
    // A hue of 1 wraps to 0. The whole part then picks one of six sectors of the colour wheel, and
    // the fraction f is the position inside it.
    const float hh = std::fmod(h, 1.0f) * 6;
    const int i = static_cast<int>(std::floor(hh));
    const float f = hh - i;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

}  // namespace

Color RgbToHsv::ConvertRgbToHsv(const Color& color) {
    float h, s, v;
    ToHsv(color, h, s, v);
    s = s < 0.8f ? s + 0.2f : 1.0f;
    // A colour whose brightest channel is 0.5 or less gets a black outline.
    v = v > 0.5f ? v - 0.5f : 0.0f;
    return FromHsv(h, s, v);
}

float Character::outlineWidth() const {
    const platform::Transform* parent = transform()->parent();
    return parent ? parent->localScale().x * DEFAULT_OUTLINE : DEFAULT_OUTLINE;
}

void Character::SetSkinColor(const Color& color) {
    // Stored before the event fires, because the handler subscribed in Awake paints from
    // mSkinColor.
    mSkinColor = color;
    onSkinColorUpdate.Invoke();
}

void Character::Awake() {
    // The handler holds a checked reference, so an event raised after this component is destroyed
    // does nothing.
    platform::Ref<Character> self(this);
    onSkinColorUpdate.Subscribe([self] {
        if (self) self->OnSkinColorUpdate();
    });
}

void Character::Start() {
    const std::string& name = gameObject()->name();
    if (!body) Log::Error("Body mesh is missing!");
    if (!animationPlayer) Log::Error("Character animation player is missing!");
    if (featureUpdaters.empty()) Log::Error("Parts is empty!");
    if (!characterCenter) Log::Error("Character center is missing!");

    for (const auto& updater : featureUpdaters) {
        if (!updater) {
            Log::Warning("Feature is null, Character : " + name);
            continue;
        }
        // If two updaters name the same part, the later one in the list serves it.
        mPartsLookup[updater->part] = updater;
    }
    // Until this is set, UpdateColor still records the user's colour in the profile but returns
    // false without searching for an updater.
    lookupBuilt_ = true;

    const float width = outlineWidth();
    for (auto* r : gameObject()->GetComponentsInChildren<platform::SkinnedMeshRenderer>())
        if (auto m = r->sharedMaterial()) m->SetFloat("_Outline", width);

    // Zero scale hides the avatar while leaving its object active; Assemble restores the scale to
    // 1.
    transform()->SetLocalScale({0, 0, 0});
    StartCoroutine(Assemble());
}

platform::Task Character::Assemble() {
    co_await platform::WaitFrame();
    for (const auto& f : features) {
        if (f.assetID.empty()) continue;
        UpdateAsset(f.part, f.assetID);
        // The head entry's colour is also the skin colour. It is stored and painted directly, so
        // onSkinColorUpdate does not fire here.
        if (f.part == AssetType::head) {
            mSkinColor = f.color.ToColor();
            OnSkinColorUpdate();
        }
    }
    // The results of UpdateAsset are not checked in the loop, so a part that could not be applied
    // does not keep the avatar hidden.
    ready_ = true;
    transform()->SetLocalScale({1, 1, 1});
    Help::DebugLog("Assemble character complete, name : " + gameObject()->name());
}

FeatureUpdater* Character::FindUpdater(AssetType part) const {
    auto it = mPartsLookup.find(part);
    return it == mPartsLookup.end() ? nullptr : it->second.get();
}

bool Character::UpdateAsset(AssetType part, const std::string& assetID) {
    // The profile is written first, so the user's choice is kept even when no updater serves the
    // part and the call returns false.
    if (user == this) Resources::CharacterProfile::instance().UpdateSelectedFeature(part, assetID);
    Help::DebugLog("UpdateAsset+++++++++");
    FeatureUpdater* updater = FindUpdater(part);
    if (!updater) {
        Log::Error("Specified feature updater has not been found : " + Resources::ToString(part));
        return false;
    }
    return updater->UpdateAsset(part, assetID);
}

bool Character::UpdateColor(AssetType part, const Color& color) {
    if (user == this) Resources::CharacterProfile::instance().UpdateSelectedFeature(part, color);
    if (!lookupBuilt_) return false;
    FeatureUpdater* updater = FindUpdater(part);
    if (!updater) {
        Log::Error("Specified feature updater has not been found : " + Resources::ToString(part));
        return false;
    }
    return updater->UpdateColor(color);
}

void Character::PaintBody(const Color& color) {
    if (!body) return;
    auto m = body->sharedMaterial();
    if (!m) return;
    m->SetColor("_Color", color);
    m->SetColor("_OutlineColor", RgbToHsv::ConvertRgbToHsv(color));
    m->SetFloat("_Outline", DEFAULT_OUTLINE);
}

void Character::OnSkinColorUpdate() { PaintBody(mSkinColor); }

// Paints without storing the colour: mSkinColor stays as it was, and the next OnSkinColorUpdate
// paints that back.
void Character::ChangSkinColor(const Color& color) {
    PaintBody(color);
    Help::DebugLog("ChangSkinColor " + Help::ColorToText(color));
}

// Returns the first entry for the part. The pointer leads into the features vector, so it must not
// be held across a change to that list.
const Resources::FeatureDesc* Character::GetSelectedFeature(AssetType part) const {
    for (const auto& f : features)
        if (f.part == part) return &f;
    Help::DebugLog("GetSelectedFeature features count : " + std::to_string(features.size()));
    return nullptr;
}

CharacterAnimationPlayer* Character::CreateAnimationPlayer() {
    if (!animationPlayer) return nullptr;
    // Copies the whole object carrying the player, not just the component. No reference is kept
    // here, so the caller must hold on to the result.
    platform::GameObject* copy = platform::Instantiate(animationPlayer->gameObject());
    return copy ? copy->GetComponent<CharacterAnimationPlayer>() : nullptr;
}

void Character::SetLocalPosition(platform::Vector3 localPos) { transform()->SetLocalPosition(localPos); }

void Character::SetActive(bool value) { gameObject()->SetActive(value); }

// The texts are the keys under which templates and scenes give these fields, so they must stay
// exactly as spelled.
void Character::Register() {
    CharacterAnimationPlayer::Register();
    platform::TypeRegistry::Register<Character>("Character")
        .Field("index", &Character::index)
        .Field("features", &Character::features)
        .Field("animationPlayer", &Character::animationPlayer)
        .Field("characterCenter", &Character::characterCenter)
        .Field("characterHair", &Character::characterHair)
        .Field("mSkinColor", &Character::mSkinColor)
        .Field("body", &Character::body)
        .Field("featureUpdaters", &Character::featureUpdaters)
        .Field("BodyDefultTexture2D", &Character::BodyDefultTexture2D)
        .Field("CharacterSex", &Character::CharacterSex);
}

// ---- spawner

void CharacterSpawner::Start() {
    if (!maleTemplatePrefab) Log::Error("Male template prefab is missing!");
    if (!femaleTemplatePrefab) Log::Error("Female template prefab is missing!");
}

Character* CharacterSpawner::CreateTemplate(int index, Resources::Sex sex, const std::vector<Resources::FeatureDesc>&) {
    const auto& tpl = sex == Resources::Sex::male ? maleTemplatePrefab : femaleTemplatePrefab;
    // The template is checked for a Character before it is copied, so an unsuitable one leaves no
    // stray object in the scene.
    Character* source = tpl ? tpl->GetComponent<Character>() : nullptr;
    if (!source) {
        Help::DebugLog("CharacterSpawner Load prefab failed");
        return nullptr;
    }
    platform::GameObject* copy = platform::Instantiate(tpl.get());
    Character* c = copy ? copy->GetComponent<Character>() : nullptr;
    if (!c) {
        Help::DebugLog("CharacterSpawner Load prefab failed");
        return nullptr;
    }
    c->index = index;
    return c;
}

Character* CharacterSpawner::CreateUser() {
    // One user avatar exists at a time. After a change of the profile's sex, DestroyUser has to
    // come first, or the existing avatar is returned unchanged.
    if (Character::user) {
        Log::Warning("There is already an User instance exist!");
        return Character::user.get();
    }
    const Resources::Sex sex = Resources::CharacterProfile::instance().sex;
    Help::DebugLog("CharacterSpawner creat user and sex is :" + Resources::ToString(sex));
    // A failed creation leaves the reference unset, so a later call tries again.
    Character::user = CreateTemplate(0, sex, {});
    return Character::user.get();
}

void CharacterSpawner::DestroyUser() {
    Log::Warning("CharacterSpawner DestroyUser");
    if (Character* u = Character::user.get()) platform::Destroy(u->gameObject());
    // Cleared at once, so CreateUser can follow directly without depending on when the destruction
    // takes effect.
    Character::user.reset();
}

void CharacterSpawner::Register() {
    platform::TypeRegistry::Register<CharacterSpawner>("CharacterSpawner")
        .Field("permanent", &CharacterSpawner::permanent)
        .Field("maleTemplatePrefab", &CharacterSpawner::maleTemplatePrefab)
        .Field("femaleTemplatePrefab", &CharacterSpawner::femaleTemplatePrefab);
}

}  // namespace Tavimo::Characters
