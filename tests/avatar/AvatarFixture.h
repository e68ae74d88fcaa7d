/*
 * Boots an engine for each test, writes asset packs into the bundle folder and builds an avatar
 * whose parts can then be swapped. The free helpers make the raw material (materials, skinned
 * models, PNG bytes), the pack methods serialise it through a `PackWriter`, and `WritePack` puts
 * the result on disk. `MakeAvatar` creates the scene objects and returns an `Avatar`, which maps
 * names to renderers and updaters so that a test can inspect them afterwards. `Assemble` sends one
 * change through `Help::StartAssembleCharacter` and steps the engine until its callback arrives,
 * so a pack that the change needs has to be written before that call.
 */
#pragma once
// Avatars and part packs built in code for the avatar model's tests: an engine with a pack manager, host
// folders (bundle/, user/, data/) in a temporary tree, and an avatar with every updater in the slot order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/ResourceManager.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "avatar/EyeUpdaters.h"
#include "avatar/FeatureUpdater.h"
#include "frame/Help.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/Pack.h"
#include "tests/support/HelpFixture.h"

namespace avatartest {

using namespace Tavimo::Characters;
using Tavimo::Resources::AssetType;
using platform::Color;
using platform::GameObject;
using platform::Material;
using platform::SkinnedMeshRenderer;

// The shader name is what tells the materials of the different parts apart; `name` is set
// separately because the constructor takes just the shader.
inline std::shared_ptr<Material> Mat(const std::string& name, const std::string& shader) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    return m;
}

// A skinned part model whose body node uses `materials` (null entries leave the slot empty).
inline platform::Model PartModel(const std::string& name, const std::vector<std::shared_ptr<Material>>& materials,
                                 bool withClip = false) {
    // The model's material list holds the non-null entries, while the node keeps one index per
    // slot. For {A, null, B} the list becomes {A, B} and the node gets {0, -1, 1}, so a slot
    // number and a material index can differ.
    platform::Model m = platform::BuildSkinnedFigure({.name = name, .triangles = 8, .bones = 2, .withClip = withClip});
    // The mesh is grown to at least one submesh per material by repeating submesh 0, so every slot
    // has triangles to draw. The "_mesh" suffix differs from the "_template_mesh" of
    // `AddRenderer`, which lets a test see whether a part's mesh has replaced the avatar's initial
    // one.
    auto mesh = m.meshes[0];
    mesh->name = name + "_mesh";
    while (mesh->submeshes.size() < materials.size()) mesh->submeshes.push_back(mesh->submeshes[0]);
    // The figure's own materials are dropped first; otherwise the indices pushed below would be
    // offset by whatever the builder had put there.
    m.materials.clear();
    auto& node = m.nodes[static_cast<size_t>(m.FindNode("Body"))];
    node.materials.clear();
    for (const auto& mat : materials) {
        if (mat) {
            // The index is taken after the push, so it is the size minus one: the first material
            // gets 0.
            m.materials.push_back(mat);
            node.materials.push_back(static_cast<int>(m.materials.size() - 1));
        } else {
            node.materials.push_back(-1);
        }
    }
    return m;
}

// All four pixels have the same opaque colour, so reading any one of them identifies the texture.
inline std::vector<uint8_t> Png(uint8_t r, uint8_t g, uint8_t b) {
    platform::Texture2D t(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) t.SetPixel(x, y, {r, g, b, 255});
    return t.EncodeToPNG();
}

class AvatarTest : public testhost::HelpFixture {
protected:
    // The base fixture runs first because the settings path is built on `root`. Settings are
    // cleared after `Boot`, which has been told their file, and the resource manager's static
    // state is reset before its component is created, so each test starts from the same point.
    void SetUp() override {
        HelpFixture::SetUp();
        platform::EngineConfig config;
        config.fixedDeltaTime = 1.0 / 30.0;
        config.settingsFile = (root / "data" / "settings.db").string();
        platform::Engine::Boot(config);
        platform::Settings::DeleteAll();
        AvatarBoot::Register();
        QFrame::ResourceManager::ResetForTests();
        GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
    }
    // The engine goes down first, then the state that outlives it is cleared: the resource
    // manager, the loaded packs and the static `Character::user`. Left in place, these would carry
    // over into the next test of the same process. The base fixture comes last, in reverse order
    // to `SetUp`.
    void TearDown() override {
        platform::Engine::Shutdown();
        QFrame::ResourceManager::ResetForTests();
        platform::AssetPack::UnloadAll(true);
        Character::user.reset();
        HelpFixture::TearDown();
    }

    // ---- packs in the bundle folder
    void WritePack(const std::string& file, platform::PackWriter& w) {
        // `file` may contain subfolders, so its parent directories are created before writing. A
        // failed ASSERT leaves just this helper, not the test that called it; the test carries on
        // with the failure recorded.
        std::string why;
        std::filesystem::create_directories(std::filesystem::path(Bundle() + file).parent_path());
        ASSERT_TRUE(w.WriteFile(Bundle() + file, &why)) << why;
    }
    void MeshPack(const std::string& file, const std::string& asset, const std::vector<std::shared_ptr<Material>>& mats) {
        platform::PackWriter w;
        std::string why;
        // An empty result is how a failed export shows itself, with the reason in `why`; the
        // ASSERT then returns before a pack is written.
        auto glb = platform::ExportGlb(PartModel(asset, mats), &why);
        ASSERT_FALSE(glb.empty()) << why;
        w.Add(asset, platform::AssetKind::GameObject, asset + ".glb", glb);
        WritePack(file, w);
    }
    void TexturePack(const std::string& file, const std::string& asset, uint8_t r = 10, uint8_t g = 20, uint8_t b = 30) {
        platform::PackWriter w;
        w.Add(asset, platform::AssetKind::Texture2D, asset + ".png", Png(r, g, b));
        WritePack(file, w);
    }
    // An eye-shape pack: the data asset and its model (eye mesh, eyelash mesh, a 1 s clip).
    void EyeShapePack(const std::string& file, const std::string& asset, int index) {
        // Two eye materials give the shared mesh at least two submeshes, which the eyelash node
        // below relies on.
        platform::Model m = PartModel(asset + "_model", {Mat("Eye", "Tavimo/Eye"), Mat("Eye2", "Tavimo/Eye")}, true);
        const int lash = m.AddNode("Lash", m.roots[0]);
        // The eyelash node reuses mesh 0 and skin 0 of the eye instead of having geometry of its
        // own; the two nodes differ in their materials.
        m.nodes[static_cast<size_t>(lash)].mesh = 0;
        m.nodes[static_cast<size_t>(lash)].skin = 0;
        m.materials.push_back(Mat("Lash", "Unlit/Transparent"));
        const int li = static_cast<int>(m.materials.size() - 1);
        // Both submeshes of the reused mesh need a material. The list is {Eye, Eye2, Lash} by now,
        // so `li` is 2 and the node gets {2, 2}.
        m.nodes[static_cast<size_t>(lash)].materials = {li, li};
        std::string why;
        auto glb = platform::ExportGlb(m, &why);
        ASSERT_FALSE(glb.empty()) << why;
        platform::PackWriter w;
        // The JSON refers to the model by asset name, so the "_model" suffix here must match the
        // name under which the glb is added below.
        const std::string json = R"({"type":"EyeShapeAsset","fields":{"index":)" + std::to_string(index) +
                                 R"(,"model":{"asset":")" + asset + R"(_model"}}})";
        w.Add(asset, platform::AssetKind::Json, asset + ".json", json);
        w.Add(asset + "_model", platform::AssetKind::GameObject, asset + "_model.glb", glb);
        WritePack(file, w);
    }
    // A make-up pack with `count` textures (texture i has red channel 100 + i).
    void MakeupPack(const std::string& file, const std::string& asset, int count) {
        platform::PackWriter w;
        std::string list;
        // Builds the JSON array's content with a comma before every entry but the first. With
        // `asset` "m" and `count` 2 it yields {"asset":"m_0"},{"asset":"m_1"}; a `count` of 0
        // leaves an empty array.
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::string(R"({"asset":")") + asset + "_" + std::to_string(i) + "\"}";
        w.Add(asset, platform::AssetKind::Json, asset + ".json", R"({"type":"EyeMakeupAsset","fields":{"textures":[)" + list + "]}}");
        // The asset names carry the underscore that the JSON list uses, while the file names do
        // without it. The red value fits a byte up to i = 155 (255); beyond that the cast wraps to
        // 0, and textures could no longer be told apart by the documented value.
        for (int i = 0; i < count; ++i)
            w.Add(asset + "_" + std::to_string(i), platform::AssetKind::Texture2D, asset + std::to_string(i) + ".png",
                  Png(static_cast<uint8_t>(100 + i), 0, 0));
        WritePack(file, w);
    }

    // ---- the avatar
    struct Avatar {
        // The raw pointers own nothing and refer to components living in the scene, so they must
        // not be used once the avatar is destroyed or the engine is shut down. `normalLeg` and
        // `heelLeg` stay null on a male avatar.
        Character* character = nullptr;
        std::map<std::string, SkinnedMeshRenderer*> renderers;
        std::map<std::string, FeatureUpdater*> updaters;
        std::shared_ptr<platform::Texture2D> bodyDefault;
        std::shared_ptr<platform::Mesh> normalLeg, heelLeg;
        // `at` throws for an unknown name rather than adding a null entry, so a misspelt key ends
        // the test at that spot.
        SkinnedMeshRenderer* R(const std::string& n) const { return renderers.at(n); }
        template <class U>
        U* Up(const std::string& n) const {
            // Gives null when the updater exists but is not a `U`; for example, "shoe" is a
            // `FemaleShoeUpdater` on the female avatar and a `MeshUpdater` on the male one.
            return dynamic_cast<U*>(updaters.at(n));
        }
    };

    SkinnedMeshRenderer* AddRenderer(Avatar& a, GameObject* parent, const std::string& name,
                                     std::vector<std::shared_ptr<Material>> mats) {
        // Each renderer gets a child object and an empty mesh of its own, and is recorded in `a`
        // under the object's name; a second renderer of the same name would replace the first in
        // the map.
        GameObject* g = GameObject::Create(name, &parent->transform());
        auto* r = g->AddComponent<SkinnedMeshRenderer>();
        r->SetSharedMaterials(std::move(mats));
        r->sharedMesh = std::make_shared<platform::Mesh>();
        r->sharedMesh->name = name + "_template_mesh";
        a.renderers[name] = r;
        return r;
    }
    template <class U>
    U* AddUpdater(Avatar& a, SkinnedMeshRenderer* on, const std::string& key, AssetType part) {
        // The updater sits on the renderer's own object. Several can share one object, as head,
        // mouth and beard do, which is why the map is keyed by slot and not by object name.
        auto* u = on->gameObject()->AddComponent<U>();
        u->part = part;
        a.updaters[key] = u;
        return u;
    }

    // The avatar at the root of the scene, or below `parent`; not started until the next frame.
    Avatar MakeAvatar(bool female, platform::Transform* parent = nullptr, bool withBodyMaterial = true) {
        // `slots` is filled in the order in which the updaters end up in `featureUpdaters`, so
        // moving a block changes the avatar. The female list has 12 entries, with eyemakeup and
        // eyelash before glass; the male list has 11, with beard in their place.
        Avatar a;
        GameObject* root = GameObject::Create(female ? "Female" : "Male", parent);
        a.character = root->AddComponent<Character>();
        a.character->CharacterSex = female ? Tavimo::Resources::Sex::female : Tavimo::Resources::Sex::male;
        auto* body = AddRenderer(a, root, "Body", {Mat("Body", withBodyMaterial ? "Tavemo/Body" : "Tavemo/Cloth")});
        auto* leg = AddRenderer(a, root, "Leg", {Mat("Leg", "Tavemo/Leg")});
        a.character->body = body;
        a.bodyDefault = std::make_shared<platform::Texture2D>(1, 1);
        a.bodyDefault->name = "BodyDefault";
        a.character->BodyDefultTexture2D = a.bodyDefault;
        a.character->characterCenter = &GameObject::Create("Center", &root->transform())->transform();
        a.character->animationPlayer = root->AddComponent<CharacterAnimationPlayer>();

        std::vector<FeatureUpdater*> slots;
        slots.push_back(AddUpdater<MeshUpdater>(a, AddRenderer(a, root, "Bottom", {Mat("BottomMat", "Tavemo/Cloth")}), "bottom", AssetType::bottom));
        auto* shoeR = AddRenderer(a, root, "Shoe", {Mat("ShoeMat", "Tavemo/Cloth")});
        if (female) {
            auto* shoe = AddUpdater<FemaleShoeUpdater>(a, shoeR, "shoe", AssetType::shoe);
            a.normalLeg = std::make_shared<platform::Mesh>();
            a.heelLeg = std::make_shared<platform::Mesh>();
            shoe->normalLegMesh = a.normalLeg;
            shoe->highHeelLegMesh = a.heelLeg;
            shoe->leg = leg;
            // The leg starts on the normal mesh, so comparing its mesh pointer with `normalLeg`
            // and `heelLeg` shows which one the shoe updater has chosen.
            leg->sharedMesh = a.normalLeg;
            slots.push_back(shoe);
        } else {
            slots.push_back(AddUpdater<MeshUpdater>(a, shoeR, "shoe", AssetType::shoe));
        }
        slots.push_back(AddUpdater<MeshUpdater>(a, AddRenderer(a, root, "Top", {Mat("TopMat", "Tavemo/Cloth")}), "top", AssetType::top));
        slots.push_back(AddUpdater<MeshUpdater>(a, AddRenderer(a, root, "Eyebrow", {Mat("BrowMat", "Tavemo/Hair")}), "eyebrow", AssetType::eyebrow));
        auto* left = AddRenderer(a, root, "LeftEye", {Mat("LeftEyeball", "Unlit/Texture")});
        auto* right = AddRenderer(a, root, "RightEye", {Mat("RightEyeball", "Unlit/Texture")});
        // One updater serves both eyes: it is attached to the left renderer and reaches the right
        // one through `otherEye`.
        auto* eyeball = AddUpdater<EyeballUpdater>(a, left, "eyeball", AssetType::eyeball);
        eyeball->otherEye = right;
        eyeball->leftEye = left;
        slots.push_back(eyeball);
        slots.push_back(AddUpdater<MeshUpdater>(a, AddRenderer(a, root, "Hair", {Mat("HairMat", "Tavemo/Hair")}), "haircut", AssetType::haircut));
        auto* head = AddRenderer(a, root, "Head", {Mat("Head", "Tavemo/Head")});
        slots.push_back(AddUpdater<HeadUpdater>(a, head, "head", AssetType::head));
        auto* mouth = AddUpdater<TextureUpdater>(a, head, "mouth", AssetType::mouth);
        mouth->textureName = "_Mouth";
        mouth->textureColor = "_MouthColor";
        slots.push_back(mouth);

        GameObject* eyeObj = GameObject::Create("EyeShape", &root->transform());
        GameObject* own = GameObject::Create("OwnEyes", &eyeObj->transform());
        own->AddComponent<platform::Animation>();
        a.renderers["OwnEye"] = nullptr;
        {
            Avatar tmp;
            AddRenderer(tmp, own, "OwnEye", {Mat("OwnEye", "Tavemo/Eye")});
            AddRenderer(tmp, own, "OwnLash", {Mat("OwnLash", "Unlit/Transparent")});
            a.renderers["OwnEye"] = tmp.renderers["OwnEye"];
            a.renderers["OwnLash"] = tmp.renderers["OwnLash"];
        }
        // `eyeObj` has no renderer, which `AddUpdater` requires, so `part` and the map entry are
        // set by hand here and for the make-up and eyelash updaters on the same object.
        auto* shape = eyeObj->AddComponent<EyeShapeUpdater>();
        shape->part = AssetType::eyeshape;
        a.updaters["eyeshape"] = shape;
        slots.push_back(shape);
        if (female) {
            auto* mk = eyeObj->AddComponent<EyeMakeupUpdater>();
            mk->part = AssetType::eyemakeup;
            a.updaters["eyemakeup"] = mk;
            slots.push_back(mk);
            auto* lash = eyeObj->AddComponent<EyelashUpdater>();
            lash->part = AssetType::eyelash;
            a.updaters["eyelash"] = lash;
            slots.push_back(lash);
        } else {
            auto* beard = AddUpdater<TextureUpdater>(a, head, "beard", AssetType::beard);
            beard->textureName = "_Beard";
            beard->textureColor = "_BeardColor";
            slots.push_back(beard);
        }
        slots.push_back(AddUpdater<MeshUpdater>(a, AddRenderer(a, root, "Glasses", {Mat("GlassMat", "Tavemo/Glass")}), "glass", AssetType::glass));
        for (auto* s : slots) a.character->featureUpdaters.emplace_back(s);
        return a;
    }

    // Runs one assembly record to its callback; false when the callback did not come within 5 frames.
    bool Assemble(Character* c, AssetType type, const std::string& value, const std::string& saveName,
                  const std::string& sex, Color color = {1, 1, 1, 1}, bool other = false) {
        BodyTypeData d;
        d._assetType = type;
        d._character = c;
        d._assetBundleName = value;
        d._assetBundleSaveName = saveName;
        d._sex = sex;
        d._color = color;
        d.bOtherBody = other;
        // The counter is shared with the callback because a callback that misses the 5 frames may
        // still run after this method has returned; a local int would be gone by then.
        auto done = std::make_shared<int>(0);
        d.MyHanderAssembleCharacterItemBack = [done](BodyTypeData&) { ++*done; };
        c->StartCoroutine(Help::StartAssembleCharacter(std::move(d)));
        const bool came = platform::Engine::StepUntil([done] { return *done > 0; }, 5);
        // The extra frame gives a repeated callback the chance to show up before the count is
        // checked. The check also accepts 0, since a missing callback is reported through the
        // return value.
        platform::Engine::Step();
        EXPECT_LE(*done, 1) << "the callback came more than once";
        return came;
    }
};

}  // namespace avatartest
