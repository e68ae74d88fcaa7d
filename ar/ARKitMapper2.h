#pragma once
// Debug view of the body-tracking framework's neutral pose: at start, a sphere per joint (93, the last two
// unnamed) placed under its parent joint's sphere below an empty "FakeRoot", at the joint's neutral world
// placement. Nothing in the system uses it; scene data may place it.
#include <map>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class ARKitMapper2 : public platform::Component {
public:
    static constexpr int kJointCount = 93;
    // 93 joint matrices of 16 values, column by column.
    static const std::vector<float> xforms;
    static const std::vector<int> parentIndex;
    static std::vector<platform::Matrix4x4> arkitNeutralPos;

    std::shared_ptr<platform::GameObject> spherePrefab;
    std::map<int, platform::Ref<platform::Transform>> fakeRig;

    void Start() override;

    static void Register();
};
