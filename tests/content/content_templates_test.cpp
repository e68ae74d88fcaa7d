// The built-in avatar templates against the avatar model's content contract: updater slots, the fields of
// the root components, the shared skeleton and what the clips target.
#include <algorithm>
#include <map>
#include <set>

#include "content/ContentData.h"

namespace content_test {
namespace {

struct TemplateCase {
    const char* name;
    const char* sex;
    const char* assembler;  // the root's assembly component
    std::vector<std::pair<std::string, std::string>> slots;  // (updater type, part) per slot; "" = empty slot
};

const std::vector<std::pair<std::string, std::string>> kFemaleSlots = {
    {"MeshUpdater", "bottom"},     {"FemaleShoeUpdater", "shoe"}, {"MeshUpdater", "top"},
    {"MeshUpdater", "eyebrow"},    {"EyeballUpdater", "eyeball"}, {"MeshUpdater", "haircut"},
    {"HeadUpdater", "head"},       {"TextureUpdater", "mouth"},   {"EyeShapeUpdater", "eyeshape"},
    {"EyeMakeupUpdater", "eyemakeup"}, {"EyelashUpdater", "eyelash"}, {"MeshUpdater", "glass"}};
const std::vector<std::pair<std::string, std::string>> kMaleSlots = {
    {"MeshUpdater", "bottom"},  {"MeshUpdater", "shoe"},       {"MeshUpdater", "top"},
    {"MeshUpdater", "eyebrow"}, {"EyeballUpdater", "eyeball"}, {"MeshUpdater", "haircut"},
    {"HeadUpdater", "head"},    {"TextureUpdater", "mouth"},   {"EyeShapeUpdater", "eyeshape"},
    {"TextureUpdater", "beard"}, {"MeshUpdater", "glass"}};
// Part-type order for the direct loader: top, bottom, shoe, head, haircut, eyebrow, eyeball, glass, mouth,
// beard, eyeshape, eyemakeup, eyelash.
const std::vector<std::pair<std::string, std::string>> kFemaleByType = {
    {"MeshUpdater", "top"},     {"MeshUpdater", "bottom"},     {"FemaleShoeUpdater", "shoe"},
    {"HeadUpdater", "head"},    {"MeshUpdater", "haircut"},    {"MeshUpdater", "eyebrow"},
    {"EyeballUpdater", "eyeball"}, {"MeshUpdater", "glass"},   {"TextureUpdater", "mouth"},
    {"", ""},                   {"EyeShapeUpdater", "eyeshape"}, {"EyeMakeupUpdater", "eyemakeup"},
    {"EyelashUpdater", "eyelash"}};
const std::vector<std::pair<std::string, std::string>> kMaleByType = {
    {"MeshUpdater", "top"},     {"MeshUpdater", "bottom"},  {"MeshUpdater", "shoe"},
    {"HeadUpdater", "head"},    {"MeshUpdater", "haircut"}, {"MeshUpdater", "eyebrow"},
    {"EyeballUpdater", "eyeball"}, {"MeshUpdater", "glass"}, {"TextureUpdater", "mouth"},
    {"TextureUpdater", "beard"}, {"EyeShapeUpdater", "eyeshape"}};

const std::vector<TemplateCase>& Templates() {
    static const std::vector<TemplateCase> t = {
        {"FemaleCharacter", "female", "InitAssembleCharacter", kFemaleSlots},
        {"MaleCharacter", "male", "InitAssembleCharacter", kMaleSlots},
        {"OtherFemaleCharacter", "female", "OtherInitAssembleCharacter", kFemaleSlots},
        {"OtherMaleCharacter", "male", "OtherInitAssembleCharacter", kMaleSlots},
        {"FemaleNormalCharacter", "female", "AssembleCharacter", kFemaleByType},
        {"MaleNormalCharacter", "male", "AssembleCharacter", kMaleByType},
        {"FemalePhotoCharacter", "female", "AssembleCharacter", kFemaleByType},
        {"MalePhotoCharacter", "male", "AssembleCharacter", kMaleByType},
        {"FemaleMemojiCharacter", "female", "AssembleCharacter", kFemaleByType},
        {"MaleMemojiCharacter", "male", "AssembleCharacter", kMaleByType},
    };
    return t;
}

platform::Model LoadTemplate(const std::string& name) {
    platform::Model m;
    std::string why;
    EXPECT_TRUE(LoadGlb(ReadAll(ResourcesDir() / "Characters" / (name + ".glb")), m, &why)) << name << ": " << why;
    return m;
}

// The bone names of a skin, in order.
std::vector<std::string> BoneNames(const platform::Model& m, int skin) {
    std::vector<std::string> out;
    for (int j : m.skins[skin].joints) out.push_back(m.nodes[j].name);
    return out;
}

bool SameMatrices(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (std::abs(a[i][c][r] - b[i][c][r]) > 1e-5f) return false;
    return true;
}

TEST(ContentTemplates, UpdaterSlotsFollowTheirFamilysOrder) {
    for (const TemplateCase& tc : Templates()) {
        SCOPED_TRACE(tc.name);
        const platform::Model m = LoadTemplate(tc.name);
        ASSERT_FALSE(m.nodes.empty());
        const Components comps(m);
        const auto chars = comps.On(m.roots[0], "Character");
        ASSERT_EQ(chars.size(), 1u) << tc.name << ": the root must carry one Character";
        const json slots = Components::Fields(chars[0])["featureUpdaters"];
        ASSERT_TRUE(slots.is_array()) << tc.name << ": featureUpdaters";
        ASSERT_EQ(slots.size(), tc.slots.size()) << tc.name << ": number of updater slots";
        std::set<std::string> parts;
        for (size_t i = 0; i < tc.slots.size(); ++i) {
            const auto& [type, part] = tc.slots[i];
            if (type.empty()) {
                EXPECT_TRUE(slots[i].is_null()) << tc.name << " slot " << i << " must be empty";
                continue;
            }
            const Components::Ref* r = comps.Resolve(slots[i]);
            ASSERT_NE(r, nullptr) << tc.name << " slot " << i << " (" << part << ") does not resolve";
            EXPECT_EQ(r->comp.value("type", ""), type) << tc.name << " slot " << i << " (" << part << ")";
            EXPECT_EQ(Components::Fields(r->comp).value("part", ""), part) << tc.name << " slot " << i;
            EXPECT_TRUE(parts.insert(part).second) << tc.name << ": part " << part << " occurs twice";
        }
    }
}

TEST(ContentTemplates, RootComponentsHaveTheirFieldsSet) {
    for (const TemplateCase& tc : Templates()) {
        SCOPED_TRACE(tc.name);
        const platform::Model m = LoadTemplate(tc.name);
        ASSERT_FALSE(m.nodes.empty());
        const Components comps(m);
        const int root = m.roots[0];
        const json chr = comps.On(root, "Character").at(0);
        const json f = Components::Fields(chr);
        EXPECT_EQ(f.value("index", -1), 0) << tc.name << ": index";
        EXPECT_TRUE(f["features"].is_array()) << tc.name << ": features";
        auto expectRef = [&](const char* field, const char* type) -> const Components::Ref* {
            const Components::Ref* r = comps.Resolve(f[field]);
            EXPECT_NE(r, nullptr) << tc.name << ": Character." << field << " does not resolve";
            if (r) { EXPECT_EQ(r->comp.value("type", ""), type) << tc.name << ": Character." << field; }
            return r;
        };
        const auto* player = expectRef("animationPlayer", "CharacterAnimationPlayer");
        expectRef("characterCenter", "Transform");
        const auto* hair = expectRef("characterHair", "Transform");
        const auto* body = expectRef("body", "SkinnedMeshRenderer");
        if (hair) { EXPECT_EQ(comps.On(hair->node, "MeshUpdater").at(0)["fields"].value("part", ""), "haircut")
                      << tc.name << ": characterHair is not the hair object"; }
        if (body) {
            const auto& n = m.nodes[body->node];
            ASSERT_FALSE(n.materials.empty());
            EXPECT_EQ(m.materials[n.materials[0]]->shaderName(), "Tavemo/Body") << tc.name << ": body material";
        }
        // The body's default texture names a texture of the template.
        const std::string tex = f["BodyDefultTexture2D"].value("asset", "");
        EXPECT_TRUE(std::any_of(m.textures.begin(), m.textures.end(), [&](const auto& t) { return t->name == tex; }))
            << tc.name << ": BodyDefultTexture2D '" << tex << "' is not in the template";
        if (player) {
            const Components::Ref* anim = comps.Resolve(Components::Fields(player->comp)["mBodyAnimation"]);
            ASSERT_NE(anim, nullptr) << tc.name << ": mBodyAnimation";
            EXPECT_EQ(anim->node, player->node) << tc.name << ": the body animation sits beside the player";
            const std::string clip = Components::Fields(anim->comp)["clip"].value("asset", "");
            EXPECT_TRUE(std::any_of(m.animations.begin(), m.animations.end(), [&](const auto& a) { return a->name == clip; }))
                << tc.name << ": body clip '" << clip << "'";
        }
        // Every updater has its part; every reference anywhere resolves.
        for (const auto& [id, r] : comps.byId) {
            const std::string type = r.comp.value("type", "");
            if (type.find("Updater") != std::string::npos) {
                EXPECT_FALSE(Components::Fields(r.comp).value("part", "").empty()) << tc.name << ": " << type << " without part";
            }
            const json fields = Components::Fields(r.comp);
            for (const auto& [k, v] : fields.items()) {
                const json list = v.is_array() ? v : json::array({v});
                for (const auto& e : list)
                    if (e.is_object() && e.contains("ref")) {
                        EXPECT_NE(comps.Resolve(e), nullptr) << tc.name << ": " << type << "." << k << " " << e.dump();
                    }
            }
        }
        // The assembly component binds this template's Character and sex.
        const auto asm_ = comps.On(root, tc.assembler);
        ASSERT_EQ(asm_.size(), 1u) << tc.name << ": " << tc.assembler;
        const json af = Components::Fields(asm_[0]);
        const char* charField = std::string(tc.assembler) == "AssembleCharacter" ? "character" : "_Character";
        const char* sexField = std::string(tc.assembler) == "AssembleCharacter" ? "_sex" : "MysSex";
        EXPECT_EQ(af[charField], json({{"ref", chr["id"]}})) << tc.name << ": " << tc.assembler << "." << charField;
        EXPECT_EQ(af.value(sexField, ""), tc.sex) << tc.name << ": " << tc.assembler << "." << sexField;
        if (std::string(tc.assembler) == "AssembleCharacter") {
            for (const char* go : {"BodyGameObject", "LegGameObject"}) EXPECT_NE(comps.Resolve(af[go]), nullptr) << tc.name << ": " << go;
            const std::string mat = af["BodyMaterial"].value("asset", "");
            EXPECT_TRUE(std::any_of(m.materials.begin(), m.materials.end(),
                                    [&](const auto& x) { return x->name == mat && x->shaderName() == "Tavemo/Body"; }))
                << tc.name << ": BodyMaterial '" << mat << "'";
        }
    }
}

TEST(ContentTemplates, FemaleShoeUpdaterHoldsBothLegMeshes) {
    for (const char* name : {"FemaleCharacter", "OtherFemaleCharacter", "FemaleNormalCharacter"}) {
        const platform::Model m = LoadTemplate(name);
        const Components comps(m);
        const Components::Ref* shoe = comps.First("FemaleShoeUpdater");
        ASSERT_NE(shoe, nullptr) << name;
        const json f = Components::Fields(shoe->comp);
        const Components::Ref* leg = comps.Resolve(f["leg"]);
        ASSERT_NE(leg, nullptr) << name << ": leg";
        EXPECT_EQ(leg->comp.value("type", ""), "SkinnedMeshRenderer") << name;
        std::shared_ptr<platform::Mesh> normal, heel;
        for (const auto& mesh : m.meshes) {
            if (mesh->name == f["normalLegMesh"].value("asset", "")) normal = mesh;
            if (mesh->name == f["highHeelLegMesh"].value("asset", "")) heel = mesh;
        }
        ASSERT_TRUE(normal && heel) << name << ": the leg meshes must ride in the template";
        EXPECT_EQ(m.meshes[m.nodes[leg->node].mesh], normal) << name << ": the leg starts with the normal mesh";
        EXPECT_EQ(normal->bindposes.size(), heel->bindposes.size()) << name;
        // The high-heel foot stands on its toes: its heel is raised above the normal one.
        auto heelHeight = [](const platform::Mesh& mesh) {
            float y = 1;
            for (const auto& v : mesh.vertices)
                if (v.z < 0.0f && v.y < y) y = v.y;
            return y;
        };
        EXPECT_GT(heelHeight(*heel), heelHeight(*normal) + 0.01f) << name;
    }
}

TEST(ContentTemplates, EveryMeshOfEveryTemplateUsesTheSharedSkeleton) {
    const platform::Model ref = LoadTemplate("FemaleCharacter");
    ASSERT_FALSE(ref.skins.empty());
    const auto bones = BoneNames(ref, 0);
    ASSERT_EQ(bones.size(), 17u);
    EXPECT_EQ(bones.front(), "Hips");
    std::vector<glm::mat4> bind;
    for (const auto& n : ref.nodes)
        if (n.skin == 0 && n.mesh >= 0) {
            bind = ref.meshes[n.mesh]->bindposes;
            break;
        }
    ASSERT_EQ(bind.size(), bones.size());
    for (const TemplateCase& tc : Templates()) {
        const platform::Model m = LoadTemplate(tc.name);
        ASSERT_FALSE(m.skins.empty());
        EXPECT_EQ(BoneNames(m, 0), bones) << tc.name;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            const auto& n = m.nodes[i];
            if (n.mesh < 0 || n.skin != 0) continue;
            EXPECT_TRUE(SameMatrices(m.meshes[n.mesh]->bindposes, bind)) << tc.name << ": bind poses of " << n.name;
        }
    }
}

TEST(ContentTemplates, EyeObjectHoldsTheDefaultEyeModelFirst) {
    for (const auto& [name, sex] : std::vector<std::pair<std::string, std::string>>{{"FemaleCharacter", "female"}, {"MaleCharacter", "male"}}) {
        const platform::Model m = LoadTemplate(name);
        const Components comps(m);
        const Components::Ref* eye = comps.First("EyeShapeUpdater");
        ASSERT_NE(eye, nullptr) << name;
        const auto& node = m.nodes[eye->node];
        ASSERT_FALSE(node.children.empty()) << name << ": no eye model under the eye object";
        const int model = node.children[0];
        const auto anims = comps.On(model, "Animation");
        ASSERT_EQ(anims.size(), 1u) << name << ": the eye model's root needs an animation player";
        EXPECT_FALSE(Components::Fields(anims[0])["clip"].value("asset", "").empty()) << name;
        // Below the eye model: a mesh on the eye shader and an eyelash mesh on the transparent shader.
        std::set<std::string> shaders;
        std::vector<int> stack = {model};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            for (int c : m.nodes[n].children) stack.push_back(c);
            for (int mi : m.nodes[n].materials) shaders.insert(m.materials[mi]->shaderName());
        }
        EXPECT_TRUE(shaders.count("Tavemo/Eye") || shaders.count("Tavimo/Eye")) << name;
        EXPECT_TRUE(shaders.count("Unlit/Transparent")) << name;
        // The make-up and eyelash updaters share the eye object (female only).
        EXPECT_EQ(comps.On(eye->node, "EyeMakeupUpdater").size(), sex == "female" ? 1u : 0u) << name;
        EXPECT_EQ(comps.On(eye->node, "EyelashUpdater").size(), sex == "female" ? 1u : 0u) << name;
    }
}

// Widest |x| and |z| of a node's surface between two heights (rest pose, avatar space), from the points where
// its triangle edges cross sample heights; only edges whose ends both ride mostly on one of `bones`.
glm::vec2 Extent(const platform::Mesh& mesh, float y0, float y1, const std::set<int>& bones) {
    glm::vec2 e(0);
    auto onBones = [&](uint32_t v) { return bones.count(mesh.boneWeights[v].boneIndex[0]) > 0; };
    for (const auto& tris : mesh.submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = tris[t + k], b = tris[t + (k + 1) % 3];
                if (!onBones(a) || !onBones(b)) continue;
                const glm::vec3 pa = mesh.vertices[a], pb = mesh.vertices[b];
                for (int i = 0; i <= 8; ++i) {
                    const float y = y0 + (y1 - y0) * i / 8;
                    if ((pa.y - y) * (pb.y - y) > 0 || pa.y == pb.y) continue;
                    const glm::vec3 p = glm::mix(pa, pb, (y - pa.y) / (pb.y - pa.y));
                    e = glm::max(e, glm::vec2(std::abs(p.x), std::abs(p.z)));
                }
            }
    return e;
}
glm::vec2 Extent(const platform::Model& m, const std::string& node, float y0, float y1, const std::set<int>& bones) {
    const int n = FindNodeNamed(m, node);
    if (n < 0 || m.nodes[n].mesh < 0) return glm::vec2(0);
    return Extent(*m.meshes[m.nodes[n].mesh], y0, y1, bones);
}
float Lowest(const platform::Mesh& mesh, const std::set<int>& bones) {
    float y = 10;
    for (size_t v = 0; v < mesh.vertices.size(); ++v)
        if (bones.count(mesh.boneWeights[v].boneIndex[0])) y = std::min(y, mesh.vertices[v].y);
    return y;
}

TEST(ContentTemplates, LayersSitInsideEachOtherWithoutPokingThrough) {
    struct Layer {
        const char* inner;
        const char* outer;
        float y0, y1;          // the band where the outer layer must cover the inner one
        std::set<int> bones;   // the skeleton's bones the compared surfaces ride on
    };
    const std::set<int> torso = {0, 1, 2}, feet = {13, 16};
    const Layer layers[] = {
        {"Top", "Bottom", 0.36f, 0.48f, torso},   // the hem is tucked into the waistband
        {"Body", "Top", 0.50f, 0.62f, torso},     // the shirt covers the chest
        {"Body", "Bottom", 0.41f, 0.46f, torso},  // the waistband covers the hips
        {"Leg", "Shoe", 0.0f, 0.03f, feet},       // the shoe covers the foot
    };
    for (const TemplateCase& tc : Templates()) {
        const platform::Model m = LoadTemplate(tc.name);
        for (const Layer& l : layers) {
            const glm::vec2 in = Extent(m, l.inner, l.y0, l.y1, l.bones), out = Extent(m, l.outer, l.y0, l.y1, l.bones);
            ASSERT_GT(in.x, 0) << tc.name << ": " << l.inner << " has nothing between " << l.y0 << " and " << l.y1;
            EXPECT_GT(out.x, in.x) << tc.name << ": " << l.inner << " pokes through " << l.outer << " sideways";
            EXPECT_GT(out.y, in.y) << tc.name << ": " << l.inner << " pokes through " << l.outer << " front or back";
        }
        // The hem ends above the lower edge of the waistband, so no shirt shows under it.
        auto lowest = [&](const char* node) { return Lowest(*m.meshes[m.nodes[FindNodeNamed(m, node)].mesh], torso); };
        EXPECT_GT(lowest("Top"), lowest("Bottom") + 0.01f) << tc.name << ": the top hangs out under the bottoms";
        // Shoes stand on the ground.
        const int shoe = FindNodeNamed(m, "Shoe");
        ASSERT_GE(shoe, 0);
        float ground = 1;
        for (const auto& v : m.meshes[m.nodes[shoe].mesh]->vertices) ground = std::min(ground, v.y);
        EXPECT_NEAR(ground, 0.0f, 0.006f) << tc.name << ": shoes do not stand on the ground";
    }
}

// The mesh of every garment pack of a part and sex, by item name.
std::map<std::string, std::shared_ptr<platform::Mesh>> GarmentMeshes(const std::string& sex, const std::string& part) {
    std::map<std::string, std::shared_ptr<platform::Mesh>> out;
    const fs::path dir = ContentDir() / "packs" / sex / part;
    for (const auto& f : fs::directory_iterator(dir)) {
        const std::string name = f.path().filename().string();
        std::string error;
        auto zip = platform::ZipArchive::OpenFile(f.path(), &error);
        std::vector<uint8_t> glb;
        platform::Model m;
        EXPECT_TRUE(zip && zip->Read(name + ".glb", glb) && LoadGlb(glb, m, &error)) << name << ": " << error;
        for (const auto& n : m.nodes)
            if (n.mesh >= 0) out[name] = m.meshes[n.mesh];
    }
    return out;
}

TEST(ContentTemplates, EveryTopFitsEveryBottomOfItsSex) {
    const std::set<int> torso = {0, 1, 2};
    for (const char* sex : {"female", "male"}) {
        const auto tops = GarmentMeshes(sex, "top"), bottoms = GarmentMeshes(sex, "bottom");
        ASSERT_GE(tops.size(), 3u);
        ASSERT_GE(bottoms.size(), 3u);
        for (const auto& [topName, top] : tops)
            for (const auto& [bottomName, bottom] : bottoms) {
                const glm::vec2 in = Extent(*top, 0.36f, 0.48f, torso), out = Extent(*bottom, 0.36f, 0.48f, torso);
                EXPECT_GT(out.x, in.x) << topName << " pokes through " << bottomName << " sideways";
                EXPECT_GT(out.y, in.y) << topName << " pokes through " << bottomName << " front or back";
                EXPECT_GT(Lowest(*top, torso), Lowest(*bottom, torso) + 0.01f) << topName << " hangs out under " << bottomName;
            }
    }
}

TEST(ContentTemplates, WholeAvatarStaysUnderTheTriangleBudget) {
    for (const TemplateCase& tc : Templates()) {
        const platform::Model m = LoadTemplate(tc.name);
        size_t tris = 0;
        for (const auto& n : m.nodes)
            if (n.mesh >= 0) tris += m.meshes[n.mesh]->triangleCount();
        EXPECT_LT(tris, 20000u) << tc.name;
        EXPECT_GT(tris, 2000u) << tc.name << ": suspiciously little geometry";
    }
}

}  // namespace
}  // namespace content_test
