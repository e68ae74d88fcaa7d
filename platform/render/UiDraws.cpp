/*
 * Turns the canvases that belong to one camera, or to the overlay, into a flat list of textured
 * quads and renders that list in one call. DrawCanvases works out the pixel scale, CollectUiQuads
 * picks and sorts the root canvases, and Visit walks each hierarchy depth first, adding quads in
 * painting order. That order is later encoded as depth, so the position of a quad in the list
 * decides what covers what. Text rasters are kept between passes in a process-wide state whose
 * pass counter decides when an unused one is dropped.
 */
#include "platform/render/UiDraws.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/App.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextRasterizer.h"
#include "platform/ui/Graphics.h"

namespace platform {

namespace {

// One cached raster. A null texture is kept as well, so a request that failed is not tried again
// while its key stays the same.
struct TextEntry {
    std::string key;
    std::shared_ptr<Texture2D> texture;
    uint64_t lastUse = 0;
};

// The map is keyed by component address, which alone does not prove a hit: the entry's key must
// also match the current request.
struct UiState {
    bool overlayDeferred = false;
    uint64_t pass = 0;
    std::unordered_map<const ui::Text*, TextEntry> texts;
};
UiState& U() {
    static UiState u;
    return u;
}

// An entry last used in pass 10 survives pass 310 (300 is not above the limit) and goes in pass
// 311. Each DrawCanvases call is a pass, so several cameras use up the age faster than one per
// frame.
constexpr uint64_t kTextCacheAge = 300;  // draw passes a raster survives unused

// The three alphas multiply: a colour alpha of 0.8 with a renderer alpha of 0.5 inside a group at
// 0.5 gives 0.2. The colour channels are passed on without being multiplied by alpha.
glm::vec4 Tint(const ui::Graphic& g) {
    const float a = g.color.a * g.rendererAlpha * ui::GroupAlpha(g.gameObject());
    return {g.color.r, g.color.g, g.color.b, a};
}

// Nine quads: fixed corners, edges stretched along one axis, the centre along both. Borders wider than the
// rect shrink in proportion so the corners never overlap.
void AddSliced(const UiQuad& whole, const ui::Image& img, float unitsToPixels, std::vector<UiQuad>& out) {
    // The caller must have checked that the sprite and its texture exist and have a size, since
    // both are dereferenced and divided by here.
    const ui::Sprite& sp = *img.sprite;
    const auto& tex = *sp.texture;
    const ui::RectTransform* rt = img.rectTransform();
    const ui::Canvas* root = rt ? rt->rootCanvas() : nullptr;
    const ui::CanvasScaler* scaler = root ? root->GetComponent<ui::CanvasScaler>() : nullptr;
    const float refPpu = scaler && scaler->referencePixelsPerUnit > 0 ? scaler->referencePixelsPerUnit : 100;
    // Converts border texels to screen pixels. With a reference of 100, a sprite at 200 pixels per
    // unit and a canvas scale of 2, k is 1, so a 12 texel border is drawn 12 pixels wide.
    const float k = (sp.pixelsPerUnit > 0 ? refPpu / sp.pixelsPerUnit : 1) * unitsToPixels;
    float bl = sp.border.x * k, bb = sp.border.y * k, br = sp.border.z * k, bt = sp.border.w * k;
    // Borders of 30 and 30 in a rect 40 wide give f = 2/3, so each becomes 20 and the middle
    // column vanishes. The second test keeps the division away from zero.
    if (bl + br > whole.width && bl + br > 0) {
        const float f = whole.width / (bl + br);
        bl *= f, br *= f;
    }
    if (bb + bt > whole.height && bb + bt > 0) {
        const float f = whole.height / (bb + bt);
        bb *= f, bt *= f;
    }
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    const float xs[4] = {whole.x, whole.x + bl, whole.x + whole.width - br, whole.x + whole.width};
    const float ys[4] = {whole.y, whole.y + bb, whole.y + whole.height - bt, whole.y + whole.height};
    // The texture cuts use the unscaled borders, so a shrunken corner still shows its whole corner
    // art, only smaller.
    const float us[4] = {sp.rect.x / tw, (sp.rect.x + sp.border.x) / tw, (sp.rect.x + sp.rect.width - sp.border.z) / tw,
                         (sp.rect.x + sp.rect.width) / tw};
    const float vs[4] = {sp.rect.y / th, (sp.rect.y + sp.border.y) / th, (sp.rect.y + sp.rect.height - sp.border.w) / th,
                         (sp.rect.y + sp.rect.height) / th};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Skips empty cells: a zero border has no column or row, and shrunken borders leave no
            // centre.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            out.push_back({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], whole.texture,
                           {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, whole.color, nullptr});
        }
}

// Steps run in a fixed order: sprite area, aspect fit, then slicing or filling. Filling must come
// after the fit because it cuts the fitted quad, not the original rect.
void AddImage(const ui::Image& img, Rect r, float unitsToPixels, std::vector<UiQuad>& out) {
    UiQuad q{r.x, r.y, r.width, r.height, nullptr, {0, 0, 1, 1}, Tint(img), nullptr};
    // Stays 0 when there is no usable sprite area, which switches off both the aspect fit and
    // slicing below.
    float spriteAspect = 0;
    if (img.sprite && img.sprite->texture && img.sprite->texture->width() > 0 && img.sprite->texture->height() > 0) {
        const auto& tex = img.sprite->texture;
        const Rect s = img.sprite->rect;
        q.texture = tex;
        if (s.width > 0 && s.height > 0) {
            const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
            q.uvRect = {s.x / tw, s.y / th, s.width / tw, s.height / th};
            spriteAspect = s.width / s.height;
        }
    }
    if (img.preserveAspect && spriteAspect > 0 && img.type != ui::ImageType::Sliced && img.type != ui::ImageType::Tiled) {
        // The division relies on Visit passing rects with a positive width and height. A square
        // sprite in a 200 by 100 rect gets w = 100 and moves right by 50, which centres it.
        const float rectAspect = q.width / q.height;
        if (rectAspect > spriteAspect) {
            const float w = q.height * spriteAspect;
            q.x += (q.width - w) * 0.5f;
            q.width = w;
        } else {
            const float h = q.width / spriteAspect;
            q.y += (q.height - h) * 0.5f;
            q.height = h;
        }
    }
    if (img.type == ui::ImageType::Sliced && q.texture && spriteAspect > 0 &&
        (img.sprite->border.x > 0 || img.sprite->border.y > 0 || img.sprite->border.z > 0 || img.sprite->border.w > 0)) {
        // A sliced image without any border does not get here and is drawn as one stretched quad.
        AddSliced(q, img, unitsToPixels, out);
        return;
    }
    if (img.type == ui::ImageType::Filled) {
        const float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        // Linear fills cut the quad and its texture area alike; radial fills show the whole image.
        if (img.fillMethod == ui::FillMethod::Horizontal) {
            // Origin 1 keeps the far end. For x = 0, width 200 and f = 0.25 the quad starts at 150
            // and is 50 wide, and its texture area starts three quarters along. The shift must use
            // the full width, so it comes before the width is cut.
            if (img.fillOrigin == 1) {
                q.x += q.width * (1 - f);
                q.uvRect.x += q.uvRect.z * (1 - f);
            }
            q.width *= f;
            q.uvRect.z *= f;
        } else if (img.fillMethod == ui::FillMethod::Vertical) {
            if (img.fillOrigin == 1) {
                q.y += q.height * (1 - f);
                q.uvRect.y += q.uvRect.w * (1 - f);
            }
            q.height *= f;
            q.uvRect.w *= f;
        }
    }
    out.push_back(std::move(q));
}

// Rasterises at target resolution but places the quad in screen pixels, so sizes are multiplied by
// pixelScale on the way in and divided by it on the way out.
void AddText(const ui::Text& text, Rect r, float pixelScale, float canvasScale, std::vector<UiQuad>& out) {
    if (text.text.empty() || text.fontSize <= 0) return;
    TextRequest req;
    req.text = text.text;
    req.font = text.font;
    req.bold = text.fontStyle == ui::FontStyle::Bold || text.fontStyle == ui::FontStyle::BoldAndItalic;
    req.italic = text.fontStyle == ui::FontStyle::Italic || text.fontStyle == ui::FontStyle::BoldAndItalic;
    req.pixelSize = static_cast<float>(text.fontSize) * canvasScale * pixelScale;
    req.width = static_cast<int>(std::ceil(r.width * pixelScale));
    req.height = static_cast<int>(std::ceil(r.height * pixelScale));
    const int a = static_cast<int>(text.alignment);
    // Alignment values run in rows of three: 5 gives horizontal 2 (right) and vertical 1 (middle).
    req.horizontal = a % 3;
    req.vertical = a / 3;
    req.lineSpacing = text.lineSpacing;
    req.richText = text.supportRichText;
    // Every request field set above has to appear in the key, or a change to it would keep showing
    // the old raster. The separator keeps neighbouring fields from running together.
    const std::string key = fmt::format("{}\x1f{}\x1f{}{}\x1f{}\x1f{}x{}\x1f{}\x1f{}\x1f{}", req.text, req.font, req.bold,
                                        req.italic, req.pixelSize, req.width, req.height, a, req.lineSpacing, req.richText);
    UiState& u = U();
    TextEntry& e = u.texts[&text];
    // A new entry has lastUse 0, so it is rasterised whatever its key. Entries made before the
    // first DrawCanvases also keep 0 and are rasterised again on the next call.
    if (e.key != key || e.lastUse == 0) {
        e.key = key;
        e.texture = TextRasterizer::Rasterize(req);
    }
    e.lastUse = u.pass;
    if (!e.texture) return;
    // The raster is whole target pixels; the quad covers exactly those so glyphs map 1:1.
    const float w = static_cast<float>(std::min(req.width, e.texture->width())) / pixelScale;
    const float h = static_cast<float>(std::min(req.height, e.texture->height())) / pixelScale;
    // Anchored to the top edge of the rect, because y grows upwards and the height was rounded up:
    // any extra fraction of a pixel hangs out at the bottom.
    out.push_back({r.x, r.y + r.height - h, w, h, e.texture, {0, 0, 1, 1}, Tint(text), nullptr});
}

// Emits an object's own graphics before its children's, so children cover their parent. An
// inactive object ends the walk for its whole subtree.
void Visit(Transform* t, bool isRoot, float pixelScale, std::vector<UiQuad>& out) {
    GameObject* go = t->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    // A switched-off nested canvas hides its subtree.
    if (!isRoot)
        if (auto* c = go->GetComponent<ui::Canvas>(); c && !c->enabled()) return;
    if (auto* rt = go->GetComponent<ui::RectTransform>()) {
        const Rect r = rt->ScreenRect();
        // An empty rect skips just this object's graphics. Its children are still visited, as they
        // can have an area of their own.
        if (r.width > 0 && r.height > 0) {
            for (ui::Graphic* g : go->GetComponents<ui::Graphic>()) {
                if (!g->enabled()) continue;
                if (auto* img = dynamic_cast<ui::Image*>(g)) AddImage(*img, r, std::fabs(rt->LocalToScreen().scale.x), out);
                else if (auto* raw = dynamic_cast<ui::RawImage*>(g))
                    out.push_back({r.x, r.y, r.width, r.height, raw->texture,
                                   {raw->uvRect.x, raw->uvRect.y, raw->uvRect.width, raw->uvRect.height}, Tint(*raw),
                                   raw->renderTexture});
                else if (auto* text = dynamic_cast<ui::Text*>(g))
                    AddText(*text, r, pixelScale, std::fabs(rt->LocalToScreen().scale.y), out);
            }
        }
    }
    for (int i = 0; i < t->childCount(); ++i) Visit(t->GetChild(i), false, pixelScale, out);
}

// A camera canvas whose camera is unset or not among the current cameras counts as overlay, since
// otherwise no camera pass would pick it up.
bool DrawnAsOverlay(const ui::Canvas& c) {
    if (c.renderMode == ui::RenderMode::ScreenSpaceOverlay) return true;
    if (c.renderMode != ui::RenderMode::ScreenSpaceCamera) return false;
    if (!c.worldCamera) return true;
    const auto cams = Camera::allCameras();
    return std::find(cams.begin(), cams.end(), c.worldCamera.get()) == cams.end();
}

// Built once and shared by every quad. Its corner lies at the origin with sides of 1, so scaling
// by the size and then translating by the position gives the rect exactly.
std::shared_ptr<Mesh> UnitQuad() {
    static std::shared_ptr<Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "UiQuad";
        m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        m->normals.assign(4, glm::vec3(0, 0, 1));
        m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        m->submeshes = {{0, 1, 2, 1, 3, 2}};
        m->RecalculateBounds();
        return m;
    }();
    return mesh;
}

}  // namespace

// This just stores the flag. DrawCanvases does not look at it, so callers deciding whether to draw
// the overlay must ask OverlayDeferred themselves.
void SetOverlayDeferred(bool deferred) { U().overlayDeferred = deferred; }
bool OverlayDeferred() { return U().overlayDeferred; }
void ClearTextCache() { U().texts.clear(); }

std::vector<UiQuad> CollectUiQuads(const Camera* camera, float pixelScale) {
    std::vector<ui::Canvas*> roots;
    for (ui::Canvas* c : FindObjectsOfType<ui::Canvas>()) {
        // Nested canvases are left out because Visit reaches them through their root; listing them
        // too would draw them twice.
        if (!c->enabled() || !c->isRootCanvas()) continue;
        const bool mine = camera ? (c->renderMode == ui::RenderMode::ScreenSpaceCamera && c->worldCamera == camera)
                                 : DrawnAsOverlay(*c);
        if (mine) roots.push_back(c);
    }
    // The stable sort keeps canvases with equal sorting order in the order they were found.
    std::stable_sort(roots.begin(), roots.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiQuad> out;
    // Written as a negated test so that NaN falls back to 1 as well as zero and negative values.
    if (!(pixelScale > 0)) pixelScale = 1;
    for (ui::Canvas* c : roots) Visit(c->transform(), true, pixelScale, out);
    return out;
}

int DrawCanvases(const Camera* camera) {
    UiState& u = U();
    // Must advance before the quads are collected, so that texts used now are stamped with this
    // pass and not 0.
    ++u.pass;
    const float sw = static_cast<float>(std::max(App::screenWidth(), 1));
    const float sh = static_cast<float>(std::max(App::screenHeight(), 1));
    RenderTexture* target = camera ? camera->targetTexture.get() : nullptr;
    const RenderTexture& t = target ? *target : RenderTexture::screen();
    const Rect vr = camera ? camera->rect : Rect{0, 0, 1, 1};
    // Target pixels per screen pixel, taken from the height: a 540 pixel high target with a full
    // viewport and a 1080 pixel high screen gives 0.5.
    const float pixelScale = static_cast<float>(t.height()) * std::clamp(vr.height, 0.0f, 1.0f) / sh;
    const std::vector<UiQuad> quads = CollectUiQuads(camera, pixelScale);
    // Runs after collection, so texts drawn in this pass have age 0 and stay. It also comes before
    // the early return, so rasters age even when nothing is drawn.
    for (auto it = u.texts.begin(); it != u.texts.end();)
        it = u.pass - it->second.lastUse > kTextCacheAge ? u.texts.erase(it) : std::next(it);
    if (quads.empty() || !RenderDevice::Acquire()) return 0;

    const auto mesh = UnitQuad();
    const float n = static_cast<float>(quads.size());
    std::vector<DrawItem> items;
    items.reserve(quads.size());
    for (size_t i = 0; i < quads.size(); ++i) {
        const UiQuad& q = quads[i];
        auto mat = std::make_shared<Material>("UI/Default");
        mat->SetColor("_Color", q.color);
        mat->SetVector("_UVRect", q.uvRect);
        if (q.texture) mat->SetMainTexture(q.texture);
        if (q.renderTexture) mat->SetRenderTexture("_MainTex", q.renderTexture);
        DrawItem d;
        d.mesh = mesh;
        d.materials = {std::move(mat)};
        // Later quads sit nearer, so the far-to-near order of transparent draws is the hierarchy order.
        d.model = glm::scale(glm::translate(glm::mat4(1), glm::vec3(q.x, q.y, -(n - static_cast<float>(i)))),
                             glm::vec3(q.width, q.height, 1));
        items.push_back(std::move(d));
    }
    RenderView view;
    // Three quads sit at z -3, -2 and -1, and the planes at 0.5 and 4.5 enclose them all with a
    // margin.
    view.projection = glm::ortho(0.0f, sw, 0.0f, sh, 0.5f, n + 1.5f);
    view.rect = {vr.x, vr.y, vr.width, vr.height};
    // Clears depth but keeps colour, so the UI lands on top of the finished picture and the
    // scene's depth cannot hide it.
    view.clearFlags = CameraClearFlags::Depth;
    if (!GpuRenderer::Render(view, target, items)) return 0;
    return static_cast<int>(quads.size());
}

}  // namespace platform
