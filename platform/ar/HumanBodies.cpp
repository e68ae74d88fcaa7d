/*
 * Supplies recorded or generated body motion and turns it into tracked bodies in the scene. Text
 * is parsed into a BodyRecording, refused whole at the first bad line; with no usable file,
 * GenerateBodyMotion builds one from the neutral skeleton. BodyTrackingRun owns the recording and
 * the clock, and HumanBodyManager::Update asks it each step which frame is current. The manager
 * compares that frame with its own list by id, raises one event, and only then destroys the
 * anchors of removed bodies. A generation counter, raised by Reset, is how the run tells the
 * manager to drop everything.
 */
#include "platform/ar/HumanBodies.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/JsonLimit.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace platform::ar {

// The position in this list is the joint number used by joint rows, poses and the parent table, so
// reordering it changes the meaning of every recording. Each parent stands before its children
// (Head is 51, LeftEye 54), so one pass in index order can build world poses.
const std::array<const char*, kBodyJointCount> kBodyJointNames = {
    "Root", "Hips", "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftToes", "LeftToesEnd", "RightUpLeg", "RightLeg",
    "RightFoot", "RightToes", "RightToesEnd", "Spine1", "Spine2", "Spine3", "Spine4", "Spine5", "Spine6",
    "Spine7", "LeftShoulder1", "LeftArm", "LeftForearm", "LeftHand", "LeftHandIndexStart", "LeftHandIndex1",
    "LeftHandIndex2", "LeftHandIndex3", "LeftHandIndexEnd", "LeftHandMidStart", "LeftHandMid1", "LeftHandMid2",
    "LeftHandMid3", "LeftHandMidEnd", "LeftHandPinkyStart", "LeftHandPinky1", "LeftHandPinky2", "LeftHandPinky3",
    "LeftHandPinkyEnd", "LeftHandRingStart", "LeftHandRing1", "LeftHandRing2", "LeftHandRing3", "LeftHandRingEnd",
    "LeftHandThumbStart", "LeftHandThumb1", "LeftHandThumb2", "LeftHandThumbEnd", "Neck1", "Neck2", "Neck3",
    "Neck4", "Head", "Jaw", "Chin", "LeftEye", "LeftEyeLowerLid", "LeftEyeUpperLid", "LeftEyeball", "Nose",
    "RightEye", "RightEyeLowerLid", "RightEyeUpperLid", "RightEyeball", "RightShoulder1", "RightArm",
    "RightForearm", "RightHand", "RightHandIndexStart", "RightHandIndex1", "RightHandIndex2", "RightHandIndex3",
    "RightHandIndexEnd", "RightHandMidStart", "RightHandMid1", "RightHandMid2", "RightHandMid3", "RightHandMidEnd",
    "RightHandPinkyStart", "RightHandPinky1", "RightHandPinky2", "RightHandPinky3", "RightHandPinkyEnd",
    "RightHandRingStart", "RightHandRing1", "RightHandRing2", "RightHandRing3", "RightHandRingEnd",
    "RightHandThumbStart", "RightHandThumb1", "RightHandThumb2", "RightHandThumbEnd"};

// Linear scan that compares the text exactly, case included. Callers in this file cast the result
// straight to an array index, so the names they pass must be in the list.
int BodyJointIndex(const std::string& name) {
    for (int i = 0; i < kBodyJointCount; ++i)
        if (name == kBodyJointNames[size_t(i)]) return i;
    return -1;
}

namespace {

using nlohmann::json;

// The type test has to come first, because get<double>() throws on a value such as a string.
bool Finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Needs exactly n numbers. On failure the first elements of `out` may already be overwritten, so
// callers must give up on the value, as ReadBody does.
bool Floats(const json& v, size_t n, float* out) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!Finite(v[i])) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Fills `out` from one JSON body. The `return why = ..., false` form uses the comma operator: it
// stores the reason, then returns false. After a failure `out` is half filled and Parse drops it.
bool ReadBody(const json& b, RecordedBody& out, std::string& why) {
    if (!b.is_object()) return why = "a body is not an object", false;
    if (!b.contains("id") || !b["id"].is_string()) return why = "a body without a text id", false;
    out.id = b["id"].get<std::string>();
    if (out.id.empty() || out.id.size() > BodyRecording::kMaxIdLength) return why = "a body id is empty or too long", false;
    // Without the keys the body stands at the origin with the identity rotation; both are
    // optional, unlike the id.
    float p[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1};
    if (b.contains("position") && !Floats(b["position"], 3, p)) return why = "a body position is not 3 numbers", false;
    if (b.contains("rotation") && !Floats(b["rotation"], 4, q)) return why = "a body rotation is not 4 numbers", false;
    out.position = {p[0], p[1], p[2]};
    out.rotation = Quaternion{q[0], q[1], q[2], q[3]}.Normalized();
    // Only the presence of the key counts: "joints": null sets this to true and is then refused
    // below as not being a list.
    out.jointsCreated = b.contains("joints");
    // Filled before the early return, so that a body without joints still holds a usable pose.
    out.joints = NeutralBodyPose();
    if (!out.jointsCreated) return true;
    const json& js = b["joints"];
    if (!js.is_array() || js.size() != size_t(kBodyJointCount)) return why = "a joint list is not 91 rows", false;
    for (size_t i = 0; i < js.size(); ++i) {
        float r[7];
        if (!Floats(js[i], 7, r)) return why = "a joint row is not 7 numbers", false;
        // A row is position x, y, z followed by quaternion x, y, z, w. Row() writes the same
        // order, so change the two together.
        out.joints[i].localPosition = {r[0], r[1], r[2]};
        out.joints[i].localRotation = Quaternion{r[3], r[4], r[5], r[6]}.Normalized();
    }
    return true;
}

json Row(const JointPose& j) {
    return json::array({j.localPosition.x, j.localPosition.y, j.localPosition.z, j.localRotation.x, j.localRotation.y,
                        j.localRotation.z, j.localRotation.w});
}

// The process-wide path lives in a function-local static, built on first use, so it can be set
// before any run exists.
std::string& ProcessPath() {
    static std::string path;
    return path;
}

}  // namespace

namespace {

struct JointDef {
    const char* parent;
    Vector3 offset;
};

// Offsets of one side's arm and hand (x mirrored for the right side).
struct SideDef {
    // Name and parent are written without "Left" or "Right"; FrameworkSkeleton adds the side.
    // Offsets are for the left side, where x is positive.
    const char* name;
    const char* parent;
    Vector3 offset;
};
// Each finger is a chain starting at Hand, spread along z: index at 0.02, middle at 0, ring at
// -0.015, pinky at -0.03.
const SideDef kArm[] = {
    {"Shoulder1", "Spine7", {0.06f, 0.02f, 0}},  {"Arm", "Shoulder1", {0.12f, -0.02f, 0}},
    {"Forearm", "Arm", {0.26f, 0, 0}},           {"Hand", "Forearm", {0.24f, 0, 0}},
    {"HandIndexStart", "Hand", {0.03f, 0, 0.02f}}, {"HandIndex1", "HandIndexStart", {0.05f, 0, 0}},
    {"HandIndex2", "HandIndex1", {0.03f, 0, 0}}, {"HandIndex3", "HandIndex2", {0.02f, 0, 0}},
    {"HandIndexEnd", "HandIndex3", {0.02f, 0, 0}}, {"HandMidStart", "Hand", {0.03f, 0, 0}},
    {"HandMid1", "HandMidStart", {0.05f, 0, 0}}, {"HandMid2", "HandMid1", {0.03f, 0, 0}},
    {"HandMid3", "HandMid2", {0.02f, 0, 0}},     {"HandMidEnd", "HandMid3", {0.02f, 0, 0}},
    {"HandPinkyStart", "Hand", {0.03f, 0, -0.03f}}, {"HandPinky1", "HandPinkyStart", {0.04f, 0, 0}},
    {"HandPinky2", "HandPinky1", {0.02f, 0, 0}}, {"HandPinky3", "HandPinky2", {0.02f, 0, 0}},
    {"HandPinkyEnd", "HandPinky3", {0.015f, 0, 0}}, {"HandRingStart", "Hand", {0.03f, 0, -0.015f}},
    {"HandRing1", "HandRingStart", {0.045f, 0, 0}}, {"HandRing2", "HandRing1", {0.03f, 0, 0}},
    {"HandRing3", "HandRing2", {0.02f, 0, 0}},   {"HandRingEnd", "HandRing3", {0.02f, 0, 0}},
    {"HandThumbStart", "Hand", {0.02f, 0, 0.03f}}, {"HandThumb1", "HandThumbStart", {0.03f, 0, 0.02f}},
    {"HandThumb2", "HandThumb1", {0.03f, 0, 0.01f}}, {"HandThumbEnd", "HandThumb2", {0.02f, 0, 0}},
};
const SideDef kLeg[] = {
    {"UpLeg", "Hips", {0.1005f, -0.02498f, 0.000958f}}, {"Leg", "UpLeg", {0, -0.37f, 0}},
    {"Foot", "Leg", {0, -0.37f, 0}}, {"Toes", "Foot", {0, -0.03f, 0.12f}}, {"ToesEnd", "Toes", {0, 0, 0.06f}},
};
const SideDef kEye[] = {
    {"Eye", "Head", {0.03f, 0.07f, 0.08f}}, {"EyeLowerLid", "Eye", {0, -0.01f, 0.01f}},
    {"EyeUpperLid", "Eye", {0, 0.01f, 0.01f}}, {"Eyeball", "Eye", {0, 0, 0}},
};

// Parents and rest offsets are built together from the same calls, so the two tables cannot
// disagree about a joint.
struct Skeleton {
    std::array<int, kBodyJointCount> parents{};
    BodyPose pose{};
};

// Built once, on the first call, and shared from then on. Joints are placed by name, so the order
// of the calls below does not matter.
const Skeleton& FrameworkSkeleton() {
    static const Skeleton s = [] {
        Skeleton k;
        // The set() calls below change positions only, so each joint keeps the identity rotation
        // and offsets along a chain simply add up. Spine7 is 0.08 + 6 * 0.06 = 0.44 above Hips,
        // and Head is 0.44 + 0.04 + 3 * 0.03 + 0.04 = 0.61.
        for (auto& j : k.pose) j = {Vector3{}, Quaternion::identity()};
        // Root is the one joint never passed to set(), so it alone keeps -1.
        k.parents.fill(-1);
        auto set = [&](const std::string& name, const std::string& parent, Vector3 offset) {
            const int i = BodyJointIndex(name);
            k.parents[size_t(i)] = BodyJointIndex(parent);
            k.pose[size_t(i)].localPosition = offset;
        };
        set("Hips", "Root", {0, 0, 0});
        for (int side = 0; side < 2; ++side) {
            const std::string pre = side == 0 ? "Left" : "Right";
            const float sx = side == 0 ? 1.0f : -1.0f;
            auto sided = [&](const SideDef& d) {
                const std::string parent = d.parent;
                // Hips, Spine7 and Head lie on the centre line and take no side prefix. On the
                // right side "UpLeg" becomes RightUpLeg under Hips with x = -0.1005, while "Arm"
                // becomes RightArm under RightShoulder1. A new centre parent in the tables must be
                // added here, or its prefixed name is not found and the parent becomes -1.
                const bool shared = parent == "Hips" || parent == "Spine7" || parent == "Head";
                set(pre + d.name, shared ? parent : pre + parent, {d.offset.x * sx, d.offset.y, d.offset.z});
            };
            for (const auto& d : kLeg) sided(d);
            for (const auto& d : kArm) sided(d);
            for (const auto& d : kEye) sided(d);
        }
        set("Spine1", "Hips", {0, 0.08f, 0});
        for (int n = 2; n <= 7; ++n) set("Spine" + std::to_string(n), "Spine" + std::to_string(n - 1), {0, 0.06f, 0});
        set("Neck1", "Spine7", {0, 0.04f, 0});
        for (int n = 2; n <= 4; ++n) set("Neck" + std::to_string(n), "Neck" + std::to_string(n - 1), {0, 0.03f, 0});
        set("Head", "Neck4", {0, 0.04f, 0});
        set("Jaw", "Head", {0, -0.02f, 0.03f});
        set("Chin", "Jaw", {0, -0.04f, 0.06f});
        set("Nose", "Head", {0, 0.04f, 0.1f});
        return k;
    }();
    return s;
}

}  // namespace

// Returns a reference to the shared table, which lives until the program ends.
const std::array<int, kBodyJointCount>& BodyJointParents() { return FrameworkSkeleton().parents; }

// Returns a copy, so callers may alter the pose without touching the shared skeleton.
BodyPose NeutralBodyPose() { return FrameworkSkeleton().pose; }

// Reads line by line and returns at the first refusal, so a partly read recording never gets out.
// Text without any frame is accepted and gives an empty recording, for which FrameAt is -1 at any
// time.
std::optional<BodyRecording> BodyRecording::Parse(const std::string& text, std::string& why) {
    BodyRecording r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the '\r' of a CRLF line ending in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of only spaces or tabs are skipped too, but they have been counted, so the numbers
        // in error messages match the text.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        auto fail = [&](const std::string& reason) {
            why = "line " + std::to_string(lineNo) + ": " + reason;
            return std::nullopt;
        };
        // Tested before the line is parsed: with 100000 frames stored, the next line that is not
        // blank is refused whatever it holds.
        if (r.frames.size() >= kMaxFrames) return fail("more than 100000 frames");
        json j;
        std::string parseWhy;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
        if (!ParseJsonWithin({bytes, line.size()}, kMaxDepth, j, parseWhy)) return fail(parseWhy);
        if (!j.is_object() || !j.contains("t") || !Finite(j["t"])) return fail("a frame without a time");
        RecordedFrame f;
        f.t = j["t"].get<double>();
        // Strictly increasing times are what FrameAt's binary search relies on. The first frame
        // may start later than 0; two equal times are refused.
        if (f.t < 0 || (!r.frames.empty() && f.t <= r.frames.back().t)) return fail("times not increasing from 0");
        // A frame without "bodies" is valid and means nobody is in view, which makes the manager
        // remove whoever it was tracking.
        if (j.contains("bodies")) {
            const json& bs = j["bodies"];
            if (!bs.is_array()) return fail("bodies is not a list");
            if (bs.size() > kMaxBodies) return fail("more than 16 bodies");
            for (const json& b : bs) {
                RecordedBody body;
                std::string bodyWhy;
                if (!ReadBody(b, body, bodyWhy)) return fail(bodyWhy);
                // The manager matches bodies by id alone, so two with one id in a frame would
                // merge. A linear search is enough for at most 16 bodies.
                for (const auto& other : f.bodies)
                    if (other.id == body.id) return fail("body id " + body.id + " twice in one frame");
                f.bodies.push_back(std::move(body));
            }
        }
        r.frames.push_back(std::move(f));
    }
    return r;
}

std::optional<BodyRecording> BodyRecording::Load(const std::string& path, std::string& why) {
    // Binary mode keeps the byte count from tellg equal to what read() delivers; Parse deals with
    // '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return why = "cannot be read", std::nullopt;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // The size is checked before memory is set aside for it. A failed tellg returns -1, which has
    // to be caught before the cast makes it a huge unsigned number.
    if (size < 0 || size_t(size) > kMaxFileBytes) return why = "larger than 32 MB", std::nullopt;
    in.seekg(0);
    std::string text(size_t(size), '\0');
    in.read(text.data(), size);
    return Parse(text, why);
}

std::string BodyRecording::ToText() const {
    std::string out;
    for (const auto& f : frames) {
        json bodies = json::array();
        for (const auto& b : f.bodies) {
            json jb = {{"id", b.id},
                       {"position", {b.position.x, b.position.y, b.position.z}},
                       {"rotation", {b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w}}};
            // Joints that were not created are left out rather than written as the neutral pose,
            // because Parse takes the key's presence as the flag.
            if (b.jointsCreated) {
                json rows = json::array();
                for (const auto& jp : b.joints) rows.push_back(Row(jp));
                jb["joints"] = std::move(rows);
            }
            bodies.push_back(std::move(jb));
        }
        // dump() without an indent puts the whole object on one line, as the one-frame-a-line
        // format requires.
        out += json{{"t", f.t}, {"bodies", std::move(bodies)}}.dump() + "\n";
    }
    return out;
}

// upper_bound finds the first frame later than t, and the one before it is current. With frames at
// 0, 0.5 and 1, t = 0.7 finds index 2 and returns 1; t = 0.5 also returns 1. A time before the
// first frame gives 0 - 1 = -1.
int BodyRecording::FrameAt(double t) const {
    auto it = std::upper_bound(frames.begin(), frames.end(), t, [](double v, const RecordedFrame& f) { return v < f.t; });
    return int(it - frames.begin()) - 1;
}

// Each frame is computed from its own time and a fresh copy of `rest`, so nothing accumulates from
// frame to frame. The phases are fractions of the take, while the swing and the stride run in real
// seconds.
BodyRecording GenerateBodyMotion(const BodyPose& rest, Vector3 origin, double seconds, double fps, float hopHeight) {
    BodyRecording r;
    fps = std::max(1.0, fps);
    // At least two frames, one with the person and the empty one at the end. The defaults give 12
    // * 30 = 360 frames, the last at 359 / 30 = 11.97 s.
    const int count = std::max(2, int(std::floor(seconds * fps)));
    const auto at = [](const char* name) { return size_t(BodyJointIndex(name)); };
    constexpr double kPi = 3.14159265358979323846;
    for (int k = 0; k < count; ++k) {
        const double t = k / fps;
        RecordedFrame f;
        f.t = t;
        if (k == count - 1) {  // the person has left
            r.frames.push_back(std::move(f));
            continue;
        }
        RecordedBody b;
        b.id = "body-1";
        b.rotation = Quaternion::Euler(0, 180, 0);  // facing the device
        b.joints = rest;
        const float u = float(t / seconds);  // 0..1 over the take
        const float swing = float(std::sin(2 * kPi * 0.8 * t));
        auto turn = [&](const char* name, Vector3 euler) {
            JointPose& j = b.joints[at(name)];
            // Multiplying on the right applies the turn on top of the rest rotation, in the
            // joint's own axes. Repeated turns of one joint add to each other.
            j.localRotation = j.localRotation * Quaternion::Euler(euler);
        };
        // Arms and spine swing throughout.
        turn("LeftArm", {0, 0, -55 + 25 * swing});
        turn("RightArm", {0, 0, 55 + 25 * swing});
        turn("LeftForearm", {0, -20 - 15 * swing, 0});
        turn("RightForearm", {0, 20 - 15 * swing, 0});
        turn("Spine3", {0, 8 * swing, 3 * swing});
        turn("Neck2", {0, -6 * swing, 0});
        // Two hops (both feet leave the ground), then a step on the left leg alone.
        float hop = 0;
        // Each hop lasts 0.05 of the take and follows half a sine wave. In a 12 s take the first
        // runs from 4.32 to 4.92 s and peaks at 4.62 s with the full hopHeight.
        for (double h : {0.36, 0.50}) {
            const double d = u - h;
            if (d > 0 && d < 0.05) hop = std::max(hop, float(std::sin(kPi * d / 0.05)));
        }
        // Raising Hips lifts the legs and the upper body together, since both hang from it; the
        // body's own position stays on the ground.
        b.joints[at("Hips")].localPosition = rest[at("Hips")].localPosition + Vector3{0, hopHeight * hop, 0};
        if (u > 0.58 && u < 0.66) {
            const float lift = float(std::sin(kPi * (u - 0.58) / 0.08));
            turn("LeftUpLeg", {-50 * lift, 0, 0});
            turn("LeftLeg", {70 * lift, 0, 0});
        }
        // Then a walk to the side, out of view.
        Vector3 pos = origin;
        // w runs from 0 towards 1 over the last 0.28 of the take, moving the person up to 4 units
        // along x. The earlier leg lift ends at 0.66, so the two sets of leg turns never overlap.
        if (u > 0.72) {
            const float w = (u - 0.72f) / 0.28f;
            pos.x += 4.0f * w;
            const float stride = float(std::sin(2 * kPi * 1.6 * t));
            turn("LeftUpLeg", {-25 * stride, 0, 0});
            turn("RightUpLeg", {25 * stride, 0, 0});
        }
        b.position = pos;
        f.bodies.push_back(std::move(b));
        r.frames.push_back(std::move(f));
    }
    return r;
}

// ---- the run

void BodyTrackingRun::SetRecordingPath(const std::string& path) { ProcessPath() = path; }
const std::string& BodyTrackingRun::defaultRecordingPath() { return ProcessPath(); }

// Only the first enabling starts the clock. After a disable and enable the replay goes on at the
// time it would have reached, not where it stopped.
void BodyTrackingRun::OnEnable() {
    if (!started_) {
        started_ = true;
        startTime_ = Time::time();
    }
}

// Marks the run as started, so a first enabling that comes later keeps this start time. The loaded
// recording is kept and not read again.
void BodyTrackingRun::Reset() {
    startTime_ = Time::time();
    started_ = true;
    ++generation_;
    ++resets_;
}

// Disabling the run does not stop this clock; it is 0 only until the first enabling or Reset.
double BodyTrackingRun::time() const { return started_ ? Time::time() - startTime_ : 0; }

// Loads once, at the first request. Later changes to either path have no effect on this run,
// because recording_ is then set.
void BodyTrackingRun::EnsureLoaded() {
    if (recording_) return;
    // A process-wide path wins over the component's own recordingPath, which is used only when the
    // former is empty.
    std::string path = ProcessPath().empty() ? recordingPath : ProcessPath();
    if (!path.empty() && std::filesystem::path(path).is_relative())
        path = (std::filesystem::path(App::installDataPath()) / path).string();
    if (!path.empty()) {
        std::string why;
        recording_ = BodyRecording::Load(path, why);
        if (!recording_) {
            refusal_ = why;
            Log::Error("Body recording " + path + " refused: " + why);
        }
    }
    // A refused file ends up here too, so recording_ is always set afterwards and the load is not
    // retried at every step; refusal_ keeps the reason.
    if (!recording_) recording_ = GenerateBodyMotion(NeutralBodyPose(), {0.7f, 0, 2});
}

const BodyRecording& BodyTrackingRun::recording() {
    EnsureLoaded();
    return *recording_;
}

void BodyTrackingRun::Register() {
    TypeRegistry::Register<BodyTrackingRun>("BodyTrackingRun")
        .Field("recordingPath", &BodyTrackingRun::recordingPath)
        .Method("Reset", &BodyTrackingRun::Reset);
}

// ---- the manager

BodyTrackingRun* HumanBodyManager::Run() {
    if (session) return session.get();
    if (!session.unset()) return nullptr;  // named, and destroyed since
    return FindObjectOfType<BodyTrackingRun>(true);
}

void HumanBodyManager::Update() {
    BodyTrackingRun* run = Run();
    if (!run || !run->isActiveAndEnabled()) return;
    HumanBodiesChanged changes;
    std::vector<HumanBody> removed;
    // The manager starts at -1 and a new run at 0, so the first step passes here as well. No
    // bodies are held then, nothing is removed, and the first frame can be added in the same step.
    if (run->generation() != generation_) {  // a reset: every body goes
        generation_ = run->generation();
        frame_ = -1;
        removed = std::move(bodies_);
        bodies_.clear();
    }
    const BodyRecording& rec = run->recording();
    // Recording frames that pass between two engine steps are skipped, so a body found only in
    // those is never reported.
    const int frame = rec.FrameAt(run->time());
    // After a reset the removals go out alone; the replay starts again at the next step.
    const bool fresh = removed.empty() && frame != frame_ && frame >= 0;
    if (fresh) {
        frame_ = frame;
        const RecordedFrame& f = rec.frames[size_t(frame)];
        // Bodies gone from this frame.
        for (auto it = bodies_.begin(); it != bodies_.end();) {
            const bool kept = std::any_of(f.bodies.begin(), f.bodies.end(), [&](const RecordedBody& b) { return b.id == it->trackableId; });
            if (kept) {
                ++it;
            } else {
                // Moved out before the erase, because the anchor and the last pose are still
                // needed for the event and the clean-up.
                removed.push_back(std::move(*it));
                it = bodies_.erase(it);
            }
        }
        // Ids are collected here instead of pointers, since a later push_back may reallocate
        // bodies_ and leave earlier pointers dangling. They are looked up once the list is final.
        std::vector<std::string> addedIds, updatedIds;
        for (const RecordedBody& b : f.bodies) {
            auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const HumanBody& h) { return h.trackableId == b.id; });
            if (it == bodies_.end()) {
                HumanBody h;
                h.trackableId = b.id;
                GameObject* anchor = GameObject::Create("HumanBody " + b.id, transform());
                h.anchor = anchor;
                h.anchorParent = transform();
                bodies_.push_back(std::move(h));
                it = bodies_.end() - 1;
                addedIds.push_back(b.id);
            } else {
                updatedIds.push_back(b.id);
            }
            it->position = b.position;
            it->rotation = b.rotation;
            it->jointsCreated = b.jointsCreated;
            it->joints = b.joints;
            // The anchor may have been destroyed elsewhere; the body is then still updated and
            // reported, but no new anchor is made.
            if (GameObject* a = it->anchor.get()) {
                a->transform().SetPosition(b.position);
                a->transform().SetRotation(b.rotation);
            }
        }
        auto find = [&](const std::string& id) -> const HumanBody* {
            for (const auto& h : bodies_)
                if (h.trackableId == id) return &h;
            return nullptr;
        };
        for (const auto& id : addedIds) changes.added.push_back(find(id));
        for (const auto& id : updatedIds) changes.updated.push_back(find(id));
    }
    // These pointers refer to the local `removed` list, so they and the HumanBodiesChanged holding
    // them must not be kept after the event returns.
    for (const auto& h : removed) changes.removed.push_back(&h);
    if (changes.added.empty() && changes.updated.empty() && changes.removed.empty()) return;
    humanBodiesChanged.Invoke(changes);
    // Runs after the event, so listeners can still reach the anchors of removed bodies.
    for (auto& h : removed)
        if (GameObject* a = h.anchor.get()) Destroy(a);
}

// Drops the list without raising humanBodiesChanged, so listeners get no removals when the manager
// itself goes away.
void HumanBodyManager::OnDestroy() { bodies_.clear(); }

// Only `session` is registered as a field; the tracked bodies, frame and generation are run-time
// state.
void HumanBodyManager::Register() {
    TypeRegistry::Register<HumanBodyManager>("HumanBodyManager").Field("session", &HumanBodyManager::session);
}

void RegisterBodyTrackingTypes() {
    BodyTrackingRun::Register();
    HumanBodyManager::Register();
}

}  // namespace platform::ar
