/*
 * Follows a generated figure from GLB or pack data through a template to copies in the scene, and
 * checks what is shared and what is separate at each stage. The template is built once from the
 * model, and Instantiate then copies its nodes and redirects references inside the copy. Meshes
 * and materials stay shared until a renderer asks for its own materials. Other tests load the same
 * kinds of asset through packs, built-in resource paths and scene data, and the last looks at the
 * skin matrices handed to a camera. Two small component types, registered by name, carry the
 * references that must survive these steps.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/App.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Animation.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Pack.h"
#include "platform/assets/Renderers.h"
#include "platform/EngineFixture.h"

using namespace platform;

namespace {

// Carries a reference to another node and a plain text, to show how each comes through JSON and
// copying.
struct BoneHolder : Component {
    Ref<Transform> target;
    std::string label;
};

// Its fields name assets rather than scene objects, so they are filled by a lookup and not by an
// id.
struct TextureHolder : Component {
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<GameObject> prefab;
};

class TemplateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The JSON in the tests finds these fields by the names given here, so both sides have to
        // change together.
        TypeRegistry::Register<BoneHolder>("BoneHolder").Field("target", &BoneHolder::target).Field("label", &BoneHolder::label);
        TypeRegistry::Register<TextureHolder>("TextureHolder")
            .Field("texture", &TextureHolder::texture)
            .Field("prefab", &TextureHolder::prefab);
        AssetPack::UnloadAll(true);
    }
    // Packs are global, so they are unloaded with their assets before the engine goes down.
    void TearDown() override {
        AssetPack::UnloadAll(true);
        EngineTest::TearDown();
    }
    // The figure with a component on its root that points at Bone2, through a GLB round trip.
    std::shared_ptr<ModelAsset> Figure(int bones = 4) {
        Model src = BuildSkinnedFigure({.name = "Figure", .triangles = 16, .bones = bones});
        // Bone2 exists only with at least three bones, so a smaller count would fail here.
        const int bone2 = src.FindNode("Armature/Bone0/Bone1/Bone2");
        EXPECT_GE(bone2, 0);
        // A node that declares no id of its own is referred to by its index plus one: index 4
        // would be written as ref 5.
        src.nodes[0].components = Json::parse(
            R"([{"type":"BoneHolder","fields":{"label":"root","target":{"ref":)" + std::to_string(bone2 + 1) + "}}}]");
        auto asset = std::make_shared<ModelAsset>();
        asset->name = "Figure";
        std::string why;
        // Exporting and importing again means the tests see only what the GLB format carries, not
        // the builder's own objects.
        EXPECT_TRUE(ImportGlb(ExportGlb(src), asset->model, &why)) << why;
        return asset;
    }
};

// Lists the bones in renderer order. A lost reference appears as a marker in the list, so the
// comparison fails with a readable result instead of a null access.
std::vector<std::string> BoneNames(const SkinnedMeshRenderer& r) {
    std::vector<std::string> names;
    for (auto& b : r.bones) names.push_back(b ? b->gameObject()->name() : "<none>");
    return names;
}

}  // namespace

// Checks that everything in the model arrives on the template's nodes. Mesh and first material are
// compared by pointer, since the template must use the model's objects and not copies of them.
TEST_F(TemplateTest, GlbTemplateCarriesRenderersBonesClipsAndComponents) {
    auto asset = Figure();
    auto tmpl = asset->Template();
    ASSERT_TRUE(tmpl);
    EXPECT_TRUE(tmpl->IsTemplate());
    EXPECT_EQ(tmpl->name(), "Figure");
    EXPECT_EQ(asset->Template(), tmpl);  // built once

    Transform* body = tmpl->transform().Find("Body");
    ASSERT_TRUE(body);
    auto* smr = body->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(smr);
    EXPECT_EQ(smr->sharedMesh, asset->model.meshes[0]);
    ASSERT_EQ(smr->sharedMaterials.size(), 2u);
    EXPECT_EQ(smr->sharedMaterials[0], asset->model.materials[0]);
    EXPECT_EQ(smr->sharedMaterials[1]->shaderName(), "Tavemo/Cloth");
    // The order counts as much as the names, because skin weights refer to bones by index.
    EXPECT_EQ(BoneNames(*smr), (std::vector<std::string>{"Bone0", "Bone1", "Bone2", "Bone3"}));
    ASSERT_TRUE(smr->rootBone);
    EXPECT_EQ(smr->rootBone->gameObject()->name(), "Bone0");
    EXPECT_EQ(smr->blendShapeWeights.size(), 1u);
    EXPECT_EQ(tmpl->transform().Find("Armature/Bone0/Bone1")->localPosition(), (Vector3{0, 1, 0}));

    auto* anim = tmpl->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    ASSERT_TRUE(anim->GetState("Wave"));
    // A template lies outside the scene, so its clip must be present but not running.
    EXPECT_FALSE(anim->isPlaying());

    auto* holder = tmpl->GetComponent<BoneHolder>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->label, "root");
    EXPECT_EQ(holder->target.get(), tmpl->transform().Find("Armature/Bone0/Bone1/Bone2"));
}

// A copy needs its own bones but can use the same mesh. If a bone reference still led to the
// template, the copy would not follow its own skeleton.
TEST_F(TemplateTest, CopiesRemapBonesAndReferencesAndShareMeshes) {
    auto asset = Figure();
    auto tmpl = asset->Template();
    GameObject* parent = GameObject::Create("Stage");
    parent->transform().SetLocalPosition({10, 0, 0});
    // The position is a world position even with a parent given. The parent stands at x = 10, and
    // the copy must still end at x = 1, not at 11.
    GameObject* copy = Instantiate(tmpl.get(), Vector3{1, 2, 3}, Quaternion::Euler(0, 90, 0), &parent->transform());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    EXPECT_NEAR(copy->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(copy->transform().position().y, 2, 1e-5);

    auto* smr = copy->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
    auto* tsmr = tmpl->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(smr->bones.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(smr->bones[i]->IsChildOf(&copy->transform())) << i;  // the copy's own bones
        EXPECT_NE(smr->bones[i].get(), tsmr->bones[i].get());
    }
    EXPECT_EQ(smr->rootBone.get(), copy->transform().Find("Armature/Bone0"));
    EXPECT_EQ(smr->sharedMesh, tsmr->sharedMesh);
    EXPECT_EQ(smr->sharedMaterials, tsmr->sharedMaterials);
    // References in ordinary components are redirected in the same way as the renderer's bones.
    EXPECT_EQ(copy->GetComponent<BoneHolder>()->target.get(), copy->transform().Find("Armature/Bone0/Bone1/Bone2"));
}

// Asking for materials() gives this renderer private copies, so a colour change no longer reaches
// other copies of the figure. Reading sharedMaterials makes no copies.
TEST_F(TemplateTest, OwnMaterialCopiesOnFirstAccessOnly) {
    auto tmpl = Figure()->Template();
    GameObject* a = Instantiate(tmpl.get());
    GameObject* b = Instantiate(tmpl.get());
    auto* ra = a->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
    auto* rb = b->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
    // Taken by value before the first access, because that access replaces the renderer's list
    // with the copies. A reference would show the new materials.
    const auto shared = ra->sharedMaterials;
    const auto& own = ra->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], shared[0]);
    EXPECT_EQ(own[0]->name, "Body (Instance)");
    EXPECT_EQ(ra->materials()[0], own[0]);  // the second access gives the same copies
    own[0]->SetColor("_Color", glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(ra->sharedMaterial()->color(), glm::vec4(1, 0, 0, 1));   // the renderer now uses its copy
    EXPECT_NE(rb->sharedMaterial()->color(), glm::vec4(1, 0, 0, 1));   // others keep the shared one
    EXPECT_EQ(rb->sharedMaterial(), shared[0]);
    EXPECT_FLOAT_EQ(own[0]->GetFloat("_Outline"), 0.66f);  // the copy starts with every value
}

// The figure has a single shape, smile, at index 0, so name and index must reach the same weight.
TEST_F(TemplateTest, BlendShapeWeightsByName) {
    auto tmpl = Figure()->Template();
    GameObject* a = Instantiate(tmpl.get());
    auto* r = a->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
    EXPECT_TRUE(r->SetBlendShapeWeight("smile", 55));
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 55);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight("smile"), 55);
    EXPECT_FALSE(r->SetBlendShapeWeight("frown", 10));
    // Index 5 lies past the only weight. The list must not grow to make room for it.
    r->SetBlendShapeWeight(5, 10);  // out of range: ignored
    EXPECT_EQ(r->blendShapeWeights.size(), 1u);
}

// Unloading with true ends the template and its mesh, but not the objects copied from it. The copy
// still holds a pointer to the mesh, so code that draws it has to ask alive() and not just test
// for null.
TEST_F(TemplateTest, PackTemplateDiesWithItsPack) {
    PackWriter w;
    w.Add("Figure", AssetKind::GameObject, "figure.glb", ExportGlb(BuildSkinnedFigure({.name = "Figure", .triangles = 8, .bones = 2})));
    auto pack = AssetPack::OpenBytes(w.WriteBytes());
    ASSERT_TRUE(pack);
    auto tmpl = pack->LoadTemplate("Figure");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(pack->LoadTemplate("Figure"), tmpl);
    GameObject* copy = Instantiate(tmpl.get());
    auto* r = copy->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(r->sharedMesh->alive());
    pack->Unload(true);
    EXPECT_TRUE(tmpl->IsDestroyed());
    EXPECT_FALSE(r->sharedMesh->alive());        // the copy stays, its mesh reads as dead
    EXPECT_FALSE(copy->IsDestroyed());
}

// Neither opening nor loading finishes within its own call, and both are done after one step.
// Failure takes the same route: the operation completes with a null result, and for a pack also
// with an error text.
TEST_F(TemplateTest, AsyncOpenAndLoadCompleteInALaterFrame) {
    PackWriter w;
    w.Add("Notes", AssetKind::TextAsset, "notes.txt", std::string("async"));
    const std::string path = (dir_ / "async.pack").string();
    ASSERT_TRUE(w.WriteFile(path));
    auto open = AssetPack::OpenFileAsync(path);
    auto missing = AssetPack::OpenFileAsync((dir_ / "missing.pack").string());
    EXPECT_FALSE(open->isDone);
    Engine::Step();
    ASSERT_TRUE(open->isDone);
    ASSERT_TRUE(open->pack);
    EXPECT_TRUE(missing->isDone);
    EXPECT_EQ(missing->pack, nullptr);
    EXPECT_FALSE(missing->error.empty());

    auto load = open->pack->LoadAssetAsync("Notes");
    auto none = open->pack->LoadAssetAsync("Nope");
    EXPECT_FALSE(load->isDone);
    Engine::Step();
    ASSERT_TRUE(load->isDone);
    ASSERT_TRUE(load->asset);
    // The kind is checked first because the cast on the next line does no check of its own.
    EXPECT_EQ(load->asset->kind(), AssetKind::TextAsset);
    EXPECT_EQ(std::static_pointer_cast<TextAsset>(load->asset)->text, "async");
    EXPECT_TRUE(none->isDone);
    EXPECT_EQ(none->asset, nullptr);
}

// Built-in assets are named by their path below resources, without the file extension.
// Textures/dot therefore finds dot.png and Shaders/unlit finds unlit.vert.
TEST_F(TemplateTest, BuiltInResourcesByPath) {
    namespace fs = std::filesystem;
    const fs::path res = dir_ / "install" / "resources";
    fs::create_directories(res / "Textures");
    fs::create_directories(res / "Prefabs");
    fs::create_directories(res / "Shaders");
    Texture2D dot(2, 1);
    dot.SetPixel(1, 0, {9, 8, 7, 255});
    auto write = [](const fs::path& p, const std::vector<uint8_t>& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    write(res / "Textures" / "dot.png", dot.EncodeToPNG());
    write(res / "Prefabs" / "Figure.glb", ExportGlb(BuildSkinnedFigure({.name = "Figure", .triangles = 8, .bones = 2})));
    std::ofstream(res / "Shaders" / "unlit.vert") << "void main() {}";
    // Has to come before the first load, since the paths below are resolved against this folder.
    App::SetInstallDataPath((dir_ / "install").string());

    auto tex = Resources::Load<Texture2D>("Textures/dot");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetPixel(1, 0), (Rgba8{9, 8, 7, 255}));
    EXPECT_EQ(Resources::Load<Texture2D>("Textures/dot"), tex);  // cached
    auto shader = Resources::Load<TextAsset>("Shaders/unlit");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->text, "void main() {}");
    auto prefab = Resources::LoadTemplate("Prefabs/Figure");
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(prefab->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>());
    LogCapture log;
    EXPECT_EQ(Resources::Load<Texture2D>("Textures/none"), nullptr);
    // The failed path is written to the log, so a misspelt name can be traced.
    EXPECT_TRUE(log.Contains("Textures/none"));

    // Scene data fields name built-in assets by path.
    auto roots = SceneData::Instantiate(Json::parse(R"({"objects":[{"name":"H","id":1,"components":[
        {"type":"TextureHolder","id":2,"fields":{"texture":{"asset":"Textures/dot"},"prefab":{"asset":"Prefabs/Figure"}}}]}]})"));
    ASSERT_EQ(roots.size(), 1u);
    auto* holder = roots[0]->GetComponent<TextureHolder>();
    // Pointer equality shows that scene data uses the same cached objects as the direct loads
    // above.
    EXPECT_EQ(holder->texture, tex);
    EXPECT_EQ(holder->prefab, prefab);
}

// Content that declares its own renderer (to refer to it by id), Transform ids, and clips by name.
TEST_F(TemplateTest, DeclaredComponentsAreCompletedNotDoubled) {
    Model m = BuildSkinnedFigure({.name = "Eye", .triangles = 8, .bones = 2});
    const int body = m.FindNode("Body");
    const int bone1 = m.FindNode("Armature/Bone0/Bone1");
    // The renderer is declared with one weight of 40 and no mesh. The builder must add mesh and
    // bones while leaving that weight alone.
    m.nodes[body].components = Json::parse(R"([{"type":"SkinnedMeshRenderer","id":7,"fields":{"blendShapeWeights":[40]}},
                                                {"type":"Transform","id":8}])");
    // This entry adds no component: it gives the bone's existing Transform the id 9, which the
    // root's BoneHolder uses as its target.
    m.nodes[bone1].components = Json::parse(R"([{"type":"Transform","id":9}])");
    m.nodes[0].components = Json::parse(R"([{"type":"Animation","id":1,"fields":{"clip":{"asset":"Wave"},
        "clips":[{"asset":"Wave"}],"playAutomatically":true}},
        {"type":"BoneHolder","id":2,"fields":{"target":{"ref":9},"label":"by transform id"}}])");
    auto asset = std::make_shared<ModelAsset>();
    asset->name = "Eye";
    ASSERT_TRUE(ImportGlb(ExportGlb(m), asset->model));
    auto tmpl = asset->Template();
    ASSERT_TRUE(tmpl);
    auto renderers = tmpl->transform().Find("Body")->gameObject()->GetComponents<SkinnedMeshRenderer>();
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_FLOAT_EQ(renderers[0]->blendShapeWeights[0], 40);  // the content's own value stays
    EXPECT_EQ(renderers[0]->sharedMesh, asset->model.meshes[0]);
    EXPECT_EQ(renderers[0]->bones.size(), 2u);
    auto* anim = tmpl->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    ASSERT_TRUE(anim->clip);
    // The clip is named only by text, and comes from this model's own animations, not from a
    // resource path.
    EXPECT_EQ(anim->clip, asset->model.animations[0]);  // "Wave" by name, from the model itself
    EXPECT_TRUE(anim->playAutomatically);
    EXPECT_EQ(tmpl->GetComponent<BoneHolder>()->target.get(), tmpl->transform().Find("Armature/Bone0/Bone1"));
}

// Follows the renderer to the data a camera draws from, with one matrix for each bone.
TEST_F(TemplateTest, CamerasSeeEnabledRenderersWithSkinMatrices) {
    auto tmpl = Figure(3)->Template();
    GameObject* copy = Instantiate(tmpl.get(), Vector3{2, 0, 0}, Quaternion::identity());
    std::vector<DrawItem> items;
    CollectRendererDraws(items);
    ASSERT_EQ(items.size(), 1u);  // the template itself is off-scene
    ASSERT_EQ(items[0].skinMatrices.size(), 3u);
    // At rest, bone world x bind pose is the object's own placement: a move by 2 on x.
    for (const auto& s : items[0].skinMatrices) {
        // The matrices are stored by columns, so s[3] holds the movement and s[0][0] the first
        // value of the rotation part.
        EXPECT_NEAR(s[3][0], 2.0f, 1e-5);
        EXPECT_NEAR(s[3][1], 0.0f, 1e-5);
        EXPECT_NEAR(s[0][0], 1.0f, 1e-5);
    }
    EXPECT_EQ(items[0].materials.size(), 2u);
    // Bending the second bone moves its matrix only.
    copy->transform().Find("Armature/Bone0/Bone1")->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    items.clear();
    CollectRendererDraws(items);
    EXPECT_NEAR(items[0].skinMatrices[0][0][0], 1.0f, 1e-5);
    // A turn of 90 degrees about z makes this value cos 90 = 0, while the first bone, its parent,
    // keeps 1.
    EXPECT_NEAR(items[0].skinMatrices[1][0][0], 0.0f, 1e-5);
    // Switching off the renderer alone is enough to remove the draw item. The object itself stays
    // active.
    copy->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>()->SetEnabled(false);
    items.clear();
    CollectRendererDraws(items);
    EXPECT_TRUE(items.empty());
}
