/*
 * Holds one process-wide AR session, shared by reference counting: the first Join starts the clock
 * and loads the named timeline, and later joins reuse both. Time, tracking and pose are worked out
 * on request from the engine clock, the timeline and the ground shift.
 */
#include "platform/ar/ArSession.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform::ar {

namespace {
struct SessionState {
    std::string path;
    int users = 0;
    double origin = 0;
    ArTimeline timeline;
    std::string refusal;
    float groundShift = 0;  // added to the timeline's device height
};
SessionState& S() {
    static SessionState s;
    return s;
}

void SessionStart() {
    SessionState& s = S();
    s.origin = Time::time();
    s.groundShift = 0;
    // Clears what the last session left, so a refused file falls back to the default timeline, not
    // the earlier one.
    s.refusal.clear();
    s.timeline = ArTimeline();
    if (s.path.empty()) {
        Log::Info("AR session: no timeline named; tracked from the start, device at (0, 2, 0)");
        return;
    }
    std::string why;
    if (auto t = ArTimeline::Load(s.path, why)) {
        s.timeline = std::move(*t);
        Log::Info("AR session: timeline " + s.path);
    } else {
        s.refusal = why;
        Log::Error("AR timeline " + s.path + " refused: " + why);
    }
}

}  // namespace

void ArSession::SetTimelinePath(const std::string& path) { S().path = path; }
const std::string& ArSession::timelinePath() { return S().path; }

void ArSession::Join() {
    if (S().users++ == 0) SessionStart();
}

void ArSession::Leave() {
    // The guard keeps an unmatched Leave from making the count negative, which would stop the next
    // Join from starting a session.
    if (S().users > 0) --S().users;
}

bool ArSession::running() { return S().users > 0; }

double ArSession::time() {
    if (!running()) return 0;
    const double t = Time::time() - S().origin;
    return t > 0 ? t : 0;
}

const ArTimeline& ArSession::timeline() { return S().timeline; }
const std::string& ArSession::refusal() { return S().refusal; }

bool ArSession::SceneTracked() { return running() && S().timeline.TrackedAt(time()); }

DevicePose ArSession::DevicePoseNow() {
    DevicePose p = S().timeline.PoseAt(time());
    p.position.y += S().groundShift;
    return p;
}

// Measures from the unshifted timeline pose, so planting again replaces the shift instead of
// adding to it. With the timeline at height 2 and 1.5 asked, the shift is -0.5; a later timeline
// height of 2.3 then reads as 1.8.
void ArSession::PlantGround(float deviceHeight) {
    S().groundShift = deviceHeight - S().timeline.PoseAt(time()).position.y;
}

void ArSession::Reset() { S() = SessionState(); }

}  // namespace platform::ar
