/*
 * Builds the new-photo composer's assets in code and writes them into two trees.
 * WriteNewPhotoContent drives it all: it samples VintageLookColour and a nearest-colour search
 * over LoFiPaletteColours into table pictures, paints the other pictures on a Canvas, and exports
 * the models from BuildStage and BuildRolePack as GLB entries of packs. The parts find each other
 * by number, name or id, so a look's number, a sprite's path or a component's id has to change on
 * both sides at once. A failed file does not stop the run; reasons gather in one string that
 * decides the result at the end.
 */
#include "content/NewPhotoContent.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "content/Catalogue.h"
#include "content/Figure.h"
#include "content/Output.h"
#include "content/Paint.h"
#include "content/Parts.h"
#include "platform/assets/Gltf.h"
#include "platform/render/CameraFilters.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace tavimo_content {

namespace {

// One vintage look: curves per channel, contrast and brightness, saturation, tints that grow towards the
// shadows and the highlights, a fade that lifts the blacks, and a share of tinted monochrome.
struct Look {
    // The rows of kLooks fill these fields by position, so a new field belongs at the end with a
    // neutral default. Rows that stop early get mono 0 and gamma 1, which leave the colour alone.
    float saturation, contrast, brightness, fade;
    glm::vec3 shadows, highlights;
    float mono = 0;
    glm::vec3 monoTint{1};
    glm::vec3 gamma{1};
};

// Row look - 1 serves look numbers 1 to 27, and the same number picks the file name through
// platform::VintageLookName, so moving a row puts its colours under another look's name. The range
// check in VintageLookColour has to follow the size of this table.
const Look kLooks[27] = {
    {0.85f, 0.90f, 0.03f, 0.08f, {0.06f, 0.00f, 0.02f}, {0.05f, 0.00f, 0.00f}, 0, {1, 1, 1}, {0.9f, 1.0f, 1.0f}},      // F1977
    {0.70f, 0.85f, 0.05f, 0.10f, {0.00f, 0.03f, 0.06f}, {0.04f, 0.02f, 0.00f}},                                          // Aden
    {1.15f, 1.05f, 0.06f, 0.00f, {0.00f, 0.00f, 0.08f}, {0.05f, 0.05f, 0.00f}},                                          // Amaro
    {0.75f, 1.25f, 0.00f, 0.05f, {0.05f, 0.03f, 0.00f}, {0.10f, 0.08f, -0.05f}},                                         // Brannan
    {0.65f, 0.90f, 0.04f, 0.07f, {0.02f, 0.02f, 0.03f}, {0.03f, 0.01f, -0.02f}, 0, {1, 1, 1}, {1.0f, 1.0f, 1.1f}},      // Crema
    {0.80f, 1.10f, 0.02f, 0.12f, {0.10f, 0.05f, 0.00f}, {0.08f, 0.03f, -0.06f}},                                         // Earlybird
    {1.30f, 1.25f, -0.02f, 0.00f, {0.04f, 0.00f, -0.02f}, {0.06f, 0.03f, 0.00f}},                                        // Hefe
    {0.90f, 1.15f, 0.04f, 0.00f, {0.00f, 0.02f, 0.10f}, {0.00f, 0.04f, 0.08f}},                                          // Hudson
    {1.00f, 1.20f, 0.02f, 0.00f, {0, 0, 0}, {0, 0, 0}, 1.0f},                                                            // Inkwell
    {1.25f, 1.10f, 0.02f, 0.00f, {0.00f, 0.04f, 0.00f}, {0.08f, 0.05f, -0.04f}},                                         // Juno
    {1.10f, 1.10f, 0.05f, 0.00f, {0.15f, 0.05f, -0.05f}, {0.15f, 0.08f, -0.10f}},                                        // Kelvin
    {0.85f, 1.00f, 0.08f, 0.00f, {0.00f, 0.03f, 0.04f}, {0.00f, 0.04f, 0.02f}, 0, {1, 1, 1}, {1.1f, 0.95f, 0.95f}},     // Lark
    {1.50f, 1.45f, -0.03f, 0.00f, {0, 0, 0}, {0, 0, 0}},                                                                 // LoFi
    {0.80f, 1.10f, 0.03f, 0.03f, {0.03f, 0.00f, 0.00f}, {0.04f, 0.02f, 0.00f}, 0, {1, 1, 1}, {1.0f, 1.1f, 1.2f}},       // Ludwig
    {1.05f, 1.05f, 0.05f, 0.00f, {0.06f, 0.00f, 0.03f}, {0.08f, 0.04f, 0.02f}},                                          // Mayfair
    {0.90f, 0.95f, 0.04f, 0.12f, {0.10f, 0.02f, 0.08f}, {0.06f, 0.03f, -0.06f}},                                         // Nashville
    {0.95f, 1.00f, 0.03f, 0.00f, {0.00f, 0.06f, 0.04f}, {0.04f, 0.06f, 0.00f}},                                          // Perpetua
    {0.60f, 0.80f, 0.10f, 0.15f, {0.05f, 0.03f, 0.01f}, {0.03f, 0.02f, 0.00f}},                                          // Reyes
    {0.90f, 0.95f, 0.07f, 0.05f, {0.08f, 0.03f, 0.00f}, {0.10f, 0.06f, 0.00f}},                                          // Rise
    {0.75f, 0.85f, 0.04f, 0.10f, {0.04f, 0.03f, 0.02f}, {0.05f, 0.03f, 0.00f}, 0, {1, 1, 1}, {0.95f, 1.0f, 0.85f}},     // Sierra
    {0.55f, 0.90f, 0.02f, 0.10f, {0.06f, 0.02f, 0.06f}, {0.04f, 0.03f, 0.00f}, 0, {1, 1, 1}, {1.0f, 1.15f, 1.0f}},      // Slumber
    {0.70f, 1.30f, -0.06f, 0.00f, {0.06f, 0.00f, 0.06f}, {0.04f, 0.00f, -0.02f}},                                        // Sutro
    {1.00f, 1.30f, 0.02f, 0.00f, {0.15f, 0.00f, -0.05f}, {0.12f, 0.04f, -0.05f}},                                        // Toaster
    {0.95f, 1.05f, 0.04f, 0.05f, {0.08f, 0.02f, 0.00f}, {0.06f, 0.05f, -0.02f}, 0, {1, 1, 1}, {0.9f, 0.95f, 1.05f}},    // Valencia
    {0.90f, 0.95f, 0.08f, 0.05f, {0.00f, 0.03f, 0.10f}, {0.06f, 0.06f, -0.04f}},                                         // Walden
    {1.00f, 0.95f, 0.04f, 0.08f, {0, 0, 0}, {0, 0, 0}, 0.85f, {1.0f, 0.97f, 0.90f}},                                     // Willow
    {1.30f, 1.35f, 0.00f, 0.00f, {0.00f, 0.05f, 0.15f}, {0.10f, 0.08f, -0.08f}},                                         // XProII
};

// The weights add up to 1, so a grey keeps its own value and mixing a colour with its luma leaves
// that luma unchanged.
float Luma(glm::vec3 c) { return glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f)); }

// Nodes of the templates in scene-data form (node i is object i + 1; components from 100000 up).
struct Doc {
    platform::Model m;
    // Counts across all nodes of one Doc, so component ids do not repeat within a template.
    int next = 100000;
    // Components keep the order of the calls. The fields key is left out when there are none, and
    // the returned id is the one stored with the component.
    int Add(int node, const std::string& type, json fields = json::object()) {
        auto& list = m.nodes[node].components;
        if (!list.is_array()) list = json::array();
        const int id = next++;
        json c = {{"type", type}, {"id", id}};
        if (!fields.empty()) c["fields"] = std::move(fields);
        list.push_back(std::move(c));
        return id;
    }
    // The skinning data is dropped because no skeleton is set up here: the mesh simply follows its
    // node. This changes the mesh that was passed in, so it must not be shared with a skinned
    // user.
    int MeshNode(const std::string& name, int parent, std::shared_ptr<platform::Mesh> mesh, glm::vec4 colour) {
        mesh->boneWeights.clear();
        mesh->bindposes.clear();
        auto mat = std::make_shared<platform::Material>("Unlit/Color");
        mat->name = name;
        mat->SetColor("_Color", colour);
        const int node = m.AddNode(name, parent);
        m.meshes.push_back(std::move(mesh));
        m.materials.push_back(std::move(mat));
        // The mesh and the material were pushed just before, so size - 1 is their index; the
        // pushes have to come first.
        m.nodes[node].mesh = int(m.meshes.size() - 1);
        m.nodes[node].materials = {int(m.materials.size() - 1)};
        return node;
    }
};

// The stage: a picnic lawn with a blanket and two trees, and the camera that takes the still. Its clear
// colour and tag are set by the composer.
platform::Model BuildStage(const std::string& name) {
    Doc d;
    const int root = d.m.AddNode(name);
    // One bind position at the origin is enough for all the shapes, since MeshNode discards the
    // skinning data afterwards.
    const std::vector<glm::vec3> bind{glm::vec3(0)};
    ShapeBuilder lawn(name + "_lawn");
    // The top of the lawn lies at y 0, where the trunks and the role places also start, so raising
    // it would sink them into the ground.
    lawn.Tube(0, {0, -0.03f, 0}, {0, 0, 0}, {1.3f, 0.9f}, {1.3f, 0.9f}, 0, 0, 32, 1);
    d.MeshNode("Lawn", root, lawn.Finish(bind), Rgb(140, 200, 110));
    ShapeBuilder blanket(name + "_blanket");
    blanket.Box(0, {0, 0.005f, 0.25f}, {0.55f, 0.005f, 0.3f}, 0);
    d.MeshNode("Blanket", root, blanket.Finish(bind), Rgb(230, 80, 90));
    ShapeBuilder trees(name + "_trees");
    for (float x : {-1.0f, 1.05f}) {
        trees.Tube(0, {x, 0, -0.6f}, {x, 0.6f, -0.6f}, {0.05f, 0.05f}, {0.04f, 0.04f}, 0, 0, 8, 1);
        // The crown reaches down to 0.9 - 0.38 = 0.52, below the trunk's end at 0.6, so no gap
        // shows between them.
        trees.Ellipsoid(0, {x, 0.9f, -0.6f}, {0.32f, 0.38f, 0.32f}, 0, 12, 8);
    }
    d.MeshNode("Trees", root, trees.Finish(bind), Rgb(60, 130, 70));
    const int cam = d.m.AddNode("StageCamera", root);
    d.m.nodes[cam].position = {0, 0.7f, 3.6f};
    // The camera stands at z 3.6, and the half turn points its +z axis back at the stage around z
    // 0.
    d.m.nodes[cam].rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    d.Add(cam, "Camera", {{"fieldOfView", 40.0f}, {"nearClipPlane", 0.1f}, {"farClipPlane", 30.0f}, {"usePhysicalProperties", true}});
    return d.m;
}

// Where each role position stands on the stage, and how it moves.
struct RolePlace {
    glm::vec3 position;
    float turn;  // degrees about y
    int motion;
};
const RolePlace kRolePlaces[3] = {{{-0.38f, 0, 0.2f}, 12, 1}, {{0.38f, 0, 0.2f}, -12, 2}, {{0, 0, -0.25f}, 0, 0}};

// A role: a scenario whose mount stands at the role's place, with its body and eye clips in the same pack.
PackBuilder BuildRolePack(const std::string& sex, const std::string& name, const RolePlace& place, std::string* why) {
    // The template is built from this item and the clips below take their length from its seconds,
    // so scenario and clips stay in step when the length changes.
    ScenarioItem s{sex, name, place.motion, 2.0f, false};
    platform::Model tpl = BuildScenarioTemplate(s, name);
    // Placing the root moves everything beneath it. at(0) throws if the template has no root.
    tpl.nodes[tpl.roots.at(0)].position = place.position;
    tpl.nodes[tpl.roots.at(0)].rotation = glm::angleAxis(glm::radians(place.turn), glm::vec3(0, 1, 0));
    PackBuilder p;
    // Exports a model and appends a reason to `why` on failure, led by the first node's name to
    // tell which model it was. It appends because the caller passes the string that already holds
    // earlier errors.
    auto glb = [why](const platform::Model& m) {
        std::string w;
        auto bytes = platform::ExportGlb(m, &w);
        if (bytes.empty() && why) *why += m.nodes.empty() ? w : m.nodes[0].name + ": " + w + "; ";
        return bytes;
    };
    p.Add(name, "GameObject", name + ".glb", glb(tpl));
    p.Add(name + "_body", "AnimationClip", name + "_body.glb", glb(BuildBodyClip(name + "_body", place.motion, s.seconds)));
    for (int e = 0; e < EyeShapeCount(); ++e) {
        const std::string clip = name + "_eye" + std::to_string(e);
        p.Add(clip, "AnimationClip", clip + ".glb", glb(BuildEyeClip(clip, e, s.seconds)));
    }
    return p;
}

// Pictures, y down.
std::vector<uint8_t> PaintMeadow(int w, int h) {
    // The eight bands cover 8 * 0.07 = 0.56 of the height, and the base colour fills in below
    // them. Dividing by 7 gives the first and last band the exact end colours. Later shapes cover
    // earlier ones, so sky, sun, hills and ground must keep this order.
    Canvas c(w, h, Rgb(150, 205, 245));
    for (int band = 0; band < 8; ++band)
        c.Rect({0, h * 0.07f * band}, {float(w), h * 0.07f * (band + 1)}, glm::mix(Rgb(90, 150, 230), Rgb(170, 215, 245), band / 7.0f));
    c.Ellipse({w * 0.78f, h * 0.16f}, {w * 0.09f, w * 0.09f}, Rgb(255, 225, 120));
    c.Ellipse({w * 0.2f, h * 0.72f}, {w * 0.7f, h * 0.2f}, Rgb(120, 185, 95));
    c.Ellipse({w * 0.85f, h * 0.78f}, {w * 0.6f, h * 0.22f}, Rgb(95, 165, 80));
    c.Rect({0, h * 0.82f}, {float(w), float(h)}, Rgb(85, 150, 70));
    return c.Png();
}

std::vector<uint8_t> PaintSunset(int w, int h) {
    Canvas c(w, h, Rgb(250, 170, 110));
    for (int band = 0; band < 10; ++band)
        c.Rect({0, h * 0.1f * band}, {float(w), h * 0.1f * (band + 1)}, glm::mix(Rgb(120, 60, 140), Rgb(255, 190, 120), band / 9.0f));
    // The ground is painted after the sun and cuts it off: at 500 by 500 the sun spans y 270 to
    // 430 and the ground starts at 375. Both radii come from the width, which keeps the sun round.
    c.Ellipse({w * 0.5f, h * 0.7f}, {w * 0.16f, w * 0.16f}, Rgb(255, 240, 170));
    c.Rect({0, h * 0.75f}, {float(w), float(h)}, Rgb(60, 40, 80));
    return c.Png();
}

// A frame: a coloured border with rounded inner corners and stars, clear in the middle.
std::vector<uint8_t> PaintFrame(int w, int h, glm::vec4 colour, bool stars) {
    Canvas c(w, h, glm::vec4(0));
    // All four sides take their thickness from the width, 43.2 pixels at 720, so the border is
    // even on a tall picture.
    const float b = w * 0.06f;
    c.Rect({0, 0}, {float(w), b}, colour);
    c.Rect({0, h - b}, {float(w), float(h)}, colour);
    c.Rect({0, 0}, {b, float(h)}, colour);
    c.Rect({w - b, 0}, {float(w), float(h)}, colour);
    if (stars)
        for (int k = 0; k < 10; ++k) {
            // Five discs run down each side at 0.1 to 0.9 of the height. For k = 7 at 720 by 1280
            // the disc is on the right, at x 698.4 and y 1280 * 0.5 = 640.
            const glm::vec2 at = k < 5 ? glm::vec2(b * 0.5f, h * (0.1f + 0.2f * k)) : glm::vec2(w - b * 0.5f, h * (0.1f + 0.2f * (k - 5)));
            c.Ellipse(at, {b * 0.3f, b * 0.3f}, Rgb(255, 240, 140));
        }
    return c.Png();
}

std::vector<uint8_t> PaintChecker(int size, int cell) {
    // Whole cells only: if size is not a multiple of cell, the rest stays white. With 64 and 16
    // there are four cells a side, an even number, so the picture repeats without a seam.
    Canvas c(size, size, Rgb(255, 255, 255));
    for (int y = 0; y < size / cell; ++y)
        for (int x = 0; x < size / cell; ++x)
            if ((x + y) % 2) c.Rect({float(x * cell), float(y * cell)}, {float((x + 1) * cell), float((y + 1) * cell)}, Rgb(204, 204, 204));
    return c.Png();
}

// The composer template: the camera that sees the layers (it draws no scene objects, only its canvas), the
// four layers bottom to top, and the root that holds the stage while the still is taken.
json ComposerTemplate() {
    auto rect = [](bool stretch, json size = json::array({720, 1280})) {
        // A stretched layer is pinned to its parent's corners and ignores `size`; the others sit
        // centred at a fixed size, 720 by 1280 unless given.
        json f = stretch ? json{{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}
                         : json{{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", size}};
        return json{{"type", "RectTransform"}, {"fields", f}};
    };
    auto image = [](int id) { return json{{"type", "Image"}, {"id", id}, {"fields", {{"raycastTarget", false}}}}; };
    // Only AlphaBackground starts active; the other three layers are switched off in the template.
    // The order of this list is the drawing order.
    json layers = json::array({
        {{"name", "AlphaBackground"}, {"id", 30}, {"components", {rect(true), image(31)}}},
        {{"name", "BackGround"}, {"id", 40}, {"active", false},
         {"components", {rect(false), image(41), {{"type", "NewPhotoBgControl"}, {"id", 42}, {"fields", {{"mCamera", {{"ref", 11}}}}}}}}},
        {{"name", "ImgTemplate"}, {"id", 50}, {"active", false},
         {"components", {rect(false), image(51), {{"type", "NewPhotoCharacterControl"}, {"id", 52}, {"fields", {{"mCamera", {{"ref", 11}}}}}}}}},
        {{"name", "FrameBackground"}, {"id", 60}, {"active", false}, {"components", {rect(true), image(61)}}},
    });
    // Each ref names a component's id, not its object's: 11 is the Camera on object 10, and 31,
    // 41, 51 and 61 are the Images of the layers. Renumbering one means changing its refs too.
    json composer = {
        {"name", "NewPhotoComposer"}, {"id", 1},
        {"components", json::array({{{"type", "NewPhotoComponent"}, {"id", 2},
                                     {"fields", {{"backGroundCamera", {{"ref", 11}}}, {"alphaBackgound", {{"ref", 31}}},
                                                 {"backGround", {{"ref", 41}}}, {"imgTemplate", {{"ref", 51}}},
                                                 {"frameBackground", {{"ref", 61}}}, {"alphaSprite", {{"asset", "NewPhoto/AlphaChecker"}}},
                                                 {"alphaBlackSprite", {{"asset", "NewPhoto/AlphaChecker"}}}}}}})},
        {"children", json::array({
            {{"name", "BackGroundCamera"}, {"id", 10}, {"position", {0, 0, -10}},
             {"components", json::array({{{"type", "Camera"}, {"id", 11},
                                          {"fields", {{"orthographic", true}, {"orthographicSize", 6.4}, {"clearFlags", "SolidColor"},
                                                      {"backgroundColor", {1, 1, 1, 1}}, {"cullingMask", 0}, {"depth", 1}}}}})}},
            {{"name", "Canvas"}, {"id", 20},
             {"components", json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}, {"id", 21}, {"fields", {{"renderMode", 1}, {"worldCamera", {{"ref", 11}}}}}}})},
             {"children", layers}},
            {{"name", "CharacterRoot"}, {"id", 70}},
        })}};
    // json::array is spelled out so that the single object stays a list of one.
    return {{"objects", json::array({composer})}};
}

}  // namespace

// Look 2 on black: contrast and brightness give -0.5 * 0.85 + 0.5 + 0.05 = 0.125 in each channel,
// the shadow tint at weight 0.875 squared and a trace of highlight give about (0.126, 0.148,
// 0.171), and the fade of 0.1 ends at about (0.213, 0.234, 0.254).
glm::vec3 VintageLookColour(int look, glm::vec3 in) {
    // An unknown look returns the input as it came, without clamping.
    if (look < 1 || look > 27) return in;
    const Look& l = kLooks[look - 1];
    // The clamp must precede pow, which gives NaN for a negative base with a fractional exponent.
    // A gamma below 1 brightens its channel: 0.5 to the power 0.9 is about 0.54.
    glm::vec3 c = glm::pow(glm::clamp(in, glm::vec3(0), glm::vec3(1)), l.gamma);
    c = (c - 0.5f) * l.contrast + 0.5f + l.brightness;
    const float y = Luma(c);
    // A saturation above 1 extrapolates past the colour, away from grey.
    c = glm::mix(glm::vec3(y), c, l.saturation);
    // Contrast can push luma outside 0 to 1, and the squared weights below would then grow again
    // instead of fading out.
    const float ly = std::clamp(Luma(c), 0.0f, 1.0f);
    c += l.shadows * (1 - ly) * (1 - ly) + l.highlights * ly * ly;
    c = glm::mix(c, glm::vec3(Luma(c)) * l.monoTint, l.mono);
    // Black rises to `fade` while white stays at 1.
    c = l.fade + c * (1 - l.fade);
    return glm::clamp(c, glm::vec3(0), glm::vec3(1));
}

// The vectors are static, so the reference stays valid for callers to keep. A number without a
// palette gets the empty list.
const std::vector<glm::vec3>& LoFiPaletteColours(int palette) {
    static const std::vector<glm::vec3> finlalA = {{0.10f, 0.07f, 0.09f}, {0.36f, 0.16f, 0.17f}, {0.72f, 0.29f, 0.23f}, {0.93f, 0.58f, 0.31f},
                                                   {0.99f, 0.85f, 0.55f}, {0.48f, 0.55f, 0.36f}, {0.22f, 0.35f, 0.38f}, {0.95f, 0.94f, 0.86f}};
    static const std::vector<glm::vec3> pavanzA = {{0.05f, 0.06f, 0.15f}, {0.13f, 0.24f, 0.45f}, {0.20f, 0.52f, 0.70f},
                                                   {0.55f, 0.80f, 0.85f}, {0.90f, 0.95f, 0.97f}, {0.42f, 0.35f, 0.60f}};
    static const std::vector<glm::vec3> pavanzB = {{0.08f, 0.02f, 0.12f}, {0.55f, 0.10f, 0.55f}, {0.95f, 0.25f, 0.50f},
                                                   {1.00f, 0.75f, 0.30f}, {0.30f, 0.90f, 0.80f}, {0.98f, 0.98f, 0.90f}};
    static const std::vector<glm::vec3> none;
    switch (palette) {
        case 27: return finlalA;
        case 30: return pavanzA;
        case 31: return pavanzB;
        default: return none;
    }
}

bool WriteNewPhotoContent(const fs::path& content, const fs::path& resources, std::string* why) {
    std::string errors;
    // Records a failure and carries on, so one bad path does not hold back the other files.
    auto write = [&](const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::string w;
        if (!WriteBytes(p, bytes, &w)) errors += w + "; ";
    };
    constexpr int kLutSize = 32;
    for (int look = 1; look <= 27; ++look) {
        const auto lut = platform::ColorLut::Make(kLutSize, [look](glm::vec3 c) { return VintageLookColour(look, c); });
        write(resources / "Filters" / "Vintage" / (platform::VintageLookName(look) + ".png"), lut.ToTexture()->EncodeToPNG());
    }
    // The search below calls front(), so a number added here also needs a non-empty case in
    // LoFiPaletteColours.
    for (int palette : {27, 30, 31}) {
        const auto& colours = LoFiPaletteColours(palette);
        const auto lut = platform::ColorLut::Make(kLutSize, [&colours](glm::vec3 c) {
            glm::vec3 best = colours.front();
            float bestD = 1e9f;
            for (const glm::vec3& p : colours) {
                const glm::vec3 d = (p - c) * glm::vec3(0.8f, 1.0f, 0.6f);  // green counts most, as the eye sees it
                // Weights apply before squaring, so red, green and blue count 0.64, 1 and 0.36. In
                // palette 30, grey 0.3 goes to (0.13, 0.24, 0.45) at about 0.030, ahead of (0.42,
                // 0.35, 0.60) at 0.044. On a tie the earlier colour stays.
                if (const float dd = glm::dot(d, d); dd < bestD) bestD = dd, best = p;
            }
            return best;
        });
        write(resources / "Filters" / "LoFi" / (platform::LoFiPaletteName(palette) + ".png"), lut.ToTexture()->EncodeToPNG());
    }

    // ComposerTemplate names this picture as the asset NewPhoto/AlphaChecker, so path and asset
    // name change together.
    write(resources / "NewPhoto" / "AlphaChecker.png", PaintChecker(64, 16));
    {
        std::string w;
        if (!WriteText(resources / "NewPhoto" / "NewPhotoComposer.json", ComposerTemplate().dump(1) + "\n", &w)) errors += w + "; ";
    }

    // The picnic template: the stage pack and the role packs of three positions, both sexes each.
    const fs::path folder = content / "newphoto" / "picnic_stage";
    // Cutting the five letters of "stage" leaves "picnic_" with its underscore, so the first role
    // pack is named 1_female_picnic_.
    const std::string stage = "picnic_stage", stem = stage.substr(0, stage.size() - 5);
    {
        PackBuilder p;
        std::string w;
        auto bytes = platform::ExportGlb(BuildStage(stage), &w);
        if (bytes.empty()) errors += stage + ": " + w + "; ";
        p.Add(stage, "GameObject", stage + ".glb", std::move(bytes));
        if (!p.Write(folder / stage, &w)) errors += w + "; ";
    }
    for (int i = 1; i <= 3; ++i)
        for (const std::string sex : {"female", "male"}) {
            const std::string name = std::to_string(i) + "_" + sex + "_" + stem;
            std::string w;
            // Export errors go straight into `errors`, while a failed write reports through `w`.
            const PackBuilder p = BuildRolePack(sex, name, kRolePlaces[i - 1], &errors);
            if (!p.Write(folder / name, &w)) errors += w + "; ";
        }
    write(content / "newphoto" / "backgrounds" / "meadow.png", PaintMeadow(720, 1280));
    write(content / "newphoto" / "backgrounds" / "sunset.png", PaintSunset(500, 500));
    write(content / "newphoto" / "frames" / "border.png", PaintFrame(720, 1280, Rgb(255, 255, 255), false));
    write(content / "newphoto" / "frames" / "stars.png", PaintFrame(720, 1280, Rgb(90, 110, 200), true));
    {
        // Paths relative to the content root (the same bytes wherever it lies): a host puts its folder first.
        const json tpl = {{"templatePath", "newphoto/picnic_stage"},
                          {"roleCount", 2},
                          {"roles", {"profiles/female.json", "profiles/male.json"}}};
        std::string w;
        if (!WriteText(content / "newphoto" / "picnic.json", tpl.dump(2) + "\n", &w)) errors += w + "; ";
    }
    // `why` is touched only on failure and may be null; the return value tells the outcome either
    // way.
    if (!errors.empty() && why) *why = "new photo content: " + errors;
    return errors.empty();
}

}  // namespace tavimo_content
