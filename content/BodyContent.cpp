/*
 * Builds the body-tracking scene's models, JSON templates, recorded motion and music in memory,
 * then saves them. WriteBodyContent drives the work: it takes a finished value from each builder,
 * turns it into bytes or text and writes it, counting failures instead of stopping at the first.
 * BodyRigRestPose is the shared source of proportions, so the skeleton, the figure skinned to it
 * and the generated recording stay in step. Inside a model, nodes, meshes, materials and skins
 * refer to each other by index, so the order in which they are added matters.
 */
#include "content/BodyContent.h"

#include <cstdio>

#include "content/ArContent.h"
#include "content/Figure.h"
#include "content/Output.h"
#include "content/Paint.h"
#include "platform/assets/Gltf.h"

namespace tavimo_content {

using nlohmann::json;
using platform::ar::kBodyJointCount;

namespace {

// Joint offsets are multiplied by this and "Reference" is scaled by 0.5, so the two cancel: 0.1 m
// becomes 0.2 rig units and shows as 0.1 m again. Change one only together with the other. The
// radii and offsets of the figure's pieces are written directly in rig units and do not follow
// this constant.
constexpr float kRigScale = 2;  // rig units per metre of the framework's neutral pose

// The outline is a shade of the fill with its alpha forced to 1, so it stays opaque whatever the
// fill's alpha. Each call makes a new material, so changing one leaves the others alone.
std::shared_ptr<platform::Material> Toon(const std::string& name, glm::vec4 colour, float outline = 0.66f) {
    auto mat = std::make_shared<platform::Material>("Tavemo/Hair");
    mat->name = name;
    mat->SetColor("_Color", colour);
    mat->SetColor("_OutlineColor", glm::vec4(glm::vec3(Shade(colour, 0.45f)), 1));
    mat->SetFloat("_Outline", outline);
    return mat;
}

// Replaces the node's whole component list, so all of a node's components must go in one call; a
// second call would drop the first set.
void AddComponents(platform::Model& m, int node, json list) { m.nodes[size_t(node)].components = std::move(list); }

int MeshNode(platform::Model& m, const std::string& name, int parent, std::shared_ptr<platform::Mesh> mesh,
             std::vector<std::shared_ptr<platform::Material>> mats) {
    // Nodes made here get no skin, so the bone data that came with the shape is dropped and the
    // mesh stays rigid. This edits the caller's mesh itself, so do not pass one that a skinned
    // node also uses.
    mesh->boneWeights.clear();
    mesh->bindposes.clear();
    const int node = m.AddNode(name, parent);
    m.meshes.push_back(std::move(mesh));
    m.nodes[size_t(node)].mesh = int(m.meshes.size() - 1);
    for (auto& mat : mats) {
        m.materials.push_back(std::move(mat));
        m.nodes[size_t(node)].materials.push_back(int(m.materials.size() - 1));
    }
    return node;
}

// World rest positions of the rig's bones (rig units).
std::vector<glm::vec3> RestWorld() {
    const auto rest = BodyRigRestPose();
    const auto& parents = platform::ar::BodyJointParents();
    std::vector<glm::vec3> world(static_cast<size_t>(kBodyJointCount));
    // One pass is enough only because a parent's index comes before its children's. Offsets are
    // simply added, which holds while the rest rotations are identity: a parent at height 1.0 and
    // a child offset of 0.2 give 1.2.
    for (int i = 0; i < kBodyJointCount; ++i) {
        const auto p = rest[size_t(i)].localPosition;
        world[size_t(i)] = (parents[size_t(i)] < 0 ? glm::vec3(0) : world[size_t(parents[size_t(i)])]) + glm::vec3(p.x, p.y, p.z);
    }
    return world;
}

// Callers use the result directly as an array index, so the name must be one of the framework's
// joint names, spelled exactly.
int J(const char* name) { return platform::ar::BodyJointIndex(name); }

}  // namespace

platform::ar::BodyPose BodyRigRestPose() {
    auto pose = platform::ar::NeutralBodyPose();
    // Only positions are scaled, the root joint's included; rotations keep their neutral values.
    for (auto& j : pose) j.localPosition = j.localPosition * kRigScale;
    return pose;
}

platform::Model BuildBodyRig() {
    platform::Model m;
    const int root = m.AddNode("BodyRig");
    const int reference = m.AddNode("Reference", root);
    m.nodes[size_t(reference)].scale = glm::vec3(0.5f);
    const auto rest = BodyRigRestPose();
    const auto& parents = platform::ar::BodyJointParents();
    std::vector<int> bones(static_cast<size_t>(kBodyJointCount));
    // Bone i is made for joint i, and the skin below takes this list unchanged. That is why the
    // joint indices from J can serve as bone indices in the figure's shapes; reordering the list
    // would tie the pieces to the wrong bones. A joint without a parent hangs under "Reference".
    for (int i = 0; i < kBodyJointCount; ++i) {
        const int parent = parents[size_t(i)] < 0 ? reference : bones[size_t(parents[size_t(i)])];
        bones[size_t(i)] = m.AddNode(platform::ar::kBodyJointNames[size_t(i)], parent);
        const auto p = rest[size_t(i)].localPosition;
        m.nodes[size_t(bones[size_t(i)])].position = {p.x, p.y, p.z};
    }

    // The figure: skin, clothes and eyes, each piece on its bones.
    const std::vector<glm::vec3> w = RestWorld();
    ShapeBuilder shape("BodyRig_body", 3);
    // Binds the start of a tube to joint `a` and its end to joint `b`, so a limb follows both
    // joints when they move. `sub` picks the material: 0 skin, 1 clothes, 2 dark.
    auto tube = [&](int sub, const char* a, const char* b, glm::vec2 r0, glm::vec2 r1) {
        shape.Tube(sub, w[size_t(J(a))], w[size_t(J(b))], r0, r1, J(a), J(b), 12, 4);
    };
    tube(1, "Hips", "Spine4", {0.34f, 0.24f}, {0.32f, 0.22f});
    tube(1, "Spine4", "Spine7", {0.32f, 0.22f}, {0.36f, 0.22f});
    tube(0, "Neck1", "Head", {0.08f, 0.08f}, {0.08f, 0.08f});
    shape.Ellipsoid(0, w[size_t(J("Head"))] + glm::vec3(0, 0.2f, 0.02f), glm::vec3(0.26f, 0.3f, 0.26f), J("Head"), 16, 10);
    shape.Ellipsoid(2, w[size_t(J("Head"))] + glm::vec3(0, 0.3f, -0.02f), glm::vec3(0.28f, 0.24f, 0.28f), J("Head"), 16, 10, 0.1f, 1);
    // The face sits on the front of the head sphere (the eye and nose joints lie inside it).
    const glm::vec3 head = w[size_t(J("Head"))] + glm::vec3(0, 0.2f, 0.02f);
    shape.Ellipsoid(0, head + glm::vec3(0, -0.04f, 0.26f), glm::vec3(0.045f), J("Nose"), 8, 5);
    shape.Ellipsoid(2, head + glm::vec3(0.09f, 0.04f, 0.235f), glm::vec3(0.04f, 0.055f, 0.03f), J("LeftEye"), 8, 5);
    shape.Ellipsoid(2, head + glm::vec3(-0.09f, 0.04f, 0.235f), glm::vec3(0.04f, 0.055f, 0.03f), J("RightEye"), 8, 5);
    for (const std::string side : {"Left", "Right"}) {
        // Returns a temporary string. Its c_str() stays valid until the end of the full
        // expression, so it can be passed straight into a call but must not be kept in a pointer.
        auto n = [&](const char* s) { return (side + s); };
        tube(1, n("Shoulder1").c_str(), n("Arm").c_str(), {0.1f, 0.1f}, {0.1f, 0.1f});
        tube(1, n("Arm").c_str(), n("Forearm").c_str(), {0.1f, 0.1f}, {0.085f, 0.085f});
        tube(0, n("Forearm").c_str(), n("Hand").c_str(), {0.08f, 0.08f}, {0.065f, 0.065f});
        shape.Ellipsoid(0, w[size_t(J(n("HandMid1").c_str()))], glm::vec3(0.1f, 0.05f, 0.08f), J(n("Hand").c_str()), 10, 6);
        tube(1, n("UpLeg").c_str(), n("Leg").c_str(), {0.13f, 0.13f}, {0.1f, 0.1f});
        tube(1, n("Leg").c_str(), n("Foot").c_str(), {0.1f, 0.1f}, {0.08f, 0.08f});
        const glm::vec3 foot = w[size_t(J(n("Foot").c_str()))];
        shape.Box(2, foot + glm::vec3(0, -0.04f, 0.1f), glm::vec3(0.08f, 0.045f, 0.17f), J(n("Foot").c_str()));
    }
    const int body = m.AddNode("Body", reference);
    m.meshes.push_back(shape.Finish(w));
    // Mesh 0 and skin 0 are the first of their kind in this new model. The skin itself is added a
    // few lines below, so adding another mesh or skin earlier would make these numbers wrong.
    m.nodes[size_t(body)].mesh = 0;
    m.nodes[size_t(body)].skin = 0;
    // The order must match the part numbers used when the shapes were added: skin 0, clothes 1,
    // dark 2.
    for (auto mat : {Toon("BodyRig_skin", Rgb(243, 203, 202)), Toon("BodyRig_clothes", Rgb(90, 150, 220)), Toon("BodyRig_dark", Rgb(60, 50, 60))}) {
        m.materials.push_back(mat);
        m.nodes[size_t(body)].materials.push_back(int(m.materials.size() - 1));
    }
    m.skins.push_back({"BodyRig_skin", bones, bones[0]});
    AddComponents(m, body, json::array({{{"type", "RenderInCamera"}, {"id", 100001}}}));

    // The feet: spheres whose bottoms are the soles.
    for (const std::string side : {"Left", "Right"}) {
        // The collider node has no offset, so its sphere is centred on the foot joint. Its radius
        // is in rig units: 0.084 under the 0.5 scale of "Reference" is 0.042 m.
        const int foot = bones[size_t(J((side + "Foot").c_str()))];
        const int col = m.AddNode(side + "FootCollider", foot);
        AddComponents(m, col, json::array({{{"type", "SphereCollider"}, {"id", side == "Left" ? 100002 : 100003},
                                            {"fields", {{"radius", 0.084}}}}}));
    }

    // Clips: a gentle sway of "Reference", and a hop of it.
    auto clip = [&](const std::string& name, float seconds, platform::TransformProperty property,
                    std::vector<float> times, std::vector<glm::vec4> values) {
        auto c = std::make_shared<platform::AnimationClip>();
        c->name = name;
        c->length = seconds;
        c->wrapMode = platform::WrapMode::Once;
        platform::TransformCurve curve;
        // The curve drives "Reference", the parent of the whole skeleton, so the figure moves as
        // one and the bones' own local transforms are left alone.
        curve.path = m.NodePath(reference);
        curve.property = property;
        curve.times = std::move(times);
        curve.values = std::move(values);
        c->transformCurves.push_back(curve);
        m.animations.push_back(c);
    };
    // Packs the quaternion as x, y, z, w for a rotation curve. It holds half the angle: 6 degrees
    // gives roughly (0, 0.052, 0, 0.999).
    auto yaw = [](float deg) {
        const glm::quat q = glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0));
        return glm::vec4(q.x, q.y, q.z, q.w);
    };
    // Starts and ends facing forward, so playing it once leaves no turn behind.
    clip("idle", 1.2f, platform::TransformProperty::Rotation, {0, 0.3f, 0.9f, 1.2f}, {yaw(0), yaw(6), yaw(-6), yaw(0)});
    // The hop lifts "Reference" by 0.25 at 0.35 s and brings it back to 0. Its own scale does not
    // shrink its position, so this is a full 0.25 m.
    clip("jump", 0.7f, platform::TransformProperty::Position, {0, 0.35f, 0.7f}, {{0, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0, 0}});

    // A "ref" is a node index plus one, so node 1 is written as 2. The box sits on the unscaled
    // root and is in metres: centre 0.1 and height 1.4 span -0.6 to 0.8, leaving out the feet,
    // whose soles are at -0.807.
    AddComponents(m, root, json::array({
        {{"type", "BoneController"}, {"id", 100010}, {"fields", {{"m_SkeletonRoot", {{"ref", bones[0] + 1}}}}}},
        {{"type", "AvatarAnimController"}, {"id", 100011},
         {"fields", {{"leftFootBone", {{"ref", bones[size_t(J("LeftFoot"))] + 1}}}, {"rightFootBone", {{"ref", bones[size_t(J("RightFoot"))] + 1}}}}}},
        {{"type", "AvatarController"}, {"id", 100012}, {"fields", {{"tfRenfrence", {{"ref", reference + 1}}}}}},
        // For picking by the gesture kit: the body from the shins to the top of the head.
        {{"type", "BoxCollider"}, {"id", 100013}, {"fields", {{"center", {0, 0.1, 0}}, {"size", {0.7, 1.4, 0.4}}}}},
    }));
    return m;
}

// The trigger box runs from -0.04 to 0.01 in height (-0.015 plus or minus 0.025), and its sides at
// 0.6 pass the disc's rim at 0.55. StageCheck names its effect by folder and name without an
// extension, which must match where WriteBodyContent puts FootEffect.json.
platform::Model BuildStagePlane() {
    platform::Model m;
    const int root = m.AddNode("StagePlane");
    ShapeBuilder disc("StagePlane_disc");
    disc.Tube(0, {0, -0.02f, 0}, {0, 0.0f, 0}, {0.55f, 0.55f}, {0.55f, 0.55f}, 0, 0, 32, 1);
    // The smaller disc stands 5 mm higher than the large one, so their top faces do not share a
    // plane and flicker.
    disc.Tube(0, {0, -0.015f, 0}, {0, 0.005f, 0}, {0.4f, 0.4f}, {0.4f, 0.4f}, 0, 0, 32, 1);
    MeshNode(m, "Disc", root, disc.Finish({glm::vec3(0)}), {Toon("StagePlane_disc", Rgb(250, 214, 120), 0.3f)});
    // The trigger reaches 1 cm above the disc, so a foot at rest on it touches.
    AddComponents(m, root, json::array({
        {{"type", "BoxCollider"}, {"id", 100001}, {"fields", {{"isTrigger", true}, {"center", {0, -0.015, 0}}, {"size", {1.2, 0.05, 1.2}}}}},
        {{"type", "StageCheck"}, {"id", 100002}, {"fields", {{"footEffectPrefab", {{"asset", "BodyTracking/FootEffect"}}}}}},
    }));
    return m;
}

platform::Model BuildStartAnim() {
    platform::Model m;
    const int root = m.AddNode("StartAnim");
    ShapeBuilder ring("StartAnim_ring");
    ring.Tube(0, {0, 0, 0}, {0, 0.04f, 0}, {1.2f, 1.2f}, {1.2f, 1.2f}, 0, 0, 36, 1);
    MeshNode(m, "Ring", root, ring.Finish({glm::vec3(0)}), {Toon("StartAnim_ring", Rgb(255, 240, 170), 0)});
    // At a steady 1.6 per second for 0.9 s, a particle travels about 1.44, a little past the
    // ring's radius of 1.2.
    AddComponents(m, root, json::array({{{"type", "ParticleSystem"}, {"id", 100001},
                                         {"fields", {{"loop", true}, {"duration", 0.5}, {"lifetime", 0.9}, {"startSpeed", 1.6},
                                                     {"startSize", 0.12}, {"maxParticles", 16}, {"startColor", {1, 0.9, 0.5, 1}}}}}}));
    return m;
}

// Emission lasts 0.3 s and a particle lives 0.5 s, so the last one is gone by about 0.8 s. The
// explicit json::array calls keep the lists as arrays, since nested braces of string-first pairs
// would otherwise be read as objects.
json FootEffectTemplate() {
    return {{"objects", json::array({{{"name", "FootEffect"}, {"id", 1},
                                      {"components", json::array({{{"type", "ParticleSystem"}, {"id", 2},
                                                                   {"fields", {{"duration", 0.3}, {"lifetime", 0.5}, {"startSpeed", 0.5},
                                                                               {"startSize", 0.03}, {"maxParticles", 8},
                                                                               {"startColor", {0.6, 0.9, 1, 1}}}}},
                                                                  {{"type", "ParticleAutoDestory"}, {"id", 3}}})}}})}};
}

json ZoomGuideTemplate() {
    // Anchors from 0 to 1 with a zero sizeDelta stretch the text over its parent, so it follows
    // the panel's 240 by 90 size without numbers of its own.
    const json text = {{"name", "Hint"}, {"id", 10},
                       {"components", json::array({{{"type", "RectTransform"}, {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}},
                                                   {{"type", "Text"}, {"fields", {{"text", "Pinch to resize"}, {"fontSize", 28}, {"color", {1, 1, 1, 1}}}}}})}};
    return {{"objects", json::array({{{"name", "ZoomGuide"}, {"id", 1},
                                      {"components", json::array({{{"type", "RectTransform"}, {"fields", {{"sizeDelta", {240, 90}}}}},
                                                                  {{"type", "Image"}, {"fields", {{"color", {0.1, 0.1, 0.15, 0.7}}, {"raycastTarget", false}}}}})},
                                      {"children", json::array({text})}}})}};
}

std::string BodyRecordingText() {
    // Uses the rig's own rest pose, so the recorded person has the rig's proportions. The origin's
    // height of 0.807 equals the distance down to the soles, which puts the feet at height 0.
    return platform::ar::GenerateBodyMotion(BodyRigRestPose(), {kBodyOriginX, kBodyOriginY, kBodyOriginZ}, 12, 30, 0.4f).ToText();
}

// Returns 0 when everything was written and at most 7, one for each output; a failed file does not
// keep the later ones from being tried.
int WriteBodyContent(const std::filesystem::path& content, const std::filesystem::path& resources) {
    int errors = 0;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "tavimo_content_gen: %s\n", why.c_str());
        ++errors;
    };
    const auto folder = resources / "BodyTracking";
    // Checks the model before exporting it and treats empty output as a failure. Each `return
    // fail` leaves early, so a broken model counts once and no file is written for it.
    auto glb = [&](const platform::Model& model, const std::string& name) {
        std::string why;
        if (!model.Validate(&why)) return fail(name + ": invalid model: " + why);
        const auto bytes = platform::ExportGlb(model, &why);
        if (bytes.empty()) return fail(name + ": " + why);
        if (!WriteBytes(folder / (name + ".glb"), bytes, &why)) fail(why);
    };
    glb(BuildBodyRig(), "BodyRig");
    glb(BuildStagePlane(), "StagePlane");
    glb(BuildStartAnim(), "StartAnim");
    std::string why;
    if (!WriteText(folder / "FootEffect.json", FootEffectTemplate().dump(2) + "\n", &why)) fail(why);
    if (!WriteText(folder / "ZoomGuide.json", ZoomGuideTemplate().dump(2) + "\n", &why)) fail(why);
    if (!WriteText(content / "ar" / "body.jsonl", BodyRecordingText(), &why)) fail(why);
    // Eight equal notes over 8 seconds last one second each; note 0 is 440 Hz and note 12 is 880
    // Hz.
    if (!WriteBytes(folder / "BodyMusic.wav", WavTune(8.0f, {0, 4, 7, 12, 7, 4, 2, 5}, 2), &why)) fail(why);
    return errors;
}

}  // namespace tavimo_content
