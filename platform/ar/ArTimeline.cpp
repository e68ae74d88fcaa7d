/*
 * Reads an AR timeline from JSON and answers what it holds at a given session time. Load checks
 * the file and passes its text to Parse, which validates each section in turn and gives up at the
 * first error, with the reason in `why`. Entries in the timed lists must have strictly rising
 * times, and the lookups rely on that order: tracking state and sensor values hold until the next
 * entry, while device poses are blended between neighbours. Picture frames are numbered files that
 * repeat at a fixed rate.
 */
#include "platform/ar/ArTimeline.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "platform/JsonLimit.h"
#include "platform/ZipArchive.h"

namespace platform::ar {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Reads a finite number; `what` names the value for the refusal.
bool ReadNumber(const json& j, double& out, const std::string& what, std::string& why) {
    if (!j.is_number()) {
        why = what + " is not a number";
        return false;
    }
    out = j.get<double>();
    if (!std::isfinite(out)) {
        why = what + " is not finite";
        return false;
    }
    return true;
}

// Accepts between minCount and maxCount numbers and replaces what `out` held. On failure `out` may
// be partly filled, so callers use it only after true. An error names the element, such as
// device[2].position[1].
bool ReadNumbers(const json& j, size_t minCount, size_t maxCount, std::vector<double>& out, const std::string& what,
                 std::string& why) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        why = minCount == maxCount ? fmt::format("{} is not an array of {} numbers", what, minCount)
                                   : fmt::format("{} is not an array of {} to {} numbers", what, minCount, maxCount);
        return false;
    }
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        double v = 0;
        if (!ReadNumber(j[i], v, fmt::format("{}[{}]", what, i), why)) return false;
        out.push_back(v);
    }
    return true;
}

// "at" of entry `i` of `list`: finite, 0 or more, after `previous`.
bool ReadTime(const json& entry, const std::string& list, size_t i, double previous, double& at, std::string& why) {
    const std::string what = fmt::format("{}[{}].at", list, i);
    if (!entry.is_object() || !entry.contains("at")) {
        why = fmt::format("{}[{}] has no \"at\"", list, i);
        return false;
    }
    if (!ReadNumber(entry["at"], at, what, why)) return false;
    if (at < 0) {
        why = what + " is negative";
        return false;
    }
    // The first entry has no predecessor, so it may start at 0. Equal times are refused as well,
    // which keeps the divisor in PoseAt above zero.
    if (i > 0 && !(at > previous)) {
        why = fmt::format("{} ({}) is not after the previous entry ({})", what, at, previous);
        return false;
    }
    return true;
}

}  // namespace

// The default timeline has one phase, tracked from time 0, so TrackedAt is true without any file.
ArTimeline::ArTimeline() { phases_.push_back({0, true}); }

std::optional<ArTimeline> ArTimeline::Load(const std::string& path, std::string& why) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        why = "no such file";
        return std::nullopt;
    }
    const auto size = fs::file_size(path, ec);
    // The size is checked before the file is read into memory. Parse checks again because it can
    // also be called with text that did not come through Load.
    if (ec || size > kMaxFileBytes) {
        why = ec ? "unreadable" : fmt::format("larger than {} bytes", kMaxFileBytes);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "unreadable";
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The timeline's own folder becomes the base for the relative picture folder.
    return Parse(text, fs::path(path).parent_path().string(), why);
}

std::optional<ArTimeline> ArTimeline::Parse(const std::string& text, const std::string& baseFolder, std::string& why) {
    if (text.size() > kMaxFileBytes) {
        why = fmt::format("larger than {} bytes", kMaxFileBytes);
        return std::nullopt;
    }
    json doc;
    if (!ParseJsonWithin(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), kMaxDepth, doc, why))
        return std::nullopt;
    if (!doc.is_object()) {
        why = "the timeline is not a JSON object";
        return std::nullopt;
    }
    // Everything is collected in a local object, so a refusal part way through returns nothing
    // rather than a half-filled timeline. Sections that are absent keep their defaults.
    ArTimeline t;

    if (auto it = doc.find("phases"); it != doc.end()) {
        if (!it->is_array() || it->size() > kMaxEntries) {
            why = fmt::format("\"phases\" is not an array of at most {} entries", kMaxEntries);
            return std::nullopt;
        }
        // A given list replaces the default tracked phase. An empty array therefore leaves no
        // phases, and the scene is never tracked.
        t.phases_.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            Phase p;
            // The previous time is read from the list being built; for the first entry there is
            // none, so 0 is passed and ReadTime skips the order test.
            if (!ReadTime(e, "phases", i, i ? t.phases_.back().at : 0, p.at, why)) return std::nullopt;
            const auto s = e.find("state");
            if (s == e.end() || !s->is_string() || (*s != "tracked" && *s != "lost")) {
                why = fmt::format("phases[{}].state is not \"tracked\" or \"lost\"", i);
                return std::nullopt;
            }
            p.tracked = *s == "tracked";
            t.phases_.push_back(p);
        }
    }

    if (auto it = doc.find("device"); it != doc.end()) {
        if (!it->is_array() || it->size() > kMaxEntries) {
            why = fmt::format("\"device\" is not an array of at most {} entries", kMaxEntries);
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            DeviceKey k;
            if (!ReadTime(e, "device", i, i ? t.device_.back().at : 0, k.at, why)) return std::nullopt;
            std::vector<double> v;
            // Position and rotation are both optional. An omitted one keeps the DeviceKey default
            // and does not carry over from the entry before.
            if (auto p = e.find("position"); p != e.end()) {
                if (!ReadNumbers(*p, 3, 3, v, fmt::format("device[{}].position", i), why)) return std::nullopt;
                k.pose.position = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
            }
            if (auto r = e.find("rotation"); r != e.end()) {
                const std::string what = fmt::format("device[{}].rotation", i);
                if (!ReadNumbers(*r, 3, 4, v, what, why)) return std::nullopt;
                // Three numbers are Euler angles, four are a quaternion in x, y, z, w order.
                if (v.size() == 3) {
                    k.pose.rotation = Quaternion::Euler(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
                } else {
                    // Scaling to unit length lets the file give any nonzero multiple: (0, 0, 0, 2)
                    // becomes (0, 0, 0, 1). A length near zero has no direction to keep, and very
                    // large components can overflow the sum of squares to infinity; both are
                    // refused.
                    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
                    if (!(n > 1e-6) || !std::isfinite(n)) {
                        why = what + " is not a rotation (zero or overflowing quaternion)";
                        return std::nullopt;
                    }
                    k.pose.rotation = {static_cast<float>(v[0] / n), static_cast<float>(v[1] / n), static_cast<float>(v[2] / n),
                                       static_cast<float>(v[3] / n)};
                }
            }
            t.device_.push_back(k);
        }
    }

    if (auto it = doc.find("cameraImage"); it != doc.end()) {
        if (!it->is_object()) {
            why = "\"cameraImage\" is not an object";
            return std::nullopt;
        }
        const bool hasFolder = it->contains("folder"), hasColor = it->contains("color");
        // The two flags are equal when both keys are present or when neither is, so one test
        // refuses both cases.
        if (hasFolder == hasColor) {
            why = "\"cameraImage\" needs exactly one of \"folder\" and \"color\"";
            return std::nullopt;
        }
        if (hasColor) {
            std::vector<double> c;
            if (!ReadNumbers((*it)["color"], 3, 4, c, "cameraImage.color", why)) return std::nullopt;
            for (double v : c)
                if (v < 0 || v > 1) {
                    why = "cameraImage.color has a channel outside 0..1";
                    return std::nullopt;
                }
            // A colour of three channels is opaque: alpha defaults to 1.
            t.imageColor_ = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                             c.size() == 4 ? static_cast<float>(c[3]) : 1.0f};
        } else {
            const json& f = (*it)["folder"];
            // A value that is not a string becomes an empty path, so it is refused by the same
            // test as a name that SafeRelativePath turns down.
            const fs::path rel = f.is_string() ? ZipArchive::SafeRelativePath(f.get<std::string>()) : fs::path();
            if (rel.empty()) {
                why = "cameraImage.folder is not a folder name inside the timeline's folder";
                return std::nullopt;
            }
            if (auto r = it->find("fps"); r != it->end()) {
                if (!ReadNumber(*r, t.imageFps_, "cameraImage.fps", why)) return std::nullopt;
                // Written as a negated comparison so that zero and negative rates both fail.
                // FrameAt multiplies by this rate.
                if (!(t.imageFps_ > 0) || t.imageFps_ > 240) {
                    why = "cameraImage.fps is not above 0 and at most 240";
                    return std::nullopt;
                }
            }
            // An empty base folder means the current directory.
            const fs::path folder = fs::path(baseFolder.empty() ? "." : baseFolder) / rel;
            std::error_code ec;
            int n = 0;
            while (n < kMaxImageFrames && fs::is_regular_file(folder / (std::to_string(n) + ".png"), ec)) ++n;
            if (n == 0) {
                why = "cameraImage.folder '" + folder.string() + "' holds no 0.png";
                return std::nullopt;
            }
            t.imageFolder_ = folder.string();
            t.imageFrames_ = n;
        }
    }

    if (auto it = doc.find("platformAssistedTracking"); it != doc.end()) {
        if (!it->is_boolean()) {
            why = "\"platformAssistedTracking\" is not true or false";
            return std::nullopt;
        }
        t.platformAssisted_ = it->get<bool>();
    }

    if (auto it = doc.find("accelerometer"); it != doc.end()) {
        if (!it->is_array() || it->size() > kMaxEntries) {
            why = fmt::format("\"accelerometer\" is not an array of at most {} entries", kMaxEntries);
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            SensorKey k;
            if (!ReadTime(e, "accelerometer", i, i ? t.sensors_.back().at : 0, k.at, why)) return std::nullopt;
            std::vector<double> v;
            auto a = e.find("acceleration");
            if (a == e.end()) {
                why = fmt::format("accelerometer[{}] has no \"acceleration\"", i);
                return std::nullopt;
            }
            if (!ReadNumbers(*a, 3, 3, v, fmt::format("accelerometer[{}].acceleration", i), why)) return std::nullopt;
            k.acceleration = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
            // Gravity equals the acceleration unless the entry gives its own, as for a device at
            // rest.
            k.gravity = k.acceleration;
            if (auto g = e.find("gravity"); g != e.end()) {
                if (!ReadNumbers(*g, 3, 3, v, fmt::format("accelerometer[{}].gravity", i), why)) return std::nullopt;
                k.gravity = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
            }
            t.sensors_.push_back(k);
        }
    }
    return t;
}

// Returns the last entry at or before `t`, without blending. Before the first entry the first one
// is returned, so null means only that the timeline has no sensor data. The pointer leads into
// sensors_ and is valid only while this timeline lives and is not assigned to.
const ArTimeline::SensorKey* ArTimeline::SensorsAt(double t) const {
    if (sensors_.empty()) return nullptr;
    const SensorKey* held = &sensors_.front();
    for (const SensorKey& k : sensors_) {
        if (k.at > t) break;
        held = &k;
    }
    return held;
}

// The last phase at or before `t` decides, and before the first phase the scene is not tracked.
// With tracked at 1 and lost at 3, the answer is false at 0.5, true at 2 and false from 3 on.
bool ArTimeline::TrackedAt(double t) const {
    bool tracked = false;
    for (const Phase& p : phases_) {
        if (p.at > t) break;
        tracked = p.tracked;
    }
    return tracked;
}

// Holds the first pose before the first key and the last pose after the last one. In between,
// position is blended linearly and rotation spherically: with keys at 1 and 3, t = 1.5 gives k =
// 0.25, a quarter of the way to the second key.
DevicePose ArTimeline::PoseAt(double t) const {
    if (device_.empty()) return {};
    if (t <= device_.front().at) return device_.front().pose;
    if (t >= device_.back().at) return device_.back().pose;
    // The two returns above leave `t` strictly between the first and last key. That needs at least
    // two keys, and the loop must stop at the last one at the latest, so it has no bounds test.
    size_t i = 1;
    while (device_[i].at < t) ++i;
    const DeviceKey& a = device_[i - 1];
    const DeviceKey& b = device_[i];
    const float k = static_cast<float>((t - a.at) / (b.at - a.at));
    return {Vector3::Lerp(a.pose.position, b.pose.position, k), Quaternion::Slerp(a.pose.rotation, b.pose.rotation, k)};
}

// Gives 0 when there is no sequence or the time is not above zero, so a caller that must tell
// these apart checks imageFrameCount first.
int ArTimeline::FrameAt(double t) const {
    if (imageFrames_ <= 0 || !(t > 0)) return 0;
    // The small addition makes up for rounding just below a whole frame: 0.29 * 100 comes out
    // slightly under 29 in doubles and would floor to 28. Frame 29 of a 10-picture sequence then
    // wraps to 9. The wrap is done in double, before the cast, so a long session cannot overflow
    // the int.
    const double f = std::floor(t * imageFps_ + 1e-9);
    return static_cast<int>(std::fmod(f, static_cast<double>(imageFrames_)));
}

// Builds the same file name that Parse counted. The frame is not range-checked; values from
// FrameAt are within the sequence. Without a picture folder the path is empty.
std::string ArTimeline::ImageFramePath(int frame) const {
    if (imageFolder_.empty()) return {};
    return (fs::path(imageFolder_) / (std::to_string(frame) + ".png")).string();
}

}  // namespace platform::ar
