/*
 * Builds avatar content in code: skinned meshes for the body and the wearable parts, painted
 * decals and icons, the eyelid model and looping animation clips. The part builders place shapes
 * at bone positions in a ShapeBuilder, finish them with the bind positions of the whole skeleton,
 * and let PartModel add the armature, skin and materials; only the empty glasses item fills its
 * mesh by hand. Images are painted on a Canvas and leave as PNG bytes or textures. An item's part
 * picks the builder or painter and its style picks the variant, so a style number has to mean the
 * same in the model and in the icon.
 */
#include "content/Parts.h"

#include <cmath>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "content/Figure.h"
#include "content/Paint.h"

namespace tavimo_content {

using nlohmann::json;
using platform::Material;
using platform::Mesh;
using platform::Model;

namespace {

// The values index the world positions of HumanSkeleton, the node list returned by AddArmature and
// the bone numbers stored in the meshes. Reordering or inserting a bone here without the same
// change in the skeleton would attach shapes and curves to the wrong joints.
enum Bone { Hips, Spine, Chest, Neck, HeadB, LUA, LLA, LHand, RUA, RLA, RHand, LUL, LLL, LFoot, RUL, RLL, RFoot };

glm::vec3 W(int bone) { return HumanSkeleton().world[bone]; }
// Only the paired limb bones are in the map. Asking for the right side of an unpaired bone such as
// Hips makes at() throw, while side +1 returns any bone unchanged.
int Side(int bone, int side) {  // the left bone for side +1, the right one for -1
    static const std::map<int, int> toRight = {{LUA, RUA}, {LLA, RLA}, {LHand, RHand}, {LUL, RUL}, {LLL, RLL}, {LFoot, RFoot}};
    return side > 0 ? bone : toRight.at(bone);
}

// Meshes are finished with the positions of all bones, even when they use only a few, because
// their bone numbers count through the full skeleton and PartModel's skin lists the full armature.
std::vector<glm::vec3> BindBones() { return HumanSkeleton().world; }

// The outline is the base colour at 45% brightness and opaque, whatever alpha the base has. A
// channel of 0.8 becomes 0.36.
glm::vec4 OutlineOf(glm::vec4 c) { return glm::vec4(glm::vec3(c) * 0.45f, 1); }

std::shared_ptr<Material> NewMaterial(const std::string& name, const std::string& shader, glm::vec4 colour,
                                      float outline) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->SetColor("_Color", colour);
    // A prefix test: rfind with start 0 can match only at the beginning of the name. For other
    // shaders, such as the Unlit ones, the outline argument is ignored and no outline property is
    // set.
    if (shader.rfind("Tavemo/", 0) == 0) {
        m->SetFloat("_Outline", outline);
        m->SetColor("_OutlineColor", OutlineOf(colour));
    }
    return m;
}

std::shared_ptr<Material> ClothMaterial(const std::string& name, std::shared_ptr<platform::Texture2D> tex) {
    // The cloth colour is painted into the texture, so _Color stays white here. Hair works the
    // other way round, with a grey texture and the colour in the material.
    auto m = NewMaterial(name, "Tavemo/Cloth", glm::vec4(1), kOutline);
    m->SetColor("_SketchColor", glm::vec4(1));
    m->SetColor("_HColor", glm::vec4(0.6f, 0.6f, 0.6f, 1));
    // This has to follow NewMaterial, which has already set an outline colour derived from white.
    // The fixed dark blue-grey replaces it for all cloth.
    m->SetColor("_OutlineColor", glm::vec4(0.25f, 0.25f, 0.3f, 1));
    m->SetMainTexture(std::move(tex));
    return m;
}

std::shared_ptr<platform::Texture2D> ClothTexture(const std::string& name, glm::vec4 colour, glm::vec4 accent,
                                                  bool stripes) {
    Canvas c(16, 16, colour);
    // With period 4 and width 2 the accent covers rows 0, 1, 4, 5, 8, 9, 12 and 13. The hem is
    // painted afterwards on rows 14 and 15, so it keeps the darkened base colour in striped cloth
    // too.
    if (stripes) c.Stripes(4, 2, accent);
    c.Rect({0, 14}, {16, 16}, Shade(colour, 0.85f));  // hem
    return c.Texture(name + "_tex");
}

// The model of one part: root, armature, one skinned mesh node with its materials.
Model PartModel(const std::string& name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats) {
    Model m;
    const int root = m.AddNode(name);
    const std::vector<int> bones = AddArmature(m, root);
    const int node = m.AddNode(name + "_mesh", root);
    m.meshes.push_back(std::move(mesh));
    for (auto& mat : mats) {
        // Collects the textures of all materials into the model, skipping null entries and keeping
        // a shared texture only once. A texture therefore has to be set on its material before
        // PartModel is called, or the model's texture list will lack it.
        for (const auto& [prop, tex] : mat->textures())
            if (tex && std::find(m.textures.begin(), m.textures.end(), tex) == m.textures.end()) m.textures.push_back(tex);
        // The size before the push is the index the material is about to get. The node's list
        // follows the order of `mats`, which the callers keep equal to the submesh order of the
        // mesh: first entry for submesh 0, second for submesh 1.
        m.nodes[node].materials.push_back(static_cast<int>(m.materials.size()));
        m.materials.push_back(mat);
    }
    // The model is fresh and receives one mesh and one skin, so both indices are 0.
    m.nodes[node].mesh = 0;
    m.nodes[node].skin = 0;
    // The bone list keeps the order of AddArmature, because the bone numbers in the mesh are
    // positions in this list. Hips serves as the skeleton root.
    m.skins.push_back({name + "_skin", bones, bones[Hips]});
    return m;
}

}  // namespace

// Maps each shader name to its material properties. The properties that this code sets by name
// appear under their shader, so a new SetColor, SetFloat or SetTexture needs an entry here as
// well. The table is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const std::vector<std::pair<std::string, std::vector<std::string>>>& ShaderContract() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> c = {
        {"Tavemo/Body", {"_Color", "_MainTex", "_OutlineColor", "_Outline"}},
        {"Tavemo/Head", {"_Color", "_OutlineColor", "_Outline", "_SkinShadow", "_Mouth", "_MouthColor", "_Beard", "_BeardColor"}},
        {"Tavemo/Cloth", {"_Color", "_MainTex", "_SketchColor", "_HColor", "_OutlineColor", "_Outline"}},
        {"Tavemo/Hair", {"_Color", "_MainTex", "_OutlineColor", "_Outline"}},
        {"Tavemo/Glass", {"_Color", "_OutlineColor", "_Outline"}},
        {"Tavemo/Eye", {"_Color", "_EyeMakeup", "_OutlineColor", "_Outline"}},
        {"Unlit/Color", {"_Color"}},
        {"Unlit/Texture", {"_Color", "_MainTex"}},
        {"Unlit/Transparent", {"_Color", "_MainTex"}},
    };
    return c;
}

namespace {

// ---- body and legs

void AddArm(ShapeBuilder& b, int sm, int side, float radiusGrow, float reach /*0..1 of the arm covered*/,
            bool hands) {
    // Shoulder, elbow and wrist positions for one side. The reach is split at the elbow: values up
    // to 0.5 cover part of the upper arm, larger ones add part of the forearm. Growing each radius
    // by the same amount lets a sleeve follow the bare arm at a constant distance.
    const glm::vec3 s = W(Side(LUA, side)), e = W(Side(LLA, side)), h = W(Side(LHand, side));
    const float g = radiusGrow;
    b.Ellipsoid(sm, s, glm::vec3(0.036f + g), Side(LUA, side), 10, 6);
    // A short sleeve ends here, so neither the forearm nor the hand is added, whatever `hands`
    // says. Reach 0.45 gives a mix factor of 0.9, so the sleeve stops at nine tenths of the upper
    // arm and hangs on the upper arm bone alone.
    if (reach <= 0.5f) {
        b.Tube(sm, s, glm::mix(s, e, reach * 2), {0.032f + g, 0.032f + g}, {0.031f + g, 0.031f + g}, Side(LUA, side),
               Side(LUA, side), 10, 2);
        return;
    }
    b.Tube(sm, s, e, {0.032f + g, 0.032f + g}, {0.028f + g, 0.028f + g}, Side(LUA, side), Side(LLA, side), 10, 3);
    // The second half of the reach is stretched to the whole forearm: 0.95 gives (0.95 - 0.5) * 2
    // = 0.9 of the way to the wrist, and 1 reaches it.
    b.Tube(sm, e, glm::mix(e, h, (reach - 0.5f) * 2), {0.028f + g, 0.028f + g}, {0.024f + g, 0.024f + g},
           Side(LLA, side), Side(LHand, side), 10, 3);
    if (hands) b.Ellipsoid(sm, h + glm::vec3(0.008f * side, -0.025f, 0), glm::vec3(0.03f, 0.034f, 0.026f), Side(LHand, side), 10, 6);
}

// Shared by the body and the tops, so that cloth follows the skin. The width scale acts on x only
// and is applied before `grow` is added, which keeps the gap independent of the scale: a male
// chest has half width 0.11 * 1.08 = 0.1188, and with 0.012 of growth 0.1308.
void AddTorso(ShapeBuilder& b, int sm, float grow, float bottom, float top, float widthScale) {
    const glm::vec2 rHip(0.098f * widthScale + grow, 0.072f + grow), rWaist(0.09f * widthScale + grow, 0.068f + grow),
        rChest(0.11f * widthScale + grow, 0.076f + grow);
    b.Tube(sm, {0, bottom, 0}, {0, 0.53f, 0}, rHip, rWaist, Hips, Spine, 14, 3, true, false);
    // Starts at the height and radius where the lower tube ends, so the two meet at the waist
    // without a step. Both joints name Spine there, which keeps the seam together when the body
    // bends.
    b.Tube(sm, {0, 0.53f, 0}, {0, top, 0}, rWaist, rChest * glm::vec2(1, 1), Spine, Chest, 14, 3, false, false);
    b.Ellipsoid(sm, {0, top, 0}, glm::vec3(rChest.x, 0.04f + grow, rChest.y), Chest, 14, 5, 0, 1);
}

}  // namespace

// Only "male" widens the torso; any other value gives the standard width. Everything goes into
// submesh 0, so the body needs a single material.
std::shared_ptr<Mesh> BuildBodyMesh(const std::string& sex) {
    ShapeBuilder b("Body_mesh");
    const float width = sex == "male" ? 1.08f : 1.0f;
    AddTorso(b, 0, 0, 0.40f, 0.70f, width);
    // The neck starts below its bone and runs 0.06 past the head bone, so its ends lie inside the
    // torso and the head and no gap opens when the head turns.
    b.Tube(0, W(Neck) - glm::vec3(0, 0.03f, 0), W(HeadB) + glm::vec3(0, 0.06f, 0), {0.036f, 0.034f}, {0.034f, 0.032f},
           Neck, HeadB, 10, 2);
    for (int side : {1, -1}) AddArm(b, 0, side, 0, 1, true);
    return b.Finish(BindBones());
}

// Builds both legs, with thigh and shin sharing the radius 0.036 at the knee so that the tubes
// join evenly. The heel variant changes only the foot, and BuildShoe has a matching pointed shape
// for its style 1.
std::shared_ptr<Mesh> BuildLegMesh(bool highHeel) {
    ShapeBuilder b(highHeel ? "Leg_highheel" : "Leg_normal");
    for (int side : {1, -1}) {
        const glm::vec3 hip = W(Side(LUL, side)), knee = W(Side(LLL, side)), ankle = W(Side(LFoot, side));
        b.Tube(0, hip + glm::vec3(0, 0.02f, 0), knee, {0.046f, 0.044f}, {0.036f, 0.036f}, Side(LUL, side), Side(LLL, side), 10, 3);
        b.Tube(0, knee, ankle, {0.036f, 0.036f}, {0.028f, 0.028f}, Side(LLL, side), Side(LFoot, side), 10, 3, false, false);
        if (highHeel) {
            // Toes down, heel raised: the foot points forward and down to the ground.
            b.Tube(0, ankle + glm::vec3(0, 0.01f, -0.01f), glm::vec3(ankle.x, 0.012f, 0.075f), {0.03f, 0.028f},
                   {0.022f, 0.014f}, Side(LFoot, side), Side(LFoot, side), 10, 3);
        } else {
            b.Tube(0, glm::vec3(ankle.x, 0.03f, -0.025f), glm::vec3(ankle.x, 0.022f, 0.08f), {0.032f, 0.028f},
                   {0.028f, 0.02f}, Side(LFoot, side), Side(LFoot, side), 10, 3);
            // Fills the corner between the upright shin and the flat foot. The radius is slightly
            // larger than the shin's 0.028 at the ankle.
            b.Ellipsoid(0, ankle, glm::vec3(0.029f), Side(LFoot, side), 8, 5);
        }
    }
    return b.Finish(BindBones());
}

// ---- parts

namespace {

// Style 1 has long sleeves, style 2 has a collar and stripes, and other values give a plain
// short-sleeved top. Torso and arms use the same growth of 0.012 over the body, and the male width
// factor repeats the one in BuildBodyMesh so that the gap stays equal for both.
Model BuildTop(const Item& it) {
    const bool male = it.sex == "male";
    ShapeBuilder b(it.name + "_geo");
    // Tucked in: the hem ends inside the waistband of the bottoms.
    AddTorso(b, 0, 0.012f, 0.445f, 0.705f, male ? 1.08f : 1.0f);
    for (int side : {1, -1}) AddArm(b, 0, side, 0.012f, it.style == 1 ? 0.95f : 0.45f, false);
    // The ring is weighted from Chest to Neck, so its lower edge stays with the shirt while the
    // upper edge follows the neck.
    if (it.style == 2)  // a collar ring
        b.Tube(0, W(Neck) - glm::vec3(0, 0.035f, 0), W(Neck) - glm::vec3(0, 0.005f, 0), {0.055f, 0.05f},
               {0.045f, 0.042f}, Chest, Neck, 12, 1, false, false);
    auto tex = ClothTexture(it.name, it.colour, it.accent, it.style == 2);
    return PartModel(it.name, b.Finish(BindBones()), {ClothMaterial(it.name + "_cloth", tex)});
}

// Style 1 is a skirt, 2 shorts, 3 wide trousers, and other values straight trousers. The waist
// starts at 0.49, above the top's hem at 0.445, and its extra radius of 0.024 is twice the top's
// 0.012, which leaves room for the tucked-in cloth.
Model BuildBottom(const Item& it) {
    ShapeBuilder b(it.name + "_geo");
    const float g = 0.024f;  // the waistband sits over the tucked-in top
    if (it.style == 1) {  // skirt
        // Two nested tubes give the skirt an outer and an inner wall, 0.024 apart at the waist and
        // 0.005 apart at the hem. Both hang on Hips alone, so the skirt does not follow the thighs
        // when a leg moves.
        b.Tube(0, {0, 0.49f, 0}, {0, 0.29f, 0}, {0.1f + g, 0.074f + g}, {0.17f, 0.14f}, Hips, Hips, 16, 3, false, false);
        b.Tube(0, {0, 0.49f, 0}, {0, 0.29f, 0}, {0.1f, 0.074f}, {0.165f, 0.135f}, Hips, Hips, 16, 1, false, false);
    } else {
        b.Tube(0, {0, 0.49f, 0}, {0, 0.38f, 0}, {0.1f + g, 0.074f + g}, {0.108f + g, 0.078f + g}, Hips, Hips, 14, 2, false, true);
        // Height of the trouser hem above the ground. Comparing it with the knee height decides
        // below whether a leg needs one tube or two.
        const float end = it.style == 2 ? 0.3f : 0.07f;
        for (int side : {1, -1}) {
            const glm::vec3 hip = W(Side(LUL, side)), knee = W(Side(LLL, side)), ankle = W(Side(LFoot, side));
            const float wide = it.style == 3 ? 0.006f : 0;
            // A hem above the knee ends the thigh tube early, straight below the hip. Otherwise
            // the tube runs to the knee and the next one carries on from there with the same
            // radius. The start lies 0.03 above the hip joint, inside the hip piece.
            b.Tube(0, hip + glm::vec3(0, 0.03f, 0), end > knee.y ? glm::vec3(hip.x, end, 0) : knee,
                   {0.05f + g, 0.05f + g}, {0.044f + wide, 0.044f + wide}, Side(LUL, side), Side(LLL, side), 10, 3, false, end > knee.y);
            if (end < knee.y)
                b.Tube(0, knee, glm::vec3(ankle.x, end, 0), {0.044f + wide, 0.044f + wide}, {0.038f + wide, 0.038f + wide},
                       Side(LLL, side), Side(LFoot, side), 10, 3, false, true);
        }
    }
    auto tex = ClothTexture(it.name, it.colour, it.accent, false);
    return PartModel(it.name, b.Finish(BindBones()), {ClothMaterial(it.name + "_cloth", tex)});
}

Model BuildShoe(const Item& it) {
    // Two submeshes: 0 for the upper and 1 for the sole or heel. The materials at the end have to
    // stay in that order.
    ShapeBuilder b(it.name + "_geo", 2);
    for (int side : {1, -1}) {
        const glm::vec3 ankle = W(Side(LFoot, side));
        const int foot = Side(LFoot, side);
        if (it.style == 1) {  // high heels: over the pointed foot, with a heel under it
            b.Tube(0, ankle + glm::vec3(0, 0.0f, -0.012f), glm::vec3(ankle.x, 0.01f, 0.08f), {0.036f, 0.034f},
                   {0.026f, 0.018f}, foot, foot, 10, 3);
            b.Box(1, glm::vec3(ankle.x, 0.02f, -0.02f), {0.01f, 0.02f, 0.01f}, foot);
        } else {
            const float top = it.style == 2 ? 0.16f : 0.07f;
            // The shaft runs from the shin bone at its top to the foot bone at its lower end, so
            // it bends at the ankle. Style 2 raises the top from 0.07 to 0.16 and makes a boot of
            // it.
            b.Tube(0, glm::vec3(ankle.x, top, -0.005f), glm::vec3(ankle.x, 0.035f, -0.01f), {0.036f, 0.036f},
                   {0.039f, 0.04f}, Side(LLL, side), foot, 10, 2, true, false);
            b.Tube(0, glm::vec3(ankle.x, 0.034f, -0.035f), glm::vec3(ankle.x, 0.028f, 0.092f), {0.042f, 0.038f},
                   {0.036f, 0.028f}, foot, foot, 10, 3);
            b.Box(1, glm::vec3(ankle.x, 0.008f, 0.025f), {0.041f, 0.008f, 0.07f}, foot);
        }
    }
    auto main = ClothTexture(it.name, it.colour, it.accent, false);
    // The sole uses the accent as its base colour, so the hem band that ClothTexture adds is a
    // darker accent as well.
    auto sole = ClothTexture(it.name + "_sole", it.accent, it.accent, false);
    return PartModel(it.name, b.Finish(BindBones()),
                     {ClothMaterial(it.name + "_cloth", main), ClothMaterial(it.name + "_sole", sole)});
}

Model BuildHair(const Item& it) {
    ShapeBuilder b(it.name + "_geo");
    const glm::vec3 c = Landmarks::HeadCenter();
    const float r = Landmarks::headRadius;
    // A cap shared by all styles. The last two arguments limit it to the upper part of the
    // ellipsoid, from 0.32 to 1, which leaves the face free. The style then adds a shell, shifted
    // backwards so that it covers the back of the head and not the front.
    b.Ellipsoid(0, c + glm::vec3(0, 0.012f, -0.004f), glm::vec3(r + 0.014f, r + 0.018f, r + 0.012f), HeadB, 18, 7, 0.32f, 1);
    switch (it.style) {
        case 1:  // bob, wide enough to cover the ears
            b.Ellipsoid(0, c + glm::vec3(0, 0.0f, -0.045f), glm::vec3(r + 0.034f, r + 0.02f, r + 0.01f), HeadB, 18, 8, -0.62f, 0.6f);
            break;
        case 2:  // long
            b.Ellipsoid(0, c + glm::vec3(0, 0.0f, -0.045f), glm::vec3(r + 0.022f, r + 0.02f, r + 0.01f), HeadB, 18, 8, -0.5f, 0.6f);
            // The strand is weighted from the head to the chest, so its lower end rests with the
            // back when the head turns. That end is an absolute position, not an offset from the
            // head centre, and would have to be adjusted if the skeleton's height changed.
            b.Tube(0, c + glm::vec3(0, -0.02f, -0.07f), glm::vec3(0, 0.6f, -0.1f), {0.17f, 0.09f}, {0.14f, 0.04f}, HeadB, Chest, 14, 4);
            break;
        case 3:  // ponytail
            b.Ellipsoid(0, c + glm::vec3(0, 0.0f, -0.05f), glm::vec3(r + 0.016f, r + 0.014f, r + 0.008f), HeadB, 18, 7, -0.3f, 0.6f);
            b.Ellipsoid(0, c + glm::vec3(0, 0.07f, -0.2f), glm::vec3(0.045f, 0.045f, 0.045f), HeadB, 10, 6);
            // Both ends hang on the head bone, so the tail moves rigidly with the head.
            b.Tube(0, c + glm::vec3(0, 0.06f, -0.22f), c + glm::vec3(0, -0.16f, -0.25f), {0.05f, 0.045f}, {0.012f, 0.01f},
                   HeadB, HeadB, 10, 4);
            break;
        case 4:  // spiky
            b.Ellipsoid(0, c + glm::vec3(0, 0.0f, -0.05f), glm::vec3(r + 0.01f, r + 0.008f, r + 0.004f), HeadB, 16, 6, -0.2f, 0.6f);
            // Seven spikes fan out from -70 to +70 degrees in steps of about 23.3. The middle one,
            // k = 3, has angle 0.
            for (int k = 0; k < 7; ++k) {
                const float a = glm::radians(-70.0f + 140.0f * k / 6);
                // The forward part shrinks towards the sides: z is 0.35 for the middle spike but
                // only about 0.02 at 70 degrees, before normalising. The outer spikes therefore
                // point up and sideways and not over the face.
                const glm::vec3 dir = glm::normalize(glm::vec3(std::sin(a) * 0.7f, 0.8f, 0.35f - 0.35f * std::abs(std::sin(a))));
                // The spike starts at 90% of the head radius, so its wide, open base is hidden
                // inside the head.
                b.Tube(0, c + dir * (r * 0.9f), c + dir * (r + 0.07f), {0.035f, 0.035f}, {0.004f, 0.004f}, HeadB, HeadB, 6, 1, false, false);
            }
            break;
        case 5:  // side part with a quiff
            b.Ellipsoid(0, c + glm::vec3(0, 0.0f, -0.05f), glm::vec3(r + 0.01f, r + 0.008f, r + 0.004f), HeadB, 16, 6, -0.2f, 0.6f);
            b.Ellipsoid(0, c + glm::vec3(0.035f, 0.135f, 0.1f), glm::vec3(0.1f, 0.05f, 0.075f), HeadB, 12, 6);
            break;
        default:  // short crop
            b.Ellipsoid(0, c + glm::vec3(0, 0.0f, -0.05f), glm::vec3(r + 0.008f, r + 0.006f, r + 0.004f), HeadB, 16, 6, -0.25f, 0.6f);
            break;
    }
    // The texture holds only white and light grey, with a grey row every third pixel. The hair
    // colour is in the material's _Color, so the same image suits every colour.
    Canvas tex(8, 16, glm::vec4(1));
    tex.Stripes(3, 1, glm::vec4(0.88f, 0.88f, 0.88f, 1));
    auto mat = NewMaterial(it.name + "_hair", "Tavemo/Hair", it.colour, kOutline);
    mat->SetMainTexture(tex.Texture(it.name + "_tex"));
    return PartModel(it.name, b.Finish(BindBones()), {mat});
}

Model BuildEyebrow(const Item& it) {
    ShapeBuilder b(it.name + "_geo");
    const glm::vec3 c = Landmarks::HeadCenter();
    // Styles 1 and 3 are thick. Style 2 has a high arch, style 3 is straight, and the others have
    // a slight arch. PaintIcon makes the same choices in pixels.
    const float thick = it.style == 1 || it.style == 3 ? 0.0085f : 0.006f;
    const float arch = it.style == 2 ? 0.012f : (it.style == 3 ? 0.0f : 0.006f);
    for (int side : {1, -1}) {
        const float y = c.y + 0.058f;
        const auto onFace = [&](float x, float dy) {
            // Solves the sphere equation for z, so the brow lies on the face, then lifts it by
            // 0.004. For x = 0.03 at height 0.058 above the centre: sqrt(0.0279 - 0.0009 - 0.0034)
            // is about 0.154. The max keeps the root real for points beyond the sphere's outline.
            const float z = std::sqrt(std::max(0.0f, 0.167f * 0.167f - x * x - (y + dy - c.y) * (y + dy - c.y)));
            return glm::vec3(x, y + dy, c.z + z + 0.004f);
        };
        const glm::vec3 inner = onFace(0.03f * side, 0), mid = onFace(0.062f * side, arch), outer = onFace(0.093f * side, -0.004f);
        // Two pieces, inner to middle and middle to outer. They share the radius at the middle,
        // and only the outer one tapers.
        b.Tube(0, inner, mid, {thick, thick * 0.8f}, {thick, thick * 0.8f}, HeadB, HeadB, 6, 1);
        b.Tube(0, mid, outer, {thick, thick * 0.8f}, {thick * 0.6f, thick * 0.5f}, HeadB, HeadB, 6, 1);
    }
    auto mat = NewMaterial(it.name + "_brow", "Tavemo/Hair", it.colour, kEyebrowOutline);
    return PartModel(it.name, b.Finish(BindBones()), {mat});
}

Model BuildGlasses(const Item& it) {
    const glm::vec3 c = Landmarks::HeadCenter();
    if (it.style == 0) {
        // The "no glasses" item: one tiny triangle inside the head, so the slot always holds a mesh.
        auto mesh = std::make_shared<Mesh>();
        mesh->name = it.name + "_geo";
        mesh->vertices = {c, c + glm::vec3(0.001f, 0, 0), c + glm::vec3(0, 0.001f, 0)};
        mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->uv = {{0, 0}, {1, 0}, {0, 1}};
        mesh->boneWeights.resize(3);
        // All the weight goes to the head bone; the other three influences have weight 0.
        for (auto& w : mesh->boneWeights) w = {{HeadB, 0, 0, 0}, {1, 0, 0, 0}};
        mesh->submeshes = {{0, 1, 2}};
        // One bind pose per bone of the full skeleton is needed although only the head is used,
        // because the weights refer to bones by their number. The inverse translation takes a
        // vertex from model space into the bone's space.
        for (const glm::vec3& w : BindBones()) mesh->bindposes.push_back(glm::inverse(glm::translate(glm::mat4(1), w)));
        mesh->RecalculateBounds();
        auto frame = NewMaterial(it.name + "_frame", "Tavemo/Glass", glm::vec4(0, 0, 0, 1), kGlassOutline);
        return PartModel(it.name, mesh, {frame});
    }
    // Submesh 0 is the frame and 1 the lenses, in the order of the materials passed to PartModel
    // below.
    ShapeBuilder b(it.name + "_geo", 2);
    const float z = c.z + 0.178f;
    const glm::vec2 ring = it.style == 2 ? glm::vec2(0.05f, 0.034f) : glm::vec2(0.04f, 0.036f);
    for (int side : {1, -1}) {
        const glm::vec3 centre(0.064f * side, c.y - 0.002f, z);
        const int n = it.style == 3 ? 4 : 14;
        for (int k = 0; k < n; ++k) {
            // A square frame is the round one with four segments, turned by 45 degrees and
            // enlarged by the root of 2. The first corner becomes cos(45) * 0.04 * 1.414 = 0.04
            // across and 0.036 up, so the sides are straight and keep the width and height of the
            // ring.
            const float a0 = 2 * 3.14159265f * k / n + (it.style == 3 ? 0.785398f : 0);
            const float a1 = 2 * 3.14159265f * (k + 1) / n + (it.style == 3 ? 0.785398f : 0);
            const float sq = it.style == 3 ? 1.41421f : 1.0f;
            const glm::vec3 p0 = centre + glm::vec3(std::cos(a0) * ring.x * sq, std::sin(a0) * ring.y * sq, 0);
            const glm::vec3 p1 = centre + glm::vec3(std::cos(a1) * ring.x * sq, std::sin(a1) * ring.y * sq, 0);
            b.Tube(0, p0, p1, {0.005f, 0.005f}, {0.005f, 0.005f}, HeadB, HeadB, 5, 1, false, false);
        }
        b.Ellipsoid(1, centre, glm::vec3(ring.x, ring.y, 0.003f), HeadB, 12, 4);
        // The temple starts at the outer edge of the ring, on the side away from the nose, and
        // runs back to the ear at 0.172 from the middle.
        const glm::vec3 temple0 = centre + glm::vec3(ring.x * side, 0.01f, -0.005f);
        b.Tube(0, temple0, glm::vec3(0.172f * side, c.y + 0.005f, c.z + 0.02f), {0.004f, 0.004f}, {0.004f, 0.004f},
               HeadB, HeadB, 5, 2);
    }
    // The bridge joins the inner edges of the rings. With a ring half width of 0.04 it spans from
    // 0.024 to -0.024, and with 0.05 from 0.014 to -0.014.
    b.Tube(0, glm::vec3(0.064f - ring.x, c.y + 0.008f, z), glm::vec3(-0.064f + ring.x, c.y + 0.008f, z), {0.004f, 0.004f},
           {0.004f, 0.004f}, HeadB, HeadB, 5, 1);
    std::shared_ptr<Material> frame, lens;
    if (it.style == 2) {
        // A patterned frame keeps its own colour; the tinted lenses take the chosen colour.
        frame = NewMaterial("Glasses_" + it.name + "_frame", "Tavemo/Hair", it.colour, kGlassOutline);
        lens = NewMaterial(it.name + "_lens", "Tavemo/Glass", it.accent, kGlassOutline);
    } else {
        frame = NewMaterial(it.name + "_frame", "Tavemo/Glass", it.colour, kGlassOutline);
        // Only the accent's rgb is used; the alpha is fixed at 0.3, so the eyes stay visible.
        // NewMaterial ignores the outline value for this shader.
        lens = NewMaterial("Glasses_" + it.name + "_lens", "Unlit/Transparent", glm::vec4(glm::vec3(it.accent), 0.3f), kGlassOutline);
    }
    return PartModel(it.name, b.Finish(BindBones()), {frame, lens});
}

}  // namespace

// Face decals (mouth, beard) share the head's spherical UV: u around (0.5 at the front), v down from the top.
namespace {
glm::vec2 FacePixel(const Canvas& c, float xOffset, float y) {
    const glm::vec3 h = Landmarks::HeadCenter();
    const float lat = std::asin(std::clamp((y - h.y) / 0.165f, -1.0f, 1.0f));
    const float lon = std::atan2(xOffset, 0.165f);
    return {(0.5f + lon / (2 * 3.14159265f)) * c.width(), (0.5f - lat / 3.14159265f) * c.height()};
}

// The lips are painted white because their colour is kept apart, in the head material's
// _MouthColor. The background stays transparent, so the skin shows around the mouth.
std::vector<uint8_t> PaintMouth(int style) {
    Canvas c(256, 128);
    const glm::vec2 m = FacePixel(c, 0, Landmarks::HeadCenter().y - 0.07f);
    const glm::vec4 lip(1, 1, 1, 1), dark(0.35f, 0.1f, 0.12f, 1);
    switch (style) {
        case 1:  // open smile
            c.Ellipse(m + glm::vec2(0, 2), {11, 6}, dark);
            c.Rect(m + glm::vec2(-12, -6), m + glm::vec2(12, 0), glm::vec4(0));
            // From 0 to 180 degrees with y down is the lower half of the ellipse. Its ends lie 12
            // pixels left and right of the middle, where the straight line below joins them.
            c.Arc(m, {12, 7}, 0, 180, 2.5f, lip);
            c.Line(m + glm::vec2(-12, 0), m + glm::vec2(12, 0), 2.5f, lip);
            break;
        case 2:  // small round
            c.Ellipse(m, {4.5f, 5}, lip);
            // Painted over the lips, leaving a ring 2 pixels wide.
            c.Ellipse(m, {2.5f, 3}, dark);
            break;
        case 3:  // flat grin
            c.Line(m + glm::vec2(-10, 0), m + glm::vec2(10, 1), 3, lip);
            c.Line(m + glm::vec2(10, 1), m + glm::vec2(13, -2), 3, lip);
            break;
        default:  // closed smile
            // The angles 20 to 160 lie below the arc's centre, so the curve turns up at its ends.
            // Raising the centre by 4 with a radius of 7 puts the lowest point 3 pixels under the
            // mouth position.
            c.Arc(m + glm::vec2(0, -4), {11, 7}, 20, 160, 3, lip);
            break;
    }
    return c.Png();
}

std::vector<uint8_t> PaintBeard(int style) {
    Canvas c(256, 128);
    const glm::vec3 h = Landmarks::HeadCenter();
    if (style == 1) {  // stubble dots along the jaw
        for (int k = 0; k < 40; ++k) {
            // Scatters the dots without a random generator, so the image is the same on each run.
            // 37 and 40 share no factor, so the 40 dots land in 40 different columns. For k = 1
            // the column is 37, which gives x of about 0.081.
            const float x = -0.09f + 0.18f * ((k * 37) % 40) / 39.0f;
            // The spread downwards is largest at the chin, up to 0.04, and falls to 0 at the ends
            // of the jaw.
            const float y = h.y - 0.085f - 0.04f * (1 - std::abs(x) / 0.09f) * ((k * 13) % 7) / 6.0f;
            c.Ellipse(FacePixel(c, x, y), {1.2f, 1.2f}, glm::vec4(1, 1, 1, 0.8f));
        }
    } else if (style == 2) {  // full beard and moustache
        const glm::vec2 chin = FacePixel(c, 0, h.y - 0.12f);
        c.Ellipse(chin, {26, 12}, glm::vec4(1));
        // FacePixel turns a greater height into a smaller row, so the higher point comes first.
        // Rect needs its minimum corner before its maximum, or its half size becomes negative.
        c.Rect(FacePixel(c, -0.11f, h.y - 0.02f), FacePixel(c, -0.085f, h.y - 0.11f), glm::vec4(1), 3);
        c.Rect(FacePixel(c, 0.085f, h.y - 0.02f), FacePixel(c, 0.11f, h.y - 0.11f), glm::vec4(1), 3);
        c.Ellipse(FacePixel(c, 0, h.y - 0.055f), {12, 3}, glm::vec4(1));
        c.Ellipse(FacePixel(c, 0, h.y - 0.07f), {9, 3.5f}, glm::vec4(0));
    }
    return c.Png();  // style 0: no beard (transparent)
}

// The item's colour is not used here; the table holds only near-white tints. Layers go from the
// outside in: darker rim, lighter iris, pupil and highlight.
std::vector<uint8_t> PaintEyeball(const Item& it) {
    // Sphere UV: the front of the eye is the middle of the image.
    static const glm::vec4 iris[] = {Rgb(255, 255, 255), Rgb(235, 245, 235), Rgb(245, 235, 225)};
    Canvas c(64, 32, glm::vec4(1));
    const glm::vec2 mid(32, 16);
    c.Ellipse(mid, {9, 11}, iris[it.style % 3] * glm::vec4(0.75f, 0.75f, 0.75f, 1));
    c.Ellipse(mid, {7, 9}, iris[it.style % 3] * glm::vec4(0.9f, 0.9f, 0.9f, 1));
    // The pupil grows with the style: 3.5 pixels wide at style 0, 4.3 at 1 and 5.1 at 2. The tint
    // index wraps after three styles, but this size does not.
    c.Ellipse(mid, {3.5f + it.style * 0.8f, 4.5f + it.style * 0.8f}, Rgb(25, 25, 35));
    c.Ellipse(mid + glm::vec2(-3, -4), {1.8f, 2.2f}, glm::vec4(1));
    return c.Png();
}

std::vector<uint8_t> PaintEyelash(int style) {
    Canvas c(64, 16);
    c.Rect({4, 11}, {60, 15}, glm::vec4(1), 2);
    // An odd number of lashes, 5, 7, 9 and so on, spread evenly from x = 8 to 56. Style 0 puts
    // them at 8, 20, 32, 44 and 56. Higher styles also lean further to the right.
    const int n = 5 + style * 2;
    for (int k = 0; k < n; ++k) {
        const float x = 8 + 48.0f * k / (n - 1);
        c.Line({x, 12}, {x + 3 + style, 2.0f + style}, 1.6f, glm::vec4(1));
    }
    return c.Png();
}
}  // namespace

// Handles the parts that are only an image. Any other part name gives an empty vector, not an
// empty picture, so callers can tell that there is nothing to store.
std::vector<uint8_t> PaintTextureItem(const Item& it) {
    if (it.part == "mouth") return PaintMouth(it.style);
    if (it.part == "beard") return PaintBeard(it.style);
    if (it.part == "eyeball") return PaintEyeball(it);
    if (it.part == "eyelash") return PaintEyelash(it.style);
    return {};
}

std::vector<uint8_t> PaintMakeup(const Item& it, int eyeShapeIndex) {
    // Lid UV: the lid is the upper cap of the eye sphere; shadow along its lower edge.
    Canvas c(32, 32);
    // The alpha of the item's colour works only as a switch: 0 leaves the image fully transparent,
    // anything above it paints with the fixed strengths below.
    if (it.colour.a > 0) {
        // The band moves down by 2 pixels per eye shape, following the lower lid edge. For index 0
        // the strong band covers rows 6 to 13 and the faint one rows 2 to 6 above it; for index 2
        // both start 4 rows lower.
        const float edge = 10.0f + 2.0f * eyeShapeIndex;
        c.Rect({8, edge - 4}, {24, edge + 3}, glm::vec4(glm::vec3(it.colour), 0.75f), 3);
        c.Rect({10, edge - 8}, {22, edge - 4}, glm::vec4(glm::vec3(it.colour), 0.35f), 2);
    }
    return c.Png();
}

std::vector<uint8_t> PaintBodyTexture(glm::vec4 sock, bool withSocks) {
    Canvas c(16, 16, glm::vec4(1));
    // The sock fills the last three of the 16 rows over the full width. Without socks the texture
    // is plain white and `sock` is ignored.
    if (withSocks) c.Rect({0, 13}, {16, 16}, sock);
    return c.Png();
}

// Draws a flat 128 x 128 symbol for the item on a rounded tile. Each branch paints from back to
// front, and several cover earlier shapes with the background or skin colour to cut them out. An
// unknown part gives the bare tile.
std::vector<uint8_t> PaintIcon(const Item& it) {
    Canvas c(128, 128);
    const glm::vec4 bg = it.sex == "female" ? Rgb(255, 236, 240) : Rgb(232, 240, 255);
    c.Rect({4, 4}, {124, 124}, bg, 22);
    // Makes the item's colour opaque, as icons have no use for its alpha. Alpha 0 means that the
    // item has no colour of its own and is shown in light grey.
    const glm::vec4 col = it.colour.a > 0 ? glm::vec4(glm::vec3(it.colour), 1) : Rgb(200, 200, 200);
    const glm::vec4 ink = Rgb(70, 60, 70);
    const glm::vec4 skin = Rgb(252, 209, 211);
    const glm::vec2 m(64, 64);
    const std::string& p = it.part;
    if (p == "top") {
        c.Rect({36, 40}, {92, 100}, col, 8);
        // The sleeve length follows the split in BuildTop: style 1 is long, the others short.
        c.Rect({20, 40}, {40, it.style == 1 ? 96.0f : 66.0f}, col, 6);
        c.Rect({88, 40}, {108, it.style == 1 ? 96.0f : 66.0f}, col, 6);
        if (it.style == 2) for (int y = 50; y < 100; y += 12) c.Rect({36, float(y)}, {92, float(y + 5)}, it.accent);
        // The neckline is cut out by painting the tile colour over the shirt, so this comes after
        // the stripes.
        c.Ellipse({64, 40}, {12, 7}, bg);
    } else if (p == "bottom") {
        if (it.style == 1) {
            c.Rect({42, 30}, {86, 42}, col, 3);
            c.Line({46, 40}, {30, 96}, 10, col);
            c.Line({82, 40}, {98, 96}, 10, col);
            c.Rect({36, 40}, {92, 96}, col, 4);
        } else {
            c.Rect({38, 28}, {90, 46}, col, 4);
            // Style 2 stops at row 70, as shorts do in BuildBottom; the others reach row 104.
            const float len = it.style == 2 ? 70 : 104;
            c.Rect({38, 40}, {62, len}, col, 4);
            c.Rect({66, 40}, {90, len}, col, 4);
        }
    } else if (p == "shoe") {
        c.Rect({30, 58}, {70, 84}, col, 10);
        c.Rect({44, 70}, {100, 88}, col, 9);
        c.Rect({40, 86}, {104, 94}, it.accent, 3);
        if (it.style == 1) c.Rect({32, 84}, {40, 104}, it.accent);
        if (it.style == 2) c.Rect({30, 30}, {64, 70}, col, 6);
    } else if (p == "head") {
        const glm::vec2 r = it.style == 1 ? glm::vec2(40, 38) : (it.style == 2 ? glm::vec2(36, 42) : glm::vec2(38, 40));
        c.Ellipse({26, 66}, {8, 11}, skin);
        c.Ellipse({102, 66}, {8, 11}, skin);
        c.Ellipse(m, r, skin);
        c.Ellipse({50, 62}, {4, 5}, ink);
        c.Ellipse({78, 62}, {4, 5}, ink);
        c.Arc({64, 76}, {10, 6}, 20, 160, 3, ink);
    } else if (p == "haircut") {
        c.Ellipse({64, 72}, {34, 36}, skin);
        c.Ellipse({64, 56}, {40, 34}, col);
        if (it.style == 1 || it.style == 2) c.Rect({24, 56}, {40, it.style == 2 ? 118.0f : 96.0f}, col, 8), c.Rect({88, 56}, {104, it.style == 2 ? 118.0f : 96.0f}, col, 8);
        if (it.style == 3) c.Ellipse({104, 52}, {12, 22}, col);
        if (it.style == 4) for (int k = 0; k < 5; ++k) c.Line({36.0f + 14 * k, 36}, {30.0f + 16 * k, 14}, 9, col);
        if (it.style == 5) c.Ellipse({74, 30}, {30, 14}, col);
        // The face is painted again over the hair, which leaves a fringe above and strands at the
        // sides. It has to stay the last shape of this branch.
        c.Ellipse({64, 84}, {26, 18}, skin);
    } else if (p == "eyebrow") {
        const float t = it.style == 1 || it.style == 3 ? 9 : 6;
        const float arch = it.style == 2 ? 14 : (it.style == 3 ? 0 : 7);
        c.Line({22, 70}, {40, 70 - arch}, t, col);
        c.Line({40, 70 - arch}, {56, 68}, t, col);
        c.Line({72, 68}, {88, 70 - arch}, t, col);
        c.Line({88, 70 - arch}, {106, 70}, t, col);
    } else if (p == "eyeball") {
        c.Ellipse(m, {34, 34}, glm::vec4(1));
        c.Ellipse(m, {20, 22}, Rgb(92, 155, 219));
        c.Ellipse(m, {8.0f + it.style * 3, 9.0f + it.style * 3}, Rgb(25, 25, 35));
        c.Ellipse({56, 54}, {5, 6}, glm::vec4(1));
    } else if (p == "glass") {
        if (it.style == 0) {
            c.Ellipse(m, {34, 34}, Rgb(220, 80, 80));
            // The tile colour over the red disc leaves a ring 6 pixels wide; together with the
            // slash it makes the "none" sign.
            c.Ellipse(m, {28, 28}, bg);
            c.Line({42, 86}, {86, 42}, 6, Rgb(220, 80, 80));
        } else {
            const glm::vec2 r = it.style == 2 ? glm::vec2(22, 15) : glm::vec2(18, 17);
            for (float x : {38.0f, 90.0f}) {
                c.Ellipse({x, 64}, r + glm::vec2(4), col);
                c.Ellipse({x, 64}, r, it.style == 2 ? it.accent : glm::vec4(glm::vec3(it.accent), 1));
            }
            c.Line({56, 60}, {72, 60}, 4, col);
        }
    } else if (p == "mouth" || p == "beard") {
        c.Ellipse(m, {42, 44}, skin);
        if (p == "mouth") {
            const glm::vec4 lips = it.sex == "female" ? Rgb(221, 62, 122) : Rgb(237, 152, 153);
            // The skin rectangle covers the upper half of the lips, down to row 74, so an open
            // smile with a flat top remains.
            if (it.style == 1) c.Ellipse({64, 74}, {20, 12}, lips), c.Rect({40, 60}, {88, 74}, skin);
            else if (it.style == 2) c.Ellipse({64, 72}, {8, 10}, lips);
            else c.Arc({64, 62}, {20, 14}, 20, 160, 6, lips);
        } else if (it.style == 0) {
            c.Line({40, 88}, {88, 40}, 6, Rgb(220, 80, 80));
        } else {
            const glm::vec4 beard = Rgb(100, 69, 48);
            // Fixed multipliers scatter the stubble the same way on each run, within x from 34 to
            // 93 and y from 84 to 99.
            if (it.style == 1) for (int k = 0; k < 30; ++k) c.Ellipse({34.0f + (k * 37 % 60), 84.0f + (k * 13 % 16)}, {2, 2}, beard);
            else c.Ellipse({64, 92}, {36, 18}, beard), c.Ellipse({64, 76}, {16, 5}, beard);
        }
    } else if (p == "eyeshape") {
        const glm::vec2 r = it.style == 1 ? glm::vec2(22, 13) : (it.style == 2 ? glm::vec2(18, 11) : glm::vec2(18, 18));
        for (float x : {40.0f, 88.0f}) {
            c.Ellipse({x, 64}, r, glm::vec4(1));
            c.Ellipse({x, 64}, {8, 9}, ink);
            // A piece of skin over the top of the eye acts as the upper lid. Style 2 brings it
            // down to row 60 for a sleepy look, the others to row 52.
            c.Rect({x - r.x - 2, 40}, {x + r.x + 2, it.style == 2 ? 60.0f : 52.0f}, skin, 4);
        }
    } else if (p == "eyemakeup") {
        for (float x : {40.0f, 88.0f}) {
            // Painted before the white of the eye, so only the part above the eye stays visible as
            // shadow.
            if (it.colour.a > 0) c.Ellipse({x, 54}, {22, 12}, glm::vec4(glm::vec3(it.colour), 0.8f));
            c.Ellipse({x, 66}, {16, 12}, glm::vec4(1));
            c.Ellipse({x, 66}, {7, 8}, ink);
        }
        if (it.colour.a == 0) c.Line({30, 98}, {98, 30}, 6, Rgb(220, 80, 80));
    } else if (p == "eyelash") {
        for (float x : {40.0f, 88.0f}) {
            c.Ellipse({x, 70}, {18, 14}, glm::vec4(1));
            c.Ellipse({x, 70}, {7, 8}, ink);
            const int n = 4 + it.style * 2;
            for (int k = 0; k < n; ++k) {
                // With y down, angles between 180 and 360 degrees point upwards. The lashes fan
                // from 200 to 340 degrees along the upper rim of the eye, each one pointing away
                // from its centre.
                const float a = glm::radians(200.0f + 140.0f * k / (n - 1));
                const glm::vec2 p0(x + 18 * std::cos(a), 70 + 14 * std::sin(a));
                c.Line(p0, p0 + glm::vec2(std::cos(a), std::sin(a)) * (8.0f + it.style * 3), 3, ink);
            }
        }
    } else if (p == "suit") {
        c.Ellipse({64, 26}, {14, 14}, skin);
        c.Rect({44, 40}, {84, 78}, col, 8);
        c.Rect({46, 76}, {82, 108}, it.accent, 4);
        c.Rect({40, 108}, {62, 116}, ink, 3);
        c.Rect({66, 108}, {88, 116}, ink, 3);
    }
    return c.Png();
}

// ---- the eye model

int EyeShapeCount() { return 3; }

namespace {
glm::vec3 EyeLocal(int side) { return Landmarks::EyeCenter(side) - W(HeadB); }  // relative to the head bone

// `widen` stretches the lid sideways only. A larger `lidTop` starts the lid higher on the sphere
// and leaves the eye more open.
struct EyeLook {
    float widen, lidTop;  // lid radius x factor, lowest latitude of the upper lid (sine)
};
EyeLook LookOf(int index) {
    static const EyeLook looks[] = {{1.0f, 0.42f}, {1.22f, 0.3f}, {1.08f, 0.12f}};
    // An index outside the table falls back to the nearest entry. EyeShapeCount has to stay equal
    // to the number of entries, and so does the upper limit of this clamp.
    return looks[std::clamp(index, 0, 2)];
}

// One rotation curve per lid with equal keys, so both eyes blink together. The lid nodes must
// already be in `m`, because the curves address them by node path.
platform::AnimationClip BlinkClip(const std::string& name, float period, float at, int lids[2], const Model& m) {
    platform::AnimationClip clip;
    clip.name = name;
    clip.length = period;
    clip.wrapMode = platform::WrapMode::Loop;
    for (int k = 0; k < 2; ++k) {
        platform::TransformCurve curve;
        curve.path = m.NodePath(lids[k]);
        curve.property = platform::TransformProperty::Rotation;
        // The open pose is the identity rotation; glm takes w first, whereas the curve values
        // below are stored as x, y, z, w.
        const glm::quat open(1, 0, 0, 0), shut = glm::angleAxis(glm::radians(70.0f), glm::vec3(1, 0, 0));
        // The lid shuts within 0.08 s and opens again in 0.1 s. The times must rise, so `at` has
        // to be above 0 and at + 0.18 below the period. Open poses at both ends let the clip loop
        // without a jump.
        curve.times = {0, at, at + 0.08f, at + 0.18f, period};
        for (const glm::quat& q : {open, open, shut, open, open}) curve.values.push_back({q.x, q.y, q.z, q.w});
        clip.transformCurves.push_back(curve);
    }
    return clip;
}
}  // namespace

platform::Model BuildEyeModel(const std::string& name, int index, const std::string& sex) {
    Model m;
    const int root = m.AddNode(name);
    int lids[2];
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? 1 : -1;
        // Index 0 is the left lid and 1 the right. The same numbers serve as bone numbers in both
        // meshes, in the bind list and in the skin, so these orders must stay equal.
        lids[k] = m.AddNode(side > 0 ? "LeftLid" : "RightLid", root);
        m.nodes[lids[k]].position = EyeLocal(side);
    }
    const EyeLook look = LookOf(index);
    // The lid radius is 14% larger than the eyeball's, so the lid passes in front of it without
    // cutting in.
    const float r = Landmarks::eyeballRadius * 1.14f;
    ShapeBuilder lid(name + "_lids");
    ShapeBuilder lash(name + "_lash");
    for (int k = 0; k < 2; ++k) {
        const glm::vec3 r3(r * look.widen, r, r);
        lid.Ellipsoid(0, glm::vec3(0), r3, k, 14, 5, look.lidTop, 1);
        // The lower lid is a narrow band, slightly smaller than the upper lid. It uses the same
        // bone, so it turns with the upper one.
        lid.Ellipsoid(0, glm::vec3(0), r3 * 0.98f, k, 14, 2, -0.8f, -0.55f);
        std::vector<glm::vec3> pts;
        // The lashes follow the lower edge of the upper lid: nine points from -60 to +60 degrees
        // in steps of 15, at the latitude where the lid starts. Using the lid's own radii keeps
        // the strip on its edge in each eye shape.
        const float lat = std::asin(look.lidTop);
        for (int i = 0; i <= 8; ++i) {
            const float lon = glm::radians(-60.0f + 120.0f * i / 8);
            pts.push_back(glm::vec3(std::cos(lat) * std::sin(lon) * r3.x, std::sin(lat) * r3.y, std::cos(lat) * std::cos(lon) * r3.z));
        }
        lash.Strip(0, pts, sex == "female" ? 0.014f : 0.006f, k);
    }
    const std::vector<glm::vec3> bind = {EyeLocal(1), EyeLocal(-1)};
    // Bind poses are relative to the model's own root (the eye model sits at the head bone).
    auto lidMesh = lid.Finish(bind), lashMesh = lash.Finish(bind);
    const int lidNode = m.AddNode(name + "_eye", root), lashNode = m.AddNode(name + "_eyelash", root);
    auto eyeMat = NewMaterial(name + "_eye", "Tavemo/Eye", Rgb(252, 209, 211), kOutline);
    // A transparent 4 x 4 image fills the makeup slot, so the material has a texture there even
    // when no makeup is chosen.
    eyeMat->SetTexture("_EyeMakeup", Canvas(4, 4).Texture(name + "_nomakeup"));
    auto lashMat = std::make_shared<Material>("Unlit/Transparent");
    lashMat->name = name + "_eyelash";
    lashMat->SetColor("_Color", glm::vec4(0, 0, 0, 1));
    {
        // Going through PaintTextureItem gives the model the same lash image as the eyelash item
        // of style 0.
        Item defaultLash{"female", "eyelash", "", {}, {}, 0};
        auto png = PaintTextureItem(defaultLash);
        auto t = std::make_shared<platform::Texture2D>();
        t->name = name + "_lash_tex";
        t->LoadImage(png);
        lashMat->SetMainTexture(t);
    }
    // Lids come first and lashes second in both lists. The mesh and material numbers set on the
    // two nodes below rely on that order.
    m.meshes = {lidMesh, lashMesh};
    m.materials = {eyeMat, lashMat};
    m.textures = {eyeMat->GetTexture("_EyeMakeup"), lashMat->mainTexture()};
    m.nodes[lidNode].mesh = 0;
    m.nodes[lidNode].skin = 0;
    m.nodes[lidNode].materials = {0};
    m.nodes[lashNode].mesh = 1;
    m.nodes[lashNode].skin = 0;
    m.nodes[lashNode].materials = {1};
    m.skins.push_back({name + "_skin", {lids[0], lids[1]}, lids[0]});
    const std::string clipName = name + "_blink";
    // Placed after the lid nodes exist. A period of 3 s with the blink at 2.6 gives keys at 0,
    // 2.6, 2.68, 2.78 and 3.
    m.animations.push_back(std::make_shared<platform::AnimationClip>(BlinkClip(clipName, 3.0f, 2.6f, lids, m)));
    // Component ids above the nodes' object ids (node index + 1), which bone references use.
    m.nodes[root].components = json::array(
        {{{"type", "Animation"}, {"id", 1000001},
          {"fields", {{"clip", {{"asset", clipName}}}, {"clips", json::array({{{"asset", clipName}}})}, {"playAutomatically", true}}}}});
    m.nodes[lidNode].components = json::array({{{"type", "SkinnedMeshRenderer"}, {"id", 1000002}}});
    m.nodes[lashNode].components = json::array({{{"type", "SkinnedMeshRenderer"}, {"id", 1000003}}});
    return m;
}

// A model with nodes and one clip but no mesh. The lids have the same names and positions as in
// BuildEyeModel, because the curves find their targets by path.
platform::Model BuildEyeClip(const std::string& clipName, int index, float seconds) {
    Model m;
    const int root = m.AddNode(clipName);
    int lids[2];
    for (int k = 0; k < 2; ++k) {
        lids[k] = m.AddNode(k == 0 ? "LeftLid" : "RightLid", root);
        m.nodes[lids[k]].position = EyeLocal(k == 0 ? 1 : -1);
    }
    // Later indices blink later: at 35%, 50% and 65% of the clip for 0, 1 and 2. The upper limit
    // used below leaves room for the whole blink: for 0.5 s and index 2, 0.325 is cut to 0.3, and
    // the lid is open again at 0.48.
    const float at = std::max(0.05f, seconds * (0.35f + 0.15f * index));
    m.animations.push_back(std::make_shared<platform::AnimationClip>(BlinkClip(clipName, seconds, std::min(at, seconds - 0.2f), lids, m)));
    return m;
}

// Produces a full armature with one looping clip and no mesh. Each motion starts and ends in the
// same pose, which keeps the loop smooth. Motion numbers other than 1 and 2 give the idle.
platform::Model BuildBodyClip(const std::string& clipName, int motion, float seconds) {
    Model m;
    const int root = m.AddNode(clipName);
    const std::vector<int> bones = AddArmature(m, root);
    auto clip = std::make_shared<platform::AnimationClip>();
    clip->name = clipName;
    clip->length = seconds;
    clip->wrapMode = platform::WrapMode::Loop;
    // Adds one rotation curve. Times are fractions of the clip and are stretched to its length, so
    // 0.15 in a 4 s clip is 0.6 s. `eulerDeg` needs an entry for each time, as the loop runs over
    // the times alone.
    auto rot = [&](int bone, std::vector<float> times, std::vector<glm::vec3> eulerDeg) {
        platform::TransformCurve c;
        c.path = m.NodePath(bones[bone]);
        c.property = platform::TransformProperty::Rotation;
        for (size_t i = 0; i < times.size(); ++i) {
            const glm::quat q(glm::radians(eulerDeg[i]));
            c.times.push_back(times[i] * seconds);
            c.values.push_back({q.x, q.y, q.z, q.w});
        }
        clip->transformCurves.push_back(c);
    };
    const std::vector<float> t3 = {0, 0.5f, 1};
    switch (motion) {
        case 1:  // wave with the right hand
            // The upper arm is held up from 15% to 85% of the clip, and the forearm swings between
            // -20 and +20 degrees in that span. The arm lowers only after the forearm is straight
            // again.
            rot(RUA, {0, 0.15f, 0.85f, 1}, {{0, 0, 0}, {0, 0, -135}, {0, 0, -135}, {0, 0, 0}});
            rot(RLA, {0, 0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.85f, 1},
                {{0, 0, 0}, {0, 0, -20}, {0, 0, 20}, {0, 0, -20}, {0, 0, 20}, {0, 0, -20}, {0, 0, 0}, {0, 0, 0}});
            rot(HeadB, t3, {{0, 0, 0}, {0, 0, -6}, {0, 0, 0}});
            break;
        case 2:  // turn and pose
            rot(Hips, {0, 0.4f, 0.7f, 1}, {{0, 0, 0}, {0, 25, 0}, {0, 25, 0}, {0, 0, 0}});
            rot(LUA, {0, 0.4f, 0.7f, 1}, {{0, 0, 0}, {0, 0, 35}, {0, 0, 35}, {0, 0, 0}});
            rot(LLA, {0, 0.4f, 0.7f, 1}, {{0, 0, 0}, {0, 0, -70}, {0, 0, -70}, {0, 0, 0}});
            rot(HeadB, {0, 0.4f, 0.7f, 1}, {{0, 0, 0}, {5, 0, 8}, {5, 0, 8}, {0, 0, 0}});
            break;
        default:  // idle: breathe and sway
            rot(Spine, {0, 0.25f, 0.75f, 1}, {{0, 0, 0}, {0, 0, 2.5f}, {0, 0, -2.5f}, {0, 0, 0}});
            rot(HeadB, {0, 0.25f, 0.75f, 1}, {{0, 0, 0}, {3, 0, -3}, {3, 0, 3}, {0, 0, 0}});
            // The arms never return to exactly 0: they swing between 4 and 7 degrees, with
            // opposite signs left and right so that the movement is mirrored.
            rot(LUA, t3, {{0, 0, 4}, {0, 0, 7}, {0, 0, 4}});
            rot(RUA, t3, {{0, 0, -4}, {0, 0, -7}, {0, 0, -4}});
            break;
    }
    m.animations.push_back(clip);
    return m;
}

// Chooses the builder by part name. There is no check for an unknown name: whatever matches none
// of the tests is built as a head.
platform::Model BuildPartModel(const Item& it) {
    if (it.part == "top") return BuildTop(it);
    if (it.part == "bottom") return BuildBottom(it);
    if (it.part == "shoe") return BuildShoe(it);
    if (it.part == "haircut") return BuildHair(it);
    if (it.part == "eyebrow") return BuildEyebrow(it);
    if (it.part == "glass") return BuildGlasses(it);
    // head
    ShapeBuilder b(it.name + "_geo", 2);
    const glm::vec3 c = Landmarks::HeadCenter();
    // The style sets the half sizes of the skull: 1 is wider and a little taller, 2 narrow and
    // tall. Ears, nose and mouth are placed from these values, so they stay on the surface when a
    // size changes.
    const glm::vec3 r = it.style == 1 ? glm::vec3(0.176f, 0.168f, 0.168f)
                                      : (it.style == 2 ? glm::vec3(0.165f, 0.172f, 0.165f) : glm::vec3(0.17f, 0.165f, 0.165f));
    b.Ellipsoid(0, c, r, HeadB, 24, 14);
    const float ear = it.style == 2 ? 1.25f : 1.0f;
    for (int side : {1, -1}) b.Ellipsoid(0, c + glm::vec3(r.x * side, -0.01f, -0.005f), glm::vec3(0.02f, 0.036f, 0.018f) * ear, HeadB, 8, 5);
    b.Ellipsoid(0, c + glm::vec3(0, -0.025f, r.z - 0.002f), glm::vec3(0.016f, 0.013f, 0.012f), HeadB, 8, 5);
    // The mouth goes into submesh 1, which takes the second material passed to PartModel.
    b.Ellipsoid(1, c + glm::vec3(0, -0.07f, r.z - 0.03f), glm::vec3(0.014f, 0.005f, 0.01f), HeadB, 8, 3);
    const glm::vec4 skin = it.colour;
    auto head = NewMaterial(it.name + "_head", "Tavemo/Head", skin, kOutline);
    // Two pale red spots on a white map. The front of the head is column 16 of 32, so columns 11
    // and 21 lie equally far to both sides, and row 9.5 of 16 is just below the middle, on the
    // cheeks.
    Canvas shadow(32, 16, glm::vec4(1));
    shadow.Ellipse({11, 9.5f}, {2.5f, 1.5f}, glm::vec4(1, 0.8f, 0.8f, 1));
    shadow.Ellipse({21, 9.5f}, {2.5f, 1.5f}, glm::vec4(1, 0.8f, 0.8f, 1));
    head->SetTexture("_SkinShadow", shadow.Texture(it.name + "_shadow"));
    // Default decals of style 0, a closed smile and an empty beard, so that both slots hold a
    // texture from the start. They are set before PartModel runs, which collects them from the
    // material.
    auto mouthTex = std::make_shared<platform::Texture2D>();
    mouthTex->name = it.name + "_mouth_default";
    mouthTex->LoadImage(PaintMouth(0));
    auto beardTex = std::make_shared<platform::Texture2D>();
    beardTex->name = it.name + "_beard_default";
    beardTex->LoadImage(PaintBeard(0));
    head->SetTexture("_Mouth", mouthTex);
    head->SetTexture("_Beard", beardTex);
    head->SetColor("_MouthColor", it.sex == "female" ? glm::vec4(0.867f, 0.243f, 0.478f, 1) : glm::vec4(0.929f, 0.596f, 0.6f, 1));
    head->SetColor("_BeardColor", glm::vec4(0.392f, 0.271f, 0.188f, 1));
    auto mouth = NewMaterial("mouth", "Unlit/Color", Rgb(120, 40, 50), kOutline);
    return PartModel(it.name, b.Finish(BindBones()), {head, mouth});
}

}  // namespace tavimo_content
