// Object templates whose node components refer to the node's own renderer and to the model's assets by name.
#include <gtest/gtest.h>

#include "avatar/AvatarBoot.h"
#include "avatar/FeatureUpdater.h"
#include "platform/EngineFixture.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/ModelTemplate.h"

using namespace platform;

namespace {

// Registers the avatar components by name, so that a type such as FemaleShoeUpdater in a node's
// JSON can be turned into a component.
class TemplateReferencesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AvatarBoot::Register();
    }
};

// Guards against a second renderer on a node whose JSON already declares one. The builder must
// complete the declared component, because other components refer to it by its id.
TEST_F(TemplateReferencesTest, ADeclaredRendererIsTheNodesOneRendererAndNamesResolveToTheModelsAssets) {
    Model m = BuildSkinnedFigure({.name = "Fig", .triangles = 8, .bones = 2, .withClip = false});
    const int body = m.FindNode("Body");
    ASSERT_GE(body, 0);
    m.meshes[0]->name = "FigMesh";
    // No node uses this copy. Its name is the only way to it, so finding it on the shoe component
    // proves the lookup among the model's meshes.
    auto spare = std::make_shared<Mesh>(*m.meshes[0]);
    spare->name = "Spare";
    m.meshes.push_back(spare);
    // The leg field refers to 1000001, the id of the renderer declared just before it. The two
    // mesh fields give names instead and are looked up in the model.
    m.nodes[static_cast<size_t>(body)].components = nlohmann::json::parse(R"([
        {"type": "SkinnedMeshRenderer", "id": 1000001, "enabled": false},
        {"type": "FemaleShoeUpdater", "id": 1000002, "fields": {
            "part": "shoe", "leg": {"ref": 1000001},
            "normalLegMesh": {"asset": "FigMesh"}, "highHeelLegMesh": {"asset": "Spare"}}}])");
    auto tpl = BuildModelTemplate(m, "Fig");
    ASSERT_TRUE(tpl);
    Transform* node = tpl->transform().Find("Body");
    ASSERT_TRUE(node);
    auto renderers = node->gameObject()->GetComponents<SkinnedMeshRenderer>();
    // A count of 2 would mean the builder added its own renderer, and the leg reference would then
    // point at one without a mesh.
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_FALSE(renderers[0]->enabled());   // the declared flag stays
    EXPECT_EQ(renderers[0]->sharedMesh, m.meshes[0]);  // the mesh data arrives on it
    EXPECT_EQ(renderers[0]->bones.size(), 2u);
    auto* shoe = node->gameObject()->GetComponent<Tavimo::Characters::FemaleShoeUpdater>();
    ASSERT_TRUE(shoe);
    EXPECT_EQ(shoe->leg.get(), renderers[0]);
    EXPECT_EQ(shoe->normalLegMesh, m.meshes[0]);
    EXPECT_EQ(shoe->highHeelLegMesh, spare);
    EXPECT_EQ(shoe->part, Tavimo::Resources::AssetType::shoe);
}

}  // namespace
