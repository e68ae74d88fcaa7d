/*
 * Builds the two-avatar GIF packs and the two movie-maker templates and writes them to disk.
 * WriteMovieContent walks the table in DoubleGifs and has WriteSidePack write four packs per row,
 * then dumps the JSON from MovieMaker once per template. A failure adds its reason to the caller's
 * text and the remaining outputs are still attempted. Inside a template, objects and components
 * find each other by number, so an id has to be unique there and must change together with its
 * "ref" entries.
 */
#include "content/MovieContent.h"

#include <nlohmann/json.hpp>

#include "content/Output.h"
#include "content/Parts.h"
#include "platform/assets/Gltf.h"

namespace tavimo_content {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One row feeds all four packs of a GIF. Both sides share `seconds`, so the left and right clips
// have the same length and stay in step.
struct DoubleGif {
    std::string name;
    int leftMotion, rightMotion;
    float seconds;
};

const std::vector<DoubleGif>& DoubleGifs() {
    static const std::vector<DoubleGif> gifs = {{"double_hello", 1, 2, 2.0f}};
    return gifs;
}

// Reasons are appended to `why`, so text from earlier failures survives. A model that fails
// validation leaves `out` as it was; a failed export leaves it empty, which is also how failure is
// recognised below.
bool Glb(const platform::Model& m, std::vector<uint8_t>& out, std::string* why) {
    std::string reason;
    if (!m.Validate(&reason)) {
        if (why) *why += "invalid model: " + reason + "\n";
        return false;
    }
    out = platform::ExportGlb(m, &reason);
    if (out.empty() && why) *why += reason + "\n";
    return !out.empty();
}

// One side's pack: the template named as the pack, its body and eye clips.
bool WriteSidePack(const fs::path& file, const std::string& sex, const std::string& name, int motion, float seconds, std::string* why) {
    platform::Model tpl = BuildScenarioTemplate({sex, name, motion, seconds, true}, name);
    // The pair stands about 1.5 m wide: the camera steps back to frame both.
    for (auto& node : tpl.nodes)
        if (node.name == "RecordCamera") node.position = {0, 0.62f, 3.3f};
    // The pack is written only after the template, the body clip and every eye clip have been
    // exported. A failure on the way returns before Write is called for this pack.
    PackBuilder p;
    std::vector<uint8_t> bytes;
    if (!Glb(tpl, bytes, why)) return false;
    p.Add(name, "GameObject", name + ".glb", bytes);
    if (!Glb(BuildBodyClip(name + "_body", motion, seconds), bytes, why)) return false;
    p.Add(name + "_body", "AnimationClip", name + "_body.glb", bytes);
    // Eye clips are numbered from zero, one per eye shape: "l_female_double_hello" gets
    // "l_female_double_hello_eye0", then "_eye1" and so on.
    for (int e = 0; e < EyeShapeCount(); ++e) {
        const std::string clip = name + "_eye" + std::to_string(e);
        if (!Glb(BuildEyeClip(clip, e, seconds), bytes, why)) return false;
        p.Add(clip, "AnimationClip", clip + ".glb", bytes);
    }
    std::string reason;
    if (!p.Write(file, &reason)) {
        if (why) *why += reason + "\n";
        return false;
    }
    return true;
}

// Anchors are fractions of the parent, and the zero sizeDelta makes the rectangle exactly the
// anchored area, so the layouts scale with the canvas.
json Rect(json anchorMin, json anchorMax) {
    return {{"type", "RectTransform"}, {"fields", {{"anchorMin", anchorMin}, {"anchorMax", anchorMax}, {"sizeDelta", {0, 0}}}}};
}

// A watermark: a pale band with the app's name, in a corner of its layout.
json WaterMark(const std::string& name, int id, json anchorMin, json anchorMax) {
    // Takes two ids, `id` for the band and `id + 1` for its text: 24 also uses 25, and 44 also
    // uses 45. Keep the following number free when adding objects.
    return {{"name", name},
            {"id", id},
            {"components", json::array({Rect(anchorMin, anchorMax), {{"type", "Image"}, {"fields", {{"color", {1, 1, 1, 0.75}}, {"raycastTarget", false}}}}})},
            {"children", json::array({{{"name", "Text"},
                                       {"id", id + 1},
                                       {"components", json::array({Rect({0, 0}, {1, 1}),
                                                                   {{"type", "Text"},
                                                                    {"fields", {{"text", "Tavimo"}, {"fontSize", 30}, {"alignment", "MiddleCenter"},
                                                                                {"color", {0.35, 0.35, 0.45, 1}}, {"raycastTarget", false}}}}})}}})}};
}

// The maker template. Object ids: root 1, maker 2, camera 3, canvas 10, 16:9 layout 20, 1:1 layout 40.
json MovieMaker(const std::string& name, bool twoAvatars) {
    // The picture is square: on the 16:9 layout it fills the width, in the middle (720 of 1280).
    const double band = 720.0 / 1280.0;
    // The band is 720 / 1280 = 0.5625 of the height, so the picture's anchors run from 0.21875 to
    // 0.78125. On a 720 by 1280 canvas that is 720 by 720.
    json wide = {{"name", "Layout16_9"},
                 {"id", 20},
                 {"components", json::array({Rect({0, 0}, {1, 1}), {{"type", "Image"}, {"fields", {{"color", {1, 1, 1, 1}}, {"raycastTarget", false}}}}})},
                 {"children", json::array({{{"name", "Picture"},
                                            {"id", 21},
                                            {"components", json::array({Rect({0, 0.5 - band / 2}, {1, 0.5 + band / 2}),
                                                                        {{"type", "RawImage"}, {"id", 22}, {"fields", {{"raycastTarget", false}}}}})}},
                                           WaterMark("WaterMark16_9", 24, {0.6, 0.03}, {0.97, 0.085})})}};
    // Starts inactive because both layouts cover the whole canvas and would otherwise show on top
    // of each other.
    json square = {{"name", "Layout1_1"},
                   {"id", 40},
                   {"active", false},
                   {"components", json::array({Rect({0, 0}, {1, 1})})},
                   {"children", json::array({{{"name", "Picture"},
                                              {"id", 41},
                                              {"components", json::array({Rect({0, 0}, {1, 1}),
                                                                          {{"type", "RawImage"}, {"id", 42}, {"fields", {{"raycastTarget", false}}}}})}},
                                             WaterMark("WaterMark1_1", 44, {0.6, 0.04}, {0.97, 0.13})})}};
    // Refs to 30, 22 and 42 point at components (the camera and the two raw images), while 20, 40
    // and 44 point at whole objects. Renumbering one of them above or below means changing it here
    // too.
    json fields = {{"movieCamera", {{"ref", 30}}},  {"cameras", json::array({{{"ref", 30}}})},
                   {"movieImage16_9", {{"ref", 22}}}, {"movieImage1_1", {{"ref", 42}}},
                   {"mObject16_9", {{"ref", 20}}},    {"mObject1_1", {{"ref", 40}}},
                   {"mWaterMark", {{"ref", 44}}}};
    // The 16:9 watermark, id 24, is in both templates, but only the one-avatar maker gets a field
    // that refers to it.
    if (twoAvatars) fields["doubleCharacterPre"] = {{"asset", "Characters/AssembleDoubleCharacter"}};
    else fields["m16WaterMark"] = {{"ref", 24}};
    json maker = {{"name", twoAvatars ? "DoubleMovieGenerator" : "MovieGenerator"},
                  {"id", 2},
                  {"components", json::array({{{"type", twoAvatars ? "DoubleMovieGenerator" : "MovieGenerator"}, {"id", 5}, {"fields", fields}}})}};
    // Far from every stage and drawing no scene layer: it films the maker's canvas only.
    json camera = {{"name", "MovieCamera"},
                   {"id", 3},
                   {"position", {0, -5000, 0}},
                   {"components", json::array({{{"type", "Camera"},
                                                {"id", 30},
                                                {"fields", {{"orthographic", true}, {"clearFlags", "SolidColor"}, {"backgroundColor", {1, 1, 1, 1}},
                                                            {"cullingMask", 0}, {"depth", 50}, {"nearClipPlane", 0.3}, {"farClipPlane", 10}}}}})}};
    // The canvas is drawn through camera component 30, the same one the maker receives as
    // `movieCamera`.
    json canvas = {{"name", "Canvas"},
                   {"id", 10},
                   {"components", json::array({{{"type", "RectTransform"}},
                                               {{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceCamera"}, {"worldCamera", {{"ref", 30}}}}}}})},
                   {"children", json::array({wide, square})}};
    return {{"objects", json::array({{{"name", name}, {"id", 1}, {"children", json::array({maker, camera, canvas})}}})}};
}

}  // namespace

const std::vector<std::string>& DoubleGifNames() {
    // Built once, on the first call, from the same table the writer uses, so a new row appears in
    // both without further edits.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& g : DoubleGifs()) n.push_back(g.name);
        return n;
    }();
    return names;
}

bool WriteMovieContent(const fs::path& content, const fs::path& resources, std::string* why) {
    bool ok = true;
    // `&=` does not short-circuit, so one failed pack clears `ok` but the other packs are still
    // written.
    for (const DoubleGif& g : DoubleGifs()) {
        const fs::path folder = content / "gif" / "double" / g.name;
        for (const std::string sex : {"female", "male"}) {
            // The same string names the file and the pack's template: the row "double_hello" gives
            // "l_female_double_hello" with motion 1 and "r_female_double_hello" with motion 2.
            ok &= WriteSidePack(folder / ("l_" + sex + "_" + g.name), sex, "l_" + sex + "_" + g.name, g.leftMotion, g.seconds, why);
            ok &= WriteSidePack(folder / ("r_" + sex + "_" + g.name), sex, "r_" + sex + "_" + g.name, g.rightMotion, g.seconds, why);
        }
    }
    // The first entry spells out its pair type because the list takes its element type from it;
    // the second is converted to match.
    for (const auto& [name, two] : {std::pair<std::string, bool>{"MovieMaker", false}, {"DoubleMovieMaker", true}}) {
        std::string reason;
        if (!WriteText(resources / "Movies" / (name + ".json"), MovieMaker(name, two).dump(2) + "\n", &reason)) {
            if (why) *why += reason + "\n";
            ok = false;
        }
    }
    return ok;
}

}  // namespace tavimo_content
