/*
 * Links the named bones of an avatar rig to tracked body joints and copies each pose onto them.
 * InitializeSkeletonJoints has to run once the root is set and before ApplyBodyPose or
 * InitBoneRotation, since both reach the bones through m_BoneMapping. The rest rotations filled in
 * by the constructor serve InitBoneRotation; ApplyBodyPose writes the tracked rotations without
 * them.
 */
#include "ar/BoneController.h"

#include <deque>

#include "frame/Format.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

using platform::Quaternion;
using platform::Transform;

std::string BoneController::JointName(JointIndices joint) {
    const int i = static_cast<int>(joint);
    // The lower bound catches Invalid, whose -1 would turn into a huge index when cast to size_t.
    return i >= 0 && i < k_NumSkeletonJoints ? platform::ar::kBodyJointNames[size_t(i)] : "";
}

BoneController::JointIndices BoneController::ParseJoint(const std::string& name) {
    return static_cast<JointIndices>(platform::ar::BodyJointIndex(name));
}

BoneController::BoneController() {
    // Rows the rig in use was measured with; every other bone of this rig rests unturned.
    for (int i = 0; i < k_NumSkeletonJoints; ++i) robotPose[static_cast<JointIndices>(i)] = Quaternion::identity();
    robotPose[JointIndices::LeftUpLeg] = {-0.525191f, 0.472912f, 0.525765f, -0.473391f};
    for (auto j : {JointIndices::Spine1, JointIndices::Spine2, JointIndices::Spine3, JointIndices::Spine4})
        robotPose[j] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (auto j : {JointIndices::Spine5, JointIndices::Spine6, JointIndices::Spine7})
        robotPose[j] = {-0.492528f, -0.507362f, 0.492528f, 0.507362f};
    for (auto j : {JointIndices::Neck1, JointIndices::Neck2, JointIndices::Neck3, JointIndices::Neck4})
        robotPose[j] = {-0.557208f, -0.435338f, 0.557208f, 0.435338f};
}

void BoneController::Start() { Help::DebugLog(QFrame::Format("robotPose => {0}", robotPose.size())); }

void BoneController::InitializeSkeletonJoints() {
    // Clearing comes before the root check, so after a change of rig no joint still points at a
    // bone of the old one, even when the new root is null.
    for (auto& b : m_BoneMapping) b.reset();
    Transform* root = m_SkeletonRoot.get();
    if (!root) return;
    std::deque<Transform*> queue{root};
    while (!queue.empty()) {
        Transform* bone = queue.front();
        queue.pop_front();
        // Children are queued before the name is tested, so joints below a bone with an unknown
        // name are still found.
        for (int c = 0; c < bone->childCount(); ++c) queue.push_back(bone->GetChild(c));
        const int index = static_cast<int>(ParseJoint(bone->gameObject()->name()));
        // When two bones carry the same joint name, the one reached later in the walk replaces the
        // earlier.
        if (index >= 0 && index < k_NumSkeletonJoints) m_BoneMapping[size_t(index)] = bone;
        else platform::Log::Warning(bone->gameObject()->name() + " was not found.");
    }
}

void BoneController::ApplyBodyPose(const platform::ar::HumanBody& body) {
    if (!body.jointsCreated) return;
    for (int i = 0; i < k_NumSkeletonJoints; ++i) {
        // The eye joints (54-57, 59-62) stay as the rig has them; the nose (58) follows.
        if ((i >= 54 && i <= 57) || (i >= 59 && i <= 62)) continue;
        Transform* bone = m_BoneMapping[size_t(i)].get();
        if (!bone) continue;
        const auto& joint = body.joints[size_t(i)];
        if (i <= 1) bone->SetLocalPosition(joint.localPosition);
        bone->SetLocalRotation(joint.localRotation);
    }
}

void BoneController::InitBoneRotation() {
    for (int i = 0; i < k_NumSkeletonJoints; ++i) {
        const auto joint = static_cast<JointIndices>(i);
        auto it = robotPose.find(joint);
        if (it == robotPose.end()) {
            platform::Log::Error("key missing is " + JointName(joint));
            continue;
        }
        Transform* bone = m_BoneMapping[size_t(i)].get();
        // A bone that stands exactly at its rest rotation gives identity. A joint without a bone
        // counts as unturned, so the inverse of its rest rotation is stored.
        m_BoneRotation[joint] = it->second.Inverse() * (bone ? bone->rotation() : Quaternion::identity());
    }
}

void BoneController::Register() {
    platform::TypeRegistry::Register<BoneController>("BoneController").Field("m_SkeletonRoot", &BoneController::m_SkeletonRoot);
}
