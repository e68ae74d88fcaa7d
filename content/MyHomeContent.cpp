/*
 * Paints and writes the home screen's backdrops, entrance models, action packs and theme pictures.
 * Each backdrop is a trio: a PNG, an atlas naming rectangles in it, and a skeleton whose slots use
 * those names, so a change to the painting, the regions or the slots usually has to be made in all
 * three. WriteMyHomeContent drives everything through a Sink, which adds failures to the caller's
 * list and lets the work go on.
 */
#include "content/MyHomeContent.h"

#include <nlohmann/json.hpp>

#include "content/Output.h"
#include "content/Paint.h"
#include "content/Parts.h"
#include "platform/assets/Gltf.h"

namespace tavimo_content {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Holds a reference to the caller's list, so that list must outlive the Sink. The methods return
// no status; new entries in the list are the only sign of failure.
struct Sink {
    std::vector<std::string>& errors;
    void Bytes(const fs::path& p, const std::vector<uint8_t>& b) {
        std::string why;
        if (!WriteBytes(p, b, &why)) errors.push_back(why);
    }
    void Text(const fs::path& p, const std::string& t) {
        std::string why;
        if (!WriteText(p, t, &why)) errors.push_back(why);
    }
    // An invalid model is reported but still exported, so a single model can add two messages. The
    // result is empty when the export fails, and callers pass it on without testing it.
    std::vector<uint8_t> Glb(const platform::Model& m, const std::string& what) {
        std::string why;
        if (!m.Validate(&why)) errors.push_back(what + ": invalid model: " + why);
        auto bytes = platform::ExportGlb(m, &why);
        if (bytes.empty()) errors.push_back(what + ": " + why);
        return bytes;
    }
};

// The rectangle is in pixels of the atlas image; the pivot is a fraction of the region, its centre
// by default.
ordered_json Region(int x, int y, int w, int h, float px = 0.5f, float py = 0.5f) {
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"pivot", {px, py}}};
}
// A null `parent` marks the root and leaves the key out. A scale of 1 is left out as well; any
// other value is written to both axes.
ordered_json Bone(const std::string& name, const char* parent, float x, float y, float scale = 1) {
    ordered_json b = {{"name", name}};
    if (parent) b["parent"] = parent;
    b["x"] = x;
    b["y"] = y;
    if (scale != 1) b["scaleX"] = b["scaleY"] = scale;
    return b;
}
ordered_json Slot(const std::string& name, const std::string& bone, const std::string& region) {
    return {{"name", name}, {"bone", bone}, {"region", region}};
}

// Day and night share one layout: a sky, a light in it (sun or moon), two clouds or stars, the floor.
// The entrance brings the light up from below and the clouds in from the sides; the loop lets them drift.
ordered_json Skeleton(const std::string& atlas, const std::string& light, const std::string& drifter, float entrance) {
    ordered_json s;
    s["atlas"] = atlas;
    s["pixelsPerUnit"] = 100;
    s["bones"] = ordered_json::array({Bone("root", nullptr, 0, 0), Bone("sky", "root", 0, 0.1f, 1.45f),
                                      Bone("light", "root", 0.8f, 1.9f), Bone(drifter + "1", "root", -0.75f, 2.35f),
                                      Bone(drifter + "2", "root", 0.55f, 1.15f, 0.8f), Bone("floor", "root", 0, -0.9f, 1.45f)});
    // Index 5 is the floor's place in the array above, so a bone inserted before it would receive
    // this stretch instead. The region is 62 pixels high: at 100 per unit, 2.9 makes it about 1.8
    // units tall, where 1.45 would give 0.9.
    s["bones"][5]["scaleY"] = 2.9f;  // the floor reaches the bottom of the screen
    s["slots"] = ordered_json::array({Slot("sky", "sky", "sky"), Slot("light", "light", light),
                                      Slot(drifter + "1", drifter + "1", drifter), Slot(drifter + "2", drifter + "2", drifter),
                                      Slot("floor", "floor", "floor")});
    // Keys are time, x, y, as offsets from the bone's own place. The light starts 2.6 units low,
    // overshoots by 0.1 at 80% of the time (1.28 s of the day's 1.6 s) and settles. All three
    // bones end at offset zero, where the loop begins, so the change to it shows no jump.
    const ordered_json enter = {
        {"duration", entrance},
        {"bones",
         {{"light", {{"translate", {{0, 0, -2.6}, {entrance * 0.8f, 0, 0.1}, {entrance, 0, 0}}}}},
          {drifter + "1", {{"translate", {{0, -2.2, 0}, {entrance, 0, 0}}}}},
          {drifter + "2", {{"translate", {{0, 2.2, 0}, {entrance, 0, 0}}}}}}}};
    // First and last keys are equal, so the four seconds repeat without a visible seam.
    const ordered_json loop = {
        {"duration", 4},
        {"bones",
         {{"light", {{"scale", {{0, 1, 1}, {2, 1.08, 1.08}, {4, 1, 1}}}}},
          {drifter + "1", {{"translate", {{0, 0, 0}, {2, 0.25, 0.05}, {4, 0, 0}}}}},
          {drifter + "2", {{"translate", {{0, 0, 0}, {2, -0.2, 0}, {4, 0, 0}}}}}}}};
    // The names ending in 2 hold the same keys as their counterparts, so all four can be asked for
    // by name.
    s["animations"] = {{"chuchang", enter}, {"xuhuan", loop}, {"chuchang2", enter}, {"xuhuan2", loop}};
    return s;
}

std::vector<uint8_t> PaintBackdrop(bool day) {
    Canvas c(512, 512);
    // Sky: bands from the top colour to the horizon colour.
    const glm::vec4 top = day ? Rgb(132, 196, 245) : Rgb(22, 30, 74);
    const glm::vec4 low = day ? Rgb(214, 238, 252) : Rgb(64, 62, 118);
    // Fourteen bands of 32 pixels make 448, the height of the "sky" region. `k` runs from 0 to
    // exactly 1, so the first band is `top` and the last is `low`.
    for (int i = 0; i < 14; ++i) {
        const float k = i / 13.0f;
        c.Rect({0, i * 32.0f}, {252, i * 32.0f + 32}, top * (1 - k) + low * k);
    }
    // Star places come from fixed arithmetic, not a random source, so each run paints the same
    // sky: star 1 lands at (100, 59), star 3 at (44, 165).
    if (!day)
        for (int i = 0; i < 24; ++i) c.Ellipse({float((i * 97) % 250 + 3), float((i * 53) % 300 + 6)}, {1.5f, 1.5f}, Rgb(255, 250, 220));
    // The light: a sun with a halo, or a crescent moon.
    if (day) {
        // The halo spans x 260 to 380 and y 4 to 124, just inside the "sun" region (258 to 382, 0
        // to 128). A larger radius would be cut off at the region's edge.
        c.Ellipse({320, 64}, {60, 60}, Rgb(255, 236, 150, 120));
        c.Ellipse({320, 64}, {44, 44}, Rgb(255, 214, 80));
    } else {
        c.Ellipse({320, 64}, {44, 44}, Rgb(250, 240, 190));
        // The crescent is made by covering part of the disc with the night sky's top colour, not
        // by erasing it. If that colour changes above, change it here too.
        c.Ellipse({342, 50}, {36, 36}, Rgb(22, 30, 74));
    }
    // Drifters: a cloud by day, a big star by night.
    if (day) {
        const glm::vec4 w = Rgb(255, 255, 255, 235);
        c.Ellipse({310, 190}, {40, 26}, w);
        c.Ellipse({352, 176}, {44, 34}, w);
        c.Ellipse({396, 192}, {38, 24}, w);
        c.Rect({300, 190}, {420, 214}, w, 12);
    } else {
        const glm::vec4 s = Rgb(255, 240, 170);
        c.Line({352, 140}, {352, 240}, 6, s);
        c.Line({302, 190}, {402, 190}, 6, s);
        c.Ellipse({352, 190}, {14, 14}, s);
    }
    // Floor: a lawn or a dark meadow with a lighter edge.
    const glm::vec4 ground = day ? Rgb(150, 205, 120) : Rgb(38, 70, 62);
    // Starts two pixels below the sky's last band and fills the "floor" region exactly, 256 by 62.
    c.Rect({0, 450}, {256, 512}, ground);
    c.Rect({0, 450}, {256, 456}, Shade(ground, 1.25f));
    return c.Png();
}

std::vector<uint8_t> PaintGlow() {
    Canvas c(256, 256);
    // Radii go from 120 down to 15, each disc faint. The centre lies under all eight and the rim
    // under one, which makes the glow fade outwards.
    for (int i = 8; i >= 1; --i) c.Ellipse({128, 128}, {i * 15.0f, i * 15.0f}, Rgb(255, 246, 200, 22));
    return c.Png();
}

std::vector<uint8_t> PaintTheme(bool light, bool suit) {
    Canvas c(75, 133, light ? Rgb(255, 244, 222) : Rgb(36, 42, 88));
    c.Rect({0, 100}, {75, 133}, light ? Rgb(236, 214, 180) : Rgb(28, 52, 60));
    if (suit) c.Stripes(16, 3, light ? Rgb(255, 255, 255, 90) : Rgb(120, 130, 200, 60));
    return c.Png();
}

struct Clip {
    std::string sex, name;
    int motion;
    float seconds;
};

// A scenario and its clips, the body clip played once (an entrance or an action ends; the idle loops).
std::vector<std::pair<std::string, platform::Model>> ScenarioClips(const Clip& k, const std::string& clipBase) {
    std::vector<std::pair<std::string, platform::Model>> clips;
    platform::Model body = BuildBodyClip(clipBase + "_body", k.motion, k.seconds);
    // Relies on the body model having at least one animation.
    body.animations[0]->wrapMode = platform::WrapMode::Once;
    clips.emplace_back(clipBase + "_body", std::move(body));
    for (int e = 0; e < EyeShapeCount(); ++e)
        clips.emplace_back(clipBase + "_eye" + std::to_string(e), BuildEyeClip(clipBase + "_eye" + std::to_string(e), e, k.seconds));
    return clips;
}

}  // namespace

// The order matters: WriteMyHomeContent pairs these names by index with its own table of actions.
std::vector<std::string> HomeActionPackNames() { return {"action_wave.pack", "action_pose.pack", "action_bow.pack"}; }

void WriteMyHomeContent(const fs::path& content, const fs::path& resources, std::vector<std::string>& errors) {
    Sink out{errors};
    const fs::path backdrops = resources / "MyHome" / "Backdrops";
    for (const bool day : {true, false}) {
        const std::string name = day ? "Day" : "Night";
        out.Bytes(backdrops / (name + ".png"), PaintBackdrop(day));
        // The light and drifter names chosen here must match those passed to Skeleton below, or
        // its slots would name regions the atlas does not have.
        const ordered_json atlas = {
            {"image", name},
            // Regions keep a few clear pixels between them, so filtering at an edge never picks up a neighbour.
            {"regions",
             {{"sky", Region(0, 0, 252, 448)},
              {day ? "sun" : "moon", Region(258, 0, 124, 128)},
              {day ? "cloud" : "star", Region(288, 136, 144, 112)},
              {"floor", Region(0, 450, 256, 62, 0.5f, 1.0f)}}}};
        out.Text(backdrops / (name + ".atlas.json"), atlas.dump(1) + "\n");
        out.Text(backdrops / (name + ".skel.json"),
                 Skeleton(name, day ? "sun" : "moon", day ? "cloud" : "star", day ? 1.6f : 0.75f).dump(1) + "\n");
    }
    out.Bytes(backdrops / "Light.png", PaintGlow());
    out.Text(backdrops / "Light.atlas.json", ordered_json{{"image", "Light"}, {"regions", {{"glow", Region(0, 0, 256, 256)}}}}.dump(1) + "\n");
    {
        ordered_json s = {{"atlas", "Light"}, {"pixelsPerUnit", 100}};
        // The glow sits at (0.8, 1.9), the same place as the "light" bone in Skeleton, so it stays
        // centred on the sun or moon. Move both together.
        s["bones"] = ordered_json::array({Bone("root", nullptr, 0, 0), Bone("glow", "root", 0.8f, 1.9f, 1.6f)});
        s["slots"] = ordered_json::array({Slot("glow", "glow", "glow")});
        s["animations"] = {{"glow", {{"duration", 3}, {"bones", {{"glow", {{"scale", {{0, 1, 1}, {1.5, 1.15, 1.15}, {3, 1, 1}}}}}}}}}};
        out.Text(backdrops / "Light.skel.json", s.dump(1) + "\n");
    }

    // Entrances: a wave by day, a turn and pose by night; the waits before the avatar shows are the screen's.
    for (const Clip& k : {Clip{"female", "FemaleDayAnimation", 1, 2.0f}, Clip{"male", "MaleDayAnimation", 1, 2.0f},
                          Clip{"female", "FemaleNightAnimation", 2, 1.5f}, Clip{"male", "MaleNightAnimation", 2, 1.5f}}) {
        const ScenarioItem s{k.sex, k.name, k.motion, k.seconds, false};
        // The template is built under its folder path, "MyHomeAnimation/FemaleDayAnimation", while
        // the clips below use the bare name as their base.
        out.Bytes(resources / "MyHomeAnimation" / (k.name + ".glb"), out.Glb(BuildScenarioTemplate(s, "MyHomeAnimation/" + k.name), k.name));
        for (auto& [n, m] : ScenarioClips(k, k.name)) out.Bytes(resources / "MyHomeAnimation" / (n + ".glb"), out.Glb(m, n));
    }

    // Action packs: the asset inside is named like the pack file, extension included.
    const Clip actions[] = {{"female", "action_wave", 1, 2.0f}, {"female", "action_pose", 2, 1.5f}, {"female", "action_bow", 2, 1.0f}};
    const auto names = HomeActionPackNames();
    // The loop is bounded by `names`, so `actions` needs at least as many rows, in the same order.
    for (size_t i = 0; i < names.size(); ++i) {
        const Clip& k = actions[i];
        const ScenarioItem s{k.sex, names[i], k.motion, k.seconds, false};
        PackBuilder p;
        // For the first pack the asset is "action_wave.pack", but the file inside it is
        // "action_wave.glb" and its clips start with "action_wave".
        p.Add(names[i], "GameObject", k.name + ".glb", out.Glb(BuildScenarioTemplate(s, k.name), names[i]));
        for (auto& [n, m] : ScenarioClips(k, k.name)) p.Add(n, "AnimationClip", n + ".glb", out.Glb(m, n));
        std::string why;
        if (!p.Write(content / "homeaction" / names[i], &why)) errors.push_back(why);
    }

    // Writes four pictures, one per combination, such as "CharacterLightBg.png" and
    // "SuitNightBg.png"; the suit ones add stripes to the same background.
    for (const bool light : {true, false})
        for (const bool suit : {false, true})
            out.Bytes(resources / "Sprites" / "Theme" / (std::string(suit ? "Suit" : "Character") + (light ? "LightBg" : "NightBg") + ".png"),
                      PaintTheme(light, suit));
}

}  // namespace tavimo_content
