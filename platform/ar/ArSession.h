#pragma once
// The AR tracking stand-in's process-wide session: which timeline drives it (ArTimeline.h), and the
// session clock that the timeline's times count on.
//
// The desktop host and tests name the timeline file with SetTimelinePath before the AR scene loads. The
// stand-in's components (InstantTracker, ArCameraRig, and adapters built on the session) join the session
// when they awake and leave it when they are destroyed. The first to join starts the session: the clock
// starts at 0 at the engine time of that frame and the named timeline is read (a scene load therefore
// replays the timeline from its start). A timeline that cannot be read is refused with an error log line
// ("AR timeline <path> refused: <reason>") and the session runs on the default timeline: tracked from the
// start, the device still at (0, 2, 0) looking along +z, a grey camera image.
//
// The ground: instant tracking plants its ground plane below the device when it starts tracking
// (PlantGround); the device poses of the timeline are then shifted up or down so that the device stands at
// the asked height above y = 0 at that moment. Without a planted ground the timeline's poses are used as
// they are.
#include <string>

#include "platform/ar/ArTimeline.h"

namespace platform::ar {

class ArSession {
public:
    // The timeline file of the next session (empty: none). Takes effect when the next session starts.
    static void SetTimelinePath(const std::string& path);
    static const std::string& timelinePath();

    // Components that follow the session join while they live.
    static void Join();
    static void Leave();
    static bool running();

    // Seconds since the session started (engine time, following the time scale); 0 when not running.
    static double time();
    static const ArTimeline& timeline();
    // Why the named timeline was refused in the running session (empty: it was read, or none was named).
    static const std::string& refusal();

    // Whether the timeline says the scene is tracked now.
    static bool SceneTracked();
    // The device's pose now: the timeline's, shifted by the planted ground.
    static DevicePose DevicePoseNow();
    // Plants the ground `deviceHeight` metres below the device as it stands now.
    static void PlantGround(float deviceHeight);

    // Ends the session and forgets the timeline path (tests).
    static void Reset();
};

// Registers InstantTracker and ArCameraRig with the component registry. Safe to call again.
void RegisterArTypes();

}  // namespace platform::ar
