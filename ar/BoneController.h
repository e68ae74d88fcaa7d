#pragma once
// Drives an avatar rig's bones from a tracked body: each bone whose name is a joint name (exactly) is
// mapped to that joint; applying a body pose sets every mapped bone's local rotation from its joint (Root
// and Hips take the joint's local position too; the eight eye joints are left alone), so the rig keeps
// its own proportions and follows the person's rotations.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ar/HumanBodies.h"

class BoneController : public platform::Component {
public:
    static constexpr int k_NumSkeletonJoints = 91;

    // The framework's joint numbering; the rig's bones carry these names.
    enum class JointIndices : int32_t {
        Invalid = -1,
        Root = 0, Hips = 1, LeftUpLeg = 2, LeftLeg = 3, LeftFoot = 4, LeftToes = 5, LeftToesEnd = 6, RightUpLeg = 7,
        RightLeg = 8, RightFoot = 9, RightToes = 10, RightToesEnd = 11, Spine1 = 12, Spine2 = 13, Spine3 = 14,
        Spine4 = 15, Spine5 = 16, Spine6 = 17, Spine7 = 18, LeftShoulder1 = 19, LeftArm = 20, LeftForearm = 21,
        LeftHand = 22, LeftHandIndexStart = 23, LeftHandIndex1 = 24, LeftHandIndex2 = 25, LeftHandIndex3 = 26,
        LeftHandIndexEnd = 27, LeftHandMidStart = 28, LeftHandMid1 = 29, LeftHandMid2 = 30, LeftHandMid3 = 31,
        LeftHandMidEnd = 32, LeftHandPinkyStart = 33, LeftHandPinky1 = 34, LeftHandPinky2 = 35, LeftHandPinky3 = 36,
        LeftHandPinkyEnd = 37, LeftHandRingStart = 38, LeftHandRing1 = 39, LeftHandRing2 = 40, LeftHandRing3 = 41,
        LeftHandRingEnd = 42, LeftHandThumbStart = 43, LeftHandThumb1 = 44, LeftHandThumb2 = 45,
        LeftHandThumbEnd = 46, Neck1 = 47, Neck2 = 48, Neck3 = 49, Neck4 = 50, Head = 51, Jaw = 52, Chin = 53,
        LeftEye = 54, LeftEyeLowerLid = 55, LeftEyeUpperLid = 56, LeftEyeball = 57, Nose = 58, RightEye = 59,
        RightEyeLowerLid = 60, RightEyeUpperLid = 61, RightEyeball = 62, RightShoulder1 = 63, RightArm = 64,
        RightForearm = 65, RightHand = 66, RightHandIndexStart = 67, RightHandIndex1 = 68, RightHandIndex2 = 69,
        RightHandIndex3 = 70, RightHandIndexEnd = 71, RightHandMidStart = 72, RightHandMid1 = 73, RightHandMid2 = 74,
        RightHandMid3 = 75, RightHandMidEnd = 76, RightHandPinkyStart = 77, RightHandPinky1 = 78,
        RightHandPinky2 = 79, RightHandPinky3 = 80, RightHandPinkyEnd = 81, RightHandRingStart = 82,
        RightHandRing1 = 83, RightHandRing2 = 84, RightHandRing3 = 85, RightHandRingEnd = 86,
        RightHandThumbStart = 87, RightHandThumb1 = 88, RightHandThumb2 = 89, RightHandThumbEnd = 90,
    };
    // The name of a joint ("" for Invalid or out of range), and the joint of an exact name (Invalid).
    static std::string JointName(JointIndices joint);
    static JointIndices ParseJoint(const std::string& name);

    // Scene data: the root bone of the rig.
    platform::Ref<platform::Transform> m_SkeletonRoot;
    // The rest rotations of the rig's bones (all 91; see the constructor).
    std::map<JointIndices, platform::Quaternion> robotPose;
    // inverse(rest) x the bone's world rotation, by InitBoneRotation.
    std::map<JointIndices, platform::Quaternion> m_BoneRotation;

    BoneController();

    platform::Transform* skeletonRoot() const { return m_SkeletonRoot.get(); }
    void SetSkeletonRoot(platform::Transform* root) { m_SkeletonRoot = root; }
    const std::array<platform::Ref<platform::Transform>, k_NumSkeletonJoints>& GetBoneMapping() const { return m_BoneMapping; }

    // Breadth-first over the bones from the skeleton root: maps each bone named as a joint; warns
    // "<name> was not found." for any other.
    void InitializeSkeletonJoints();
    // Nothing for a body whose joints are not created; allocates nothing.
    void ApplyBodyPose(const platform::ar::HumanBody& body);
    // Logs "key missing is <joint>" for a mapped joint without a rest row.
    void InitBoneRotation();

    void Start() override;

    static void Register();

private:
    std::array<platform::Ref<platform::Transform>, k_NumSkeletonJoints> m_BoneMapping;
};
