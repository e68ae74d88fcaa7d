// The body-tracking scene's content: the rig's bones carry the joint names in the framework's tree, its
// feet and picking box, clips and components; the stage's trigger and effects; the guide; the body
// recording; and that the scene file names what the content holds.
#include "content/ContentData.h"

#include <cmath>

#include "platform/ar/HumanBodies.h"

namespace {

using namespace content_test;
namespace ar = platform::ar;

// gtest's ASSERT macros need a void function, so a failed load is recorded with EXPECT and the
// model is returned as it stands.
platform::Model Glb(const std::string& name) {
    platform::Model m;
    std::string why;
    EXPECT_TRUE(LoadGlb(ReadAll(ResourcesDir() / "BodyTracking" / (name + ".glb")), m, &why)) << name << ": " << why;
    return m;
}

// Gives the index of the first node with that exact name, or -1 when there is none. Check for -1
// before casting to size_t for an index into nodes.
int NodeNamed(const platform::Model& m, const std::string& name) {
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name) return int(i);
    return -1;
}

TEST(BodyContent, TheRigsBonesAreTheJointsInTheFrameworksTree) {
    const platform::Model m = Glb("BodyRig");
    ASSERT_EQ(m.roots.size(), 1u);
    EXPECT_EQ(m.nodes[size_t(m.roots[0])].name, "BodyRig");
    const int reference = NodeNamed(m, "Reference");
    ASSERT_GE(reference, 0);
    // The joint positions summed below stay in Reference's own space, so this 0.5 has to be
    // applied by hand when the soles are measured.
    EXPECT_NEAR(m.nodes[size_t(reference)].scale.x, 0.5f, 1e-6f);
    ASSERT_EQ(m.skins.size(), 1u);
    ASSERT_EQ(m.skins[0].joints.size(), 91u);
    std::vector<glm::vec3> world(91);
    // Walks the joints in the framework's order, so the skin's joint list has to match it index by
    // index, not just hold the same names.
    for (int i = 0; i < ar::kBodyJointCount; ++i) {
        const auto& bone = m.nodes[size_t(m.skins[0].joints[size_t(i)])];
        EXPECT_EQ(bone.name, ar::kBodyJointNames[size_t(i)]) << "skin joint " << i;
        const int parent = ar::BodyJointParents()[size_t(i)];
        const std::string parentName = parent < 0 ? "Reference" : ar::kBodyJointNames[size_t(parent)];
        EXPECT_EQ(m.nodes[size_t(bone.parent)].name, parentName) << bone.name;
        // A quaternion and its negative are the same rotation, so w may be 1 or -1 for a bone at
        // rest. The plain sum of positions below holds only because no bone is turned.
        EXPECT_NEAR(std::fabs(bone.rotation.w), 1, 1e-6f) << bone.name << " rests unturned";
        // Reads the parent's entry, so a parent must come before its children in the joint order.
        // A joint without a parent starts from zero, which leaves out Reference's own transform.
        world[size_t(i)] = (parent < 0 ? glm::vec3(0) : world[size_t(parent)]) + bone.position;
    }
    // The soles lie 0.807 m below the origin at the "Reference" scale: the foot spheres reach 1.614 down.
    for (const char* side : {"Left", "Right"}) {
        const int col = NodeNamed(m, std::string(side) + "FootCollider");
        ASSERT_GE(col, 0) << side;
        EXPECT_EQ(m.nodes[size_t(m.nodes[size_t(col)].parent)].name, std::string(side) + "Foot");
        Components comps(m);
        const auto sphere = comps.On(col, "SphereCollider");
        ASSERT_EQ(sphere.size(), 1u);
        const float r = Components::Fields(sphere[0]).value("radius", 0.0f);
        // The sphere is measured from the foot joint: its lowest point is the joint's height less
        // the radius, and half of -1.614 gives the expected -0.807.
        const glm::vec3 foot = world[size_t(ar::BodyJointIndex(std::string(side) + "Foot"))];
        EXPECT_NEAR((foot.y - r) * 0.5f, -0.807f, 1e-4f) << side;
    }
    std::set<std::string> clips;
    for (const auto& c : m.animations) clips.insert(c->name);
    EXPECT_EQ(clips, (std::set<std::string>{"idle", "jump"}));
    // With curves on "Reference" alone, a clip moves the skeleton as a whole and leaves the
    // joints' own transforms untouched.
    for (const auto& c : m.animations)
        for (const auto& curve : c->transformCurves) EXPECT_EQ(curve.path, "Reference") << c->name;

    Components comps(m);
    const int root = m.roots[0];
    const auto bones = comps.On(root, "BoneController");
    ASSERT_EQ(bones.size(), 1u);
    EXPECT_EQ(m.nodes[size_t(comps.NodeOf(Components::Fields(bones[0])["m_SkeletonRoot"]))].name, "Root");
    const auto anim = comps.On(root, "AvatarAnimController");
    ASSERT_EQ(anim.size(), 1u);
    EXPECT_EQ(m.nodes[size_t(comps.NodeOf(Components::Fields(anim[0])["leftFootBone"]))].name, "LeftFoot");
    EXPECT_EQ(m.nodes[size_t(comps.NodeOf(Components::Fields(anim[0])["rightFootBone"]))].name, "RightFoot");
    const auto control = comps.On(root, "AvatarController");
    ASSERT_EQ(control.size(), 1u);
    // The key must be spelled as the component data spells it, since the lookup is by exact
    // string.
    EXPECT_EQ(comps.NodeOf(Components::Fields(control[0])["tfRenfrence"]), reference);
    EXPECT_EQ(comps.On(root, "BoxCollider").size(), 1u) << "the gesture kit picks the rig by it";
    EXPECT_EQ(comps.On(NodeNamed(m, "Body"), "RenderInCamera").size(), 1u);
}

TEST(BodyContent, StageEffectsAndGuide) {
    const platform::Model plane = Glb("StagePlane");
    Components comps(plane);
    const int root = plane.roots[0];
    const auto box = comps.On(root, "BoxCollider");
    ASSERT_EQ(box.size(), 1u);
    const json f = Components::Fields(box[0]);
    EXPECT_TRUE(f.value("isTrigger", false));
    // Centre plus half the height is the top of the trigger box. It must lie above the root's own
    // zero level.
    EXPECT_GT(f["center"][1].get<float>() + f["size"][1].get<float>() / 2, 0) << "a foot resting on the disc touches";
    const auto stage = comps.On(root, "StageCheck");
    ASSERT_EQ(stage.size(), 1u);
    // The reference carries no extension; the same path with ".json" is the effect file read next.
    EXPECT_EQ(Components::Fields(stage[0])["footEffectPrefab"]["asset"], "BodyTracking/FootEffect");

    const json effect = ReadJson(ResourcesDir() / "BodyTracking" / "FootEffect.json");
    std::set<std::string> types;
    for (const auto& c : effect["objects"][0]["components"]) types.insert(c["type"].get<std::string>());
    // Compares the whole set, so an extra component type on the first object fails as much as a
    // missing one.
    EXPECT_EQ(types, (std::set<std::string>{"ParticleSystem", "ParticleAutoDestory"}));
    const platform::Model start = Glb("StartAnim");
    EXPECT_EQ(Components(start).On(start.roots[0], "ParticleSystem").size(), 1u);
    const json guide = ReadJson(ResourcesDir() / "BodyTracking" / "ZoomGuide.json");
    EXPECT_EQ(guide["objects"][0]["components"][0]["type"], "RectTransform");
}

TEST(BodyContent, TheRecordingIsThePersonInTheRigsRestPose) {
    std::string why;
    const auto rec = ar::BodyRecording::Load((ContentDir() / "ar" / "body.jsonl").string(), why);
    ASSERT_TRUE(rec) << why;
    ASSERT_GT(rec->frames.size(), 300u);
    const auto& first = rec->frames[0].bodies.at(0);
    EXPECT_TRUE(first.jointsCreated);
    EXPECT_NEAR(first.position.x, 0.7f, 1e-5f);
    // This height equals the depth of the soles below the origin in the rig test, so the recorded
    // person stands with the feet at height 0.
    EXPECT_NEAR(first.position.y, 0.807f, 1e-5f);
    const platform::Model rig = Glb("BodyRig");
    for (const char* joint : {"LeftUpLeg", "LeftFoot", "Head"}) {
        const int i = ar::BodyJointIndex(joint);
        // One index serves both the recording and the skin because the skin lists its joints in
        // the framework's order. The rig's side is the unscaled bone position.
        EXPECT_NEAR(first.joints[size_t(i)].localPosition.y, rig.nodes[size_t(rig.skins[0].joints[size_t(i)])].position.y, 1e-5f) << joint;
    }
    EXPECT_TRUE(rec->frames.back().bodies.empty()) << "the person walks away at the end";
}

TEST(BodyContent, TheSceneNamesWhatTheContentHolds) {
    const json scene = ReadJson(DataDir() / "scenes" / "Body Tracking.json");
    // Stays null when no object has a HumanBodyTracker, which the is_object check below reports
    // before any field is read.
    json tracker;
    for (const auto& o : scene["objects"])
        for (const auto& c : o.value("components", json::array()))
            if (c["type"] == "HumanBodyTracker") tracker = c["fields"];
    ASSERT_TRUE(tracker.is_object());
    for (const char* field : {"m_SkeletonPrefab", "arPlanePrefab", "startAnimPrefab", "zoomGuidePrefab"}) {
        const std::string asset = tracker[field]["asset"].get<std::string>();
        // Asset references omit the extension, and a template may be either a model or a JSON
        // object file, so one of the two is enough.
        const bool there = fs::is_regular_file(ResourcesDir() / (asset + ".glb")) || fs::is_regular_file(ResourcesDir() / (asset + ".json"));
        EXPECT_TRUE(there) << field << " " << asset;
    }
    // These fields only have to be present; what they refer to is not followed here.
    for (const char* ref : {"m_Session", "m_HumanBodyManager", "uiCanvas", "bgMusic", "replayCamComponent"})
        EXPECT_TRUE(tracker.contains(ref)) << ref;
}

}  // namespace
