/*
 * Puts eye shapes, eye make-up and eyelashes on an avatar, from a file or from an asset already
 * loaded. The shape updater swaps the whole eye model, carrying the old model's make-up texture
 * and animation time over to the new one. Make-up and lashes are textures set on the materials of
 * the model being shown; the make-up texture is chosen by the index of the current shape. Both of
 * those updaters listen to the shape updater's onAssetUpdated. Meshes are found by shader name
 * among active renderers, so a replaced model must be hidden before the new one is searched.
 */
#include "avatar/EyeUpdaters.h"

#include <algorithm>

#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::Characters {

using platform::Color;
using platform::Log;
using platform::SkinnedMeshRenderer;
using Resources::AssetType;

namespace {

// Both spellings occur: GetMeshWithName accepts either and rewrites it to "Tavemo/Eye", so a model
// that has been through it carries the second.
bool IsEyeShader(const std::string& s) { return s == "Tavimo/Eye" || s == "Tavemo/Eye"; }

// Passing false leaves out inactive objects, which is how hidden models drop out of the searches
// below.
std::vector<SkinnedMeshRenderer*> ActiveRenderers(const platform::Component& c) {
    return c.gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(false);
}

// The eye mesh without copying its material: the last match, or the first.
SkinnedMeshRenderer* FindEyeMesh(const platform::Component& c, bool last) {
    SkinnedMeshRenderer* found = nullptr;
    for (auto* r : ActiveRenderers(c)) {
        auto m = r->sharedMaterial();
        if (m && IsEyeShader(m->shaderName())) {
            found = r;
            if (!last) break;
        }
    }
    return found;
}

// Gives a renderer its own material, so that later changes do not show on others sharing the
// source. The argument must not be null; callers test it first.
std::shared_ptr<platform::Material> CopyOf(const std::shared_ptr<platform::Material>& m) {
    auto copy = std::make_shared<platform::Material>(*m);
    copy->name = m->name;
    return copy;
}

}  // namespace

// ---- eye shape

platform::Animation* EyeShapeUpdater::eyeShapeAnimation() {
    // The found animation is cached and searched for again only when the reference is empty.
    if (!_eyeShapeAnim) _eyeShapeAnim = GetComponentInChildren<platform::Animation>();
    return _eyeShapeAnim.get();
}

void EyeShapeUpdater::Start() {
    part = AssetType::eyeshape;
    if (Character* c = character()) {
        // The handler holds a Ref and tests it, so a call arriving after this component is gone
        // does nothing.
        platform::Ref<EyeShapeUpdater> self(this);
        skinToken_ = c->onSkinColorUpdate.Subscribe([self] {
            if (self) self->OnSkinColorUpdate();
        });
        // Remembers which avatar the token belongs to, so that OnDestroy unsubscribes from that
        // one.
        subscribedTo_ = c;
    }
    // The first child is the model the avatar came with. It is only hidden when replaced, whereas
    // models created by ShowModel are destroyed.
    if (transform()->childCount() > 0) oldEyeShapeObj = transform()->GetChild(0)->gameObject();
}

void EyeShapeUpdater::OnDestroy() {
    if (Character* c = subscribedTo_.get()) c->onSkinColorUpdate.Unsubscribe(skinToken_);
}

// More than a lookup: on each call every matching renderer gets a fresh material copy with the
// unified shader name, and the last match is returned. Fetch the material again after a call,
// because one held from before is no longer on the renderer.
SkinnedMeshRenderer* EyeShapeUpdater::GetMeshWithName() {
    SkinnedMeshRenderer* found = nullptr;
    for (auto* r : ActiveRenderers(*this)) {
        auto m = r->sharedMaterial();
        if (!m || !IsEyeShader(m->shaderName())) continue;
        auto copy = CopyOf(m);
        copy->SetShaderName("Tavemo/Eye");
        r->SetSharedMaterial(copy);
        found = r;
    }
    return found;
}

SkinnedMeshRenderer* EyeShapeUpdater::GetMeshWitShaderName(const std::string& shaderName) {
    for (auto* r : ActiveRenderers(*this)) {
        auto m = r->sharedMaterial();
        if (m && m->shaderName() == shaderName) {
            // The match also gets its own material copy; only the first renderer with exactly this
            // shader is touched.
            r->SetSharedMaterial(CopyOf(m));
            return r;
        }
    }
    return nullptr;
}

// Reads the make-up texture from the model still showing, so that ShowModel can put it on the next
// one. Must be called before that model is hidden.
std::shared_ptr<platform::Texture2D> EyeShapeUpdater::GetEyelashAndEyeMakeUpMaterials() {
    SkinnedMeshRenderer* r = GetMeshWitShaderName("Tavimo/Eye");
    if (!r) {
        Log::Error("Eyelash mesh is missing!   Tavimo/Eyelash");
        // A miss on the first spelling is logged but not final, since models handled by
        // GetMeshWithName are found under the second.
        r = GetMeshWitShaderName("Tavemo/Eye");
        if (!r) {
            Log::Error("Eyelash mesh is missing!   Tavemo/Eyelash");
            return nullptr;
        }
    }
    auto m = r->sharedMaterial();
    if (!m) {
        Log::Error("Eyelash mesh is missing!   sharedMaterial");
        return nullptr;
    }
    return CopyOf(m)->GetTexture("_EyeMakeup");
}

// Lets the new model continue where the old one was: if the old clip stood at 1.2 seconds, the new
// one is set to 1.2. If either side lacks an animation, clip or state, the new model keeps its own
// start time.
void EyeShapeUpdater::SyncAnimation(platform::Animation* oldAnim, platform::Animation* newAnim) {
    if (!oldAnim || !newAnim || !oldAnim->clip || !newAnim->clip) return;
    platform::AnimationState* from = oldAnim->GetState(oldAnim->clip->name);
    platform::AnimationState* to = newAnim->GetState(newAnim->clip->name);
    if (from && to) to->time = from->time;
}

void EyeShapeUpdater::RetireCurrentModel() {
    if (auto* old = oldEyeShapeObj.get()) old->SetActive(false);
    if (auto* last = lastGameObject.get()) {
        // Hidden now so that this frame's searches find only the new model; gone at the end of the frame.
        last->SetActive(false);
        platform::Destroy(last);
    }
    lastGameObject.reset();
}

// Expects eyeShapeAsset to be set and the former model to be retired. Without a model in the asset
// nothing is created.
void EyeShapeUpdater::ShowModel(const std::shared_ptr<platform::Texture2D>& makeup, const Color& color) {
    platform::GameObject* copy = eyeShapeAsset->model ? platform::Instantiate(eyeShapeAsset->model.get(), transform()) : nullptr;
    if (!copy) {
        Log::Error("No game object on asset " + std::string("(eye-shape model)"));
        return;
    }
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalRotation(platform::Quaternion{});
    copy->transform().SetLocalScale({1, 1, 1});
    lastGameObject = copy;
    auto* anim = copy->GetComponent<platform::Animation>();
    if (!anim) {
        Log::Error("No Animator component on " + copy->name());
        // Leaving here means the new model stays visible but receives neither the make-up nor the
        // colour.
        return;
    }
    // Must come before the cached animation is replaced. The retired model is destroyed only at
    // the end of the frame, so its time can still be read.
    SyncAnimation(_eyeShapeAnim.get(), anim);
    _eyeShapeAnim = anim;
    // The mesh returned here has its own material, so the outline and make-up set below stay with
    // this model.
    SkinnedMeshRenderer* eye = GetMeshWithName();
    if (eye) {
        eye->sharedMaterial()->SetFloat("_Outline", Character::DEFAULT_OUTLINE);
        Help::DebugLog("EyeShapeUpdater eye mesh shader : " + eye->sharedMaterial()->shaderName());
    } else {
        Log::Error("Eye shape mesh is missing!");
    }
    if (makeup && eye) eye->sharedMaterial()->SetTexture("_EyeMakeup", makeup);
    // Looks the mesh up again and so copies the material once more; the values set above reach the
    // final material through that copy.
    UpdateColor(color);
}

void EyeShapeUpdater::UpdateMesh(const std::string& filePath, const std::string& ab_name, const void*, const Color& skinColor) {
    updating_ = true;
    // Has to precede RetireCurrentModel, because the search sees only active renderers.
    auto makeup = GetEyelashAndEyeMakeUpMaterials();
    // The running clip of the model now shown, before it is retired.
    eyeShapeAnimation();
    // The shown model goes before the load: a shape that fails to load leaves the avatar without eyes.
    RetireCurrentModel();
    eyeShapeAsset = PartLoads::EyeShape(filePath, ab_name);
    platform::Scene* scene = platform::SceneManager::GetActiveScene();
    // The lashes are assembled again only in a scene whose name contains "Character Setup", and
    // this happens even if the shape failed to load.
    if (scene && scene->name().find("Character Setup") != std::string::npos) updateChangeEyelash();
    if (!eyeShapeAsset) {
        Log::Error("No game object on asset " + filePath);
        updating_ = false;
        return;
    }
    ShowModel(makeup, skinColor);
    updating_ = false;
}

// Builds the lash request from the stored setting and runs it as a coroutine on this component. It
// targets Character::user, not necessarily the avatar this updater sits on, and starts only while
// the current profile is female.
void EyeShapeUpdater::updateChangeEyelash() {
    if (!platform::Settings::HasKey("femaleeyelash")) return;
    const std::string value = platform::Settings::GetString("femaleeyelash");
    BodyTypeData data;
    data._character = Character::user;
    data._assetBundleName = value;
    data._assetType = AssetType::eyelash;
    data._assetBundleSaveName = Help::GetSaveBundleName(value);
    data._sex = "female";
    data._color = Help::GetTypeColor(AssetType::eyelash, Resources::Sex::female, Character::user.get());
    data.bOtherBody = false;
    if (Resources::ToString(Resources::CharacterProfile::instance().sex) == "female")
        StartCoroutine(Help::StartAssembleCharacter(std::move(data)));
}

bool EyeShapeUpdater::UpdateColor(const Color& color) {
    SkinnedMeshRenderer* eye = GetMeshWithName();
    if (!eye) {
        Log::Error("Eye shape mesh is missing!");
        return false;
    }
    eye->sharedMaterial()->SetMainColor({color.r, color.g, color.b, color.a});
    return true;
}

// The eye mesh is tinted with the avatar's skin colour, so it has to follow each change of it.
void EyeShapeUpdater::OnSkinColorUpdate() {
    if (Character* c = character()) UpdateColor(c->skinColor());
}

// Deliberately does not call the base handler; models reach this updater through UpdateMesh and
// UpdateSkin.
void EyeShapeUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask>, bool) {}

// Takes an asset that is already loaded. Both checks come before the shown model is retired, so an
// unsuitable object leaves the current eyes in place, unlike a failed load in UpdateMesh.
void EyeShapeUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) {
    if (skinObj.empty()) {
        Log::Error("EyeShapeUpdater::UpdateSkin skinObj is empty");
        return;
    }
    if (!skinObj.eyeShape) {
        Log::Error("EyeShapeUpdater::UpdateSkin the object is not an eye-shape asset");
        return;
    }
    eyeShapeAnimation();
    auto makeup = GetEyelashAndEyeMakeUpMaterials();
    RetireCurrentModel();
    eyeShapeAsset = skinObj.eyeShape;
    ShowModel(makeup, color);
}

// ---- eye make-up

void EyeMakeupUpdater::Start() {
    // The shape updater must sit on the same object; without it no shape index is available and no
    // make-up can be chosen.
    eyeShapeUpdater = GetComponent<EyeShapeUpdater>();
    if (!eyeShapeUpdater) {
        Log::Error("EyeShapeUpdater is missing!");
        return;
    }
    platform::Ref<EyeMakeupUpdater> self(this);
    eyeShapeUpdater->onAssetUpdated.Subscribe([self] {
        if (self) self->UpdateEyeMakeup();
    });
}

// Always null: this updater finds its mesh through FindEyeMesh.
SkinnedMeshRenderer* EyeMakeupUpdater::GetMeshWithName(const std::string& objectName) {
    Help::DebugLog(objectName);
    return nullptr;
}

std::shared_ptr<platform::Texture2D> EyeMakeupUpdater::TextureForShape(const Resources::EyeMakeupAsset& asset) const {
    const EyeShapeUpdater* shape = eyeShapeUpdater.get();
    if (!shape || !shape->eyeShapeAsset) {
        Log::Error("EyeMakeupUpdater: no eye shape has been loaded yet");
        return nullptr;
    }
    // The asset holds one texture per eye shape, in index order. With four textures, index 3 takes
    // the last one, while index 4 is logged and gives null.
    const int i = shape->eyeShapeAsset->index;
    if (i < 0 || i >= static_cast<int>(asset.textures.size())) {
        Log::Error("EyeMakeupUpdater: no make-up texture for eye shape " + std::to_string(i));
        return nullptr;
    }
    return asset.textures[static_cast<size_t>(i)];
}

void EyeMakeupUpdater::Apply(const std::shared_ptr<Resources::EyeMakeupAsset>& asset) {
    // Release the previous make-up only now that the new one has loaded, and keep what both share.
    if (lastGameObject && lastGameObject != asset)
        for (const auto& t : lastGameObject->textures)
            if (t && std::find(asset->textures.begin(), asset->textures.end(), t) == asset->textures.end())
                PartLoads::Release(t);
    lastGameObject = asset;
    // Takes the last match, the same mesh that the shape updater's GetMeshWithName returns.
    SkinnedMeshRenderer* eye = FindEyeMesh(*this, true);
    if (!eye) {
        Log::Error("Eyeshape is missing!");
        return;
    }
    if (auto tex = TextureForShape(*asset)) eye->sharedMaterial()->SetTexture(TEXTURE_NAME, tex);
}

void EyeMakeupUpdater::UpdateTexture(const std::string& filePath, const std::string& ab_name, const void*) {
    auto asset = PartLoads::EyeMakeup(filePath, ab_name);
    // A failed load returns before Apply, so the current make-up stays on and is not released.
    if (!asset) {
        Log::Error("No game object on asset " + filePath);
        return;
    }
    Apply(asset);
}

void EyeMakeupUpdater::UpdateSkin(const SkinObject& skinObj, const Color&) {
    if (skinObj.empty()) {
        Log::Error("EyeMakeupUpdater::UpdateSkin skinObj is empty");
        return;
    }
    // Other kinds of asset are ignored without a log entry.
    if (!skinObj.eyeMakeup) return;
    Apply(skinObj.eyeMakeup);
}

// Works from eyeMakeupAsset, which OnLoadComplete fills; Apply records its asset in lastGameObject
// instead. Until a load task has delivered make-up, a shape change only produces a debug line
// here.
void EyeMakeupUpdater::UpdateEyeMakeup() {
    if (!eyeMakeupAsset) {
        Help::DebugLog("Eye makeup asset has not been loaded yet");
        return;
    }
    SkinnedMeshRenderer* eye = FindEyeMesh(*this, false);
    if (!eye) {
        Log::Error("Eyeshape is missing!");
        return;
    }
    if (auto tex = TextureForShape(*eyeMakeupAsset)) eye->sharedMaterial()->SetTexture(TEXTURE_NAME, tex);
}

// Make-up has no tint of its own, so the call is logged and refused with false.
bool EyeMakeupUpdater::UpdateColor(const Color&) {
    Log::Error("EyeMakeupUpdater should not update color!");
    return false;
}

void EyeMakeupUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    FeatureUpdater::OnLoadComplete(sender, success);
    if (!success || !sender) return;
    const auto eyeMakeup = LoadedEyeMakeup(*sender);
    if (!eyeMakeup) {
        Log::Error("Asset is not EyeMakeupAsset");
        return;
    }
    // Stored first because UpdateEyeMakeup reads the field.
    eyeMakeupAsset = eyeMakeup;
    UpdateEyeMakeup();
    updating_ = false;
}

// ---- eyelash

void EyelashUpdater::Start() {
    auto* shape = GetComponent<EyeShapeUpdater>();
    if (!shape) {
        Log::Error("EyeShapeUpdater is missing!");
        return;
    }
    platform::Ref<EyelashUpdater> self(this);
    // Same guard as in the other updaters: the Ref is tested, so a late call on a destroyed
    // component is harmless.
    shape->onAssetUpdated.Subscribe([self] {
        if (self) self->UpdateEyelash();
    });
}

// Finds the lash mesh by the "Unlit/Transparent" shader on any of its materials and gives it a
// fresh copy of its main material on each call.
SkinnedMeshRenderer* EyelashUpdater::GetEyelashMesh() {
    for (auto* r : ActiveRenderers(*this)) {
        bool lash = false;
        for (const auto& m : r->sharedMaterials)
            if (m && m->shaderName() == "Unlit/Transparent") lash = true;
        // A transparent renderer that also carries a MeshUpdater is not taken for the lashes.
        if (!lash || r->GetComponent<MeshUpdater>()) continue;
        if (auto m = r->sharedMaterial()) r->SetSharedMaterial(CopyOf(m));
        return r;
    }
    return nullptr;
}

void EyelashUpdater::Apply(const std::shared_ptr<platform::Texture2D>& tex, const Color& color) {
    // The previous texture is released only if it differs; otherwise the one about to be used
    // would be released.
    if (lastTexture && lastTexture != tex) PartLoads::Release(lastTexture);
    lastTexture = tex;
    SkinnedMeshRenderer* lash = GetEyelashMesh();
    if (!lash || !lash->sharedMaterial()) {
        Log::Error("Eyelash mesh is missing!");
        return;
    }
    lash->sharedMaterial()->SetTexture(TEXTURE_NAME, tex);
    // Finds the mesh again and copies its material, so the texture set above has to be in place
    // for the copy to carry it.
    UpdateColor(color);
}

void EyelashUpdater::UpdateTexture(const std::string& filePath, const std::string& ab_name, const void*, const Color& color) {
    Log::Warning("EyelashUpdater::UpdateTexture => " + filePath + " " + ab_name);
    auto tex = PartLoads::Texture(filePath, ab_name);
    // On a failed load the current lashes stay as they are.
    if (!tex) {
        Log::Error("EyelashUpdater::UpdateTexture load error " + filePath);
        return;
    }
    Apply(tex, color);
}

bool EyelashUpdater::UpdateColor(const Color& color) {
    SkinnedMeshRenderer* lash = GetEyelashMesh();
    if (!lash || !lash->sharedMaterial()) {
        Log::Error("Eyelash mesh is missing!");
        return false;
    }
    lash->sharedMaterial()->SetColor(TEXTURE_COLOR_NAME, color);
    return true;
}

void EyelashUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) {
    if (skinObj.empty()) {
        Log::Error("EyelashUpdater::UpdateSkin skinObj is empty");
        return;
    }
    auto tex = skinObj.texture();
    if (!tex) return;
    Apply(tex, color);
}

// Only reports a missing lash mesh. A mesh that is found still gets a new material copy, but no
// texture is set here; Apply does that.
void EyelashUpdater::UpdateEyelash() {
    if (!GetEyelashMesh()) Log::Error("Eyelash mesh is missing!");
}

void EyelashUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    FeatureUpdater::OnLoadComplete(sender, success);
    if (!success || !sender) return;
    // Any asset that is not a texture makes the cast null and is rejected below.
    auto tex = std::dynamic_pointer_cast<platform::Texture2D>(LoadedAsset(*sender));
    if (!tex) {
        Log::Error("Instance is not EyeMakeupAssets");
        return;
    }
    lastTexture = tex;
    UpdateEyelash();
    updating_ = false;
}

// ---- registration

void RegisterEyeUpdaterTypes() {
    using platform::TypeRegistry;
    // The field is registered under a text name, so renaming the C++ member does not change the
    // name it is known by.
    TypeRegistry::Register<EyeShapeUpdater, FeatureUpdater>("EyeShapeUpdater").Field("updateMaterials", &EyeShapeUpdater::updateMaterials);
    TypeRegistry::Register<EyeMakeupUpdater, FeatureUpdater>("EyeMakeupUpdater");
    TypeRegistry::Register<EyelashUpdater, FeatureUpdater>("EyelashUpdater");
}

}  // namespace Tavimo::Characters
