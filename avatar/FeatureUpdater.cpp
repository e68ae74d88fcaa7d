/*
 * Changes what an avatar part shows by copying mesh, materials or a texture from a loaded asset
 * onto the part's own renderer, then colouring the result. Pack loads pass through one helper that
 * turns failures into null, and the two eye data assets are also cached by the JSON they came
 * from. Mesh and head updaters instantiate a hidden copy of the template, read its renderer and
 * remember the copy until the next change or their own destruction. Texture updaters remember the
 * last texture instead and free it when a different one replaces it. Colour comes last in these
 * updates, because it is written into the materials just put in place.
 */
#include "avatar/FeatureUpdater.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/AssetTypes.h"

namespace Tavimo::Characters {

using platform::Color;
using platform::Log;
using platform::Material;
using Resources::AssetType;
using MaterialList = std::vector<std::shared_ptr<Material>>;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A missing manager and a thrown exception both end as a logged null, so callers only have to test
// the pointer. The catch covers exceptions derived from std::exception.
template <class T>
std::shared_ptr<T> LoadFromPack(const std::string& filePath, const std::string& name) {
    auto* manager = QFrame::ResourceManager::instance();
    if (!manager) {
        Log::Error("QFrame::ResourceManager is missing, cannot load " + name + " from " + filePath);
        return nullptr;
    }
    try {
        return manager->LoadAsset<T>(filePath, name);
    } catch (const std::exception& e) {
        Log::Error(std::string("Load of ") + name + " failed: " + e.what());
        return nullptr;
    }
}

// Whether every asset a record holds is still loaded: a record whose textures were released (an updater
// freeing the previous make-up) must be read again from its pack, not handed out holding dead textures.
bool RecordLoaded(const Resources::EyeShapeAsset&) { return true; }
// A null slot is a legal entry, a make-up without a texture at that position, and does not make
// the record stale. One texture that is present but no longer alive does.
bool RecordLoaded(const Resources::EyeMakeupAsset& r) {
    for (const auto& t : r.textures)
        if (t && !t->alive()) return false;
    return true;
}

// Data assets keyed by the JSON asset they were read from, so the same pack asset gives the same record
// while what it holds stays loaded.
template <class R>
struct DataAssetCache {
    // The weak source lets the JSON asset go away while it is cached. The record is held strongly,
    // so it and the assets it points to stay referenced until the entry is erased or replaced.
    struct Entry {
        std::weak_ptr<platform::JsonAsset> source;
        std::shared_ptr<R> record;
    };
    std::map<const platform::JsonAsset*, Entry> entries;
    std::shared_ptr<R> Find(const std::shared_ptr<platform::JsonAsset>& source) {
        // Expired entries go first because the key is a bare address: a new JSON asset could be
        // allocated where a freed one stood and would otherwise meet the old entry.
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.source.expired()) it = entries.erase(it);
            else ++it;
        }
        auto it = entries.find(source.get());
        // The lock comparison confirms that the entry was made from this very object, not just
        // from one at the same address. The alive test rejects a source that was unloaded while
        // pointers to it still exist.
        if (it == entries.end() || it->second.source.lock() != source || !source->alive()) return nullptr;
        // Dropping the entry makes the caller build a fresh record and Put it back under the same
        // source.
        if (!RecordLoaded(*it->second.record)) {
            entries.erase(it);
            return nullptr;
        }
        return it->second.record;
    }
    void Put(const std::shared_ptr<platform::JsonAsset>& source, std::shared_ptr<R> record) {
        entries[source.get()] = {source, std::move(record)};
    }
};

// The "fields" of a data asset of the given type, or null (logged) for anything else.
const nlohmann::json* DataFields(const std::shared_ptr<platform::JsonAsset>& a, const char* type) {
    if (!a || !a->data.is_object() || a->data.value("type", "") != type) {
        if (a) Log::Error(std::string("Asset ") + a->name + " is not " + type);
        return nullptr;
    }
    auto it = a->data.find("fields");
    // Static, because its address is returned. An asset without a fields object thus reads as one
    // with no fields: an eye shape gets index 0 and no model.
    static const nlohmann::json empty = nlohmann::json::object();
    return it != a->data.end() && it->is_object() ? &*it : &empty;
}

// Accepts a reference written as a plain string or as an object with an asset key: "lash" and
// {"asset": "lash"} both give "lash". A number, a null or an object without that key gives the
// empty string, which callers treat as no reference.
std::string RefName(const nlohmann::json& v) {
    const nlohmann::json* n = &v;
    if (v.is_object() && v.contains("asset")) n = &v["asset"];
    return n->is_string() ? n->get<std::string>() : "";
}

}  // namespace

// ---- loads

std::string SkinObject::name() const {
    // An object's name wins over an asset's. A skin object that holds just an eye record has no
    // name here and gives the empty string.
    if (object) return object->name();
    if (asset) return asset->name;
    return "";
}

// Null when there is no asset or when the asset is of another kind, so callers need no separate
// type check.
std::shared_ptr<platform::Texture2D> SkinObject::texture() const {
    return std::dynamic_pointer_cast<platform::Texture2D>(asset);
}

std::shared_ptr<platform::GameObject> PartLoads::Template(const std::string& filePath, const std::string& name) {
    return LoadFromPack<platform::GameObject>(filePath, name);
}

std::shared_ptr<platform::Texture2D> PartLoads::Texture(const std::string& filePath, const std::string& name) {
    return LoadFromPack<platform::Texture2D>(filePath, name);
}

std::shared_ptr<Resources::EyeShapeAsset> PartLoads::EyeShape(const std::string& filePath, const std::string& name) {
    // One cache for the whole process, so two updaters asking for the same pack asset share one
    // record. A change made to the record through one of them is seen by the other.
    static DataAssetCache<Resources::EyeShapeAsset> cache;
    auto source = LoadFromPack<platform::JsonAsset>(filePath, name);
    if (!source) return nullptr;
    // The JSON has to be loaded before the lookup, since the identity of the loaded source is the
    // cache key.
    if (auto known = cache.Find(source)) return known;
    const nlohmann::json* fields = DataFields(source, "EyeShapeAsset");
    if (!fields) return nullptr;
    auto record = std::make_shared<Resources::EyeShapeAsset>();
    record->index = fields->value("index", 0);
    if (auto it = fields->find("model"); it != fields->end()) {
        const std::string model = RefName(*it);
        if (!model.empty()) record->model = Template(filePath, model);
    }
    cache.Put(source, record);
    return record;
}

std::shared_ptr<Resources::EyeMakeupAsset> PartLoads::EyeMakeup(const std::string& filePath, const std::string& name) {
    static DataAssetCache<Resources::EyeMakeupAsset> cache;
    auto source = LoadFromPack<platform::JsonAsset>(filePath, name);
    if (!source) return nullptr;
    if (auto known = cache.Find(source)) return known;
    const nlohmann::json* fields = DataFields(source, "EyeMakeupAsset");
    if (!fields) return nullptr;
    auto record = std::make_shared<Resources::EyeMakeupAsset>();
    if (auto it = fields->find("textures"); it != fields->end() && it->is_array())
        for (const auto& t : *it) {
            const std::string tex = RefName(t);
            // Unreadable references still push a null so that positions match the JSON array:
            // ["a", 5, "b"] gives three slots with the middle one null. Skipping them would shift
            // the later textures.
            record->textures.push_back(tex.empty() ? nullptr : Texture(filePath, tex));
        }
    cache.Put(source, record);
    return record;
}

void PartLoads::Release(const std::shared_ptr<platform::Asset>& asset) {
    if (!asset) return;
    // Goes through the manager when there is one, as the loads do, and falls back to the platform
    // call when there is none.
    if (auto* manager = QFrame::ResourceManager::instance()) manager->UnloadAsset(asset);
    else platform::UnloadAsset(asset);
}

// ---- manifest load results

std::shared_ptr<platform::GameObject> LoadedObject(const ManifestLoadTask& task) {
    // The pointer form of any_cast returns null on a type mismatch instead of throwing, so a task
    // holding something else simply yields null.
    if (auto* o = std::any_cast<std::shared_ptr<platform::GameObject>>(&task.asset)) return *o;
    return nullptr;
}

std::shared_ptr<platform::Asset> LoadedAsset(const ManifestLoadTask& task) {
    // any_cast matches the stored type exactly and knows nothing of inheritance. A task holding a
    // Texture2D pointer would not be found as an Asset pointer, hence the second attempt.
    if (auto* a = std::any_cast<std::shared_ptr<platform::Asset>>(&task.asset)) return *a;
    if (auto* t = std::any_cast<std::shared_ptr<platform::Texture2D>>(&task.asset)) return *t;
    return nullptr;
}

std::shared_ptr<Resources::EyeMakeupAsset> LoadedEyeMakeup(const ManifestLoadTask& task) {
    if (auto* e = std::any_cast<std::shared_ptr<Resources::EyeMakeupAsset>>(&task.asset)) return *e;
    return nullptr;
}

// ---- base

platform::SkinnedMeshRenderer* FeatureUpdater::mMeshRenderer() {
    // Looked up on first use and again whenever the stored reference is empty. The result can
    // still be null, so callers check it.
    if (!_meshRenderer) _meshRenderer = GetComponent<platform::SkinnedMeshRenderer>();
    return _meshRenderer.get();
}

Character* FeatureUpdater::character() const { return GetComponentInParent<Character>(); }

// The asset type argument is ignored; the ID alone selects the asset. True means that the returned
// task already reports success.
bool FeatureUpdater::UpdateAsset(AssetType, const std::string& assetID) {
    updating_ = true;
    std::shared_ptr<ManifestLoadTask> task = ManifestLoads::loadAsset ? ManifestLoads::loadAsset(assetID) : nullptr;
    if (!task) {
        Log::Error("Create load task failed");
        return false;
    }
    if (task->success) return true;
    Log::Error("Load asset failed, asset ID : " + assetID);
    return false;
}

void FeatureUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    if (!success) return;
    // The previous task is unloaded only after the new one has succeeded, so a failed load leaves
    // currentTask and its asset in place. Overrides call this first and then read the sender.
    if (currentTask && ManifestLoads::unloadAsset) ManifestLoads::unloadAsset(currentTask);
    currentTask = std::move(sender);
}

// Does nothing by default; updaters that accept preloaded assets override it.
void FeatureUpdater::UpdateSkin(const SkinObject&, const Color&) {}

// ---- mesh

MaterialList MeshUpdater::updateAllMaterrials(const MaterialList& mats) const {
    // The result has as many slots as the input, but nulls are skipped and the rest move forward:
    // {A, null, B} becomes {copy of A, copy of B, null}. Loops over the result therefore test for
    // null.
    MaterialList out(mats.size());
    size_t next = 0;
    for (const auto& m : mats) {
        if (!m) continue;
        // Works on copies because shader, outline and colour are written into the result; writing
        // to the template's materials would alter them for their other users.
        auto copy = std::make_shared<Material>(*m);
        // Later steps choose materials by name, such as the Glasses test in UpdateColor, so the
        // copy has to carry it.
        copy->name = m->name;
        if (part == AssetType::top || part == AssetType::bottom || part == AssetType::shoe) {
            copy->SetShaderName("Tavemo/Cloth");
            copy->SetColor("_SketchColor", Color{1, 1, 1, 1});
        } else if (part == AssetType::haircut) {
            copy->SetShaderName("Tavemo/Hair");
        } else if (part == AssetType::eyebrow) {
            copy->SetShaderName("Tavemo/Hair");
            copy->SetFloat("_Outline", 0);
        }
        out[next++] = std::move(copy);
    }
    return out;
}

platform::SkinnedMeshRenderer* MeshUpdater::TakeHiddenCopy(const std::shared_ptr<platform::GameObject>& tpl) {
    platform::GameObject* copy = platform::Instantiate(tpl.get());
    if (!copy) return nullptr;
    // The copy is hidden because it only supplies a mesh and materials to the part's own renderer.
    // It is remembered in lastGameObject so that the next change, or OnDestroy, can remove it.
    copy->SetActive(false);
    lastGameObject = copy;
    // The true argument includes inactive objects, which is needed because the copy has just been
    // deactivated.
    return copy->GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
}

void MeshUpdater::UpdateMesh(const std::string& filePath, const std::string& ab_name, const void*, const Color& color) {
    updating_ = true;
    // Removing the hidden copy does not blank the part: its own renderer refers to the mesh and
    // materials directly. That is why this can happen before the new template is known to load.
    if (auto* old = lastGameObject.get()) platform::DestroyImmediate(old);
    lastGameObject.reset();
    auto tpl = PartLoads::Template(filePath, ab_name);
    if (!tpl) {
        Log::Error("No game object on asset " + filePath);
        updating_ = false;
        return;
    }
    platform::SkinnedMeshRenderer* src = TakeHiddenCopy(tpl);
    platform::SkinnedMeshRenderer* own = mMeshRenderer();
    if (!src || !own) return;
    own->sharedMesh = src->sharedMesh;
    own->SetSharedMaterials(updateAllMaterrials(src->sharedMaterials));
    // Eyebrows are left out so that they keep the zero outline set by updateAllMaterrials. Glass
    // passes both tests, so the default is written first and 0.2 replaces it.
    if (updateMaterials)
        for (const auto& m : own->sharedMaterials) {
            if (!m) continue;
            if (part != AssetType::eyebrow) m->SetFloat("_Outline", Character::DEFAULT_OUTLINE);
            if (part == AssetType::glass) m->SetFloat("_Outline", 0.2f);
        }
    UpdateColor(color);
    updating_ = false;
}

// Returns true even when there is no renderer or no material to colour, so the result does not
// tell whether anything changed.
bool MeshUpdater::UpdateColor(const Color& color) {
    platform::SkinnedMeshRenderer* own = mMeshRenderer();
    if (!own || own->sharedMaterials.empty()) return true;
    for (const auto& m : own->sharedMaterials) {
        if (!m) continue;
        const std::string& shader = m->shaderName();
        if (shader == "Tavimo/Glass" || shader == "Tavemo/Glass") {
            // Kept so that myUpdateColor can colour the glass again later. With several glass
            // materials, the last one in the list is kept.
            glassMaterial = m;
            m->SetMainColor({color.r, color.g, color.b, color.a});
        }
        if (!Contains(m->name, "Glasses")) m->SetColor(colorProperty, color);
        // This must follow the general colour write, which it overrides. With the default property
        // names, a red passed for a cloth material ends as _Color white and _HColor grey 0.6, so
        // garments are not tinted.
        if (Contains(shader, "Cloth")) {
            m->SetColor(colorProperty, Color{1, 1, 1, 1});
            m->SetColor(colorHighLight, Color{0.6f, 0.6f, 0.6f, 1});
        }
    }
    return true;
}

// The colour is taken by value because the coroutine goes on after the caller has returned; a
// reference could dangle by then. The glass material is read after the wait, so the one current at
// that moment is coloured.
platform::Task MeshUpdater::myUpdateColor(Color color) {
    co_await platform::WaitSeconds(0.02);
    if (glassMaterial) glassMaterial->SetMainColor({color.r, color.g, color.b, color.a});
}

void MeshUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    FeatureUpdater::OnLoadComplete(sender, success);
    if (!success || !sender) return;
    // This path reads straight from the loaded template and makes no hidden copy, so
    // lastGameObject is left alone.
    const auto mainObject = LoadedObject(*sender);
    if (!mainObject) {
        const auto mainAsset = LoadedAsset(*sender);
        Log::Error("No game object on asset " + (mainAsset ? mainAsset->name : sender->ID()));
        return;
    }
    auto* src = mainObject->GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
    auto* own = mMeshRenderer();
    if (src && own) {
        own->sharedMesh = src->sharedMesh;
        if (updateMaterials) {
            own->SetSharedMaterials(src->sharedMaterials);
            for (const auto& m : own->sharedMaterials)
                if (m) m->SetFloat("_Outline", Character::DEFAULT_OUTLINE);
        }
    }
    updating_ = false;
}

// The start both skin updaters share: an empty skin object is logged and changes nothing; otherwise the
// last copy goes, and the update goes on when there is an object to copy.
static bool ReleaseLastCopy(const SkinObject& skinObj, platform::Ref<platform::GameObject>& lastGameObject) {
    if (skinObj.empty()) {
        Log::Error("MeshUpdater::UpdateMesh skinObj is empty");
        return false;
    }
    if (auto* old = lastGameObject.get()) platform::DestroyImmediate(old);
    lastGameObject.reset();
    return static_cast<bool>(skinObj.object);
}

void MeshUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) {
    if (!ReleaseLastCopy(skinObj, lastGameObject)) return;
    platform::SkinnedMeshRenderer* src = TakeHiddenCopy(skinObj.object);
    platform::SkinnedMeshRenderer* own = mMeshRenderer();
    if (!src || !own) {
        Log::Error("MeshUpdater::UpdateMesh get mesh error ");
        return;
    }
    own->sharedMesh = src->sharedMesh;
    own->SetSharedMaterials(updateAllMaterrials(src->sharedMaterials));
    for (const auto& m : own->sharedMaterials)
        if (m) m->SetFloat("_Outline", part == AssetType::eyebrow ? 0.0f : Character::DEFAULT_OUTLINE);
    UpdateColor(color);
}

// The hidden copy is a scene object created by this component, so it has to be removed along with
// it. The reference may already be empty.
void MeshUpdater::OnDestroy() {
    if (auto* old = lastGameObject.get()) platform::Destroy(old);
}

// ---- female shoe

void FemaleShoeUpdater::Start() {
    if (!normalLegMesh) Log::Error("Normal leg mesh is missing");
    if (!highHeelLegMesh) Log::Error("Leg for high heel mesh is missing");
    if (!leg) Log::Error("Leg renderer is missing!");
}

void FemaleShoeUpdater::ChangeShoeType(const std::string& shoesBundleName) {
    if (!leg) return;
    // The length test must come first, since the subtraction is unsigned and would wrap for short
    // names. "boot_highheel" has 13 characters and the suffix 9, so the comparison starts at 4 and
    // matches; "boot" fails on length. The match is case-sensitive.
    const bool high = shoesBundleName.size() >= HIGH_HEEL_SUFFIX.size() &&
                      shoesBundleName.compare(shoesBundleName.size() - HIGH_HEEL_SUFFIX.size(), HIGH_HEEL_SUFFIX.size(),
                                              HIGH_HEEL_SUFFIX) == 0;
    leg->sharedMesh = high ? highHeelLegMesh : normalLegMesh;
}

void FemaleShoeUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    if (!success) return;
    MeshUpdater::OnLoadComplete(sender, success);
    // The leg shape is chosen from the task's ID, so a high-heeled shoe is recognised here only if
    // its ID ends with the suffix. UpdateSkin uses the name of the object or asset instead.
    if (sender) ChangeShoeType(sender->ID());
    updating_ = false;
}

void FemaleShoeUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) {
    if (skinObj.empty()) {
        Log::Error("FemaleShoeUpdater::UpdateSkin skinObj is empty");
        return;
    }
    ChangeShoeType(skinObj.name());
    MeshUpdater::UpdateSkin(skinObj, color);
}

// ---- texture

void TextureUpdater::KeepTexture(const std::shared_ptr<platform::Texture2D>& next) {
    // Without the identity test, choosing the same texture again would free the very one about to
    // be shown.
    if (lastTexture && lastTexture != next) PartLoads::Release(lastTexture);
    lastTexture = next;
}

void TextureUpdater::ApplyTexture(const std::shared_ptr<platform::Texture2D>& tex) {
    if (auto* own = mMeshRenderer())
        if (auto m = own->material()) m->SetTexture(textureName, tex);
}

void TextureUpdater::UpdateTexture(const std::string& filePath, const std::string& ab_name, const void*, const Color& color) {
    updating_ = true;
    auto tex = PartLoads::Texture(filePath, ab_name);
    if (!tex) {
        // The part keeps what it showed: the old texture stays loaded.
        Log::Error("No game object on asset " + filePath);
        updating_ = false;
        return;
    }
    // Keep these two calls together: the first frees the old texture, which the material may still
    // refer to until the second replaces it.
    KeepTexture(tex);
    ApplyTexture(tex);
    UpdateColor(color);
    updating_ = false;
}

bool TextureUpdater::UpdateColor(const Color& color) {
    if (auto* own = mMeshRenderer())
        if (auto m = own->sharedMaterial()) m->SetColor(textureColor, color);
    return true;
}

void TextureUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    FeatureUpdater::OnLoadComplete(sender, success);
    if (!success || !sender) return;
    // The texture belongs to the load task here, so it is not taken into lastTexture; the base
    // class gives it back through unloadAsset when a later task succeeds.
    if (auto tex = std::dynamic_pointer_cast<platform::Texture2D>(LoadedAsset(*sender))) ApplyTexture(tex);
    // A load task carries no colour, so it is taken from the feature selected for this part in the
    // profile. With no selection the present colour stays.
    if (const auto* f = Resources::CharacterProfile::instance().GetSelectedFeature(part)) UpdateColor(f->color.ToColor());
    updating_ = false;
}

void TextureUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) { ApplySkinTexture(skinObj, color, "TextureUpdater"); }

void TextureUpdater::ApplySkinTexture(const SkinObject& skinObj, const Color& color, const char* who) {
    if (skinObj.empty()) {
        Log::Error(std::string(who) + "::UpdateSkin skinObj is empty");
        return;
    }
    auto tex = skinObj.texture();
    // A skin object that holds something other than a texture is ignored without a log line, and
    // the old texture stays loaded and shown.
    if (!tex) return;
    KeepTexture(tex);
    ApplyTexture(tex);
    UpdateColor(color);
}

// ---- eyeball

void EyeballUpdater::Start() {
    if (!otherEye) Log::Error("Other eye is missing!");
}

// Called virtually from UpdateTexture, OnLoadComplete and ApplySkinTexture, so those shared paths
// reach the eye renderers without code of their own. Either reference may be empty.
void EyeballUpdater::ApplyTexture(const std::shared_ptr<platform::Texture2D>& tex) {
    for (auto* r : {otherEye.get(), leftEye.get()})
        if (r)
            if (auto m = r->material()) m->SetTexture(textureName, tex);
}

void EyeballUpdater::UpdateMesh(const std::string& filePath, const std::string& ab_name, const void* list, const Color& color) {
    UpdateTexture(filePath, ab_name, list, color);
}

bool EyeballUpdater::UpdateColor(const Color& color) {
    TextureUpdater::UpdateColor(color);
    // The base call colours just this component's own renderer; the other eye has a separate one
    // and needs its own write to match.
    if (otherEye)
        if (auto m = otherEye->sharedMaterial()) m->SetColor(textureColor, color);
    return true;
}

void EyeballUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    if (!success) return;
    TextureUpdater::OnLoadComplete(sender, success);
}

void EyeballUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) { ApplySkinTexture(skinObj, color, "EyeballUpdater"); }

// ---- head

MaterialList HeadUpdater::updateAllMaterrials(const MaterialList& mats) {
    MaterialList out(mats.size());
    std::shared_ptr<Material> current;
    // Must be read before the renderer gets its new materials, as it is the source of the face
    // details carried over below. Callers satisfy this by passing the result to
    // SetSharedMaterials, whose argument is evaluated first.
    if (auto* own = mMeshRenderer()) current = own->sharedMaterial();
    for (size_t i = 0; i < mats.size(); ++i) {
        if (!mats[i]) continue;
        auto copy = std::make_shared<Material>(*mats[i]);
        copy->name = mats[i]->name;
        const std::string lower = Lower(copy->name);
        // Names are compared in lower case, so "Head_01" matches. The head test comes first, so a
        // name containing both words is treated as a head.
        if (Contains(lower, "head")) {
            copy->SetShaderName("Tavemo/Head");
            if (current) {
                // Shadow, beard and mouth settings live in the material, so a new head would lose
                // them without this copy. They come from the renderer's first material only.
                for (const char* t : {"_SkinShadow", "_Beard", "_Mouth"}) copy->SetTexture(t, current->GetTexture(t));
                for (const char* c : {"_MouthColor", "_BeardColor"}) copy->SetColor(c, current->GetColor(c));
            }
            copy->SetFloat("_Outline", Character::DEFAULT_OUTLINE);
        } else if (Contains(lower, "mouth")) {
            copy->SetShaderName("Unlit/Color");
        }
        // Slots keep their index here and a null input stays null: {head, null, mouth} keeps the
        // mouth in slot 2.
        out[i] = std::move(copy);
    }
    return out;
}

void HeadUpdater::UpdateMesh(const std::string& filePath, const std::string& ab_name, const void*, const Color& skinColor) {
    updating_ = true;
    if (auto* old = lastGameObject.get()) platform::DestroyImmediate(old);
    lastGameObject.reset();
    if (auto tpl = PartLoads::Template(filePath, ab_name)) {
        platform::GameObject* copy = platform::Instantiate(tpl.get());
        if (copy) {
            copy->SetActive(false);
            lastGameObject = copy;
        }
        auto* src = copy ? copy->GetComponentInChildren<platform::SkinnedMeshRenderer>(true) : nullptr;
        if (!src) {
            Log::Error("No SkinnedMeshRenderer component on " + tpl->name());
            return;
        }
        if (auto* own = mMeshRenderer()) {
            own->sharedMesh = src->sharedMesh;
            own->SetSharedMaterials(updateAllMaterrials(src->sharedMaterials));
        }
    } else {
        Log::Error("No game object on asset " + filePath);
    }
    // Also reached when the template did not load: the old head stays, but the requested skin
    // colour is still applied to it.
    UpdateColor(skinColor);
    updating_ = false;
}

bool HeadUpdater::UpdateColor(const Color& color) {
    // The head's colour is the skin colour of the whole avatar, so the character is told first,
    // even if this part has no renderer. The pointer is null when no Character is found above this
    // object.
    if (Character* c = character()) c->SetSkinColor(color);
    auto* own = mMeshRenderer();
    if (own && own->sharedMaterial())
        for (const auto& m : own->sharedMaterials)
            if (m && Contains(Lower(m->name), "head")) {
                m->SetMainColor({color.r, color.g, color.b, color.a});
                // The outline colour is derived from the skin colour, so both are set together;
                // changing one alone would leave an outline from the old tone.
                m->SetColor("_OutlineColor", RgbToHsv::ConvertRgbToHsv(color));
            }
    return true;
}

void HeadUpdater::OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) {
    FeatureUpdater::OnLoadComplete(sender, success);
    if (!success || !sender) return;
    const auto mainObject = LoadedObject(*sender);
    if (!mainObject) {
        Log::Error("No game object on asset " + sender->ID());
    } else if (auto* src = mainObject->GetComponentInChildren<platform::SkinnedMeshRenderer>(true)) {
        // Only the mesh is replaced on this path. The current materials stay, along with their
        // beard, mouth and shadow settings.
        if (auto* own = mMeshRenderer()) own->sharedMesh = src->sharedMesh;
        if (const auto* f = Resources::CharacterProfile::instance().GetSelectedFeature(AssetType::head))
            UpdateColor(f->color.ToColor());
    } else {
        Log::Error("No SkinnedMeshRenderer component on " + mainObject->name());
    }
    updating_ = false;
}

void HeadUpdater::UpdateSkin(const SkinObject& skinObj, const Color& color) {
    if (!ReleaseLastCopy(skinObj, lastGameObject)) return;
    platform::GameObject* copy = platform::Instantiate(skinObj.object.get());
    if (copy) {
        copy->SetActive(false);
        lastGameObject = copy;
    }
    auto* src = copy ? copy->GetComponentInChildren<platform::SkinnedMeshRenderer>(true) : nullptr;
    auto* own = mMeshRenderer();
    if (!src || !own) {
        Log::Error("MeshUpdater::UpdateMesh get mesh error ");
        return;
    }
    own->sharedMesh = src->sharedMesh;
    // The new materials go in before UpdateColor, which looks for head materials on the renderer
    // itself.
    own->SetSharedMaterials(updateAllMaterrials(src->sharedMaterials));
    UpdateColor(color);
}

void HeadUpdater::OnDestroy() {
    if (auto* old = lastGameObject.get()) platform::Destroy(old);
}

// ---- registration

void RegisterFeatureUpdaterTypes() {
    using platform::TypeRegistry;
    // The part field is registered once on the base; derived types name their base as the second
    // template argument and add just their own fields. Runtime state such as lastGameObject,
    // glassMaterial and lastTexture is left out.
    TypeRegistry::Register<FeatureUpdater>("FeatureUpdater").Field("part", &FeatureUpdater::part);
    TypeRegistry::Register<MeshUpdater, FeatureUpdater>("MeshUpdater")
        .Field("updateMaterials", &MeshUpdater::updateMaterials)
        .Field("colorProperty", &MeshUpdater::colorProperty)
        .Field("colorHighLight", &MeshUpdater::colorHighLight);
    TypeRegistry::Register<FemaleShoeUpdater, MeshUpdater>("FemaleShoeUpdater")
        .Field("normalLegMesh", &FemaleShoeUpdater::normalLegMesh)
        .Field("highHeelLegMesh", &FemaleShoeUpdater::highHeelLegMesh)
        .Field("leg", &FemaleShoeUpdater::leg);
    TypeRegistry::Register<TextureUpdater, FeatureUpdater>("TextureUpdater")
        .Field("textureName", &TextureUpdater::textureName)
        .Field("textureColor", &TextureUpdater::textureColor);
    TypeRegistry::Register<EyeballUpdater, TextureUpdater>("EyeballUpdater")
        .Field("otherEye", &EyeballUpdater::otherEye)
        .Field("leftEye", &EyeballUpdater::leftEye);
    // HeadUpdater derives directly from FeatureUpdater, not MeshUpdater, so it registers its own
    // updateMaterials field.
    TypeRegistry::Register<HeadUpdater, FeatureUpdater>("HeadUpdater").Field("updateMaterials", &HeadUpdater::updateMaterials);
}

}  // namespace Tavimo::Characters
