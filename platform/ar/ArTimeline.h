#pragma once
// The script that drives the AR tracking stand-in: when the scene is tracked and when it is lost, where the
// device is over time, and what the device camera shows. Times are seconds of the AR session (see
// ArSession.h), so under the fixed clock a timeline replays the same way every time.
//
// File format (JSON object; every key optional):
//   {
//     "phases": [ {"at": 0, "state": "tracked"}, {"at": 2.5, "state": "lost"}, {"at": 4, "state": "tracked"} ],
//     "device": [ {"at": 0, "position": [0, 1.6, -2], "rotation": [20, 0, 0]},
//                 {"at": 3, "position": [0.5, 1.6, -2], "rotation": [0, 0, 0, 1]} ],
//     "cameraImage": {"folder": "camera", "fps": 30},      or  {"color": [0.2, 0.3, 0.4, 1]},
//     "platformAssistedTracking": false,
//     "accelerometer": [ {"at": 0, "acceleration": [0, -1, 0]},
//                        {"at": 2, "acceleration": [0, -0.4, -0.9], "gravity": [0, -0.4, -0.9]} ]
//   }
// - phases: each phase lasts from its "at" to the next one's; the last lasts for ever. Before the first
//   phase the scene is lost. "at" values are finite, 0 or more and strictly increasing. No "phases" key:
//   tracked from 0.
// - device: poses of the device (the scene camera) in metres and degrees (Euler x, y, z applied z, x, y;
//   or a quaternion x, y, z, w), in the tracker's world with the ground at y = 0. Between two keys the pose
//   is interpolated (position linearly, rotation spherically); before the first and after the last key it
//   holds. Keys are strictly increasing in "at". No "device" key: the device stands still at (0, 2, 0)
//   looking along +z (the forward axis), 2 m above the ground.
// - cameraImage: a folder of "0.png", "1.png", ... (from 0, no leading zeros, the run ends at the first
//   missing number) relative to the timeline file's folder, shown at "fps" frames a second (default 30,
//   at most 240) and looping; or a plain colour (channels 0..1, alpha optional). Default: the colour
//   (0.25, 0.25, 0.25, 1).
// - platformAssistedTracking: the answer to "is platform-assisted tracking supported" (default false).
// - accelerometer: readings of the device's motion sensors in g (Sensors.h); "gravity" defaults to the
//   key's "acceleration". Each key holds from its "at" to the next one's (no interpolation), the first
//   also before its time; "at" values strictly increasing. While the list is not empty, the instant
//   tracker's per-frame step sets the sensors to the key of the session time. No key: the sensors are
//   left as tests or the host set them.
//
// Outside input: files over 4 MB, JSON nested deeper than 16, more than 100000 phases or device keys, a
// folder name that leaves the timeline's folder or holds no "0.png", and every value of the wrong type or
// range are refused with the reason; nothing is half-read.
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform::ar {

struct DevicePose {
    Vector3 position{0, 2, 0};
    Quaternion rotation{};
};

class ArTimeline {
public:
    struct Phase {
        double at = 0;
        bool tracked = true;
    };
    struct DeviceKey {
        double at = 0;
        DevicePose pose;
    };
    struct SensorKey {
        double at = 0;
        Vector3 acceleration{0, -1, 0};
        Vector3 gravity{0, -1, 0};
    };

    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxEntries = 100000;
    static constexpr int kMaxImageFrames = 100000;

    // The timeline used when none is named: tracked from 0, the device still at (0, 2, 0), a grey image.
    ArTimeline();

    // Reads a timeline file. Empty (with `why` set) when the file is missing, too large or refused.
    static std::optional<ArTimeline> Load(const std::string& path, std::string& why);
    // Parses timeline text; `baseFolder` is where a camera-image folder is looked for.
    static std::optional<ArTimeline> Parse(const std::string& text, const std::string& baseFolder, std::string& why);

    // Whether the scene is tracked at session time `t`.
    bool TrackedAt(double t) const;
    DevicePose PoseAt(double t) const;
    // Index of the camera-image frame shown at time `t` (0 without a sequence).
    int FrameAt(double t) const;

    const std::vector<Phase>& phases() const { return phases_; }
    const std::vector<DeviceKey>& deviceKeys() const { return device_; }
    // The camera-image sequence folder (empty: a plain colour), its frame count and rate.
    const std::string& imageFolder() const { return imageFolder_; }
    int imageFrameCount() const { return imageFrames_; }
    double imageFps() const { return imageFps_; }
    std::string ImageFramePath(int frame) const;
    Color imageColor() const { return imageColor_; }
    bool platformAssistedTrackingSupported() const { return platformAssisted_; }
    const std::vector<SensorKey>& sensorKeys() const { return sensors_; }
    // The sensor key that holds at time `t` (null without keys).
    const SensorKey* SensorsAt(double t) const;

private:
    std::vector<Phase> phases_;
    std::vector<DeviceKey> device_;
    std::vector<SensorKey> sensors_;
    std::string imageFolder_;
    int imageFrames_ = 0;
    double imageFps_ = 30;
    Color imageColor_{0.25f, 0.25f, 0.25f, 1};
    bool platformAssisted_ = false;
};

}  // namespace platform::ar
