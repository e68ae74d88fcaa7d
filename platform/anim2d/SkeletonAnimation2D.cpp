/*
 * Parses a skeleton and its atlas from two JSON texts, plays the animations on numbered tracks and
 * rebuilds one textured mesh to show the pose. Parse turns bone names into indices and refuses
 * references that lead nowhere, so the playing code can index without checking again. Load adds
 * the file lookup, the texture and a cache that lets components share the data. The player loads
 * on first use: EnsureLoaded creates the mesh and wires up the renderer and material. Step then
 * moves the track times on, and ApplyPose samples the tracks, chains the bone transforms and
 * rewrites the mesh in place.
 */
#include "platform/anim2d/SkeletonAnimation2D.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Engine.h"
#include "platform/JsonLimit.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Material.h"
#include "platform/assets/Renderers.h"

namespace platform::anim2d {

namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265358979f;

// The type test must come first, because get<double> throws on a string or an object.
bool Finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A number member; absent gives `def`, anything else than a finite number fails.
bool Num(const json& o, const char* key, float def, float& out, std::string& why) {
    auto it = o.find(key);
    if (it == o.end()) {
        out = def;
        return true;
    }
    if (!Finite(*it)) {
        why = std::string("\"") + key + "\" is not a finite number";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Reads keys of the form [time, a] or [time, a, b], where `values` is 1 or 2. It appends to `out`
// and stops at the first bad key, leaving the earlier ones there with the reason in `why`.
bool ReadKeys(const json& arr, int values, std::vector<Key>& out, std::string& why) {
    if (!arr.is_array()) {
        why = "a timeline is not an array";
        return false;
    }
    for (const json& k : arr) {
        if (!k.is_array() || static_cast<int>(k.size()) != values + 1) {
            why = "a key has not " + std::to_string(values + 1) + " numbers";
            return false;
        }
        for (const json& n : k)
            if (!Finite(n)) {
                why = "a key holds something else than a finite number";
                return false;
            }
        // With one value the second stays 0: the rotate key [0.5, 90] becomes time 0.5, a 90, b 0.
        Key key{k[0].get<float>(), k[1].get<float>(), values > 1 ? k[2].get<float>() : 0.0f};
        // Sample relies on this order. Equal times are allowed and make the value jump at that
        // moment.
        if (key.time < 0 || (!out.empty() && key.time < out.back().time)) {
            why = "key times are negative or out of order";
            return false;
        }
        out.push_back(key);
    }
    return true;
}

// Linear between keys; the first value before the first key, the last after the last.
void Sample(const std::vector<Key>& keys, float t, float& a, float& b) {
    // With no keys `a` and `b` are left as they were, so the caller must fill them with neutral
    // values beforehand.
    if (keys.empty()) return;
    if (t <= keys.front().time) {
        a = keys.front().a, b = keys.front().b;
        return;
    }
    if (t >= keys.back().time) {
        a = keys.back().a, b = keys.back().b;
        return;
    }
    // Takes the first key at or after t. With keys (time 1, value 0) and (time 3, value 10), t = 2
    // gives f = 0.5 and the value 5.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const Key& k0 = keys[i - 1];
        const Key& k1 = keys[i];
        const float span = k1.time - k0.time;
        const float f = span > 0 ? (t - k0.time) / span : 1.0f;
        a = k0.a + (k1.a - k0.a) * f;
        b = k0.b + (k1.b - k0.b) * f;
        return;
    }
}

// A file that cannot be opened gives an empty string, with no separate error.
std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ParseLimited(const std::string& text, json& out, std::string& why) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    return ParseJsonWithin(std::span<const std::uint8_t>(p, text.size()), kJsonMaxDepth, out, why);
}

// 2D affine: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    // The defaults are the identity transform.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // The right operand is applied to a point first, so parent * child carries a child's
    // coordinates into the parent's space.
    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
    Vector2 Apply(float x, float y) const { return {a * x + b * y + tx, c * x + d * y + ty}; }
};

// Scales first, then rotates, then moves. With 90 degrees and sx = 2 the point (1, 0) goes to (0,
// 2) before x and y are added, so positive angles turn the x axis towards the y axis.
Affine Local(float x, float y, float degrees, float sx, float sy) {
    const float r = degrees * kPi / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, -sn * sy, sn * sx, cs * sy, x, y};
}

}  // namespace

const AnimationData* SkeletonData::FindAnimation(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

// Returns an index, or -1 when there is no such bone. Parse also calls it while the list is still
// growing, where it sees only the bones read so far.
int SkeletonData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// Builds the data from the two texts alone, touching no file or texture. The order matters:
// regions and bones come before the slots that name them, and bones before the animations. The
// first fault gives null with a reason in `whyOut`, so a half-filled object is never returned.
std::shared_ptr<SkeletonData> SkeletonData::Parse(const std::string& skeletonText, const std::string& atlasText,
                                                  std::string* whyOut) {
    std::string why;
    auto fail = [&](const std::string& w) -> std::shared_ptr<SkeletonData> {
        if (whyOut) *whyOut = w;
        return nullptr;
    };
    json skel, atlas;
    if (!ParseLimited(skeletonText, skel, why)) return fail("skeleton: " + why);
    if (!ParseLimited(atlasText, atlas, why)) return fail("atlas: " + why);
    if (!skel.is_object()) return fail("skeleton: not an object");
    if (!atlas.is_object()) return fail("atlas: not an object");
    auto d = std::make_shared<SkeletonData>();
    if (!Num(skel, "pixelsPerUnit", 100, d->pixelsPerUnit, why)) return fail("skeleton: " + why);
    // ApplyPose divides by this value, so zero must not get through.
    if (d->pixelsPerUnit <= 0) return fail("skeleton: pixelsPerUnit must be positive");

    const json regions = atlas.value("regions", json::object());
    if (!regions.is_object()) return fail("atlas: \"regions\" is not an object");
    for (auto it = regions.begin(); it != regions.end(); ++it) {
        const json& r = it.value();
        if (!r.is_object()) return fail("atlas: region " + it.key() + " is not an object");
        AtlasRegion reg;
        if (!Num(r, "x", 0, reg.x, why) || !Num(r, "y", 0, reg.y, why) || !Num(r, "w", 0, reg.w, why) ||
            !Num(r, "h", 0, reg.h, why))
            return fail("atlas: region " + it.key() + ": " + why);
        // Only the lower bounds can be tested here, since the image size is not known yet. Load
        // tests the right and bottom edges against the texture.
        if (reg.w <= 0 || reg.h <= 0 || reg.x < 0 || reg.y < 0) return fail("atlas: region " + it.key() + " is empty or outside");
        if (auto p = r.find("pivot"); p != r.end()) {
            if (!p->is_array() || p->size() != 2 || !Finite((*p)[0]) || !Finite((*p)[1]))
                return fail("atlas: region " + it.key() + ": pivot is not two numbers");
            reg.pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
        }
        d->regions[it.key()] = reg;
    }

    const json bones = skel.value("bones", json::array());
    if (!bones.is_array() || bones.empty()) return fail("skeleton: no bones");
    for (const json& b : bones) {
        // value() gives a null json for a missing key, which fails is_string. This test has to
        // precede b["name"], because operator[] on a const object must not be used with an absent
        // key.
        if (!b.is_object() || !b.value("name", json()).is_string()) return fail("skeleton: a bone without a name");
        BoneData bone;
        bone.name = b["name"].get<std::string>();
        if (d->FindBone(bone.name) >= 0) return fail("skeleton: two bones named " + bone.name);
        if (auto p = b.find("parent"); p != b.end()) {
            if (!p->is_string()) return fail("skeleton: bone " + bone.name + ": parent is not a name");
            // Searching only the bones already read forces a parent to stand before its children.
            // That rules out cycles and a bone being its own parent, and lets ApplyPose finish the
            // world transforms in a single forward pass.
            bone.parent = d->FindBone(p->get<std::string>());
            if (bone.parent < 0) return fail("skeleton: bone " + bone.name + ": parent " + p->get<std::string>() + " is not an earlier bone");
        }
        if (!Num(b, "x", 0, bone.x, why) || !Num(b, "y", 0, bone.y, why) || !Num(b, "rotation", 0, bone.rotation, why) ||
            !Num(b, "scaleX", 1, bone.scaleX, why) || !Num(b, "scaleY", 1, bone.scaleY, why))
            return fail("skeleton: bone " + bone.name + ": " + why);
        d->bones.push_back(bone);
    }

    const json slots = skel.value("slots", json::array());
    if (!slots.is_array()) return fail("skeleton: \"slots\" is not an array");
    for (const json& s : slots) {
        if (!s.is_object() || !s.value("name", json()).is_string() || !s.value("bone", json()).is_string() ||
            !s.value("region", json()).is_string())
            return fail("skeleton: a slot needs a name, a bone and a region");
        SlotData slot{s["name"].get<std::string>(), d->FindBone(s["bone"].get<std::string>()), s["region"].get<std::string>()};
        if (slot.bone < 0) return fail("skeleton: slot " + slot.name + ": no bone " + s["bone"].get<std::string>());
        // ApplyPose fetches the region with at(), which would throw for a missing name; this check
        // keeps that from happening.
        if (!d->regions.count(slot.region)) return fail("skeleton: slot " + slot.name + ": no region " + slot.region);
        d->slots.push_back(slot);
    }

    const json anims = skel.value("animations", json::object());
    if (!anims.is_object()) return fail("skeleton: \"animations\" is not an object");
    for (auto it = anims.begin(); it != anims.end(); ++it) {
        const json& a = it.value();
        if (!a.is_object()) return fail("skeleton: animation " + it.key() + " is not an object");
        AnimationData anim;
        anim.name = it.key();
        if (!Num(a, "duration", 0, anim.duration, why)) return fail("skeleton: animation " + it.key() + ": " + why);
        if (anim.duration < 0) return fail("skeleton: animation " + it.key() + ": negative duration");
        const json tl = a.value("bones", json::object());
        if (!tl.is_object()) return fail("skeleton: animation " + it.key() + ": \"bones\" is not an object");
        for (auto b = tl.begin(); b != tl.end(); ++b) {
            BoneTimeline t;
            t.bone = d->FindBone(b.key());
            if (t.bone < 0) return fail("skeleton: animation " + it.key() + ": no bone " + b.key());
            if (!b.value().is_object()) return fail("skeleton: animation " + it.key() + ": bone " + b.key() + " is not an object");
            const json& v = b.value();
            // Each of the three timelines is optional. An absent one stays empty, and Sample then
            // leaves the setup value in effect.
            if ((v.contains("translate") && !ReadKeys(v["translate"], 2, t.translate, why)) ||
                (v.contains("rotate") && !ReadKeys(v["rotate"], 1, t.rotate, why)) ||
                (v.contains("scale") && !ReadKeys(v["scale"], 2, t.scale, why)))
                return fail("skeleton: animation " + it.key() + ": bone " + b.key() + ": " + why);
            anim.bones.push_back(std::move(t));
        }
        // std::move is only a cast here; anim.name is read as the key before the assignment
        // empties `anim`.
        d->animations[anim.name] = std::move(anim);
    }
    return d;
}

std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& path) {
    // Weak pointers let components share the data while one of them holds it, without the cache
    // keeping it alive. After the last owner lets go, lock() fails and the next call reads the
    // files again.
    static std::map<std::string, std::weak_ptr<SkeletonData>> cache;
    if (auto it = cache.find(path); it != cache.end())
        if (auto alive = it->second.lock()) return alive;
    const std::string skelFile = Resources::FindFile(path, {".skel.json"});
    if (skelFile.empty()) {
        Log::Error("SkeletonAnimation2D: no skeleton at '" + path + "'");
        return nullptr;
    }
    const std::string skelText = ReadText(skelFile);
    json head;
    std::string why;
    // The skeleton is parsed here just to learn the atlas name; Parse goes through the same text
    // again with its full checks.
    if (!ParseLimited(skelText, head, why) || !head.is_object() || !head.value("atlas", json()).is_string()) {
        Log::Error("SkeletonAnimation2D: skeleton '" + path + "' names no atlas");
        return nullptr;
    }
    const std::string folder = std::filesystem::path(path).parent_path().generic_string();
    auto join = [](const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; };
    // The atlas name is relative to the skeleton's folder, and the image name below to the atlas's
    // folder. A skeleton "a/hero" naming the atlas "tex/hero" leads to "a/tex/hero", and the image
    // "hero" to "a/tex/hero" as well.
    const std::string atlasPath = join(folder, head["atlas"].get<std::string>());
    const std::string atlasFile = Resources::FindFile(atlasPath, {".atlas.json"});
    if (atlasFile.empty()) {
        Log::Error("SkeletonAnimation2D: no atlas at '" + atlasPath + "'");
        return nullptr;
    }
    const std::string atlasText = ReadText(atlasFile);
    auto d = Parse(skelText, atlasText, &why);
    if (!d) {
        Log::Error("SkeletonAnimation2D: '" + path + "': " + why);
        return nullptr;
    }
    json atlas;
    (void)ParseLimited(atlasText, atlas, why);
    const std::string image = atlas.value("image", json()).is_string() ? atlas["image"].get<std::string>() : "";
    const std::string imagePath = join(std::filesystem::path(atlasPath).parent_path().generic_string(), image);
    d->atlasTexture = image.empty() ? nullptr : Resources::Load<Texture2D>(imagePath);
    if (!d->atlasTexture) {
        Log::Error("SkeletonAnimation2D: atlas '" + atlasPath + "' has no image");
        return nullptr;
    }
    // A region may touch the right or bottom edge: x 192 with w 64 fits an image 256 wide.
    for (const auto& [name, r] : d->regions)
        if (r.x + r.w > d->atlasTexture->width() || r.y + r.h > d->atlasTexture->height()) {
            Log::Error("SkeletonAnimation2D: atlas '" + atlasPath + "': region " + name + " lies outside the image");
            return nullptr;
        }
    // Stored only after every check has passed, so a failed load is not remembered here and a
    // later call tries the files again.
    cache[path] = d;
    return d;
}

// ---- the player

bool SkeletonAnimation2D::EnsureLoaded() {
    if (data_) return true;
    if (loadTried_) return false;
    // Set before loading, so a failure is final for this component: it is logged once rather than
    // on each Update, and changing skeletonPath afterwards has no effect.
    loadTried_ = true;
    data_ = SkeletonData::Load(skeletonPath);
    if (!data_) return false;
    pose_.assign(data_->bones.size(), {});
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = skeletonPath;
    auto* r = GetComponent<MeshRenderer>();
    if (!r) r = gameObject()->AddComponent<MeshRenderer>();
    // The renderer shares this mesh object. ApplyPose changes its contents and never replaces it,
    // so the renderer need not be told of a new mesh.
    r->sharedMesh = mesh_;
    auto mat = std::make_shared<Material>("Unlit/Transparent");
    mat->name = skeletonPath;
    mat->SetMainTexture(data_->atlasTexture);
    r->SetSharedMaterial(mat);
    // SetAnimation calls EnsureLoaded again, which returns at once because data_ is already set.
    // Moving this above the load would break that.
    if (!initialAnimation.empty()) SetAnimation(0, initialAnimation, true);
    // Needed when there is no initial animation or its name is unknown: the mesh then shows the
    // setup pose instead of staying empty.
    ApplyPose();
    return true;
}

void SkeletonAnimation2D::Awake() { EnsureLoaded(); }

void SkeletonAnimation2D::Update() { Step(Time::deltaTime() * timeScale); }

// With `create`, the tracks up to `index` are added empty: asking for track 3 of none makes tracks
// 0 to 3. The resize may move the Track objects, so do not keep the returned pointer across
// another call.
SkeletonAnimation2D::Track* SkeletonAnimation2D::TrackAt(int index, bool create) {
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= tracks_.size()) {
        if (!create) return nullptr;
        tracks_.resize(static_cast<size_t>(index) + 1);
    }
    return &tracks_[static_cast<size_t>(index)];
}

TrackEntry* SkeletonAnimation2D::SetAnimation(int trackIndex, const std::string& animationName, bool loop) {
    if (!EnsureLoaded()) {
        Log::Error("SkeletonAnimation2D::SetAnimation no skeleton on " + gameObject()->name());
        return nullptr;
    }
    const AnimationData* a = data_->FindAnimation(animationName);
    Track* t = TrackAt(trackIndex, true);
    if (!a || !t) {
        Log::Error("SkeletonAnimation2D::SetAnimation no animation " + animationName + " on track " + std::to_string(trackIndex));
        return nullptr;
    }
    t->queue.clear();
    // The entry points into data_, which this component holds. The previous entry is destroyed
    // here, so pointers returned for it, or for the queue just cleared, are no longer valid.
    t->current = std::make_unique<TrackEntry>(TrackEntry{animationName, loop, 0, 0, a});
    ApplyPose();
    return t->current.get();
}

// Queues an animation behind the current one. `delay` counts from the end of one pass of the entry
// before it and may be negative to start earlier.
TrackEntry* SkeletonAnimation2D::AddAnimation(int trackIndex, const std::string& animationName, bool loop, float delay) {
    if (!EnsureLoaded()) {
        Log::Error("SkeletonAnimation2D::AddAnimation no skeleton on " + gameObject()->name());
        return nullptr;
    }
    const AnimationData* a = data_->FindAnimation(animationName);
    Track* t = TrackAt(trackIndex, true);
    if (!a || !t || !std::isfinite(delay)) {
        Log::Error("SkeletonAnimation2D::AddAnimation no animation " + animationName + " on track " + std::to_string(trackIndex));
        return nullptr;
    }
    auto e = std::make_unique<TrackEntry>(TrackEntry{animationName, loop, delay, 0, a});
    // Taken before the move. The entry stays at the same address when it later passes from the
    // queue to `current`, so the caller's pointer holds until the entry is replaced or cleared.
    TrackEntry* raw = e.get();
    if (!t->current) {
        // On an idle track the entry starts at once; Step reads a delay only from an entry waiting
        // in the queue.
        t->current = std::move(e);
        ApplyPose();
    } else {
        t->queue.push_back(std::move(e));
    }
    return raw;
}

const TrackEntry* SkeletonAnimation2D::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(trackIndex)].current.get();
}

size_t SkeletonAnimation2D::QueuedCount(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return 0;
    return tracks_[static_cast<size_t>(trackIndex)].queue.size();
}

void SkeletonAnimation2D::ClearTracks() {
    tracks_.clear();
    ApplyPose();
}

void SkeletonAnimation2D::Step(float seconds) {
    if (!EnsureLoaded()) return;
    // Written as a negation so that NaN is caught too. Time never runs backwards, but the pose is
    // still rebuilt on a step of 0.
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
    // Completions are told after every track has moved on, so a listener may change the tracks.
    std::vector<std::string> completed;
    // One step can pass through several short entries, because time left over from one is handed
    // to the next.
    for (Track& t : tracks_) {
        float left = seconds;
        while (t.current) {
            TrackEntry& cur = *t.current;
            const float dur = cur.animation->duration;
            const float before = cur.time;
            cur.time += left;
            left = 0;
            // An entry without duration completes once, on the first step that moves its time off
            // 0.
            if (dur <= 0) {
                if (before == 0 && cur.time > 0) completed.push_back(cur.animationName);
            } else if (cur.loop) {
                // Counts the ends of passes crossed in this step. With duration 1, going from 0.9
                // to 2.2 gives 2 - 0 = 2 completions. At most 1000 are told per step, so a tiny
                // duration cannot flood the listeners.
                const long passes = static_cast<long>(std::floor(cur.time / dur)) - static_cast<long>(std::floor(before / dur));
                for (long i = 0; i < passes && i < 1000; ++i) completed.push_back(cur.animationName);
            } else if (before < dur && cur.time >= dur) {
                completed.push_back(cur.animationName);
            }
            if (t.queue.empty()) break;
            // With duration 2 and delay -0.5 the next entry starts at 1.5. If the current time
            // reaches 1.7, it begins with the remaining 0.2. A looping entry is also left here,
            // once its time reaches that point.
            const float start = std::max(0.0f, dur + t.queue.front()->delay);
            if (cur.time < start) break;
            left = cur.time - start;
            // This destroys the entry `cur` refers to, so `left` is worked out beforehand and
            // `cur` must not be used below.
            t.current = std::move(t.queue.front());
            t.queue.erase(t.queue.begin());
            if (left <= 0) break;
        }
    }
    ApplyPose();
    for (const std::string& name : completed) Complete.Invoke(name);
}

void SkeletonAnimation2D::ApplyPose() {
    if (!data_) return;
    const auto& bones = data_->bones;
    // Starts from a fresh copy of the setup pose each time, so nothing builds up between frames
    // and bones without a timeline stay at rest.
    std::vector<BoneData> local = bones;
    // Tracks are not blended. For a bone that two tracks move, the higher track overwrites all
    // five values, even those for which it has no keys.
    for (const Track& t : tracks_) {
        if (!t.current) continue;
        const TrackEntry& e = *t.current;
        const float dur = e.animation->duration;
        // Looping wraps the time: 2.5 with duration 2 samples at 0.5. Otherwise the last pose is
        // held.
        const float at = dur <= 0 ? 0 : (e.loop ? std::fmod(e.time, dur) : std::min(e.time, dur));
        for (const BoneTimeline& tl : e.animation->bones) {
            BoneData& b = local[static_cast<size_t>(tl.bone)];
            const BoneData& setup = bones[static_cast<size_t>(tl.bone)];
            // Neutral values for empty timelines: 0 adds nothing to position and rotation, 1
            // leaves the scale unchanged.
            float x = 0, y = 0, r = 0, unused = 0, sx = 1, sy = 1;
            Sample(tl.translate, at, x, y);
            // Angles are interpolated as plain numbers, not along the shorter way: from 350 to 10
            // the bone turns back through 180.
            Sample(tl.rotate, at, r, unused);
            Sample(tl.scale, at, sx, sy);
            b.x = setup.x + x;
            b.y = setup.y + y;
            b.rotation = setup.rotation + r;
            b.scaleX = setup.scaleX * sx;
            b.scaleY = setup.scaleY * sy;
        }
    }
    std::vector<Affine> world(bones.size());
    pose_.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneData& b = local[i];
        const Affine l = Local(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        // The parent's transform is ready, since Parse accepts only earlier bones as parents.
        world[i] = b.parent >= 0 ? world[static_cast<size_t>(b.parent)] * l : l;
        const Affine& w = world[i];
        // Read back from the matrix: the rotation is the direction of the transformed x axis, and
        // the scales are the lengths of the two axes, so they are never negative.
        pose_[i] = {w.tx, w.ty, std::atan2(w.c, w.a) * 180.0f / kPi, std::sqrt(w.a * w.a + w.c * w.c),
                    std::sqrt(w.b * w.b + w.d * w.d)};
    }
    if (!mesh_) return;
    // One quad per slot, back to front; units: pixels over pixelsPerUnit.
    const float ppu = data_->pixelsPerUnit;
    const float tw = data_->atlasTexture ? static_cast<float>(data_->atlasTexture->width()) : 1.0f;
    const float th = data_->atlasTexture ? static_cast<float>(data_->atlasTexture->height()) : 1.0f;
    mesh_->vertices.clear();
    mesh_->normals.clear();
    mesh_->uv.clear();
    std::vector<uint32_t> tris;
    for (const SlotData& s : data_->slots) {
        const AtlasRegion& r = data_->regions.at(s.region);
        const Affine& w = world[static_cast<size_t>(s.bone)];
        // The pivot is a fraction of the region, counted from its left and bottom edges, and lies
        // on the bone's origin. Width 64 with pivot 0.5 spans -32 to 32.
        const float x0 = -r.pivot.x * r.w, x1 = (1 - r.pivot.x) * r.w;
        const float y0 = -r.pivot.y * r.h, y1 = (1 - r.pivot.y) * r.h;
        const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
        const float u0 = r.x / tw, u1 = (r.x + r.w) / tw;
        // Region y runs down from the top of the image while v runs up. With y 0, h 64 and an
        // image 256 high, vTop is 1 and vBottom 0.75.
        const float vTop = 1 - r.y / th, vBottom = 1 - (r.y + r.h) / th;
        const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
        const float cu[4] = {u0, u1, u1, u0}, cv[4] = {vBottom, vBottom, vTop, vTop};
        for (int k = 0; k < 4; ++k) {
            // Only the corner offsets are divided by pixelsPerUnit. Bone positions enter the
            // matrix as they are, so the skeleton file gives them in mesh units.
            const Vector2 p = w.Apply(cx[k] / ppu, cy[k] / ppu);
            mesh_->vertices.push_back({p.x, p.y, 0});
            mesh_->normals.push_back({0, 0, -1});
            mesh_->uv.push_back({cu[k], cv[k]});
        }
        // The corners run bottom left, bottom right, top right, top left. Both triangles go
        // clockwise as seen from negative z, the side the normals face; keep the two in step.
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // All slots share a single submesh and so one material; the triangle order is the slot order,
    // with later slots over earlier ones.
    mesh_->submeshes = {tris};
    mesh_->RecalculateBounds();
    mesh_->MarkChanged();
}

// Registers the settings only; tracks, pose and mesh are left out because they are rebuilt at run
// time.
void RegisterAnim2dTypes() {
    TypeRegistry::Register<SkeletonAnimation2D>("SkeletonAnimation2D")
        .Field("skeletonPath", &SkeletonAnimation2D::skeletonPath)
        .Field("timeScale", &SkeletonAnimation2D::timeScale)
        .Field("initialAnimation", &SkeletonAnimation2D::initialAnimation);
}

}  // namespace platform::anim2d
