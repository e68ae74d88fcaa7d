/*
 * Builds the sample film in memory and writes it as a folder of packs and JSON files. Models are
 * assembled node by node, turned into bytes by Glb and added to a pack beside the clips or music
 * they use. The links between them are plain strings, so the name a component gives must be the
 * name the pack entry is added under. The first failure ends the run and leaves what was already
 * written on disk.
 */
#include "content/FilmContent.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "content/ArContent.h"
#include "content/Figure.h"
#include "content/Output.h"
#include "content/Paint.h"
#include "content/Parts.h"
#include "platform/assets/Gltf.h"

namespace tavimo_content {

using nlohmann::json;

namespace {

// Where each role's avatar stands on the stage (x), and how it moves (body clip motion).
struct RoleSpot {
    // Starts the pack names and is also the role's key in Character_match, where it is written out
    // again by hand.
    const char* key;
    float x;
    int motion;
};
// The camera looks along -z, so role 1 at +x stands on the left of the picture.
constexpr RoleSpot kRoles[] = {{"1", 0.4f, 1}, {"2", -0.4f, 2}};
// Ends each role pack's name and is the default_aim of both roles, so the two stay equal.
constexpr const char* kAim = "dance";
constexpr float kRoleClipSeconds = 2.0f;

// Adds component records to a model's nodes, numbered upwards from 100000. Use one instance per
// model, as a second would start at 100000 again and repeat ids. It keeps a reference, so the
// model must outlive it.
class Components {
public:
    explicit Components(platform::Model& m) : m_(m) {}
    int Add(int node, const std::string& type, json fields) {
        auto& list = m_.nodes[static_cast<size_t>(node)].components;
        if (!list.is_array()) list = json::array();
        const int id = next_++;
        list.push_back({{"type", type}, {"id", id}, {"fields", std::move(fields)}});
        return id;
    }
    // Refs count from 1: node 0 is written as 1, node 1 as 2.
    static json Node(int node) { return {{"ref", node + 1}}; }

private:
    platform::Model& m_;
    int next_ = 100000;
};

std::shared_ptr<platform::Material> Flat(const std::string& name, glm::vec4 colour) {
    auto mat = std::make_shared<platform::Material>("Unlit/Color");
    mat->name = name;
    mat->SetColor("_Color", colour);
    return mat;
}

// A node carrying one unskinned mesh with one material.
int MeshNode(platform::Model& m, const std::string& name, int parent, ShapeBuilder& shape,
             std::shared_ptr<platform::Material> mat) {
    // Shapes are always weighted to a bone, so callers pass bone 0 and the weights and bind poses
    // are dropped here. The mesh then simply follows its node.
    auto mesh = shape.Finish({glm::vec3(0)});
    mesh->boneWeights.clear();
    mesh->bindposes.clear();
    const int node = m.AddNode(name, parent);
    m.meshes.push_back(std::move(mesh));
    m.materials.push_back(std::move(mat));
    m.nodes[static_cast<size_t>(node)].mesh = static_cast<int>(m.meshes.size() - 1);
    m.nodes[static_cast<size_t>(node)].materials = {static_cast<int>(m.materials.size() - 1)};
    return node;
}

glm::vec4 Quat(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

// The film template: a stage with a backdrop, a floor and a ring of lanterns turning above it, a camera
// that dollies in and out over the film, the timeline on the root (played by the film, not by itself) and the
// music beside it.
platform::Model BuildFilmStage(const std::string& name) {
    platform::Model m;
    Components c(m);
    const int root = m.AddNode(name);

    ShapeBuilder floor(name + "_floor");
    floor.Tube(0, {0, -0.02f, 0}, {0, 0, 0}, {3.2f, 2.8f}, {3.2f, 2.8f}, 0, 0, 40, 1);
    MeshNode(m, "Floor", root, floor, Flat(name + "_floor", Rgb(196, 150, 108)));
    ShapeBuilder backdrop(name + "_backdrop");
    backdrop.Box(0, {0, 1.5f, -1.3f}, {2.6f, 1.6f, 0.05f}, 0);
    MeshNode(m, "Backdrop", root, backdrop, Flat(name + "_backdrop", Rgb(250, 214, 170)));
    ShapeBuilder sun(name + "_sun");
    // The disc reaches back to z = -1.22 and the backdrop's front is at -1.25, so the two surfaces
    // do not touch.
    sun.Ellipsoid(0, {0.9f, 2.3f, -1.2f}, glm::vec3(0.32f, 0.32f, 0.02f), 0, 20, 8);
    MeshNode(m, "Sun", root, sun, Flat(name + "_sun", Rgb(255, 170, 70)));

    const int ring = m.AddNode("Lanterns", root);
    m.nodes[static_cast<size_t>(ring)].position = {0, 2.05f, -0.3f};
    ShapeBuilder lanterns(name + "_lanterns");
    for (int k = 0; k < 8; ++k) {
        const float a = glm::radians(45.0f * float(k));
        // Positions are relative to the Lanterns node at the centre of the oval, so turning that
        // node carries them round. Lantern 1, at 45 degrees, sits at (0.88, 0.08, 0.35); odd ones
        // hang 8 cm higher.
        lanterns.Ellipsoid(0, {1.25f * std::sin(a), 0.08f * float(k % 2), 0.5f * std::cos(a)}, glm::vec3(0.07f), 0, 10, 6);
    }
    MeshNode(m, "Lights", ring, lanterns, Flat(name + "_lanterns", Rgb(255, 236, 120)));

    const int cam = m.AddNode("FilmCamera", root);
    // The right-hand factor acts first: it tips +z down by 4.5 degrees, then the half turn points
    // it to -z. From 1 m up and 4.6 m away the view crosses z = 0 at about y = 1 - 4.6 * 0.079 =
    // 0.64, on the figures' bodies.
    const glm::quat look = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(4.5f), glm::vec3(1, 0, 0));
    m.nodes[static_cast<size_t>(cam)].position = {0, 1.0f, 4.6f};
    m.nodes[static_cast<size_t>(cam)].rotation = look;
    c.Add(cam, "Camera", {{"clearFlags", "SolidColor"}, {"backgroundColor", {0.55, 0.75, 0.95, 1}}, {"fieldOfView", 40},
                          {"nearClipPlane", 0.1}, {"farClipPlane", 50}, {"depth", 0}, {"usePhysicalProperties", true}});

    auto timeline = std::make_shared<platform::AnimationClip>();
    timeline->name = name;
    timeline->length = kSampleFilmSeconds;
    timeline->frameRate = 24;
    timeline->wrapMode = platform::WrapMode::Once;
    platform::TransformCurve dolly;
    dolly.path = m.NodePath(cam);
    dolly.times = {0, kSampleFilmSeconds / 2, kSampleFilmSeconds};
    // The last key equals the first, so the film ends on the view it began with; at 6 s the camera
    // is 0.6 m nearer.
    dolly.values = {{0, 1.0f, 4.6f, 0}, {0.15f, 1.0f, 4.0f, 0}, {0, 1.0f, 4.6f, 0}};
    timeline->transformCurves.push_back(dolly);
    platform::TransformCurve spin;
    spin.path = m.NodePath(ring);
    spin.property = platform::TransformProperty::Rotation;
    // Five keys, 3 s and 90 degrees apart; a start and an end key alone would hold the same pose
    // and show no turn. The last angle is 360, not 0, because its quaternion (0, 0, 0, -1) keeps
    // the sign of the key before it.
    for (int k = 0; k <= 4; ++k) {
        spin.times.push_back(kSampleFilmSeconds * float(k) / 4);
        spin.values.push_back(Quat(glm::angleAxis(glm::radians(90.0f * float(k)), glm::vec3(0, 1, 0))));
    }
    timeline->transformCurves.push_back(spin);
    m.animations.push_back(timeline);
    c.Add(root, "Animation", {{"playAutomatically", false}});
    c.Add(root, "AudioSource", {{"clip", {{"asset", name + "_music"}}}, {"loop", false}, {"playOnAwake", true}, {"volume", 1.0}});
    return m;
}

// A role's animation template: a Scenario whose slot mounts the avatar at the role's spot on the stage.
platform::Model BuildRoleTemplate(const std::string& name, float x) {
    platform::Model m;
    Components c(m);
    const int root = m.AddNode(name);
    const int anchor = m.AddNode("AvatarAnchor", root);
    m.nodes[static_cast<size_t>(anchor)].position = {x, 0, 0};
    // The role's spot on the stage floor.
    ShapeBuilder spot(name + "_spot");
    // Lies 2 to 4 mm above the floor's top at y = 0, so the two do not flicker in one plane.
    spot.Tube(0, {x, 0.002f, 0}, {x, 0.004f, 0}, {0.26f, 0.22f}, {0.26f, 0.22f}, 0, 0, 20, 1);
    MeshNode(m, "Spot", root, spot, Flat(name + "_spot", Rgb(236, 196, 150)));
    json eyes = json::array();
    // One clip per eye shape, in index order; WriteFilmContent must add them under these same
    // names.
    for (int e = 0; e < EyeShapeCount(); ++e) eyes.push_back({{"asset", name + "_eye" + std::to_string(e)}});
    const json slot = {{"parent", Components::Node(anchor)}, {"bodyClip", {{"asset", name + "_body"}}}, {"eyeAnimations", eyes}};
    c.Add(root, "Scenario", {{"animationPlayer", nullptr}, {"animations", json::array({slot})}});
    return m;
}

// A model that fails validation leaves out untouched; an empty export counts as a failure too.
bool Glb(const platform::Model& m, std::vector<uint8_t>& out, std::string* why) {
    if (!m.Validate(why)) return false;
    out = platform::ExportGlb(m, why);
    return !out.empty();
}

}  // namespace

bool WriteFilmContent(const std::filesystem::path& content, std::string* why) {
    const std::string name = kSampleFilm;
    const std::filesystem::path folder = content / "film" / name;
    std::vector<uint8_t> bytes;

    PackBuilder film;
    if (!Glb(BuildFilmStage(name), bytes, why)) return false;
    film.Add(name, "GameObject", name + ".glb", bytes);
    film.Add(name + "_music", "AudioClip", name + "_music.wav",
             WavTune(kSampleFilmSeconds, {0, 4, 7, 12, 7, 4, 2, 5, 9, 14, 9, 5, 4, 7, 11, 16, 11, 7, 0, 4, 7, 12, 16, 12}, 2));
    if (!film.Write(folder / name, why)) return false;

    for (const RoleSpot& role : kRoles)
        for (const std::string sex : {"female", "male"}) {
            // Gives four packs, from 1_female_dance to 2_male_dance. Sex enters only through the
            // names, so both packs of a role are built with the same spot, motion and clip length.
            const std::string pack = std::string(role.key) + "_" + sex + "_" + kAim;
            PackBuilder p;
            if (!Glb(BuildRoleTemplate(pack, role.x), bytes, why)) return false;
            p.Add(pack, "GameObject", pack + ".glb", bytes);
            if (!Glb(BuildBodyClip(pack + "_body", role.motion, kRoleClipSeconds), bytes, why)) return false;
            p.Add(pack + "_body", "AnimationClip", pack + "_body.glb", bytes);
            for (int e = 0; e < EyeShapeCount(); ++e) {
                if (!Glb(BuildEyeClip(pack + "_eye" + std::to_string(e), e, kRoleClipSeconds), bytes, why)) return false;
                p.Add(pack + "_eye" + std::to_string(e), "AnimationClip", pack + "_eye" + std::to_string(e) + ".glb", bytes);
            }
            if (!p.Write(folder / pack, why)) return false;
        }

    // Role 1 is a man by default, role 2 a woman; role 1 wears the film's colours whoever plays it.
    const nlohmann::ordered_json roles = {
        {"1", {{"default_aim", kAim}, {"default_sex", "1"}, {"configure_json", "costume_1.json"}}},
        {"2", {{"default_aim", kAim}, {"default_sex", "0"}, {"configure_json", ""}}}};
    // ordered_json keeps the keys as written, where plain json would sort them. Role 2's empty
    // configure_json names no costume file.
    if (!WriteText(folder / "Character_match", roles.dump(2) + "\n", why)) return false;
    // Only colour and suit entries dress an avatar; the head entry is there to show that others are not taken.
    const nlohmann::ordered_json costume = {
        {"female", {{"femalehaircutcolor", "RGBA(0.850, 0.200, 0.250, 1.000)"}, {"femalehead", "g_head_b"}}},
        {"male", {{"malehaircutcolor", "RGBA(0.150, 0.300, 0.850, 1.000)"}, {"maleskincolor", "RGBA(0.870, 0.700, 0.560, 1.000)"},
                  {"malehead", "b_head_b"}}}};
    // The file name must equal role 1's configure_json above.
    return WriteText(folder / "costume_1.json", costume.dump(2) + "\n", why);
}

}  // namespace tavimo_content
