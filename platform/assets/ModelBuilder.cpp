/*
 * Assembles a skinned ribbon figure as a Model without reading any file. The node tree and joint
 * list come first, and the mesh, bind poses, texture, materials, skin and optional clip are then
 * laid over them. The parts refer to one another by index, so the order in which they are pushed
 * fixes the numbers written into the body node. Bone spacing, ribbon height and bind poses rest on
 * the same rule, one unit per bone along y, and must change together.
 */
#include "platform/assets/ModelBuilder.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

Model BuildSkinnedFigure(const SkinnedFigureOptions& o) {
    Model m;
    const int bones = std::max(1, o.bones);
    const int root = m.AddNode(o.name);
    const int body = m.AddNode("Body", root);
    const int armature = m.AddNode("Armature", root);
    std::vector<int> joints;
    int parent = armature;
    for (int b = 0; b < bones; ++b) {
        parent = m.AddNode("Bone" + std::to_string(b), parent);
        // Bone 0 sits at the armature's origin and later ones stand 1 above their parent, so bone
        // b rests at height b, the height its bind pose undoes.
        m.nodes[parent].position = glm::vec3(0, b == 0 ? 0.0f : 1.0f, 0);
        joints.push_back(parent);
    }
    // Ribbon: columns of 2 vertices along y, up to the chain's height.
    const int quads = std::max(1, o.triangles / 2);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = o.name + "Mesh";
    const float height = static_cast<float>(bones);
    // The bound is inclusive because n quads need n + 1 rows of vertices.
    for (int q = 0; q <= quads; ++q) {
        const float y = height * q / quads;
        for (int side = 0; side < 2; ++side) {
            mesh->vertices.emplace_back(side ? 0.5f : -0.5f, y, 0);
            mesh->normals.emplace_back(0, 0, 1);
            mesh->uv.emplace_back(static_cast<float>(side), static_cast<float>(q) / quads);
            BoneWeight bw;
            // With 4 bones and 32 quads, row 12 has y = 1.5, so bones 1 and 2 get 0.5 each. The
            // top row has y = 4, which is clamped to bone 3; next is then the same bone, and it
            // takes the full weight.
            const int b = std::min(bones - 1, static_cast<int>(y));
            const int next = std::min(bones - 1, b + 1);
            const float f = y - static_cast<float>(b);
            bw.boneIndex = {b, next, 0, 0};
            bw.weight = next == b ? std::array<float, 4>{1, 0, 0, 0} : std::array<float, 4>{1 - f, f, 0, 0};
            mesh->boneWeights.push_back(bw);
        }
    }
    mesh->submeshes.resize(2);
    for (int q = 0; q < quads; ++q) {
        const uint32_t a = q * 2, b = a + 1, c = a + 2, d = a + 3;
        // A single quad makes quads / 2 zero, so it lands in submesh 1; the empty submesh 0 is
        // then erased and the body gets one material.
        auto& s = mesh->submeshes[q < quads / 2 ? 0 : 1];
        s.insert(s.end(), {a, b, c, b, d, c});
    }
    if (mesh->submeshes[0].empty()) mesh->submeshes.erase(mesh->submeshes.begin());
    BlendShape smile;
    smile.name = "smile";
    for (size_t i = 0; i < mesh->vertices.size(); ++i) smile.deltaVertices.emplace_back(0, 0, (i % 2) ? 0.1f : 0.0f);
    mesh->blendShapes.push_back(std::move(smile));
    // Bind poses: inverse of each joint's rest world matrix (joints stand 1 apart on y).
    for (int b = 0; b < bones; ++b)
        mesh->bindposes.push_back(glm::inverse(glm::translate(glm::mat4(1), glm::vec3(0, static_cast<float>(b), 0))));
    mesh->RecalculateBounds();
    m.meshes.push_back(mesh);

    auto tex = std::make_shared<Texture2D>(4, 4);
    tex->name = o.name + "Skin";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tex->SetPixel(x, y, {static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 128, 255});
    m.textures.push_back(tex);

    auto skin = std::make_shared<Material>("Tavemo/Body");
    skin->name = "Body";
    skin->SetColor("_Color", glm::vec4(0.95f, 0.8f, 0.79f, 1));
    skin->SetFloat("_Outline", 0.66f);
    skin->SetMainTexture(tex);
    auto cloth = std::make_shared<Material>("Tavemo/Cloth");
    cloth->name = "Cloth";
    cloth->SetColor("_Color", glm::vec4(1, 1, 1, 1));
    cloth->SetColor("_SketchColor", glm::vec4(1, 1, 1, 1));
    cloth->SetVector("_Tiling", glm::vec4(2, 2, 0, 0));
    m.materials = {skin, cloth};

    // The reference is taken after the last AddNode, since growing the node list could move its
    // elements.
    auto& bodyNode = m.nodes[body];
    bodyNode.mesh = 0;
    bodyNode.skin = 0;
    bodyNode.materials = mesh->submeshes.size() == 2 ? std::vector<int>{0, 1} : std::vector<int>{0};
    bodyNode.blendShapeWeights = {0};
    m.skins.push_back({"Skin", joints, joints[0]});

    if (o.withClip) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Wave";
        clip->length = 1;
        clip->wrapMode = WrapMode::Loop;
        TransformCurve rot;
        rot.path = m.NodePath(joints[0]);
        rot.property = TransformProperty::Rotation;
        // glm's constructor takes w first, while the curve values below are stored x, y, z, w.
        const glm::quat q0(1, 0, 0, 0), q1 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
        rot.times = {0, 0.5f, 1};
        rot.values = {{q0.x, q0.y, q0.z, q0.w}, {q1.x, q1.y, q1.z, q1.w}, {q0.x, q0.y, q0.z, q0.w}};
        clip->transformCurves.push_back(rot);
        BlendShapeCurve smileCurve;
        smileCurve.path = "Body";
        smileCurve.shapeName = "smile";
        smileCurve.times = {0, 1};
        smileCurve.values = {0, 100};
        clip->blendShapeCurves.push_back(smileCurve);
        clip->AddEvent({0.5f, "OnWave", "hello", 1.5f, 7});
        m.animations.push_back(clip);
    }
    return m;
}

}  // namespace platform
