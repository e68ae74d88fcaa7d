/*
 * Exports a generated skinned figure to GLB bytes and imports it again, comparing the result with
 * the source model. The failure tests take the same bytes, damage one spot in the JSON or binary
 * chunk while keeping the container consistent, and expect the importer to refuse with a reason.
 * The helpers rebuild the GLB around edited JSON, so that a refusal comes from the edit and not
 * from a wrong chunk length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Log.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"

using namespace platform;

namespace {

// A failed export is reported here with its reason, but the empty bytes are still returned to the
// caller.
std::vector<uint8_t> FigureGlb(const SkinnedFigureOptions& o = {}) {
    std::string why;
    auto bytes = ExportGlb(BuildSkinnedFigure(o), &why);
    EXPECT_FALSE(bytes.empty()) << why;
    return bytes;
}

// The JSON chunk of a GLB, and a rebuilt GLB with the chunk replaced (for targeted corruption).
std::string JsonChunk(const std::vector<uint8_t>& glb) {
    // A GLB opens with a 12-byte header; the JSON chunk's length is at byte 12, its type at 16 and
    // its text from 20.
    uint32_t len;
    std::memcpy(&len, &glb[12], 4);
    return std::string(reinterpret_cast<const char*>(&glb[20]), len);
}
// Keeps the header and whatever follows the JSON, writes the new text between them, and corrects
// both the chunk length and the total length.
std::vector<uint8_t> WithJson(const std::vector<uint8_t>& glb, std::string json) {
    uint32_t oldLen;
    std::memcpy(&oldLen, &glb[12], 4);
    while (json.size() % 4) json += ' ';
    // Taken after the padding above: GLB chunks must end on a 4-byte boundary, and JSON is filled
    // up with spaces, which a parser ignores.
    const uint32_t len = static_cast<uint32_t>(json.size());
    // What is left after the 20 leading bytes and the old text: the binary chunk with its own
    // header, copied unchanged.
    const size_t rest = glb.size() - 20 - oldLen;
    std::vector<uint8_t> out(20 + json.size() + rest);
    std::memcpy(out.data(), glb.data(), 12);
    std::memcpy(out.data() + 12, &len, 4);
    std::memcpy(out.data() + 16, "JSON", 4);
    std::memcpy(out.data() + 20, json.data(), json.size());
    std::memcpy(out.data() + 20 + json.size(), glb.data() + 20 + oldLen, rest);
    const uint32_t total = static_cast<uint32_t>(out.size());
    // Byte 8 holds the size of the whole file. The copied header still has the old one, which
    // could get the file refused for the wrong reason.
    std::memcpy(&out[8], &total, 4);
    return out;
}
// Changes the first match and no other. A pattern that isn't found fails the test, since the case
// would otherwise run on an undamaged file.
std::string ReplaceOnce(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(Gltf, SkinnedFigureRoundTrips) {
    SkinnedFigureOptions o;
    o.triangles = 40;
    o.bones = 5;
    const Model src = BuildSkinnedFigure(o);
    auto glb = ExportGlb(src);
    ASSERT_FALSE(glb.empty());
    Model m;
    std::string why;
    ASSERT_TRUE(ImportGlb(glb, m, &why)) << why;

    ASSERT_EQ(m.roots.size(), 1u);
    EXPECT_EQ(m.nodes[m.roots[0]].name, "Figure");
    // Equal counts are asserted before the loop, because it indexes both node lists with the same
    // i.
    ASSERT_EQ(m.nodes.size(), src.nodes.size());
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        EXPECT_EQ(m.NodePath(static_cast<int>(i)), src.NodePath(static_cast<int>(i)));
        EXPECT_NEAR(glm::distance(m.nodes[i].position, src.nodes[i].position), 0, 1e-6);
    }
    const int body = m.FindNode("Body");
    ASSERT_GE(body, 0);
    ASSERT_EQ(m.nodes[body].mesh, 0);
    const Mesh& mesh = *m.meshes[0];
    const Mesh& srcMesh = *src.meshes[0];
    EXPECT_EQ(mesh.vertexCount(), srcMesh.vertexCount());
    ASSERT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.submeshes, srcMesh.submeshes);
    EXPECT_EQ(mesh.triangleCount(), 40u);
    ASSERT_EQ(mesh.boneWeights.size(), srcMesh.boneWeights.size());
    for (size_t i = 0; i < mesh.boneWeights.size(); ++i) {
        EXPECT_EQ(mesh.boneWeights[i].boneIndex, srcMesh.boneWeights[i].boneIndex);
        EXPECT_FLOAT_EQ(mesh.boneWeights[i].weight[1], srcMesh.boneWeights[i].weight[1]);
    }
    ASSERT_EQ(mesh.bindposes.size(), 5u);
    // The indices are joint, column, row: column 3 holds the translation and row 1 is y.
    EXPECT_FLOAT_EQ(mesh.bindposes[3][3][1], -3.0f);  // inverse of a joint standing at y = 3
    ASSERT_EQ(mesh.blendShapeCount(), 1);
    EXPECT_EQ(mesh.GetBlendShapeIndex("smile"), 0);
    EXPECT_FLOAT_EQ(mesh.blendShapes[0].deltaVertices[1].z, 0.1f);
    EXPECT_NEAR(mesh.bounds.max.y, 5.0f, 1e-6);

    // Two materials with shader names and properties by name; the texture survives the PNG trip exactly.
    ASSERT_EQ(m.nodes[body].materials, (std::vector<int>{0, 1}));
    const Material& skin = *m.materials[0];
    const Material& cloth = *m.materials[1];
    EXPECT_EQ(skin.shaderName(), "Tavemo/Body");
    EXPECT_FLOAT_EQ(skin.GetFloat("_Outline"), 0.66f);
    EXPECT_EQ(cloth.shaderName(), "Tavemo/Cloth");
    // The vector comes back whole, with its zero components, and under the same property name.
    EXPECT_EQ(cloth.GetVector("_Tiling"), glm::vec4(2, 2, 0, 0));
    EXPECT_EQ(cloth.GetColor("_SketchColor"), glm::vec4(1));
    ASSERT_TRUE(skin.mainTexture());
    EXPECT_EQ(skin.mainTexture()->width(), 4);
    // PNG is lossless, so the pixels must match byte for byte, not just closely.
    EXPECT_EQ(skin.mainTexture()->pixels(), src.textures[0]->pixels());

    // Skin: joints in order, root bone.
    ASSERT_EQ(m.skins.size(), 1u);
    ASSERT_EQ(m.skins[0].joints.size(), 5u);
    // Bone indices in the vertices point into this list, so a changed order would attach vertices
    // to the wrong joints.
    for (size_t j = 0; j < 5; ++j) EXPECT_EQ(m.nodes[m.skins[0].joints[j]].name, "Bone" + std::to_string(j));
    EXPECT_EQ(m.nodes[m.skins[0].rootBone].name, "Bone0");

    // Clip: rotation curve on the first bone, blend-shape curve in 0..100, the event with its parameters.
    ASSERT_EQ(m.animations.size(), 1u);
    const AnimationClip& clip = *m.animations[0];
    EXPECT_EQ(clip.name, "Wave");
    EXPECT_EQ(clip.wrapMode, WrapMode::Loop);
    EXPECT_FLOAT_EQ(clip.length, 1.0f);
    ASSERT_EQ(clip.transformCurves.size(), 1u);
    // The path starts below the root "Figure", so it resolves from the object that carries the
    // animation.
    EXPECT_EQ(clip.transformCurves[0].path, "Armature/Bone0");
    EXPECT_EQ(clip.transformCurves[0].property, TransformProperty::Rotation);
    ASSERT_EQ(clip.blendShapeCurves.size(), 1u);
    EXPECT_EQ(clip.blendShapeCurves[0].shapeName, "smile");
    // A quarter of the way through the 1 s clip the weight is 25 on the 0 to 100 scale; left on
    // glTF's usual 0 to 1 scale it would read 0.25.
    EXPECT_FLOAT_EQ(SampleBlendShapeCurve(clip.blendShapeCurves[0], 0.25f), 25.0f);
    ASSERT_EQ(clip.events.size(), 1u);
    EXPECT_EQ(clip.events[0].functionName, "OnWave");
    EXPECT_EQ(clip.events[0].stringParameter, "hello");
    EXPECT_FLOAT_EQ(clip.events[0].floatParameter, 1.5f);
    EXPECT_EQ(clip.events[0].intParameter, 7);
}

TEST(Gltf, NodeComponentsAndUnknownShader) {
    Model src = BuildSkinnedFigure({.name = "Fig", .triangles = 4, .bones = 1, .withClip = false});
    // Component data has to pass through as plain JSON, nested fields and references included; it
    // is compared as a whole below.
    src.nodes[0].components = nlohmann::json::parse(
        R"([{"type":"Character","fields":{"index":2,"body":{"ref":5}}},{"type":"Animation","fields":{}}])");
    src.materials[1]->SetShaderName("NoSuch/Shader");
    src.materials[1]->SetFloat("_Keep", 3);
    auto glb = ExportGlb(src);
    Model m;
    LogCapture log;
    ASSERT_TRUE(ImportGlb(glb, m));
    EXPECT_EQ(m.nodes[0].components, src.nodes[0].components);
    // A node without components reads back as JSON null, not as an empty list.
    EXPECT_TRUE(m.nodes[1].components.is_null());
    EXPECT_EQ(m.materials[1]->shaderName(), "NoSuch/Shader");
    EXPECT_FLOAT_EQ(m.materials[1]->GetFloat("_Keep"), 3);
    // There is no shader object for an unknown name, yet the name and the properties survive, so
    // the material isn't lost on import.
    EXPECT_EQ(m.materials[1]->shader(), nullptr);
}

// Every corruption fails with a reason, never a crash or a half-filled model.
TEST(Gltf, CorruptInputFailsCleanly) {
    const auto glb = FigureGlb({.name = "F", .triangles = 8, .bones = 2});
    // The patterns below have no space after the colons, so they depend on the exporter writing
    // compact JSON.
    const std::string json = JsonChunk(glb);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Some edits put digits in front of the existing number: a count of 24 would become 999999924.
    // Others insert an extra first entry into a list, or change the first child from 1 to 0 so
    // that a node names itself.
    std::vector<Case> cases = {
        {"empty", {}},
        {"random bytes", std::vector<uint8_t>(64, 0x5A)},
        {"truncated header", std::vector<uint8_t>(glb.begin(), glb.begin() + 16)},
        {"truncated body", std::vector<uint8_t>(glb.begin(), glb.begin() + glb.size() / 2)},
        {"accessor count too big", WithJson(glb, ReplaceOnce(json, "\"count\":", "\"count\":9999999"))},
        {"buffer view past buffer", WithJson(glb, ReplaceOnce(json, "\"byteLength\":", "\"byteLength\":99999999"))},
        {"child index out of range", WithJson(glb, ReplaceOnce(json, "\"children\":[", "\"children\":[77,"))},
        {"node is its own child", WithJson(glb, ReplaceOnce(json, "\"children\":[1", "\"children\":[0"))},
        {"external buffer uri", WithJson(glb, ReplaceOnce(json, "\"buffers\":[{", "\"buffers\":[{\"uri\":\"../../etc/passwd\","))},
        {"mesh index out of range", WithJson(glb, ReplaceOnce(json, "\"mesh\":0", "\"mesh\":4"))},
        {"joint out of range", WithJson(glb, ReplaceOnce(json, "\"joints\":[", "\"joints\":[99,"))},
        {"material out of range", WithJson(glb, ReplaceOnce(json, "\"material\":0", "\"material\":9"))},
        {"json garbage", WithJson(glb, "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"children\":")},
        // The loader prints extras again, recursively: a deep one would exhaust the stack.
        {"extras nested 100,000 deep",
         WithJson(glb, ReplaceOnce(json, "\"asset\":{", "\"asset\":{\"extras\":" + std::string(100000, '[') + std::string(100000, ']') + ","))},
    };
    for (const auto& c : cases) {
        // A new model and reason for each case: anything found in them afterwards was left by this
        // import.
        Model m;
        std::string why;
        EXPECT_FALSE(ImportGlb(c.bytes, m, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(m.nodes.empty() && m.meshes.empty()) << c.what;
    }
}

TEST(Gltf, IndexOutOfRangeInBinaryChunkIsCaught) {
    // The JSON stays valid here, so the fault can be noticed only by reading the index values
    // themselves.
    Model src = BuildSkinnedFigure({.name = "F", .triangles = 8, .bones = 2, .withClip = false});
    auto glb = ExportGlb(src);
    // Find the index data (uint32 triangles 0,1,2,...) in the BIN chunk and push one index out of range.
    const std::vector<uint8_t> pattern = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    // The pattern is 0, 1, 2 as little-endian 32-bit numbers. The write below goes 4 bytes in and
    // replaces the second index, the 1, with a value far beyond the vertices of an 8-triangle
    // figure.
    auto it = std::search(glb.begin(), glb.end(), pattern.begin(), pattern.end());
    ASSERT_NE(it, glb.end());
    const uint32_t bad = 100000;
    std::memcpy(&*(it + 4), &bad, 4);
    Model m;
    std::string why;
    EXPECT_FALSE(ImportGlb(glb, m, &why));
    // The reason has to mention the index; a refusal for some other cause would not prove this
    // check works.
    EXPECT_NE(why.find("index"), std::string::npos) << why;
}

// glTF's skin skeleton must be a common root of the joints (the validator refuses any other): a root bone
// that is one is written, any other is left out and reads back as the first joint.
TEST(Gltf, SkinSkeletonIsWrittenOnlyWhenItIsACommonRoot) {
    struct Case {
        const char* rootBone;  // node path in the figure
        bool written;
        const char* readBack;
    };
    // A common root must be the first joint itself or stand above it. Bone1 is below Bone0 and
    // Body is on another branch, so neither qualifies and both read back as Bone0.
    const Case cases[] = {
        {"Armature/Bone0", true, "Bone0"},               // the first joint, parent of the others
        {"Armature", true, "Armature"},                  // an ancestor that is no joint
        {"Armature/Bone0/Bone1", false, "Bone0"},        // a joint below the first one
        {"Body", false, "Bone0"},                        // beside the joints
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rootBone);
        Model src = BuildSkinnedFigure({.bones = 3, .withClip = false});
        const int root = src.FindNode(c.rootBone);
        ASSERT_GE(root, 0);
        // Nothing but the root bone changes; the joint list stays as built, so the fallback is
        // Bone0 in each case.
        src.skins[0].rootBone = root;
        const auto glb = ExportGlb(src);
        ASSERT_FALSE(glb.empty());
        const auto doc = nlohmann::json::parse(JsonChunk(glb));
        const auto& skin = doc["skins"][0];
        EXPECT_EQ(skin.contains("skeleton"), c.written) << skin.dump();
        if (c.written) {
            // Comparing with the model's own index also shows that the exporter keeps the node
            // order.
            EXPECT_EQ(skin["skeleton"], root);
        }
        Model back;
        std::string why;
        ASSERT_TRUE(ImportGlb(glb, back, &why)) << why;
        // Even with no skeleton in the file a root bone must be set, and it is used as an index
        // just below.
        ASSERT_GE(back.skins[0].rootBone, 0);
        EXPECT_EQ(back.nodes[back.skins[0].rootBone].name, c.readBack);
    }
}
