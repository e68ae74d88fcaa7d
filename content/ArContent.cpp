/*
 * Generates sample content for the AR scenes from code: tunes and a voice-like sound as WAV data,
 * scenario templates with a floor and turning props, and painted camera pictures of a room.
 * WriteDoubleArContent ties the first parts together: for each side and sex it makes a tune, body
 * and eye clips and a template, and stores them once as built-in resources and once as a lens
 * pack. Templates refer to clips and music by name, so the names used when writing must match
 * those in the template.
 */
#include "content/ArContent.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "content/Figure.h"
#include "content/Output.h"
#include "content/Paint.h"
#include "content/Parts.h"
#include "platform/audio/WavDecoder.h"

namespace tavimo_content {

using nlohmann::json;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A node with one unskinned mesh and one material.
int MeshNode(platform::Model& m, const std::string& name, int parent, std::shared_ptr<platform::Mesh> mesh,
             std::shared_ptr<platform::Material> mat) {
    // Without bone weights and bind poses the mesh follows its node's transform, which is what
    // lets the props turn with their ring.
    mesh->boneWeights.clear();
    mesh->bindposes.clear();
    const int node = m.AddNode(name, parent);
    m.meshes.push_back(std::move(mesh));
    m.materials.push_back(std::move(mat));
    m.nodes[node].mesh = int(m.meshes.size() - 1);
    m.nodes[node].materials = {int(m.materials.size() - 1)};
    return node;
}

std::shared_ptr<platform::Material> Toon(const std::string& name, glm::vec4 colour) {
    auto mat = std::make_shared<platform::Material>("Tavemo/Hair");
    mat->name = name;
    mat->SetColor("_Color", colour);
    mat->SetColor("_OutlineColor", glm::vec4(glm::vec3(Shade(colour, 0.45f)), 1));
    mat->SetFloat("_Outline", kOutline);
    return mat;
}

}  // namespace

// Notes are semitones from 440 Hz: 0 is 440 Hz, 12 is 880 Hz and -12 is 220 Hz. They share the
// length evenly, so 2 seconds with 8 notes is 88200 frames, 11025 or a quarter of a second each.
// An empty list gives silence of the full length.
std::vector<uint8_t> WavTune(float seconds, const std::vector<int>& notes, int channels) {
    const size_t frames = size_t(seconds * kRate);
    std::vector<float> samples(frames * size_t(channels), 0.0f);
    const size_t perNote = notes.empty() ? frames : frames / notes.size();
    for (size_t i = 0; i < frames && !notes.empty(); ++i) {
        // The frames left over by the division go to the last note: with 100 frames and 3 notes,
        // perNote is 33 and frame 99 would otherwise give index 3.
        const size_t n = std::min(i / perNote, notes.size() - 1);
        const double t = double(i - n * perNote) / kRate;
        const double f = 440.0 * std::pow(2.0, notes[n] / 12.0);
        // A plucked note: quick attack, exponential decay, a little second harmonic.
        const double env = std::min(1.0, t * 200.0) * std::exp(-t * 5.0);
        // The two sines add up to at most 0.8, and the factor 0.5 below brings that to 0.4, so the
        // samples stay clear of the 16-bit limit.
        const double v = env * (0.6 * std::sin(2 * kPi * f * t) + 0.2 * std::sin(4 * kPi * f * t));
        // The whole tune fades out over its last 20 ms, so the loop restarts without a click.
        const double tail = std::min(1.0, double(frames - i) / (0.02 * kRate));
        for (int c = 0; c < channels; ++c) samples[i * size_t(channels) + size_t(c)] = float(0.5 * v * tail);
    }
    return platform::EncodeWav16(samples, kRate, channels);
}

std::vector<uint8_t> WavVoice(float seconds) {
    const size_t frames = size_t(seconds * kRate);
    std::vector<float> samples(frames);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double f = 180.0 + 40.0 * std::sin(2 * kPi * 1.3 * t) + 15.0 * std::sin(2 * kPi * 3.1 * t);
        // The pitch wanders between 125 and 235 Hz, so the phase is summed step by step. Computing
        // sin(2 * kPi * f * t) from the current f would make the phase jump about as t grows.
        phase += 2 * kPi * f / kRate;
        // Stays between 0.05 and 0.45, so the sound neither falls silent through its loudness nor
        // clips.
        const double loud = 0.25 + 0.2 * std::sin(2 * kPi * 2.0 * t) * std::sin(2 * kPi * 0.5 * t);
        samples[i] = float(loud * (0.7 * std::sin(phase) + 0.3 * std::sin(2 * phase)));
    }
    return platform::EncodeWav16(samples, kRate, 1);
}

platform::Model BuildArScenarioTemplate(const ArScenarioItem& s, const std::string& clipPrefix, const std::string& musicRef,
                                        float stageRadius) {
    platform::Model m;
    // References use one number space for nodes and components: a node is its index plus 1, as in
    // anchor + 1 below, and components count up from 100000, which keeps the two ranges apart. The
    // first component added here, the Animation, gets 100000.
    int nextId = 100000;
    auto add = [&](int node, const std::string& type, json fields) {
        auto& list = m.nodes[node].components;
        if (!list.is_array()) list = json::array();
        const int id = nextId++;
        list.push_back({{"type", type}, {"id", id}, {"fields", std::move(fields)}});
        return id;
    };
    const int root = m.AddNode(s.name);
    const int anchor = m.AddNode("AvatarAnchor", root);

    // A flat disc the avatar stands on, and a ring of props turning round it at chest height.
    ShapeBuilder disc(s.name + "_floor");
    disc.Tube(0, {0, 0.0f, 0}, {0, 0.01f, 0}, {stageRadius, stageRadius}, {stageRadius, stageRadius}, 0, 0, 28, 1);
    MeshNode(m, "Floor", root, disc.Finish({glm::vec3(0)}), Toon(s.name + "_floor", glm::vec4(glm::vec3(s.propColour) * 0.5f + 0.5f, 1)));
    const int ring = m.AddNode("PropRing", root);
    ShapeBuilder balls(s.name + "_props");
    for (int k = 0; k < 6; ++k) {
        const float a = glm::radians(60.0f * float(k));
        const float r = stageRadius + 0.15f;
        balls.Ellipsoid(0, {r * std::sin(a), 0.75f + 0.12f * float(k % 2), r * std::cos(a)}, glm::vec3(0.06f), 0, 10, 6);
    }
    MeshNode(m, "Props", ring, balls.Finish({glm::vec3(0)}), Toon(s.name + "_props", s.propColour));

    auto spin = std::make_shared<platform::AnimationClip>();
    spin->name = s.name + "_props";
    spin->length = s.seconds;
    spin->wrapMode = platform::WrapMode::Loop;
    platform::TransformCurve c;
    c.path = m.NodePath(ring);
    c.property = platform::TransformProperty::Rotation;
    // Five keys a quarter turn apart; for 2 seconds they fall at 0, 0.5, 1, 1.5 and 2. Keys at 0
    // and 360 degrees alone would describe the same rotation and leave the direction of the turn
    // open. The last key equals the first as a rotation, so the loop closes without a jump.
    for (int k = 0; k <= 4; ++k) {
        const glm::quat q = glm::angleAxis(glm::radians(90.0f * float(k)), glm::vec3(0, 1, 0));
        c.times.push_back(s.seconds * float(k) / 4);
        c.values.push_back({q.x, q.y, q.z, q.w});
    }
    spin->transformCurves.push_back(c);
    m.animations.push_back(spin);
    const int player = add(root, "Animation", {{"playAutomatically", false}});

    // One entry per eye shape, in index order; the names must match those that clipsOf gives the
    // clips in WriteDoubleArContent.
    json eyes = json::array();
    for (int e = 0; e < EyeShapeCount(); ++e) eyes.push_back({{"asset", clipPrefix + "_eye" + std::to_string(e)}});
    const json slot = {{"parent", {{"ref", anchor + 1}}}, {"bodyClip", {{"asset", clipPrefix + "_body"}}}, {"eyeAnimations", eyes}};
    add(root, "Scenario", {{"animationPlayer", {{"ref", player}}}, {"animations", json::array({slot})}});
    add(root, "AudioSource", {{"clip", {{"asset", musicRef}}}, {"loop", true}, {"playOnAwake", true}, {"volume", 1.0}});
    return m;
}

void WriteDoubleArContent(const std::filesystem::path& content, const std::filesystem::path& resources, const ContentSink& out) {
    namespace fs = std::filesystem;
    constexpr float kPairStage = 1.0f;  // the pair stands 0.9 m apart
    struct Side {
        bool left;
        std::string sex;
        int motion;
        std::vector<int> notes;
        glm::vec4 colour;
    };
    // The left tunes have eight notes and the right ones four. Over the same 2 seconds that is
    // 0.25 and 0.5 seconds a note, so the two sides stay in step when they play together.
    const Side sides[] = {
        {true, "female", 1, {0, 4, 7, 4, 9, 7, 4, 0}, {1.0f, 0.6f, 0.75f, 1}},
        {true, "male", 1, {-5, 0, 4, 0, 7, 4, 0, -5}, {0.45f, 0.7f, 1.0f, 1}},
        {false, "female", 2, {7, 12, 7, 4}, {0.95f, 0.8f, 0.5f, 1}},
        {false, "male", 2, {-12, -5, -8, -5}, {0.55f, 0.85f, 0.6f, 1}},
    };
    // Body and eye clips all get the same length, which is also that of the music and the prop
    // ring, so everything loops together.
    auto clipsOf = [](const std::string& prefix, int motion, float seconds) {
        std::vector<std::pair<std::string, platform::Model>> clips;
        clips.emplace_back(prefix + "_body", BuildBodyClip(prefix + "_body", motion, seconds));
        for (int e = 0; e < EyeShapeCount(); ++e)
            clips.emplace_back(prefix + "_eye" + std::to_string(e), BuildEyeClip(prefix + "_eye" + std::to_string(e), e, seconds));
        return clips;
    };
    constexpr float kSeconds = 2.0f;
    for (const Side& side : sides) {
        // Built in: "L_FemaleArRs" and the like, clips and music beside it as built-in resources.
        const std::string sexName = side.sex == "female" ? "Female" : "Male";
        ArScenarioItem builtIn{side.sex, std::string(side.left ? "L_" : "R_") + sexName + "ArRs", side.motion, kSeconds, true,
                               side.notes, side.colour};
        // Built-in assets are referred to by their path below the resources folder without an
        // extension, hence the "ARScenario/" in front. Inside a pack the bare asset name is
        // enough, so the pack's template gets pack.name as its prefix.
        const std::string prefix = "ARScenario/" + builtIn.name;
        const std::vector<uint8_t> music = WavTune(kSeconds, side.notes, 2);
        out.write(resources / "ARScenario" / (builtIn.name + ".glb"),
                  out.glb(BuildArScenarioTemplate(builtIn, prefix, prefix + "_music", kPairStage), builtIn.name));
        for (auto& [n, m] : clipsOf(builtIn.name, side.motion, kSeconds))
            out.write(resources / "ARScenario" / (n + ".glb"), out.glb(m, n));
        out.write(resources / "ARScenario" / (builtIn.name + "_music.wav"), music);

        // The sample lens: one pack per side and sex, the template named as the pack.
        const std::string lens = "st_double_propose_001";
        ArScenarioItem pack{side.sex, std::string(side.left ? "l_" : "r_") + side.sex + "_" + lens, side.motion, kSeconds, false,
                            side.notes, side.colour};
        PackBuilder p;
        p.Add(pack.name, "GameObject", pack.name + ".glb",
              out.glb(BuildArScenarioTemplate(pack, pack.name, pack.name + "_music", kPairStage), pack.name));
        for (auto& [n, m] : clipsOf(pack.name, side.motion, kSeconds)) p.Add(n, "AnimationClip", n + ".glb", out.glb(m, n));
        p.Add(pack.name + "_music", "AudioClip", pack.name + "_music.wav", music);
        std::string why;
        if (!p.Write(content / "lens" / lens / pack.name, &why)) out.fail(why);
    }
}

// Paints from back to front, so the order of the calls decides what covers what. All movement
// comes from the frame index, with no random source, and a count of 0 gives an empty list.
std::vector<std::vector<uint8_t>> PaintRoomFrames(int count, int width, int height) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        // The view drifts a few pixels sideways and the horizon bobs, as a hand-held phone does.
        const float dx = 6.0f * std::sin(float(f) * 0.9f);
        const float horizon = float(height) * 0.42f + 3.0f * std::cos(float(f) * 1.3f);
        Canvas cv(width, height, Rgb(226, 220, 206));
        // Wall with a window and a picture frame.
        cv.Rect({0, 0}, {float(width), horizon}, Rgb(232, 226, 212));
        cv.Rect({width * 0.08f + dx, horizon * 0.22f}, {width * 0.42f + dx, horizon * 0.78f}, Rgb(170, 205, 232), 4);
        cv.Line({width * 0.25f + dx, horizon * 0.22f}, {width * 0.25f + dx, horizon * 0.78f}, 4, Rgb(250, 250, 250));
        cv.Line({width * 0.08f + dx, horizon * 0.5f}, {width * 0.42f + dx, horizon * 0.5f}, 4, Rgb(250, 250, 250));
        cv.Rect({width * 0.6f + dx, horizon * 0.3f}, {width * 0.86f + dx, horizon * 0.62f}, Rgb(120, 84, 60), 2);
        cv.Rect({width * 0.63f + dx, horizon * 0.34f}, {width * 0.83f + dx, horizon * 0.58f}, Rgb(236, 180, 96));
        cv.Ellipse({width * 0.73f + dx, horizon * 0.46f}, {width * 0.05f, horizon * 0.06f}, Rgb(214, 96, 70));
        // Skirting board, then the floor in planks that narrow towards the horizon.
        cv.Rect({0, horizon - 6}, {float(width), horizon}, Rgb(250, 248, 240));
        cv.Rect({0, horizon}, {float(width), float(height)}, Rgb(176, 128, 84));
        for (int k = -8; k <= 8; ++k) {
            // Planks are 6 percent of the width apart at the horizon and 22 percent at the bottom
            // edge; at a width of 720 that is 43.2 and 158.4 pixels. The bottom end also drifts
            // 1.6 times as far, because near things shift more when the view moves.
            const float top = width * 0.5f + dx + float(k) * width * 0.06f;
            const float bottom = width * 0.5f + dx * 1.6f + float(k) * width * 0.22f;
            cv.Line({top, horizon}, {bottom, float(height)}, 2, Rgb(140, 98, 62));
        }
        for (int k = 1; k <= 6; ++k) {
            // Squaring k crowds the cross lines near the horizon: they lie at 1/36, 4/36, 9/36 and
            // so on of the floor's height, the sixth at the bottom edge.
            const float y = horizon + (float(height) - horizon) * float(k * k) / 36.0f;
            cv.Line({0, y}, {float(width), y}, 1.5f, Rgb(150, 106, 68));
        }
        // A pot plant by the wall and a rug in the middle of the floor.
        cv.Ellipse({width * 0.5f + dx * 1.3f, horizon + (height - horizon) * 0.55f}, {width * 0.34f, (height - horizon) * 0.18f},
                   Rgb(120, 150, 190));
        // The smaller ellipse leaves the rim of the first one showing as the rug's border.
        cv.Ellipse({width * 0.5f + dx * 1.3f, horizon + (height - horizon) * 0.55f}, {width * 0.27f, (height - horizon) * 0.13f},
                   Rgb(150, 178, 214));
        cv.Rect({width * 0.82f + dx, horizon - 40}, {width * 0.94f + dx, horizon + 10}, Rgb(196, 110, 80), 3);
        cv.Ellipse({width * 0.88f + dx, horizon - 70}, {width * 0.09f, 42}, Rgb(70, 140, 80));
        frames.push_back(cv.Png());
    }
    return frames;
}

}  // namespace tavimo_content
