#pragma once
// The 2D skeletal animation player: a tree of bones posed by named animations, with one picture (a region of
// a texture atlas) per slot, drawn in draw order as flat quads through the object's MeshRenderer.
//
// Files (built-in resources, loaded by path without extension; JSON nests at most kJsonMaxDepth levels):
//   <path>.skel.json   {"atlas": "<atlas path, relative to the skeleton's folder>", "pixelsPerUnit": 100,
//                       "bones": [{"name": "root"}, {"name": "sun", "parent": "root", "x": 0, "y": 0,
//                                  "rotation": 0, "scaleX": 1, "scaleY": 1}, ...],   parents come first
//                       "slots": [{"name": "sky", "bone": "root", "region": "sky"}, ...],   back to front
//                       "animations": {"<name>": {"duration": 1.5, "bones": {"<bone>": {
//                           "translate": [[t, x, y], ...], "rotate": [[t, degrees], ...],
//                           "scale": [[t, sx, sy], ...]}}}}}
//                      Keys are linear and add to the bone's setup pose (scale multiplies); before the first
//                      key the first value holds, after the last the last.
//   <atlas>.atlas.json {"image": "<png path, relative to the atlas's folder, without extension>",
//                       "regions": {"sky": {"x": 0, "y": 0, "w": 64, "h": 32, "pivot": [0.5, 0.5]}, ...}}
//                      Region rectangles in image pixels from the top-left; a region's pivot sits at its bone.
// A file that is missing, not JSON, or names a bone, region or parent that does not exist (or comes later)
// is refused as a whole with one error line; the player then shows nothing.
//
// Tracks: each track plays one entry at a time. SetAnimation replaces what the track plays and forgets its
// queue; AddAnimation queues an entry that starts once the entry before it has played `delay` seconds past
// the end of its first pass (a negative delay starts it that much earlier, never before the previous start).
// A looping entry repeats until a queued one takes over; a one-shot entry holds its last pose. `Complete`
// fires with the animation's name at the end of every pass (each loop too). Time runs in Update, by the
// frame's deltaTime times `timeScale`. Showing and hiding is the object's own activity.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Texture.h"

namespace platform::anim2d {

struct BoneData {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string region;
};

struct AtlasRegion {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, top-left origin
    Vector2 pivot{0.5f, 0.5f};
};

// Keys: time then one or two values.
struct Key {
    float time = 0;
    float a = 0, b = 0;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Key> translate, rotate, scale;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
};

class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::map<std::string, AtlasRegion> regions;
    std::map<std::string, AnimationData> animations;
    std::shared_ptr<Texture2D> atlasTexture;
    float pixelsPerUnit = 100;

    const AnimationData* FindAnimation(const std::string& name) const;
    int FindBone(const std::string& name) const;

    // Parses a skeleton and its atlas from their texts; the texture is set by the caller. Null with `why`.
    static std::shared_ptr<SkeletonData> Parse(const std::string& skeletonText, const std::string& atlasText,
                                               std::string* why);
    // Reads <path>.skel.json from the built-in resources with its atlas and image (cached per path).
    static std::shared_ptr<SkeletonData> Load(const std::string& path);
};

// One animation on a track.
struct TrackEntry {
    std::string animationName;
    bool loop = false;
    float delay = 0;
    float time = 0;  // seconds since it started
    const AnimationData* animation = nullptr;
};

class SkeletonAnimation2D : public Component {
public:
    std::string skeletonPath;  // built-in resource path of the skeleton file
    float timeScale = 1;
    std::string initialAnimation;  // played looping on track 0 when the skeleton loads; "" for none

    Event<const std::string&> Complete;

    // The entry now playing (null when none); the queue of a track.
    TrackEntry* SetAnimation(int trackIndex, const std::string& animationName, bool loop);
    TrackEntry* AddAnimation(int trackIndex, const std::string& animationName, bool loop, float delay);
    const TrackEntry* GetCurrent(int trackIndex) const;
    size_t QueuedCount(int trackIndex) const;
    void ClearTracks();

    // Advances the tracks by `seconds` and poses the skeleton (Update calls it with the frame's time).
    void Step(float seconds);
    const std::shared_ptr<SkeletonData>& skeleton() const { return data_; }
    // World-space placement of a bone in the object's local units (x, y; rotation in degrees), for tests.
    struct BonePose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    const std::vector<BonePose>& pose() const { return pose_; }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

    void Awake() override;
    void Update() override;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::vector<std::unique_ptr<TrackEntry>> queue;
    };
    bool EnsureLoaded();
    Track* TrackAt(int index, bool create);
    void ApplyPose();

    std::shared_ptr<SkeletonData> data_;
    bool loadTried_ = false;
    std::vector<Track> tracks_;
    std::vector<BonePose> pose_;
    std::shared_ptr<Mesh> mesh_;
};

// Registers "SkeletonAnimation2D". Safe to call again.
void RegisterAnim2dTypes();

}  // namespace platform::anim2d
