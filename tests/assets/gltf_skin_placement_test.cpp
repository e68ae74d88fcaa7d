// A skinned mesh laid out the way 3D tools export one: the mesh node under a moved, turned and scaled
// parent, its own offset, the joints under another branch. glTF's rule: only the joints move skinned
// vertices (joint world x inverse bind matrix); the mesh node's own and its parents' transforms do not.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/EngineFixture.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Renderers.h"
#include "platform/render/SceneDraws.h"

using namespace platform;

namespace {

namespace tg = tinygltf;

// Rest vertices in the bind space; the first rides on "Root", the other two on "Tip".
const glm::vec3 kVertices[3] = {{0, 1, 0}, {1, 2, 0}, {0, 2, 1}};
// Positions in the skin's joint list, not node indices: 0 is Root and 1 is Tip.
const int kJointOf[3] = {0, 1, 1};
// World rest positions of the joints, in the same space as kVertices. The inverse bind matrices
// and the expected results both come from them, so they have to agree with the node offsets set
// below.
const glm::vec3 kRootRest{0, 1, 0};  // Armature (0,1,0) + Root (0,0,0)
const glm::vec3 kTipRest{0, 2, 0};   // + Tip (0,1,0)

// Adds the data to the single buffer, describes it with a new view and accessor, and returns the
// accessor's index for use in attributes, indices or skins.
template <typename T>
int Append(tg::Model& m, const std::vector<T>& data, int componentType, int type, int target) {
    auto& buf = m.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    // The offset is read after the padding above. glTF wants accessor data aligned to its
    // component size: three 16-bit indices take 6 bytes, so two zero bytes go in before the float
    // matrices that follow.
    tg::BufferView bv;
    bv.buffer = 0;
    bv.byteOffset = buf.size();
    bv.byteLength = data.size() * sizeof(T);
    bv.target = target;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    buf.insert(buf.end(), bytes, bytes + bv.byteLength);
    m.bufferViews.push_back(bv);
    tg::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
    a.componentType = componentType;
    a.type = type;
    // The count is in elements, not numbers: nine floats of positions are 36 bytes, divided by 4 x
    // 3 gives 3 vertices.
    a.count = data.size() * sizeof(T) / (tg::GetComponentSizeInBytes(componentType) * tg::GetNumComponentsInType(type));
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}

// An empty rotation or scale is left out of the file, which glTF reads as no rotation and scale 1.
// Rotations are given as x, y, z, w.
tg::Node MakeNode(const std::string& name, std::vector<double> t, std::vector<double> r = {}, std::vector<double> s = {}) {
    tg::Node n;
    n.name = name;
    n.translation = std::move(t);
    n.rotation = std::move(r);
    n.scale = std::move(s);
    return n;
}

// Scene root "Export" holding "MeshParent" (moved, turned 90 degrees about y, scaled 2) with the skinned
// "Body" (moved 5 up), and "Armature" (moved 1 up) with the joint chain Root -> Tip.
std::vector<uint8_t> ToolStyleGlb() {
    tg::Model m;
    m.asset.version = "2.0";
    m.buffers.resize(1);
    std::vector<float> pos;
    for (const auto& v : kVertices) pos.insert(pos.end(), {v.x, v.y, v.z});
    std::vector<uint16_t> joints;
    std::vector<float> weights;
    // Each vertex hangs fully on one joint; the three unused slots name joint 0 with weight 0.
    for (int j : kJointOf) {
        joints.insert(joints.end(), {static_cast<uint16_t>(j), 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
    }
    std::vector<uint16_t> indices = {0, 1, 2};
    std::vector<float> ibm;
    for (const glm::vec3& rest : {kRootRest, kTipRest}) {
        // The matrix takes a vertex from the bind space into the joint's own space; the joints
        // rest unturned, so undoing the translation is enough.
        const glm::mat4 inv = glm::inverse(glm::translate(glm::mat4(1), rest));
        // glm and glTF both store matrices column by column, so the 16 floats go over unchanged.
        const float* f = &inv[0][0];
        ibm.insert(ibm.end(), f, f + 16);
    }
    tg::Primitive p;
    p.attributes["POSITION"] = Append(m, pos, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    // glTF requires bounds on the position accessor. These are worked out by hand from kVertices
    // and must change with them, and they must be set before another Append moves back() to a
    // different accessor.
    m.accessors.back().minValues = {0, 1, 0};
    m.accessors.back().maxValues = {1, 2, 1};
    p.attributes["JOINTS_0"] =
        Append(m, joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["WEIGHTS_0"] = Append(m, weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.indices = Append(m, indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                       TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tg::Mesh mesh;
    mesh.name = "BodyMesh";
    mesh.primitives.push_back(p);
    m.meshes.push_back(mesh);

    // Sine and cosine of 45 degrees, the half angle, so {0, h, 0, h} below turns by 90 degrees
    // about y.
    const double h = std::sqrt(0.5);
    m.nodes.push_back(MakeNode("Export", {}));                                            // 0
    m.nodes.push_back(MakeNode("MeshParent", {3, 0, 0}, {0, h, 0, h}, {2, 2, 2}));        // 1
    m.nodes.push_back(MakeNode("Body", {0, 5, 0}));                                       // 2
    m.nodes.push_back(MakeNode("Armature", {0, 1, 0}));                                   // 3
    m.nodes.push_back(MakeNode("Root", {0, 0, 0}));                                       // 4
    m.nodes.push_back(MakeNode("Tip", {0, 1, 0}));                                        // 5
    // Children, mesh, skin and joints refer to nodes by the numbers noted above; inserting a node
    // in between shifts them.
    m.nodes[0].children = {1, 3};
    m.nodes[1].children = {2};
    m.nodes[3].children = {4};
    m.nodes[4].children = {5};
    m.nodes[2].mesh = 0;
    m.nodes[2].skin = 0;
    tg::Skin skin;
    skin.name = "BodySkin";
    skin.joints = {4, 5};
    // Armature is not a joint itself, but it is an ancestor of both joints, as glTF asks of a
    // skeleton node.
    skin.skeleton = 3;
    // The matrices follow the order of skin.joints, Root then Tip. Target 0 leaves the view's
    // target unset, since this is neither vertex nor index data.
    skin.inverseBindMatrices = Append(m, ibm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
    m.skins.push_back(skin);
    tg::Scene scene;
    scene.nodes = {0};
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    tg::TinyGLTF writer;
    std::ostringstream os;
    // The two flags turn pretty printing off and select the binary GLB form.
    EXPECT_TRUE(writer.WriteGltfSceneToStream(&m, os, false, true));
    const std::string s = os.str();
    return {s.begin(), s.end()};
}

// World positions of the drawn vertices, as the vertex shader places them.
std::vector<glm::vec3> Drawn(const DrawItem& item) {
    std::vector<glm::vec3> out;
    const auto& mesh = *item.mesh;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        glm::mat4 skin(1);
        if (!item.skinMatrices.empty() && !mesh.boneWeights.empty()) {
            skin = glm::mat4(0);
            for (int k = 0; k < 4; ++k) {
                const auto& bw = mesh.boneWeights[i];
                // An index below 0 becomes 0 and one past the end becomes the last matrix, so the
                // lookup stays inside the array.
                const size_t b = std::min<size_t>(static_cast<size_t>(std::max(bw.boneIndex[k], 0)), item.skinMatrices.size() - 1);
                skin += item.skinMatrices[b] * bw.weight[k];
            }
        }
        const glm::vec3 v(mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z);
        // The model matrix is applied after skinning. If the mesh node's transform slipped into
        // either matrix, it would show up in these positions.
        out.push_back(glm::vec3(item.model * skin * glm::vec4(v, 1)));
    }
    return out;
}

class GltfSkinPlacement : public EngineTest {};

TEST_F(GltfSkinPlacement, OnlyJointsMoveSkinnedVertices) {
    Model model;
    std::string why;
    ASSERT_TRUE(ImportGlb(ToolStyleGlb(), model, &why)) << why;
    auto tmpl = BuildModelTemplate(model, "Export");
    ASSERT_TRUE(tmpl);
    // A pure translation, so the expected positions need no more than adding it at the end.
    const glm::vec3 placed{10, 0, -4};
    GameObject* copy = Instantiate(tmpl.get(), Vector3{placed.x, placed.y, placed.z}, Quaternion::identity());
    ASSERT_TRUE(copy);
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    Transform* tip = copy->transform().Find("Armature/Root/Tip");
    Transform* meshParent = copy->transform().Find("MeshParent");
    ASSERT_TRUE(tip && meshParent);

    // The same turn as the Euler angles given to the tip below, written in glm so the expected
    // value doesn't come from the engine's own maths.
    const glm::quat bend = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    struct Case {
        const char* what;
        bool bendTip;
        Vector3 meshParentAt;  // moving the mesh's parent must change nothing
    };
    // With the mesh node's transforms wrongly applied, the first vertex (0,1,0) would go up 5 to
    // (0,6,0), double to (0,12,0) and land at (3,12,0) before placement, so even the rest pose
    // exposes the mistake.
    const Case cases[] = {
        {"rest pose", false, {3, 0, 0}},
        {"rest pose, mesh parent moved", false, {-7, 2, 9}},
        {"tip bent 90 degrees about z", true, {3, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are written in every round, so nothing carries over from the case before.
        tip->SetLocalRotation(c.bendTip ? Quaternion::Euler(0, 0, 90) : Quaternion::identity());
        meshParent->SetLocalPosition(c.meshParentAt);
        std::vector<DrawItem> items;
        CollectSceneDraws(*camera, items);
        ASSERT_EQ(items.size(), 1u);
        const auto drawn = Drawn(items[0]);
        ASSERT_EQ(drawn.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // joint world x inverse bind: the rest vertex, turned about the tip's rest position when bent.
            glm::vec3 expected = kVertices[i];
            // Vertex (1,2,0) is (1,0,0) from the tip; turned, that is (0,1,0), so it ends at
            // (0,3,0) and, once placed, at (10,3,-4). Vertex (0,2,1) lies on the axis of the turn
            // and doesn't move.
            if (kJointOf[i] == 1 && c.bendTip) expected = kTipRest + bend * (kVertices[i] - kTipRest);
            expected += placed;
            EXPECT_NEAR(drawn[i].x, expected.x, 1e-4) << "vertex " << i;
            EXPECT_NEAR(drawn[i].y, expected.y, 1e-4) << "vertex " << i;
            EXPECT_NEAR(drawn[i].z, expected.z, 1e-4) << "vertex " << i;
        }
    }
}

}  // namespace
