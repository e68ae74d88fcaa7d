/*
 * Writes the photo booth's content in two places: the scene templates as JSON under the resources
 * folder, and the emoji packs, pose packs and painted PNGs under the content folder. The templates
 * are nested JSON objects tied together by numeric ids, so a reference is just the number of its
 * target. Packs are built from the clip models of the parts builders, with a scenario component
 * placed on the root node that names its clips by asset name. The item list drives the second
 * half, and its order decides which look or motion an item gets.
 */
#include "content/PhotoBoothContent.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/Output.h"
#include "content/Parts.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ImageCodec.h"
#include "platform/assets/Model.h"

namespace tavimo_content {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

const std::vector<PhotoBoothItem>& PhotoBoothItems() {
    // Order matters here: the writer counts emoji and pose entries as it meets them, and takes the
    // emoji entries in pairs of female and male.
    static const std::vector<PhotoBoothItem> items = {
        {"emoji", "female_emoji_photobooth_001"}, {"emoji", "male_emoji_photobooth_001"},
        {"emoji", "female_emoji_photobooth_002"}, {"emoji", "male_emoji_photobooth_002"},
        {"pose", "pose_photobooth_001"},          {"pose", "pose_photobooth_002"},
        {"sticker", "sticker_star"},              {"sticker", "sticker_heart"},
        {"sticker", "sticker_ring"},              {"background", "bg_sunset"},
        {"background", "bg_dots"},
    };
    return items;
}

namespace {

// Scene-data objects: object ids as given, component ids object id * 10 + k.
ordered_json Obj(const std::string& name, int id, ordered_json components, ordered_json children = ordered_json::array()) {
    ordered_json o = {{"name", name}, {"id", id}, {"components", std::move(components)}};
    // An object without children gets no "children" key at all; Comp treats empty fields the same
    // way.
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}
ordered_json Comp(const std::string& type, int id, ordered_json fields = ordered_json::object()) {
    ordered_json c = {{"type", type}, {"id", id}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}
ordered_json Ref(int id) { return {{"ref", id}}; }
ordered_json Rect(std::vector<float> pos, std::vector<float> size, std::vector<float> anchor = {0.5f, 0.5f}) {
    // Both anchors sit on the same point, so sizeDelta is the full width and height, and
    // anchoredPosition is an offset from that point, by default the parent's centre.
    return {{"anchorMin", anchor}, {"anchorMax", anchor}, {"anchoredPosition", pos}, {"sizeDelta", size}};
}
// The target is a component id and the method a plain string. Nothing here checks either, so a
// renamed method or a changed component number must be followed in each Call by hand.
ordered_json Call(int target, const std::string& method) { return {{"calls", ordered_json::array({{{"target", Ref(target)}, {"method", method}}})}}; }

constexpr int kScreenSpaceCamera = 1;
constexpr int kClearSolid = 2, kClearDepth = 3;

// The widget: the frame (this object's image), the picture, and the corner, close and flip handles.
ordered_json StickerWidgetTemplate() {
    // With these ids the StickerOpreation component is 13 (1 * 10 + 3) and the frame's image 12;
    // the handles call 13 although it is only put together further down.
    const int widget = 1, content = 2, corner = 3, close = 4, flip = 5;
    auto handle = [](const std::string& name, int id, std::vector<float> pos, std::vector<float> color, ordered_json control) {
        ordered_json comps = ordered_json::array({Comp("RectTransform", id * 10 + 1, Rect(pos, {24, 24})),
                                                  Comp("Image", id * 10 + 2, {{"color", color}})});
        // The control takes the third slot, after the rectangle and the image, so its id must be
        // id * 10 + 3. The buttons rely on the image being id * 10 + 2 when they name it as their
        // target graphic.
        comps.push_back(std::move(control));
        return Obj(name, id, comps);
    };
    // The frame is 100 by 100 around its centre, so handles at plus or minus 50 are centred on its
    // corners and stick out by 12. The content's 90 by 90 leaves a border of 5 on each side.
    ordered_json children = ordered_json::array(
        {Obj("Content", content,
             ordered_json::array({Comp("RectTransform", content * 10 + 1, Rect({0, 0}, {90, 90})), Comp("Image", content * 10 + 2)})),
         handle("ScaleOrRotation", corner, {50, -50}, {0.2f, 0.6f, 1, 1},
                Comp("EventTrigger", corner * 10 + 3, {{"onDrag", Call(widget * 10 + 3, "ScaleOrRotation")}})),
         handle("Close", close, {-50, 50}, {1, 0.3f, 0.3f, 1},
                Comp("Button", close * 10 + 3, {{"targetGraphic", Ref(close * 10 + 2)}, {"onClick", Call(widget * 10 + 3, "DelSticker")}})),
         handle("Flip", flip, {50, 50}, {0.3f, 0.8f, 0.4f, 1},
                Comp("Button", flip * 10 + 3, {{"targetGraphic", Ref(flip * 10 + 2)}, {"onClick", Call(widget * 10 + 3, "FlipContentImage")}}))});
    // The frame is the widget's own image, so pressing or dragging it selects or moves the
    // sticker, while the handles above carry controls of their own.
    ordered_json comps = ordered_json::array(
        {Comp("RectTransform", widget * 10 + 1, Rect({0, 0}, {100, 100})),
         Comp("Image", widget * 10 + 2, {{"color", {1, 1, 1, 0.35}}}),
         Comp("StickerOpreation", widget * 10 + 3,
              {{"ItemImage", Ref(widget * 10 + 2)}, {"ScaleOrRotionImage", Ref(corner * 10 + 2)}, {"CloseImage", Ref(close * 10 + 2)},
               {"FlipImage", Ref(flip * 10 + 2)}, {"ContenetImage", Ref(content * 10 + 2)}}),
         Comp("EventTrigger", widget * 10 + 4,
              {{"onPointerDown", Call(widget * 10 + 3, "SelectCurentSticker")}, {"onDrag", Call(widget * 10 + 3, "OnStickerDarg")}})});
    return {{"objects", ordered_json::array({Obj("StickerWidget", widget, comps, children)})}};
}

// The booth: the avatar root, and below "Render" the four cameras and the two canvases. On screen the
// background camera draws the background, the avatar camera the avatar over it, the booth camera the
// sticker layer over both; renders use the same cameras into their own targets.
ordered_json BoothTemplate() {
    const int root = 1, avatarRoot = 2, render = 3, view3d = 4, bgCam = 5, bgCanvas = 6, bgImage = 7, boothCanvas = 8,
              bgRaw = 9, viewRaw = 10, stickers = 11, poseCam = 12;
    // The camera is slot 1 on whichever object it is put, which is why references to cameras below
    // end in * 10 + 1.
    auto camera = [](int id, ordered_json fields) { return Comp("Camera", id * 10 + 1, std::move(fields)); };
    ordered_json bg = Obj("BackgroundCanvas", bgCanvas,
                          ordered_json::array({Comp("RectTransform", bgCanvas * 10 + 1),
                                               Comp("Canvas", bgCanvas * 10 + 2, {{"renderMode", kScreenSpaceCamera}, {"worldCamera", Ref(bgCam * 10 + 1)}})}),
                          ordered_json::array({Obj("BackGround", bgImage,
                                                   ordered_json::array({Comp("RectTransform", bgImage * 10 + 1, Rect({0, 0}, {100, 100})),
                                                                        Comp("Image", bgImage * 10 + 2, {{"color", {1, 1, 1, 1}}, {"raycastTarget", false}})}))}));
    // This object holds a camera and a canvas together: the camera has slot 1, which moves the
    // rectangle to 2 and the canvas to 3. Depth 2 draws it after the cameras at -2 and 0, and
    // clearing only depth keeps their colours. The children are listed from back to front, so
    // stickers come out over the avatar view and that over the background view.
    ordered_json booth = Obj(
        "BoothCamera", boothCanvas,
        ordered_json::array({camera(boothCanvas, {{"depth", 2}, {"clearFlags", kClearDepth}, {"cullingMask", 0}}),
                             Comp("RectTransform", boothCanvas * 10 + 2),
                             Comp("Canvas", boothCanvas * 10 + 3, {{"renderMode", kScreenSpaceCamera}, {"worldCamera", Ref(boothCanvas * 10 + 1)}})}),
        ordered_json::array(
            {Obj("BackgroundView", bgRaw,
                 ordered_json::array({Comp("RectTransform", bgRaw * 10 + 1, Rect({0, 0}, {100, 100})),
                                      Comp("RawImage", bgRaw * 10 + 2, {{"raycastTarget", false}})})),
             Obj("AvatarView", viewRaw,
                 ordered_json::array({Comp("RectTransform", viewRaw * 10 + 1, Rect({0, 0}, {100, 100})),
                                      Comp("RawImage", viewRaw * 10 + 2, {{"raycastTarget", false}})})),
             Obj("StickerLayer", stickers, ordered_json::array({Comp("RectTransform", stickers * 10 + 1, Rect({0, 0}, {100, 100}))}))}));
    // Depth 0 puts this camera after the background camera at -2. It must clear depth only, as a
    // solid clear would wipe the background already drawn.
    ordered_json view3dCam = Obj("View3DCamera", view3d,
                                 ordered_json::array({camera(view3d, {{"fieldOfView", 30}, {"depth", 0}, {"clearFlags", kClearDepth},
                                                                      {"nearClipPlane", 0.3}, {"farClipPlane", 60}}),
                                                      Comp("InitPhotoBooCamereRect", view3d * 10 + 2,
                                                           {{"_3DCamera", Ref(view3d * 10 + 1)}, {"backgroundCamera", Ref(bgCam * 10 + 1)}})}));
    // The half turn about y makes the camera at z = 4 face the avatar root at z = -1.99. They are
    // 5.99 apart along z, inside the clip range of 0.3 to 60; moving either one changes how large
    // the avatar appears.
    view3dCam["position"] = {0, 1.0, 4.0};
    view3dCam["rotation"] = {8, 180, 0};
    view3dCam["tag"] = "MainCamera";
    ordered_json bgCamera = Obj("BgCamera", bgCam,
                                ordered_json::array({camera(bgCam, {{"depth", -2}, {"clearFlags", kClearSolid},
                                                                    {"backgroundColor", {0.93, 0.93, 0.95, 1}}, {"cullingMask", 0}})}));
    ordered_json pose = Obj("PoseRenderCamera", poseCam,
                            ordered_json::array({camera(poseCam, {{"fieldOfView", 30}, {"clearFlags", kClearSolid}, {"nearClipPlane", 0.3},
                                                                  {"farClipPlane", 60}})}));
    pose["position"] = {0, 0.6, 4.0};
    pose["rotation"] = {0, 180, 0};
    // Index 0 is the camera because it is the only component given to this object; one added in
    // front of it would be switched off instead.
    pose["components"][0]["enabled"] = false;  // icons only: it never draws to the screen
    // These references repeat the slot numbers chosen above: 81 is the booth canvas's camera, 102
    // and 92 the two raw images, 72 the background image. Reordering components there means
    // changing them here.
    ordered_json renderObj = Obj(
        "Render", render,
        ordered_json::array({Comp("RenderPhotoBoothTexture", render * 10 + 1,
                                  {{"RenderCamera", Ref(boothCanvas * 10 + 1)}, {"View3DCamera", Ref(view3d * 10 + 1)},
                                   {"BgCamera", Ref(bgCam * 10 + 1)}, {"PoseRenderCamera", Ref(poseCam * 10 + 1)},
                                   {"view3d_rawImage", Ref(viewRaw * 10 + 2)}, {"viewBg_rawImage", Ref(bgRaw * 10 + 2)},
                                   {"BgCamera_bg_image", Ref(bgImage * 10 + 2)}})}),
        ordered_json::array({view3dCam, bgCamera, pose, bg, booth}));
    ordered_json avatar = Obj("CharacterRoot", avatarRoot, ordered_json::array({Comp("CharacterControl", avatarRoot * 10 + 1)}));
    avatar["position"] = {0, 0.36, -1.99};
    ordered_json rootObj = Obj(
        "PhotoBooth", root,
        ordered_json::array({Comp("PhotoBoothComponent", root * 10 + 1,
                                  {{"backGround", Ref(bgImage * 10 + 2)}, {"characterRoot", Ref(avatarRoot)},
                                   {"stickerEditPrefab", {{"asset", "Prefabs/PhotoBooth/StickerWidget"}}},
                                   {"stickerParent", Ref(stickers)}, {"bgRenderImg", Ref(bgRaw * 10 + 2)}})}),
        ordered_json::array({avatar, renderObj}));
    return {{"objects", ordered_json::array({rootObj})}};
}

// ---- pictures

struct Canvas {
    // Four bytes per pixel (red, green, blue, alpha), row by row from the top. The buffer starts
    // at zero, so a pixel that is not painted stays fully transparent.
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height * 4), 0) {}
    void Put(int x, int y, float r, float g, float b, float a) {
        // The coordinates go straight into the index, so they must lie within the canvas. At width
        // 128, pixel (3, 2) starts at byte (2 * 128 + 3) * 4 = 1036.
        uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
        // Clamping comes before the conversion because a value outside 0..255 would wrap in a
        // byte; 0.5 becomes 127.5 and rounds to 128.
        p[0] = static_cast<uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
        p[1] = static_cast<uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255));
        p[2] = static_cast<uint8_t>(std::lround(std::clamp(b, 0.0f, 1.0f) * 255));
        p[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    std::vector<uint8_t> Png() const { return platform::EncodePng(px, w, h); }
};

// Inside test in -1..1 coordinates for each sticker shape.
bool InShape(const std::string& name, float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    if (name == "sticker_ring") return r < 0.9f && r > 0.55f;
    if (name == "sticker_heart") {
        // Image y grows downwards, so it is negated to put the heart's lobes on top, and the 0.25
        // shifts the shape down to sit nearer the middle. At the centre yy is 0.25 and a is
        // -0.4375, whose cube is negative, so the point is inside.
        const float yy = -y * 1.1f + 0.25f, xx = x * 1.1f;
        const float a = xx * xx + yy * yy - 0.5f;
        return a * a * a - xx * xx * yy * yy * yy < 0;
    }
    // Any other name gives the star. |cos(2.5 * angle)| peaks every 72 degrees, which makes five
    // tips of radius 0.9, starting at the right, with valleys of 0.55 halfway between. The cube
    // narrows the tips.
    const float angle = std::atan2(y, x);
    const float spike = 0.55f + 0.35f * std::pow(std::fabs(std::cos(2.5f * angle)), 3.0f);
    return r < spike;
}

std::vector<uint8_t> PaintSticker(const std::string& name) {
    Canvas c(128, 128);
    // A selector for the three colour branches below, not a colour value.
    const float hue = name == "sticker_heart" ? 0 : name == "sticker_ring" ? 1 : 2;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Samples the pixel's centre, so the range is symmetric: column 0 gives about -0.992
            // and column 127 about 0.992. The 64 is half the canvas size and must change with it.
            const float fx = (x + 0.5f) / 64.0f - 1, fy = (y + 0.5f) / 64.0f - 1;
            if (!InShape(name, fx, fy)) continue;
            // Brightness falls from about 1.0 at the top row to about 0.8 at the bottom.
            const float shade = 0.8f + 0.2f * (1 - fy) / 2;
            if (hue == 0) c.Put(x, y, 0.95f * shade, 0.2f, 0.35f, 1);
            else if (hue == 1) c.Put(x, y, 0.2f, 0.55f * shade, 0.95f, 1);
            else c.Put(x, y, 1.0f * shade, 0.8f * shade, 0.1f, 1);
        }
    return c.Png();
}

std::vector<uint8_t> PaintBackground(const std::string& name) {
    Canvas c(256, 256);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const float t = static_cast<float>(y) / c.h;
            if (name == "bg_sunset") {
                // The sun has radius 40 around (128, 150), so it covers rows 111 to 189 and just
                // touches the edge of the warm band, which starts at row 111. It is tested first
                // so that the band does not paint over it.
                const float dx = x - 128.0f, dy = y - 150.0f;
                const bool sun = dx * dx + dy * dy < 40 * 40;
                if (sun) c.Put(x, y, 1, 0.85f, 0.3f, 1);
                else if (y > 110) c.Put(x, y, 0.98f, 0.55f + 0.3f * t, 0.45f + 0.4f * t, 1);
                else c.Put(x, y, 0.2f, 0.35f + 0.3f * t, 0.6f, 1);
            } else {
                // Cells are 32 pixels wide, and only those whose column and row add up to an even
                // number get a dot of radius 9 at their middle. Pixel (48, 48) is in cell (1, 1)
                // and is white; (48, 16) is in cell (1, 0) and stays plain.
                const bool dot = ((x / 32 + y / 32) % 2 == 0) && std::hypot(x % 32 - 16.0f, y % 32 - 16.0f) < 9;
                if (dot) c.Put(x, y, 1, 1, 1, 1);
                else c.Put(x, y, 0.35f + 0.3f * t, 0.75f, 0.7f, 1);
            }
        }
    return c.Png();
}

// The root goes in as the pack's GameObject under its own name, followed by the extra clips. An
// empty export counts as failure, and since the file is written last, a failed export leaves no
// half-filled pack.
bool Pack(const fs::path& file, const std::string& name, const platform::Model& root,
          const std::vector<std::pair<std::string, platform::Model>>& clips, std::string* why) {
    PackBuilder p;
    auto glb = platform::ExportGlb(root, why);
    if (glb.empty()) return false;
    p.Add(name, "GameObject", name + ".glb", std::move(glb));
    for (const auto& [n, m] : clips) {
        auto bytes = platform::ExportGlb(m, why);
        if (bytes.empty()) return false;
        p.Add(n, "AnimationClip", n + ".glb", std::move(bytes));
    }
    return p.Write(file, why);
}

// The template of a pack carries its first clip itself (a template of no mesh and no clip would be an empty
// model file); further clips are assets of their own in the pack.
platform::Model TemplateWithClip(const std::string& name, platform::Model clipModel, ordered_json components) {
    // The clip model must have at least one root, as at() throws otherwise. That root is renamed
    // to the pack's name and its components are replaced, while the nodes and animations stay.
    const int root = clipModel.roots.at(0);
    clipModel.nodes[static_cast<size_t>(root)].name = name;
    clipModel.nodes[static_cast<size_t>(root)].components = std::move(components);
    return clipModel;
}

bool EmojiPack(const fs::path& folder, const std::string& name, int look, std::string* why) {
    std::vector<std::pair<std::string, platform::Model>> clips;
    ordered_json eyes = ordered_json::array();
    for (int e = 0; e < EyeShapeCount(); ++e) {
        // The same string names the clip in the pack and the reference in eyeAnimClips. The
        // references are added in eye-shape order, so position e in the array belongs to eye shape
        // e.
        const std::string n = name + "_eye" + std::to_string(e);
        // The look only changes the length: 0.6 seconds for look 0 and 1.0 for look 1. The head
        // clip below goes from 1.0 to 1.5 seconds in the same way.
        clips.emplace_back(n, BuildEyeClip(n, e, 0.6f + 0.4f * look));
        eyes.push_back({{"asset", n}});
    }
    const std::string head = name + "_head";
    ordered_json comps = ordered_json::array(
        {{{"type", "PhotoEmojiScenario"}, {"fields", {{"photoEmojiAnim", {{"headAnimClip", {{"asset", head}}}, {"eyeAnimClips", eyes}}}}}}});
    return Pack(folder / name, name, TemplateWithClip(name, BuildBodyClip(head, 0, 1.0f + 0.5f * look), comps), clips, why);
}

// A photo pose holds still: every key of the motion takes the motion's middle key, so the pose shows from
// its first frame (an icon is taken right after the pose is put on).
platform::Model HeldPose(platform::Model clipModel) {
    for (auto& clip : clipModel.animations)
        for (auto& curve : clip->transformCurves)
            if (!curve.values.empty())
                std::fill(curve.values.begin(), curve.values.end(), curve.values[curve.values.size() / 2]);
    return clipModel;
}

bool PosePack(const fs::path& folder, const std::string& name, int motion, std::string* why) {
    const std::string body = name + "_body";
    ordered_json comps = ordered_json::array({{{"type", "PhotoPoseScenario"}, {"fields", {{"bodyAnimClip", {{"asset", body}}}}}}});
    // The held body clip travels inside the template, so the list of extra clips is empty.
    return Pack(folder / name, name, TemplateWithClip(name, HeldPose(BuildBodyClip(body, motion, 2.0f)), comps), {}, why);
}

}  // namespace

bool WritePhotoBoothContent(const fs::path& content, const fs::path& resources, std::string* why) {
    const fs::path prefabs = resources / "Prefabs" / "PhotoBooth";
    // The two templates go to the resources folder, unlike the items below, which go under
    // "photobooth" in the content folder.
    if (!WriteText(prefabs / "PhotoBooth.json", BoothTemplate().dump(1) + "\n", why)) return false;
    if (!WriteText(prefabs / "StickerWidget.json", StickerWidgetTemplate().dump(1) + "\n", why)) return false;
    const fs::path booth = content / "photobooth";
    int emoji = 0, pose = 0;
    for (const PhotoBoothItem& it : PhotoBoothItems()) {
        bool ok = true;
        // Dividing the running count by 2 gives entries 0 and 1 look 0, and entries 2 and 3 look
        // 1, so a female and male pair shares its clip lengths.
        if (it.kind == "emoji") ok = EmojiPack(booth / "emoji", it.name, emoji++ / 2, why);
        else if (it.kind == "pose") ok = PosePack(booth / "pose", it.name, 1 + pose++, why);
        else if (it.kind == "sticker") ok = WriteBytes(booth / "sticker" / (it.name + ".png"), PaintSticker(it.name), why);
        else ok = WriteBytes(booth / "background" / (it.name + ".png"), PaintBackground(it.name), why);
        // Stops at the first item that fails; files already written stay on disk.
        if (!ok) return false;
    }
    return true;
}

}  // namespace tavimo_content
