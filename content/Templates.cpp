/*
 * Builds three kinds of model in memory: an avatar with its default parts, a rig that places two
 * avatars side by side, and a scenario scene with or without a recording stage. Each builder fills
 * a local Doc, whose Model gathers nodes, meshes, materials, textures, skins and clips in lists
 * that refer to one another by index. Behaviour is attached as JSON components that name a type
 * and its fields. The order of steps matters, because a reference is a number handed out by an
 * earlier add: nodes and meshes come first, then the components that point at them, then the
 * components that point at those.
 */
#include <algorithm>
#include <map>

#include "content/Figure.h"
#include "content/Paint.h"
#include "content/Parts.h"

namespace tavimo_content {

using nlohmann::json;
using platform::Model;

namespace {

// Node components in the scene-data form. The model-template builder gives node i the object id i + 1, so
// {"ref": i + 1} names node i (and, in a component-typed field, that node's component of the field's type);
// components get ids from 100000 up so that a reference can name one of several components on a node.
class Doc {
public:
    // The builders also push into these lists directly. Indices already handed out stay right only
    // while entries are appended and never removed or reordered.
    Model m;
    // Appends a component to the node and returns its id, which Ref turns into a reference to
    // exactly that component.
    int Add(int node, const std::string& type, json fields = json::object()) {
        auto& list = m.nodes[node].components;
        // A node without components holds something other than an array here, so the list is set
        // up on the first add and kept on later ones.
        if (!list.is_array()) list = json::array();
        const int id = next_++;
        json c = {{"type", type}, {"id", id}};
        // A component without settings gets no "fields" key at all; CameraRecorder below ends up
        // with just a type and an id.
        if (!fields.empty()) c["fields"] = std::move(fields);
        list.push_back(std::move(c));
        return id;
    }
    // Node 0 becomes {"ref": 1}. Node references and component ids share one number space, so they
    // stay distinct only while a model has fewer than 100000 nodes.
    static json Node(int node) { return {{"ref", node + 1}}; }
    static json Ref(int id) { return {{"ref", id}}; }
    // The index is a position in m.meshes, so the mesh has to be in the list before a component
    // can point at it.
    static json MeshOfModel(int index) { return {{"asset", {{"mesh", index}}}}; }

    // Textures are compared by pointer, not by content: one object shared by several materials is
    // listed once, while two objects with the same pixels get two entries. Null is not filtered
    // here, so callers check for it first.
    int AddTexture(std::shared_ptr<platform::Texture2D> t) {
        auto it = std::find(m.textures.begin(), m.textures.end(), t);
        if (it != m.textures.end()) return static_cast<int>(it - m.textures.begin());
        m.textures.push_back(std::move(t));
        return static_cast<int>(m.textures.size() - 1);
    }
    // Takes the mesh and materials of a part model onto a new node of this template.
    int TakePart(const Model& part, const std::string& nodeName, int parent, int skin) {
        const int node = m.AddNode(nodeName, parent);
        // Takes the first node that has a mesh and leaves further mesh nodes behind. The part must
        // contain at least one, because the search result is used as an index without a check. The
        // source node's own transform is not carried over either.
        const auto& src = part.nodes[std::find_if(part.nodes.begin(), part.nodes.end(), [](const auto& n) { return n.mesh >= 0; }) -
                                     part.nodes.begin()];
        m.meshes.push_back(part.meshes[src.mesh]);
        m.nodes[node].mesh = static_cast<int>(m.meshes.size() - 1);
        // The mesh's bone indices are now read against this skin's joints, so the part must be
        // weighted for a skeleton with the same joint order.
        m.nodes[node].skin = skin;
        for (int mi : src.materials) {
            // Lists the textures the material uses in this model as well; empty texture slots are
            // skipped.
            for (const auto& [prop, tex] : part.materials[mi]->textures())
                if (tex) AddTexture(tex);
            // Copies the pointer, so the part model and this template share one material object.
            // Node material entries keep the part's order, which pairs them with the submeshes.
            m.materials.push_back(part.materials[mi]);
            m.nodes[node].materials.push_back(static_cast<int>(m.materials.size() - 1));
        }
        return node;
    }

private:
    int next_ = 100000;
};

// Returns the first item for the part, or an Item with default values when there is none, so
// callers need no null check. The reference points into the caller's vector and must not outlive
// it.
const Item& Find(const std::vector<Item>& items, const std::string& part) {
    for (const Item& it : items)
        if (it.part == part) return it;
    // Static because the function returns a reference to it.
    static const Item none{};
    return none;
}

}  // namespace

// Skeleton and body come first because the parts bind to skin 0. Updaters follow once their nodes
// exist, then Character, which lists the updaters, and last the family's own component, which
// points at Character. The defaults supply the look of each part, the eyeballs and the eye shape.
platform::Model BuildAvatarTemplate(const std::string& name, const std::string& sex, TemplateFamily family,
                                    const std::vector<Item>& defaults) {
    Doc d;
    // Any value other than "female" takes the male branches: plain shoe updater, a beard, no eye
    // makeup or eyelashes.
    const bool female = sex == "female";
    const int root = d.m.AddNode(name);
    const std::vector<int> bones = AddArmature(d.m, root);
    // This becomes skin 0, the index that the body, the parts and the eyeballs use below. Its
    // joints keep the order in which AddArmature returned the bones.
    d.m.skins.push_back({name + "_skin", bones, bones[0]});

    // Body and legs share one body material with the default body texture.
    auto bodyTex = std::make_shared<platform::Texture2D>();
    // The Character component below refers to this texture by the same string, so the two must
    // change together. The material name "Body" is tied to the BodyMaterial field of
    // AssembleCharacter in the same way.
    bodyTex->name = "BodyDefault";
    bodyTex->LoadImage(PaintBodyTexture({}, false));
    auto bodyMat = std::make_shared<platform::Material>("Tavemo/Body");
    bodyMat->name = "Body";
    bodyMat->SetColor("_Color", Rgb(252, 209, 211));
    bodyMat->SetColor("_OutlineColor", glm::vec4(0.55f, 0.3f, 0.3f, 1));
    bodyMat->SetFloat("_Outline", kOutline);
    bodyMat->SetMainTexture(bodyTex);
    d.AddTexture(bodyTex);
    // Must be the first material pushed: addMeshNode gives its nodes material index 0.
    d.m.materials.push_back(bodyMat);
    auto addMeshNode = [&](const std::string& n, std::shared_ptr<platform::Mesh> mesh) {
        const int node = d.m.AddNode(n, root);
        d.m.meshes.push_back(std::move(mesh));
        d.m.nodes[node].mesh = static_cast<int>(d.m.meshes.size() - 1);
        d.m.nodes[node].skin = 0;
        d.m.nodes[node].materials = {0};
        return node;
    };
    const int body = addMeshNode("Body", BuildBodyMesh(sex));
    const int leg = addMeshNode("Leg", BuildLegMesh(false));
    // The high-heel leg mesh rides on a node skinned to a copy of the skeleton that is scaled to nothing, so
    // it is never seen; the shoe updater puts the mesh on the leg renderer when high heels are worn.
    const int hiddenRig = d.m.AddNode("HiddenRig", root);
    d.m.nodes[hiddenRig].scale = glm::vec3(0);
    // The second skeleton has to hang under the zero-scaled node, since its bones take on the zero
    // scale only through their parent.
    const std::vector<int> hiddenBones = AddArmature(d.m, hiddenRig);
    d.m.skins.push_back({name + "_hidden_skin", hiddenBones, hiddenBones[0]});
    const int heelLeg = addMeshNode("LegHighHeel", BuildLegMesh(true));
    // Replaces the skin 0 that addMeshNode set. The hidden skin is the last in the list at this
    // point, so this line must run before the eye skin is added.
    d.m.nodes[heelLeg].skin = static_cast<int>(d.m.skins.size() - 1);

    // Parts with their default look.
    auto part = [&](const std::string& partName, const std::string& node) {
        // A part missing from the defaults reaches BuildPartModel as an empty Item, and TakePart
        // still needs a mesh node in the result.
        const Item& it = Find(defaults, partName);
        return d.TakePart(BuildPartModel(it), node, root, 0);
    };
    const int top = part("top", "Top");
    const int bottom = part("bottom", "Bottom");
    const int shoe = part("shoe", "Shoe");
    const int head = part("head", "Head");
    const int hair = part("haircut", "Hair");
    const int brow = part("eyebrow", "Eyebrow");
    const int glass = part("glass", "Glasses");

    // Eyeballs: two spheres with the iris texture, on the head bone's skin.
    std::shared_ptr<platform::Material> eyeMats[2];
    int eyeNodes[2];
    for (int k = 0; k < 2; ++k) {
        // Index 0 is the left eye with side 1, index 1 the right eye with side -1. The eyeball
        // updater relies on this order when it names leftEye and otherEye.
        const int side = k == 0 ? 1 : -1;
        ShapeBuilder b(side > 0 ? "LeftEyeball_mesh" : "RightEyeball_mesh");
        b.Ellipsoid(0, Landmarks::EyeCenter(side), glm::vec3(Landmarks::eyeballRadius), 4, 14, 8);
        // Each eye has its own material and texture object, so changing one eye's material leaves
        // the other as it is. Because AddTexture compares pointers, "Eyeball_default" is listed
        // twice.
        auto mat = std::make_shared<platform::Material>("Unlit/Texture");
        mat->name = side > 0 ? "LeftEyeball" : "RightEyeball";
        mat->SetColor("_Color", glm::vec4(0.361f, 0.608f, 0.859f, 1));
        auto tex = std::make_shared<platform::Texture2D>();
        tex->name = "Eyeball_default";
        tex->LoadImage(PaintTextureItem(Find(defaults, "eyeball")));
        mat->SetMainTexture(tex);
        d.AddTexture(tex);
        d.m.materials.push_back(mat);
        eyeMats[k] = mat;
        eyeNodes[k] = d.m.AddNode(mat->name, root);
        d.m.meshes.push_back(b.Finish(HumanSkeleton().world));
        d.m.nodes[eyeNodes[k]].mesh = static_cast<int>(d.m.meshes.size() - 1);
        d.m.nodes[eyeNodes[k]].skin = 0;
        d.m.nodes[eyeNodes[k]].materials = {static_cast<int>(d.m.materials.size() - 1)};
    }

    // The eye object under the head bone; its first child is the template's own eye model.
    const int eyeObj = d.m.AddNode("EyeShape", bones[4]);
    const Item& shape = Find(defaults, "eyeshape");
    {
        // The eye model is merged in two passes: the first recreates its node tree, the second
        // attaches meshes and materials. In between, its skin is rebuilt with the new node
        // numbers.
        Model eye = BuildEyeModel(shape.name + "_model", shape.style, sex);
        // Maps a node index of the eye model to its index in the template.
        std::vector<int> map(eye.nodes.size());
        for (size_t i = 0; i < eye.nodes.size(); ++i) {
            const auto& n = eye.nodes[i];
            // Reads the parent's entry, so the eye model must list parents before children. A node
            // without a parent goes directly under the eye object.
            map[i] = d.m.AddNode(n.name, n.parent < 0 ? eyeObj : map[n.parent]);
            // Only the position is copied; rotation and scale keep the values of a new node.
            d.m.nodes[map[i]].position = n.position;
        }
        const int skin = static_cast<int>(d.m.skins.size());
        std::vector<int> joints;
        // The joints are renumbered but keep their order, so the bone indices stored in the eye
        // meshes stay valid. The eye model needs a skin with at least one joint.
        for (int j : eye.skins[0].joints) joints.push_back(map[j]);
        d.m.skins.push_back({shape.name + "_eye_skin", joints, joints[0]});
        for (size_t i = 0; i < eye.nodes.size(); ++i) {
            const auto& n = eye.nodes[i];
            if (n.mesh < 0) continue;
            d.m.meshes.push_back(eye.meshes[n.mesh]);
            d.m.nodes[map[i]].mesh = static_cast<int>(d.m.meshes.size() - 1);
            d.m.nodes[map[i]].skin = skin;
            for (int mi : n.materials) {
                for (const auto& [p, t] : eye.materials[mi]->textures())
                    if (t) d.AddTexture(t);
                d.m.materials.push_back(eye.materials[mi]);
                d.m.nodes[map[i]].materials.push_back(static_cast<int>(d.m.materials.size() - 1));
            }
        }
        // The model's own blink clip is a built-in resource (its paths are relative to the eye model).
        const std::string clip = "Characters/Clips/" + shape.name + "_model_blink";
        // The player sits on the copy of the eye model's first node, not on the eye object, so
        // that the clip's relative paths resolve from there.
        d.Add(map[0], "Animation", {{"clip", {{"asset", clip}}}, {"clips", json::array({{{"asset", clip}}})}, {"playAutomatically", true}});
    }

    // The body's idle clip rides in the template (its paths start at the root).
    Model idle = BuildBodyClip(name + "_idle", 0, 2.0f);
    // Only the clip is taken from the idle model; its other content is dropped.
    d.m.animations.push_back(idle.animations[0]);
    // The template builder gives the root's player every clip of the model, the first as its current clip.
    const int animId = d.Add(root, "Animation", {{"playAutomatically", true}});
    // Points at the Animation component by id, so that component has to be added first. No head
    // animation is set in the template.
    const int playerId = d.Add(root, "CharacterAnimationPlayer", {{"mBodyAnimation", Doc::Ref(animId)}, {"headAnimation", nullptr}});

    const int center = d.m.AddNode("CharacterCenter", root);
    // The Spawner's box is 1.25 high around this point, so it runs from y = -0.025 to 1.225. The
    // Manager's box sits on the root with its centre at 0.6 and covers the same volume.
    d.m.nodes[center].position = {0, 0.6f, 0};
    // The own avatar is what the AR scenes' gestures pick: a box round the whole figure, on its centre.
    if (family == TemplateFamily::Spawner)
        d.Add(center, "BoxCollider", {{"center", {0, 0, 0}}, {"size", {0.56f, 1.25f, 0.4f}}});

    // Updaters, one component per part on the part's own object.
    auto meshUpdater = [&](int node, const std::string& p) {
        return d.Add(node, "MeshUpdater", {{"part", p}, {"updateMaterials", true}, {"colorProperty", "_Color"}, {"colorHighLight", "_HColor"}});
    };
    // Component id by part name, read again when the slot list is put together.
    std::map<std::string, int> up;
    up["bottom"] = meshUpdater(bottom, "bottom");
    if (female) {
        // The shoe updater gets both leg meshes by mesh index and the visible leg node whose mesh
        // is exchanged. This is why the high-heel mesh must be in the model although its own node
        // never shows.
        up["shoe"] = d.Add(shoe, "FemaleShoeUpdater",
                           {{"part", "shoe"}, {"updateMaterials", true}, {"colorProperty", "_Color"}, {"colorHighLight", "_HColor"},
                            {"normalLegMesh", Doc::MeshOfModel(d.m.nodes[leg].mesh)}, {"highHeelLegMesh", Doc::MeshOfModel(d.m.nodes[heelLeg].mesh)},
                            {"leg", Doc::Node(leg)}});
    } else {
        up["shoe"] = meshUpdater(shoe, "shoe");
    }
    up["top"] = meshUpdater(top, "top");
    up["eyebrow"] = meshUpdater(brow, "eyebrow");
    // One component serves both eyes: it sits on the left eye's node and reaches the right one
    // through otherEye.
    up["eyeball"] = d.Add(eyeNodes[0], "EyeballUpdater",
                          {{"part", "eyeball"}, {"textureName", "_MainTex"}, {"textureColor", "_Color"},
                           {"otherEye", Doc::Node(eyeNodes[1])}, {"leftEye", Doc::Node(eyeNodes[0])}});
    up["haircut"] = meshUpdater(hair, "haircut");
    up["head"] = d.Add(head, "HeadUpdater", {{"part", "head"}, {"updateMaterials", true}});
    // The head node carries several updaters, and for a male avatar two of the same type. A node
    // reference could not tell them apart, so the slots refer to component ids.
    up["mouth"] = d.Add(head, "TextureUpdater", {{"part", "mouth"}, {"textureName", "_Mouth"}, {"textureColor", "_MouthColor"}});
    up["eyeshape"] = d.Add(eyeObj, "EyeShapeUpdater", {{"part", "eyeshape"}, {"updateMaterials", true}});
    if (female) {
        up["eyemakeup"] = d.Add(eyeObj, "EyeMakeupUpdater", {{"part", "eyemakeup"}});
        up["eyelash"] = d.Add(eyeObj, "EyelashUpdater", {{"part", "eyelash"}});
    } else {
        up["beard"] = d.Add(head, "TextureUpdater", {{"part", "beard"}, {"textureName", "_Beard"}, {"textureColor", "_BeardColor"}});
    }
    up["glass"] = meshUpdater(glass, "glass");

    json slots = json::array();
    // Here the position carries the meaning, so gaps are kept as null and only trailing ones are
    // cut. A male list loses eyemakeup and eyelash and ends at eyeshape with 11 entries. A female
    // list keeps all 13, with null at index 9 for the beard.
    if (family == TemplateFamily::Manager) {
        // Positions by part-type value: top, bottom, shoe, head, haircut, eyebrow, eyeball, glass, mouth,
        // beard, eyeshape, eyemakeup, eyelash; an absent part leaves its position empty.
        for (const char* p : {"top", "bottom", "shoe", "head", "haircut", "eyebrow", "eyeball", "glass", "mouth", "beard",
                              "eyeshape", "eyemakeup", "eyelash"})
            slots.push_back(up.count(p) ? Doc::Ref(up[p]) : json(nullptr));
        while (!slots.empty() && slots.back().is_null()) slots.erase(slots.end() - 1);
    } else {
        // The other families get a list without gaps, 12 entries for female and 11 for male.
        const std::vector<std::string> order =
            female ? std::vector<std::string>{"bottom", "shoe", "top", "eyebrow", "eyeball", "haircut", "head", "mouth",
                                              "eyeshape", "eyemakeup", "eyelash", "glass"}
                   : std::vector<std::string>{"bottom", "shoe", "top", "eyebrow", "eyeball", "haircut", "head", "mouth",
                                              "eyeshape", "beard", "glass"};
        // at() throws for a name that has no updater, so this order and the updaters registered
        // above must be kept in step.
        for (const auto& p : order) slots.push_back(Doc::Ref(up.at(p)));
    }

    // Added after the player, the centre node and the updaters, because its fields hold their ids.
    const int characterId = d.Add(root, "Character",
                                  {{"index", 0},
                                   {"features", json::array()},
                                   {"animationPlayer", Doc::Ref(playerId)},
                                   {"characterCenter", Doc::Node(center)},
                                   {"characterHair", Doc::Node(hair)},
                                   {"body", Doc::Node(body)},
                                   {"featureUpdaters", slots},
                                   {"BodyDefultTexture2D", {{"asset", "BodyDefault"}}}});
    switch (family) {
        case TemplateFamily::Spawner:
            // The Spawner and Friend variants differ only in the component type; both leave
            // assembleDoubleCharacter empty in the template.
            d.Add(root, "InitAssembleCharacter", {{"_Character", Doc::Ref(characterId)}, {"MysSex", sex}, {"assembleDoubleCharacter", nullptr}});
            break;
        case TemplateFamily::Friend:
            d.Add(root, "OtherInitAssembleCharacter", {{"_Character", Doc::Ref(characterId)}, {"MysSex", sex}, {"assembleDoubleCharacter", nullptr}});
            break;
        case TemplateFamily::Manager:
            // The home screen's tap picks these copies by a ray against a collider on the root, whose object's
            // name holds "Character".
            d.Add(root, "BoxCollider", {{"center", {0, 0.6f, 0}}, {"size", {0.56f, 1.25f, 0.4f}}});
            d.Add(root, "AssembleCharacter", {{"character", Doc::Ref(characterId)}, {"BodyMaterial", {{"asset", "Body"}}},
                                              {"BodyGameObject", Doc::Node(body)}, {"LegGameObject", Doc::Node(leg)}, {"_sex", sex}});
            break;
    }
    return d.m;
}

// The rig contains no avatars itself: it has two empty anchor nodes 0.9 apart and names the four
// avatar templates it can use by asset path.
platform::Model BuildPairRigTemplate() {
    Doc d;
    const int root = d.m.AddNode("AssembleDoubleCharacter");
    const int left = d.m.AddNode("L_Character", root);
    const int right = d.m.AddNode("R_Character", root);
    // The avatars face +z, towards the viewer: the viewer's left is +x.
    d.m.nodes[left].position = {0.45f, 0, 0};
    d.m.nodes[right].position = {-0.45f, 0, 0};
    // A soft shadow under the pair (a model file holds at least one mesh).
    const int shadow = d.m.AddNode("Shadow", root);
    ShapeBuilder disc("PairShadow_disc");
    // A flat disc from 2 to 3 mm above y = 0, when units are metres, which keeps it off the ground
    // plane.
    disc.Tube(0, {0, 0.002f, 0}, {0, 0.003f, 0}, {0.8f, 0.3f}, {0.8f, 0.3f}, 0, 0, 24, 1, false, true);
    auto mesh = disc.Finish({glm::vec3(0)});
    // The node has no skin, so weights and bind poses are removed and the disc simply follows its
    // node's transform.
    mesh->boneWeights.clear();
    mesh->bindposes.clear();
    auto mat = std::make_shared<platform::Material>("Unlit/Transparent");
    mat->name = "PairShadow";
    mat->SetColor("_Color", glm::vec4(0, 0, 0, 0.18f));
    // Assigning the whole lists makes this mesh and this material entry 0, as the node expects.
    d.m.meshes = {mesh};
    d.m.materials = {mat};
    d.m.nodes[shadow].mesh = 0;
    d.m.nodes[shadow].materials = {0};
    auto tpl = [](const char* name) { return json{{"asset", std::string("Characters/") + name}}; };
    d.Add(root, "AssembleDoubleCharacter",
          {{"selfPrefab_boy", tpl("MaleCharacter")}, {"selfPrefab_girl", tpl("FemaleCharacter")},
           {"otherPrefab_boy", tpl("OtherMaleCharacter")}, {"otherPrefab_girl", tpl("OtherFemaleCharacter")},
           {"L_Character", Doc::Node(left)}, {"R_Character", Doc::Node(right)}});
    return d.m;
}

// Both variants share an anchor for the avatar and one animation slot. The clips are only named
// here, not added: a prefix "p" gives "p_body" and "p_eye0", "p_eye1" and so on, so clips must
// exist under those names.
platform::Model BuildScenarioTemplate(const ScenarioItem& s, const std::string& prefix) {
    Doc d;
    const int root = d.m.AddNode(s.name);
    const int anchor = d.m.AddNode("AvatarAnchor", root);
    json eyes = json::array();
    // One clip per eye shape, with the shape's index as the position in the list.
    for (int e = 0; e < EyeShapeCount(); ++e) eyes.push_back({{"asset", prefix + "_eye" + std::to_string(e)}});
    json slot = {{"parent", Doc::Node(anchor)}, {"bodyClip", {{"asset", prefix + "_body"}}}, {"eyeAnimations", eyes}};
    // The plain variant ends inside this block; everything after it applies to recorded scenarios
    // only.
    if (!s.gif) {
        // A soft round shadow under the avatar.
        const int shadow = d.m.AddNode("Shadow", root);
        ShapeBuilder disc("Shadow_disc");
        disc.Tube(0, {0, 0.002f, 0}, {0, 0.003f, 0}, {0.22f, 0.2f}, {0.22f, 0.2f}, 0, 0, 20, 1, false, true);
        auto mesh = disc.Finish({glm::vec3(0)});
        mesh->boneWeights.clear();
        mesh->bindposes.clear();
        auto mat = std::make_shared<platform::Material>("Unlit/Transparent");
        mat->name = "Shadow";
        mat->SetColor("_Color", glm::vec4(0, 0, 0, 0.18f));
        d.m.meshes = {mesh};
        d.m.materials = {mat};
        d.m.nodes[shadow].mesh = 0;
        d.m.nodes[shadow].materials = {0};
        d.Add(root, "Scenario", {{"animationPlayer", nullptr}, {"animations", json::array({slot})}});
        return d.m;
    }
    // Stage: a round floor and a turntable of props that the scenario's own player spins.
    const int stage = d.m.AddNode("Stage", root);
    const int props = d.m.AddNode("Props", stage);
    ShapeBuilder floor("Stage_floor");
    // The top of the floor lies at y = 0, level with the avatar anchor.
    floor.Tube(0, {0, -0.02f, 0}, {0, 0, 0}, {0.6f, 0.6f}, {0.6f, 0.6f}, 0, 0, 24, 1);
    ShapeBuilder ball("Stage_props", 1);
    for (int k = 0; k < 5; ++k) {
        const float a = glm::radians(72.0f * k);
        // Five balls, 72 degrees apart, on a flat ellipse behind the centre, alternating between
        // heights 0.9 and 1.0. Ball 0 is at (0, 0.9, -0.1), ball 1 at about (0.71, 1.0, -0.24).
        ball.Ellipsoid(0, {0.75f * std::sin(a), 0.9f + 0.1f * (k % 2), -0.3f + 0.2f * std::cos(a)}, glm::vec3(0.05f), 0, 8, 5);
    }
    const auto bind = std::vector<glm::vec3>{glm::vec3(0)};
    auto floorMesh = floor.Finish(bind), propMesh = ball.Finish(bind);
    floorMesh->boneWeights.clear();
    floorMesh->bindposes.clear();
    propMesh->boneWeights.clear();
    propMesh->bindposes.clear();
    auto floorMat = std::make_shared<platform::Material>("Unlit/Color");
    floorMat->name = "Stage_floor";
    floorMat->SetColor("_Color", s.sex == "female" ? Rgb(255, 214, 224) : Rgb(206, 226, 250));
    auto propMat = std::make_shared<platform::Material>("Unlit/Color");
    propMat->name = "Stage_props";
    propMat->SetColor("_Color", Rgb(255, 230, 120));
    // The order fixes the indices used below: 0 is the floor, 1 the props.
    d.m.meshes = {floorMesh, propMesh};
    d.m.materials = {floorMat, propMat};
    d.m.nodes[stage].mesh = 0;
    d.m.nodes[stage].materials = {0};
    d.m.nodes[props].mesh = 1;
    d.m.nodes[props].materials = {1};
    auto spin = std::make_shared<platform::AnimationClip>();
    spin->name = s.name + "_stage";
    spin->length = s.seconds;
    spin->wrapMode = platform::WrapMode::Loop;
    platform::TransformCurve c;
    // The path is derived from the node tree, so the props node must already have its final name
    // and parent.
    c.path = d.m.NodePath(props);
    c.property = platform::TransformProperty::Rotation;
    // Five keys make one full turn; for 4 seconds they fall at 0, 1, 2, 3 and 4. Steps of 90
    // degrees keep the direction of rotation clear between keys, which a single step to 360 would
    // not. The last key has the same orientation as the first, so the loop closes without a jump.
    for (int k = 0; k <= 4; ++k) {
        const glm::quat q = glm::angleAxis(glm::radians(90.0f * k), glm::vec3(0, 1, 0));
        c.times.push_back(s.seconds * k / 4);
        // Rotation values are stored as x, y, z, w.
        c.values.push_back({q.x, q.y, q.z, q.w});
    }
    spin->transformCurves.push_back(c);
    d.m.animations.push_back(spin);
    // Does not start by itself; GifScenario receives it as its animationPlayer.
    const int stageAnim = d.Add(root, "Animation", {{"playAutomatically", false}});

    const int cam = d.m.AddNode("RecordCamera", root);
    d.m.nodes[cam].position = {0, 0.62f, 2.4f};
    // Cameras look down their +z: turn round to face the avatar.
    d.m.nodes[cam].rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    const int camera = d.Add(cam, "Camera", {{"fieldOfView", 32.0f}, {"nearClipPlane", 0.1f}, {"farClipPlane", 20.0f},
                                             {"clearFlags", "SolidColor"},
                                             {"backgroundColor", s.sex == "female" ? json{1.0, 0.94, 0.96, 1.0} : json{0.93, 0.96, 1.0, 1.0}}});
    d.Add(cam, "CameraRecorder");
    // Added last because it needs the ids of both the stage player and the camera.
    d.Add(root, "GifScenario", {{"animationPlayer", Doc::Ref(stageAnim)},
                                {"animations", json::array({slot})},
                                {"recordCamera", Doc::Ref(camera)},
                                {"charaterType", s.sex == "female" ? "Lfemale" : "Lmale"}});
    return d.m;
}

}  // namespace tavimo_content
