// The generated content through the asset layer: every pack opens and every asset in it loads, every object
// template builds into objects with skinned renderers on the shared bones, and the built-in resources load
// by path.
#include "content/ContentData.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Animation.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/Pack.h"
#include "platform/assets/Renderers.h"
#include "tests/platform/EngineFixture.h"

namespace content_test {
namespace {

class ContentAssetLayer : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        log_ = std::make_unique<platform::LogCapture>();
        platform::App::SetInstallDataPath(DataDir().string());
        platform::Resources::ClearCache();
    }
    void TearDown() override {
        platform::AssetPack::UnloadAll(true);
        platform::Resources::ClearCache();
        // The avatar's own component types are not part of the platform; everything else must load cleanly.
        for (const auto& line : log_->Lines()) {
            if (line.level < platform::LogLevel::Warning) continue;
            const bool expected = line.text.find("unknown component type") != std::string::npos ||
                                  line.text.find("Shader not found") != std::string::npos;
            EXPECT_TRUE(expected) << line.text;
        }
        log_.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<platform::LogCapture> log_;
};

// Every skinned renderer of a template hangs on 17 bones, named as the shared skeleton and in its order.
void ExpectSharedBones(const platform::GameObject& t, const std::string& what) {
    static const std::vector<std::string> kBones = {
        "Hips", "Spine", "Chest", "Neck", "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm",
        "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
    int shared = 0;
    for (auto* r : t.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        ASSERT_TRUE(r->sharedMesh) << what << ": " << r->gameObject()->name() << " has no mesh";
        EXPECT_EQ(r->sharedMesh->bindposes.size(), r->bones.size()) << what << ": " << r->gameObject()->name();
        if (r->bones.size() != kBones.size()) continue;  // the eye model's own lid bones
        ++shared;
        for (size_t i = 0; i < kBones.size(); ++i) {
            ASSERT_TRUE(r->bones[i]) << what << ": " << r->gameObject()->name() << " bone " << i;
            EXPECT_EQ(r->bones[i]->gameObject()->name(), kBones[i]) << what << ": " << r->gameObject()->name();
        }
    }
    EXPECT_GT(shared, 0) << what << ": no renderer on the shared skeleton";
}

// A component with a mesh field, standing in for the avatar's updaters that take a mesh of their template.
struct ContentMeshProbe : platform::Component {
    std::shared_ptr<platform::Mesh> mesh;
};

TEST_F(ContentAssetLayer, ModelLocalMeshReferencesBindToTheirModel) {
    static const bool registered = [] {
        platform::TypeRegistry::Register<ContentMeshProbe>("ContentMeshProbe").Field("mesh", &ContentMeshProbe::mesh);
        return true;
    }();
    ASSERT_TRUE(registered);
    // The female template's shoe updater names its two leg meshes this way; check the form on a small model.
    platform::Model m;
    const int root = m.AddNode("Probe");
    const int holder = m.AddNode("Holder", root);
    for (int k = 0; k < 2; ++k) {
        auto mesh = std::make_shared<platform::Mesh>();
        mesh->name = "mesh" + std::to_string(k);
        mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->submeshes = {{0, 1, 2}};
        m.meshes.push_back(mesh);
    }
    m.nodes[holder].components = json::array({{{"type", "ContentMeshProbe"}, {"id", 100000}, {"fields", {{"mesh", {{"asset", {{"mesh", 1}}}}}}}}});
    auto asset = std::make_shared<platform::ModelAsset>();
    asset->name = "Probe";
    asset->model = m;
    auto t = asset->Template();
    ASSERT_TRUE(t);
    auto* probe = t->GetComponentInChildren<ContentMeshProbe>(true);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->mesh, asset->model.meshes[1]);
}

TEST_F(ContentAssetLayer, EveryPackOpensAndEveryAssetLoads) {
    int packs = 0, templates = 0;
    for (const char* folder : {"packs", "gif", "bundles"})
        for (const auto& f : fs::recursive_directory_iterator(ContentDir() / folder)) {
            if (!f.is_regular_file() || f.path().extension() == ".png") continue;
            const std::string label = fs::relative(f.path(), ContentDir()).string();
            std::string why;
            auto pack = platform::AssetPack::OpenFile(f.path().string(), &why);
            ASSERT_TRUE(pack) << label << ": " << why;
            ++packs;
            for (const auto& e : pack->entries()) {
                ASSERT_TRUE(pack->LoadAsset(e.name, &why)) << label << ": " << e.name << ": " << why;
                if (e.kind != platform::AssetKind::GameObject) continue;
                auto t = pack->LoadTemplate(e.name, &why);
                ASSERT_TRUE(t) << label << ": template " << e.name << ": " << why;
                ++templates;
                const bool part = folder != std::string("gif") && e.name.find("_model") == std::string::npos;
                if (part) ExpectSharedBones(*t, label);
            }
            pack->Unload(true);
        }
    EXPECT_GT(packs, 100);
    EXPECT_GT(templates, 50);
}

TEST_F(ContentAssetLayer, BuiltInResourcesLoadByPath) {
    for (const char* name : {"FemaleCharacter", "MaleCharacter", "OtherFemaleCharacter", "OtherMaleCharacter", "FemaleNormalCharacter",
                             "MaleNormalCharacter", "FemalePhotoCharacter", "MalePhotoCharacter", "FemaleMemojiCharacter", "MaleMemojiCharacter"}) {
        auto t = platform::Resources::LoadTemplate(std::string("Characters/") + name);
        ASSERT_TRUE(t) << name;
        ExpectSharedBones(*t, name);
        // The root's player holds the body clip; the eye model's player holds its blink.
        auto* anim = t->GetComponent<platform::Animation>();
        ASSERT_NE(anim, nullptr) << name;
        EXPECT_TRUE(anim->clip) << name << ": no current clip";
        int eyePlayers = 0;
        for (auto* a : t->GetComponentsInChildren<platform::Animation>(true))
            if (a != anim) {
                ++eyePlayers;
                EXPECT_TRUE(a->clip) << name << ": eye model without its clip";
            }
        EXPECT_EQ(eyePlayers, 1) << name;
    }
    for (const char* path : {"MyHomeAnimation/FemaleDefaultAnimation", "MyHomeAnimation/MaleDefaultAnimation"})
        EXPECT_TRUE(platform::Resources::LoadTemplate(path)) << path;
    for (const char* path : {"MyHomeAnimation/FemaleDefaultAnimation_breathing_body", "MyHomeAnimation/MaleDefaultAnimation_breathing_eye2",
                             "Characters/Clips/g_eyep_a_model_blink", "Characters/Clips/b_eyep_c_model_blink"})
        EXPECT_TRUE(platform::Resources::Load<platform::AnimationClip>(path)) << path;
    for (const char* icon : {"Icons/female_defaultIcon", "Icons/male_defaultIcon"})
        EXPECT_TRUE(platform::Resources::Load<platform::Texture2D>(icon)) << icon;
}

}  // namespace
}  // namespace content_test
