// The material lookup by shader name and the shader re-binding walk over a small avatar-like tree.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "frame/ActivityComponents.h"
#include "frame/Help.h"
#include "platform/Object.h"
#include "platform/assets/Renderers.h"
#include "platform/assets/Shader.h"
#include "tests/platform/EngineFixture.h"

namespace {

using platform::GameObject;
using platform::Material;
using platform::MeshRenderer;
using platform::SkinnedMeshRenderer;

// root            MeshRenderer        "Test/Body"   (not a skinned mesh)
// |- a            SkinnedMeshRenderer  no material
// |- b (inactive) SkinnedMeshRenderer "Test/Body"
// |- c            SkinnedMeshRenderer "Test/Hair", then "Test/Body" as its second submesh
// |  `- d         SkinnedMeshRenderer "Test/Body"
// |- e            SkinnedMeshRenderer "Test/Body"
// `- f            SkinnedMeshRenderer "Test/Unknown" (a shader this build does not have)
class RendererTree : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::ShaderRegistry::Register({"Test/Body", "", "", {}});
        platform::ShaderRegistry::Register({"Test/Hair", "", "", {}});
        root = GameObject::Create("root");
        root->AddComponent<MeshRenderer>()->SetSharedMaterial(Make("rootBody", "Test/Body"));
        objects["a"] = Skinned("a", root, {});
        objects["b"] = Skinned("b", root, {Make("bBody", "Test/Body")});
        objects["b"]->SetActive(false);
        objects["c"] = Skinned("c", root, {Make("cHair", "Test/Hair"), Make("cBody", "Test/Body")});
        objects["d"] = Skinned("d", objects["c"], {Make("dBody", "Test/Body")});
        objects["e"] = Skinned("e", root, {Make("eBody", "Test/Body")});
        objects["f"] = Skinned("f", root, {Make("fUnknown", "Test/Unknown")});
        objects["root"] = root;
    }
    std::shared_ptr<Material> Make(const std::string& name, const std::string& shader) {
        auto m = std::make_shared<Material>(shader);
        m->name = name;
        materials[name] = m;
        return m;
    }
    GameObject* Skinned(const std::string& name, GameObject* parent, std::vector<std::shared_ptr<Material>> mats) {
        GameObject* g = GameObject::Create(name, &parent->transform());
        g->AddComponent<SkinnedMeshRenderer>()->SetSharedMaterials(std::move(mats));
        return g;
    }
    std::map<std::string, std::uint64_t> Versions() const {
        std::map<std::string, std::uint64_t> v;
        for (auto& [name, m] : materials) v[name] = m->version();
        return v;
    }
    GameObject* root = nullptr;
    std::map<std::string, GameObject*> objects;
    std::map<std::string, std::shared_ptr<Material>> materials;
};

TEST_F(RendererTree, MaterialWithShaderNameIsTheFirstActiveSkinnedMeshInHierarchyOrder) {
    struct Case {
        const char* start;
        const char* shader;
        const char* expected;  // material name, or "" for none
    };
    const Case cases[] = {
        {"root", "Test/Body", "dBody"},   // root's own renderer is not skinned; b is inactive; c's first is hair
        {"root", "Test/Hair", "cHair"},
        {"root", "Test/Unknown", "fUnknown"},
        {"root", "Test/None", ""},
        {"root", "", ""},                 // the renderer without a material does not match an empty name
        {"e", "Test/Body", "eBody"},      // only the object and its descendants
        {"c", "Test/Body", "dBody"},
        {"a", "Test/Body", ""},
        {"b", "Test/Body", ""},           // inactive
    };
    for (const auto& c : cases) {
        auto found = Help::GetMaterialWithShaderName(objects.at(c.start), c.shader);
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(found, nullptr) << c.start << " " << c.shader;
        } else {
            EXPECT_EQ(found, materials.at(c.expected)) << c.start << " " << c.shader;
        }
    }
    EXPECT_EQ(Help::GetMaterialWithShaderName(nullptr, "Test/Body"), nullptr);

    objects["d"]->SetActive(false);
    EXPECT_EQ(Help::GetMaterialWithShaderName(root, "Test/Body"), materials.at("eBody"));
    objects["b"]->SetActive(true);
    EXPECT_EQ(Help::GetMaterialWithShaderName(root, "Test/Body"), materials.at("bBody"));
}

TEST_F(RendererTree, UpdateMeshRendersRebindsTheSharedMaterialsOfActiveRenderers) {
    auto before = Versions();
    Utils::UpdateMeshRenders(root);
    auto after = Versions();
    // Re-bound: the shared material of every active renderer (mesh or skinned) whose shader is known.
    for (const char* name : {"rootBody", "cHair", "dBody", "eBody"}) EXPECT_GT(after[name], before[name]) << name;
    // Left alone: an inactive object, a second submesh, and a shader this build does not have.
    for (const char* name : {"bBody", "cBody", "fUnknown"}) EXPECT_EQ(after[name], before[name]) << name;
    EXPECT_EQ(materials["fUnknown"]->shaderName(), "Test/Unknown");
    EXPECT_EQ(materials["dBody"]->shaderName(), "Test/Body");

    // A subtree only.
    before = Versions();
    Utils::UpdateMeshRenders(objects["e"]);
    after = Versions();
    for (auto& [name, v] : after) EXPECT_EQ(v > before[name], name == "eBody") << name;
    Utils::UpdateMeshRenders(nullptr);
}

}  // namespace
