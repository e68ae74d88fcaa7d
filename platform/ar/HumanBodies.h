#pragma once
// The body-tracking stand-in: a tracking run that replays a recorded (or generated) person, and the body
// manager that turns each replayed frame into added, updated and removed tracked bodies.
//
// A tracked body has a unique trackable id, a world pose (its anchor's), the parent of its anchor in the
// scene (the manager's object) and 91 joints, numbered as kBodyJointNames, each with a local position and
// rotation relative to its parent joint. `jointsCreated` is false for a body whose joint array the
// framework has not filled yet; its joints then hold the neutral pose.
//
// Recording (JSON lines, one frame a line, times strictly increasing):
//   {"t": 0.0, "bodies": [{"id": "body-1", "position": [x,y,z], "rotation": [x,y,z,w],
//                          "joints": [[px,py,pz, qx,qy,qz,qw], ... 91 rows]}]}
// A body without "joints" has joints not created. A line that is empty is skipped. Outside input: files
// over 32 MB, lines nested deeper than 8, more than 100000 frames, 16 bodies a frame, a joint list of
// another length than 91, non-finite numbers, an id longer than 64 characters or repeated within a frame:
// the whole recording is refused with the reason (line number) and nothing is half-read.
//
// Replay: the run's clock counts engine time from when it starts (first enabled) or is reset. Each frame
// the manager takes the last recording frame at or before that time; a body of that frame that was not
// tracked is added, one that was is updated (only in frames where a new recording frame was reached), a
// tracked body missing from it is removed. After the last frame nothing more changes. Reset() removes
// every tracked body at the manager's next step and replays from the start; a disabled run reports
// nothing and a disabled manager raises nothing.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform::ar {

constexpr int kBodyJointCount = 91;
// The joint names in the framework's numbering (joint i is kBodyJointNames[i]).
extern const std::array<const char*, kBodyJointCount> kBodyJointNames;
// The parent joint of each joint (-1 for Root): the framework's skeleton.
const std::array<int, kBodyJointCount>& BodyJointParents();
// The joint's index for an exact name, or -1.
int BodyJointIndex(const std::string& name);

struct JointPose {
    Vector3 localPosition;
    Quaternion localRotation;
};
using BodyPose = std::array<JointPose, kBodyJointCount>;

// One body in one recording frame.
struct RecordedBody {
    std::string id;
    Vector3 position;
    Quaternion rotation;
    bool jointsCreated = true;
    BodyPose joints{};  // not created: the neutral pose
};
struct RecordedFrame {
    double t = 0;
    std::vector<RecordedBody> bodies;
};

class BodyRecording {
public:
    static constexpr size_t kMaxFileBytes = 32u << 20;
    static constexpr int kMaxDepth = 8;
    static constexpr size_t kMaxFrames = 100000;
    static constexpr size_t kMaxBodies = 16;
    static constexpr size_t kMaxIdLength = 64;

    static std::optional<BodyRecording> Load(const std::string& path, std::string& why);
    static std::optional<BodyRecording> Parse(const std::string& text, std::string& why);
    // The JSON-lines text of the recording (Parse reads it back to the same frames).
    std::string ToText() const;

    std::vector<RecordedFrame> frames;
    // Index of the last frame at or before `t`, or -1 before the first.
    int FrameAt(double t) const;
};

// A person replayed from `rest` (the rig's rest pose): standing still for a moment, arms and spine
// swinging, the hips bobbing up by `hopHeight` (in the joints' units) twice so that both feet leave the
// ground together, a step on one leg, then a walk to the side out of view; the body is gone in the last
// frame. `origin` is where the person stands, facing −z (a device looking along +z sees their front);
// `fps` is the frame rate (at least 1), `seconds` the length.
BodyRecording GenerateBodyMotion(const BodyPose& rest, Vector3 origin, double seconds = 12, double fps = 30,
                                 float hopHeight = 0.4f);
// The framework's neutral pose: a person in a T-pose, arms along x, facing +z, identity rotations; local
// positions in metres from the parent joint (Root and Hips at the anchor, the soles 0.807 m below it).
BodyPose NeutralBodyPose();

// A tracked body as the manager reports it.
struct HumanBody {
    std::string trackableId;
    Vector3 position;       // world pose of the anchor
    Quaternion rotation;
    Ref<Transform> anchorParent;
    Ref<GameObject> anchor;
    bool jointsCreated = false;
    BodyPose joints{};
};

struct HumanBodiesChanged {
    std::vector<const HumanBody*> added, updated, removed;
};

// The tracking run. `recordingPath` names a JSON-lines recording (empty: the process-wide path set with
// SetRecordingPath; that empty too: a motion generated from NeutralBodyPose in front of the origin).
class BodyTrackingRun : public Component {
public:
    std::string recordingPath;

    static void SetRecordingPath(const std::string& path);
    static const std::string& defaultRecordingPath();

    // Restarts the replay: every tracked body is removed at the manager's next step.
    void Reset();
    // Stops the run (the component is disabled).
    void Disable() { SetEnabled(false); }
    int resetCount() const { return resets_; }
    // Seconds since the run started or was last reset; 0 when not running.
    double time() const;
    const BodyRecording& recording();
    // Why the named recording was refused (empty: read, or none named).
    const std::string& refusal() const { return refusal_; }
    // Increases with every reset, so the manager can tell.
    int generation() const { return generation_; }

    void OnEnable() override;

    static void Register();

private:
    void EnsureLoaded();
    std::optional<BodyRecording> recording_;
    std::string refusal_;
    double startTime_ = 0;
    bool started_ = false;
    int generation_ = 0;
    int resets_ = 0;
};

// The body manager: each frame (its Update) compares the run's current recording frame with the bodies it
// tracks and raises humanBodiesChanged once when anything changed. Anchors are objects under the
// manager's own object named "HumanBody <id>", destroyed when their body is removed.
class HumanBodyManager : public Component {
public:
    Ref<BodyTrackingRun> session;  // empty: the first run found in the scene

    Event<const HumanBodiesChanged&> humanBodiesChanged;

    const std::vector<HumanBody>& trackables() const { return bodies_; }

    void Update() override;
    void OnDestroy() override;

    static void Register();

private:
    BodyTrackingRun* Run();
    std::vector<HumanBody> bodies_;
    int frame_ = -1;
    int generation_ = -1;
};

void RegisterBodyTrackingTypes();

}  // namespace platform::ar
