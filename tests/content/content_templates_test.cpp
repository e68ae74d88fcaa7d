// The built-in avatar templates against the avatar model's content contract: updater slots, the fields of
// the root components, the shared skeleton and what the clips target.
#include <algorithm>
#include <map>
#include <set>

#include "content/ContentData.h"
#include "platform/assets/ImageCodec.h"

namespace content_test {
namespace {

struct TemplateCase {
    const char* name;
    const char* sex;
    const char* assembler;  // the root's assembly component
    std::vector<std::pair<std::string, std::string>> slots;  // (updater type, part) per slot; "" = empty slot
};

// Slot order for the templates assembled by InitAssembleCharacter and OtherInitAssembleCharacter.
// The female list has 12 slots and the male one 11: eyemakeup and eyelash are female only, beard
// is male only, and the shoe has its own updater type only on the female side.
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
// The index is the part type here, so beard is slot 9 and eyeshape slot 10 for both sexes. The
// female list needs an empty pair at 9 to keep the later slots in place; the male list simply ends
// after eyeshape, as the two types behind it are female only.
const std::vector<std::pair<std::string, std::string>> kMaleByType = {
    {"MeshUpdater", "top"},     {"MeshUpdater", "bottom"},  {"MeshUpdater", "shoe"},
    {"HeadUpdater", "head"},    {"MeshUpdater", "haircut"}, {"MeshUpdater", "eyebrow"},
    {"EyeballUpdater", "eyeball"}, {"MeshUpdater", "glass"}, {"TextureUpdater", "mouth"},
    {"TextureUpdater", "beard"}, {"EyeShapeUpdater", "eyeshape"}};

// The table most tests loop over. A template's assembly component goes with its slot order:
// AssembleCharacter takes the by-type lists, the two Init variants take the others. A new template
// needs a row here to be covered by those loops.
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

// A failed load is recorded without stopping the test, because ASSERT cannot be used in a function
// that returns a value. The caller still gets a model, so tests that index roots or skins first
// assert that the model has content.
platform::Model LoadTemplate(const std::string& name) {
    platform::Model m;
    std::string why;
    EXPECT_TRUE(LoadGlb(ReadAll(ResourcesDir() / "Characters" / (name + ".glb")), m, &why)) << name << ": " << why;
    return m;
}

// The bone names of a skin, in order.
std::vector<std::string> BoneNames(const platform::Model& m, int skin) {
    // Joints are node indexes, so the names come from the node table. The order is kept because
    // vertex weights refer to bones by their position in this list.
    std::vector<std::string> out;
    for (int j : m.skins[skin].joints) out.push_back(m.nodes[j].name);
    return out;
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
        // This has to be fatal: the loop below indexes slots by the expected count.
        ASSERT_EQ(slots.size(), tc.slots.size()) << tc.name << ": number of updater slots";
        std::set<std::string> parts;
        for (size_t i = 0; i < tc.slots.size(); ++i) {
            const auto& [type, part] = tc.slots[i];
            // An empty slot must be present as JSON null; leaving it out would shift the later
            // slots and change the array's size.
            if (type.empty()) {
                EXPECT_TRUE(slots[i].is_null()) << tc.name << " slot " << i << " must be empty";
                continue;
            }
            // A slot holds a reference to a component, not the component itself. It has to resolve
            // before its type and part can be read.
            const Components::Ref* r = comps.Resolve(slots[i]);
            ASSERT_NE(r, nullptr) << tc.name << " slot " << i << " (" << part << ") does not resolve";
            EXPECT_EQ(r->comp.value("type", ""), type) << tc.name << " slot " << i << " (" << part << ")";
            EXPECT_EQ(Components::Fields(r->comp).value("part", ""), part) << tc.name << " slot " << i;
            // insert reports false for a part already seen, so two updaters cannot claim the same
            // part even if each has a valid type.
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
        // at(0) throws when the root has no Character, which gtest reports as a failure of this
        // test.
        const json chr = comps.On(root, "Character").at(0);
        const json f = Components::Fields(chr);
        EXPECT_EQ(f.value("index", -1), 0) << tc.name << ": index";
        EXPECT_TRUE(f["features"].is_array()) << tc.name << ": features";
        // Resolves a Character field to a node index. A failure is only recorded here and the
        // negative index is returned, so hair and body are checked again with a fatal assertion
        // before they are used as indexes.
        auto nodeOf = [&](const char* field) {
            const int n = comps.NodeOf(f[field]);
            EXPECT_GE(n, 0) << tc.name << ": Character." << field << " does not resolve";
            return n;
        };
        // The animation references form a chain: Character.animationPlayer leads to a
        // CharacterAnimationPlayer, whose mBodyAnimation leads to the Animation checked further
        // down. The player is asserted first because that later step dereferences it.
        const Components::Ref* player = comps.Resolve(f["animationPlayer"]);
        ASSERT_NE(player, nullptr) << tc.name << ": animationPlayer";
        EXPECT_EQ(player->comp.value("type", ""), "CharacterAnimationPlayer") << tc.name << ": animationPlayer";
        EXPECT_EQ(m.nodes[nodeOf("characterCenter")].name, "CharacterCenter") << tc.name;
        const int hair = nodeOf("characterHair"), body = nodeOf("body");
        ASSERT_TRUE(hair >= 0 && body >= 0);
        // The hair object is recognised by what it carries, exactly one MeshUpdater whose part is
        // "haircut", and not by its node name.
        ASSERT_EQ(comps.On(hair, "MeshUpdater").size(), 1u) << tc.name << ": characterHair is not the hair object";
        EXPECT_EQ(comps.On(hair, "MeshUpdater")[0]["fields"].value("part", ""), "haircut") << tc.name;
        ASSERT_GE(m.nodes[body].mesh, 0) << tc.name << ": body has no renderer";
        // materials holds indexes into the model's material table. The first one is the body
        // material that the texture and BodyMaterial checks below also use.
        EXPECT_EQ(m.materials[m.nodes[body].materials.at(0)]->shaderName(), "Tavemo/Body") << tc.name << ": body material";
        // The body's default texture is the template's own body texture, named.
        const std::string tex = f["BodyDefultTexture2D"].value("asset", "");
        const auto& bodyMat = *m.materials[m.nodes[body].materials.at(0)];
        ASSERT_TRUE(bodyMat.mainTexture()) << tc.name;
        EXPECT_EQ(bodyMat.mainTexture()->name, tex) << tc.name << ": BodyDefultTexture2D '" << tex << "'";
        {
            const Components::Ref* anim = comps.Resolve(Components::Fields(player->comp)["mBodyAnimation"]);
            ASSERT_NE(anim, nullptr) << tc.name << ": mBodyAnimation";
            EXPECT_EQ(anim->comp.value("type", ""), "Animation") << tc.name;
            // Clip paths are relative to the node that carries the player, so on any other node
            // the same paths would miss their targets.
            EXPECT_EQ(anim->node, m.roots[0]) << tc.name << ": the body's player sits on the root, where clip paths start";
            EXPECT_FALSE(m.animations.empty()) << tc.name << ": no clip for the body's player";
        }
        // Every updater has its part; every reference anywhere resolves.
        for (const auto& [id, r] : comps.byId) {
            const std::string type = r.comp.value("type", "");
            // Updaters are picked by the word "Updater" in their type name, so an updater type
            // named differently would escape this check.
            if (type.find("Updater") != std::string::npos) {
                EXPECT_FALSE(Components::Fields(r.comp).value("part", "").empty()) << tc.name << ": " << type << " without part";
            }
            // Kept in a local because items() refers to the object it walks and does not own it.
            const json fields = Components::Fields(r.comp);
            for (const auto& [k, v] : fields.items()) {
                // A single value is wrapped in an array so that single references and lists of
                // references take the same path. Only this one level is searched; a reference
                // nested deeper inside an object is not looked at.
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
        // The same two facts sit under different field names: AssembleCharacter uses character and
        // _sex, both Init variants use _Character and MysSex.
        const char* charField = std::string(tc.assembler) == "AssembleCharacter" ? "character" : "_Character";
        const char* sexField = std::string(tc.assembler) == "AssembleCharacter" ? "_sex" : "MysSex";
        // The whole JSON value is compared, so the field must be an object with just a "ref" equal
        // to the Character's id.
        EXPECT_EQ(af[charField], json({{"ref", chr["id"]}})) << tc.name << ": " << tc.assembler << "." << charField;
        EXPECT_EQ(af.value(sexField, ""), tc.sex) << tc.name << ": " << tc.assembler << "." << sexField;
        // Only the templates with AssembleCharacter are checked for the body, leg and material
        // fields. They must point at the same body node that the Character names.
        if (std::string(tc.assembler) == "AssembleCharacter") {
            EXPECT_EQ(comps.NodeOf(af["BodyGameObject"]), body) << tc.name << ": BodyGameObject";
            const int leg = comps.NodeOf(af["LegGameObject"]);
            ASSERT_GE(leg, 0) << tc.name << ": LegGameObject";
            EXPECT_EQ(m.nodes[leg].name, "Leg") << tc.name;
            const std::string mat = af["BodyMaterial"].value("asset", "");
            EXPECT_EQ(m.materials[m.nodes[body].materials.at(0)]->name, mat) << tc.name << ": BodyMaterial '" << mat << "' is not the body's";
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
        const int leg = comps.NodeOf(f["leg"]);
        ASSERT_GE(leg, 0) << name << ": leg";
        ASSERT_GE(m.nodes[leg].mesh, 0) << name << ": the leg has no renderer";
        // Model-local mesh references: {"asset": {"mesh": index}}.
        auto meshOf = [&](const char* field) -> std::shared_ptr<platform::Mesh> {
            const json a = f[field].value("asset", json());
            if (!a.is_object() || !a.contains("mesh")) return nullptr;
            const int i = a["mesh"].get<int>();
            return i >= 0 && i < static_cast<int>(m.meshes.size()) ? m.meshes[i] : nullptr;
        };
        const auto normal = meshOf("normalLegMesh"), heel = meshOf("highHeelLegMesh");
        // The two meshes must also differ, otherwise the height comparison at the end would have
        // nothing to tell apart.
        ASSERT_TRUE(normal && heel && normal != heel) << name << ": the leg meshes must ride in the template";
        // Pointers are compared, not geometry: both sides come from the same mesh table, so equal
        // pointers mean the same entry.
        EXPECT_EQ(m.meshes[m.nodes[leg].mesh], normal) << name << ": the leg starts with the normal mesh";
        // The high-heel mesh is never drawn where it rides: its node's skin collapses to nothing.
        for (const auto& n : m.nodes)
            if (n.mesh >= 0 && m.meshes[n.mesh] == heel) {
                ASSERT_GE(n.skin, 0);
                // Walks from the skin's first joint up through its parents until the index turns
                // negative. Scale is inherited, so one zero scale anywhere on that chain shrinks
                // the joint, and what hangs on it, to a point.
                int j = m.skins[n.skin].joints[0];
                bool collapsed = false;
                for (; j >= 0; j = m.nodes[j].parent) collapsed |= m.nodes[j].scale == glm::vec3(0);
                EXPECT_TRUE(collapsed) << name << ": the high-heel leg would show";
            }
        // A skinned mesh needs one bind pose per bone, so equal counts are needed for the two
        // meshes to take turns on the same leg skin.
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
    // The first skin of FemaleCharacter is the yardstick for every template, itself included.
    const auto bones = BoneNames(ref, 0);
    // 17 bones means indexes 0 to 16. The bone sets in the layer tests, such as {13, 16}, are
    // positions in this list, so a changed count or order calls for changing them as well.
    ASSERT_EQ(bones.size(), 17u);
    EXPECT_EQ(bones.front(), "Hips");
    const std::vector<glm::mat4> bind = SharedBindPoses(ref);
    ASSERT_EQ(bind.size(), bones.size());
    for (const TemplateCase& tc : Templates()) {
        const platform::Model m = LoadTemplate(tc.name);
        ASSERT_FALSE(m.skins.empty());
        // Order counts as well as content: with the same names in another order, a mesh's bone
        // indexes would pull on the wrong bones.
        EXPECT_EQ(BoneNames(m, 0), bones) << tc.name;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            const auto& n = m.nodes[i];
            // Nodes without a mesh and meshes bound to another skin are left out; only skin 0 is
            // the shared skeleton.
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
        // The eye model is found by position, not by name: it is the first child of the node that
        // carries the EyeShapeUpdater.
        const int model = node.children[0];
        const auto anims = comps.On(model, "Animation");
        ASSERT_EQ(anims.size(), 1u) << name << ": the eye model's root needs an animation player";
        // Its clip is a built-in resource (the clip's paths start at the eye model).
        const std::string clip = Components::Fields(anims[0])["clip"].value("asset", "");
        platform::Model cm;
        ASSERT_TRUE(LoadGlb(ReadAll(ResourcesDir() / (clip + ".glb")), cm, nullptr)) << name << ": clip '" << clip << "'";
        ASSERT_FALSE(cm.animations.empty());
        // Each curve path is compared with the names of the model's direct children. A path that
        // leads further down does not match, nor does one that starts with the eye model itself.
        for (const auto& c : cm.animations[0]->transformCurves) {
            bool found = false;
            for (int ch : m.nodes[model].children) found |= m.nodes[ch].name == c.path;
            EXPECT_TRUE(found) << name << ": eye clip path " << c.path << " is not below the eye model";
        }
        // Below the eye model: a mesh on the eye shader and an eyelash mesh on the transparent shader.
        std::set<std::string> shaders;
        // Depth-first walk with an explicit stack, starting with the model node so that its own
        // materials count too. The set drops repeats, as only the presence of a shader matters.
        std::vector<int> stack = {model};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            for (int c : m.nodes[n].children) stack.push_back(c);
            for (int mi : m.nodes[n].materials) shaders.insert(m.materials[mi]->shaderName());
        }
        // Either spelling of the eye shader's name is accepted.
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
    // Stays at zero when no edge crosses the band, which the callers read as "nothing there".
    glm::vec2 e(0);
    // Looks only at the first bone slot of the vertex. Restricting both surfaces to the same bones
    // keeps other parts at the same height, such as arms beside the torso, out of the measurement.
    auto onBones = [&](uint32_t v) { return bones.count(mesh.boneWeights[v].boneIndex[0]) > 0; };
    for (const auto& tris : mesh.submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                // k pairs the corners 0-1, 1-2 and 2-0, so each triangle's three edges are
                // visited. An edge shared by two triangles is measured twice, which does not
                // change a maximum.
                const uint32_t a = tris[t + k], b = tris[t + (k + 1) % 3];
                if (!onBones(a) || !onBones(b)) continue;
                const glm::vec3 pa = mesh.vertices[a], pb = mesh.vertices[b];
                // Nine heights, both ends included: for 0.36 to 0.48 the step is 0.015.
                for (int i = 0; i <= 8; ++i) {
                    const float y = y0 + (y1 - y0) * i / 8;
                    // A positive product means both ends lie on the same side of the height, so
                    // there is no crossing; an end exactly on it gives zero and is kept. Level
                    // edges are skipped because the next line divides by the height difference.
                    if ((pa.y - y) * (pb.y - y) > 0 || pa.y == pb.y) continue;
                    // For example, with ends at 0.40 and 0.50 and a height of 0.42 the factor is
                    // 0.2, a fifth of the way from pa to pb.
                    const glm::vec3 p = glm::mix(pa, pb, (y - pa.y) / (pb.y - pa.y));
                    // Absolute values fold left and right, and front and back, into one number
                    // each. The result's y component therefore holds a depth along z, not a
                    // height.
                    e = glm::max(e, glm::vec2(std::abs(p.x), std::abs(p.z)));
                }
            }
    return e;
}
// The same measurement by node name. A node that is missing or has no mesh gives zero, so it shows
// up as a failed comparison in the caller.
glm::vec2 Extent(const platform::Model& m, const std::string& node, float y0, float y1, const std::set<int>& bones) {
    const int n = FindNodeNamed(m, node);
    if (n < 0 || m.nodes[n].mesh < 0) return glm::vec2(0);
    return Extent(*m.meshes[m.nodes[n].mesh], y0, y1, bones);
}
// Returns 10 if no vertex rides mainly on one of the bones.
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
    // Positions in the shared skeleton's bone list, whose first entry is Hips.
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
            // Fatal because an inner extent of zero would let nearly any outer layer pass the two
            // comparisons below.
            ASSERT_GT(in.x, 0) << tc.name << ": " << l.inner << " has nothing between " << l.y0 << " and " << l.y1;
            EXPECT_GT(out.x, in.x) << tc.name << ": " << l.inner << " pokes through " << l.outer << " sideways";
            EXPECT_GT(out.y, in.y) << tc.name << ": " << l.inner << " pokes through " << l.outer << " front or back";
        }
        // The hem ends above the lower edge of the waistband, so no shirt shows under it.
        auto lowest = [&](const char* node) { return Lowest(*m.meshes[m.nodes[FindNodeNamed(m, node)].mesh], torso); };
        // The band comparison says nothing about where the top ends, so its lowest torso vertex
        // must also lie more than 0.01 above that of the bottoms.
        EXPECT_GT(lowest("Top"), lowest("Bottom") + 0.01f) << tc.name << ": the top hangs out under the bottoms";
        // Shoes stand on the ground.
        const int shoe = FindNodeNamed(m, "Shoe");
        ASSERT_GE(shoe, 0);
        // All shoe vertices count here, whatever bone they ride on. The tolerance works both ways:
        // a sole at 0.01 floats and one at -0.01 sinks, and both fail.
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
        // The file name doubles as the item's name and as the stem of the model inside: a pack
        // called "x" must hold "x.glb".
        const std::string name = f.path().filename().string();
        std::string error;
        auto zip = platform::ZipArchive::OpenFile(f.path(), &error);
        std::vector<uint8_t> glb;
        platform::Model m;
        // The steps run left to right and stop at the first failure, so a pack that did not open
        // is not read. The failure is recorded and the loop goes on with the next pack.
        EXPECT_TRUE(zip && zip->Read(name + ".glb", glb) && LoadGlb(glb, m, &error)) << name << ": " << error;
        // A later mesh node overwrites an earlier one, so a pack counts with one mesh; a model
        // without a mesh node adds no entry.
        for (const auto& n : m.nodes)
            if (n.mesh >= 0) out[name] = m.meshes[n.mesh];
    }
    return out;
}

TEST(ContentTemplates, EveryTopFitsEveryBottomOfItsSex) {
    const std::set<int> torso = {0, 1, 2};
    for (const char* sex : {"female", "male"}) {
        const auto tops = GarmentMeshes(sex, "top"), bottoms = GarmentMeshes(sex, "bottom");
        // At least three of each, so that an empty or nearly empty folder cannot pass with few or
        // no pairs compared.
        ASSERT_GE(tops.size(), 3u);
        ASSERT_GE(bottoms.size(), 3u);
        for (const auto& [topName, top] : tops)
            for (const auto& [bottomName, bottom] : bottoms) {
                // The band, bones and 0.01 margin match those for Top and Bottom in the template
                // layer test. Every pair is tried because the user can combine garments freely;
                // with three tops and three bottoms that makes nine pairs.
                const glm::vec2 in = Extent(*top, 0.36f, 0.48f, torso), out = Extent(*bottom, 0.36f, 0.48f, torso);
                EXPECT_GT(out.x, in.x) << topName << " pokes through " << bottomName << " sideways";
                EXPECT_GT(out.y, in.y) << topName << " pokes through " << bottomName << " front or back";
                EXPECT_GT(Lowest(*top, torso), Lowest(*bottom, torso) + 0.01f) << topName << " hangs out under " << bottomName;
            }
    }
}

// The garment meshes of the suits of a sex, by part ("top", "bottom", "shoe") and garment name.
std::map<std::string, std::map<std::string, std::shared_ptr<platform::Mesh>>> SuitGarmentMeshes(const std::string& sex) {
    std::map<std::string, std::map<std::string, std::shared_ptr<platform::Mesh>>> out;
    for (const auto& f : fs::directory_iterator(ContentDir() / "suits" / sex)) {
        std::string error;
        auto zip = platform::ZipArchive::OpenFile(f.path(), &error);
        EXPECT_TRUE(zip) << f.path() << ": " << error;
        if (!zip) continue;
        for (const auto& z : zip->Entries()) {
            // The part is read from the entry's name, and the first matching word decides. Entries
            // with none of the three words are not garments of interest and are skipped.
            const char* part = z.name.find("bottoms") != std::string::npos ? "bottom"
                               : z.name.find("shoes") != std::string::npos  ? "shoe"
                               : z.name.find("tops") != std::string::npos   ? "top"
                                                                            : nullptr;
            if (!part) continue;
            std::vector<uint8_t> bytes, glb;
            platform::Model m;
            // A suit is a zip of zips: each garment entry is itself an archive, opened from
            // memory, that holds a model named after the entry. If reading fails, inner stays null
            // and the check below stops there.
            auto inner = zip->Read(z.name, bytes) ? platform::ZipArchive::OpenMemory(bytes) : nullptr;
            EXPECT_TRUE(inner && inner->Read(z.name + ".glb", glb) && LoadGlb(glb, m, &error)) << z.name << ": " << error;
            for (const auto& n : m.nodes)
                if (n.mesh >= 0) out[part][z.name] = m.meshes[n.mesh];
        }
    }
    return out;
}

TEST(ContentTemplates, HeaviestAvatarOfEachSexStaysUnderTheTriangleBudget) {
    // The template's node of each mesh part and the part type of the items that replace its mesh.
    const std::pair<const char*, const char*> kParts[] = {{"Top", "top"},   {"Bottom", "bottom"},  {"Shoe", "shoe"},
                                                          {"Head", "head"}, {"Hair", "haircut"},   {"Eyebrow", "eyebrow"},
                                                          {"Glasses", "glass"}};
    for (const auto& [name, sex] : std::vector<std::pair<std::string, std::string>>{{"FemaleCharacter", "female"}, {"MaleCharacter", "male"}}) {
        const platform::Model m = LoadTemplate(name);
        // Starts from the whole template and then swaps each listed part for its heaviest item. If
        // the template has 10000 triangles, a Top of 800 and a heaviest top of 1500, the sum
        // becomes 10700.
        size_t tris = 0;
        for (const auto& n : m.nodes)
            if (n.mesh >= 0) tris += m.meshes[n.mesh]->triangleCount();
        const auto suits = SuitGarmentMeshes(sex);
        std::string worn;
        for (const auto& [node, part] : kParts) {
            // The part's renderer node (the head bone shares the head's name).
            auto it = std::find_if(m.nodes.begin(), m.nodes.end(), [&](const auto& n) { return n.name == node && n.mesh >= 0; });
            ASSERT_NE(it, m.nodes.end()) << name << ": no " << node << " mesh";
            // The sum is unsigned but cannot wrap here, because this node's triangles were added
            // in the loop above.
            tris -= m.meshes[it->mesh]->triangleCount();
            auto items = GarmentMeshes(sex, part);
            // insert keeps existing keys, so if a suit garment shares its name with a pack item,
            // the pack's mesh is the one compared.
            if (suits.count(part)) items.insert(suits.at(part).begin(), suits.at(part).end());
            // max_element on an empty map returns end(), which must not be dereferenced.
            ASSERT_FALSE(items.empty()) << sex << " " << part;
            auto heaviest = std::max_element(items.begin(), items.end(), [](const auto& a, const auto& b) {
                return a.second->triangleCount() < b.second->triangleCount();
            });
            tris += heaviest->second->triangleCount();
            // Collected only for the failure message, to show which combination broke the budget.
            worn += " " + heaviest->first;
        }
        EXPECT_LT(tris, 20000u) << sex << " avatar wearing" << worn;
    }
}

TEST(ContentTemplates, WholeAvatarStaysUnderTheTriangleBudget) {
    for (const TemplateCase& tc : Templates()) {
        const platform::Model m = LoadTemplate(tc.name);
        size_t tris = 0;
        // Counts per node, so a mesh used by two nodes counts twice, and a mesh that is present
        // but collapsed by its skin counts too.
        for (const auto& n : m.nodes)
            if (n.mesh >= 0) tris += m.meshes[n.mesh]->triangleCount();
        EXPECT_LT(tris, 20000u) << tc.name;
        // The lower bound catches a template that loads but has lost most of its meshes, which the
        // upper bound alone would accept.
        EXPECT_GT(tris, 2000u) << tc.name << ": suspiciously little geometry";
    }
}

}  // namespace
}  // namespace content_test
