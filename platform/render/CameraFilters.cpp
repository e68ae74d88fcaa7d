/*
 * Runs image effects over a rendered picture, each as a full-image blit whose source and target
 * are the same RenderTexture. RunChain takes the active filters from ChainOf and applies them in
 * turn, so each one works on the result of the one before. The two table filters turn their enum
 * number into a name and the name into a resource path, then pass the texture from LutTexture to
 * LookUp; the bloom and comic filters set their own uniforms and blit directly. ColorLut builds
 * and reads the strip layout whose shape LutTexture checks.
 */
#include "platform/render/CameraFilters.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Material.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

// Indexed by look number minus one, so the order must match VintageLook: entry 0 is F1977 (1) and
// entry 26 is XProII (27). Each string is also the last part of a resource path, so renaming one
// also changes which table is loaded.
constexpr const char* kVintageNames[] = {"F1977",    "Aden",     "Amaro",    "Brannan", "Crema",     "Earlybird", "Hefe",
                                         "Hudson",   "Inkwell",  "Juno",     "Kelvin",  "Lark",      "LoFi",      "Ludwig",
                                         "Mayfair",  "Nashville", "Perpetua", "Reyes",  "Rise",      "Sierra",    "Slumber",
                                         "Sutro",    "Toaster",  "Valencia", "Walden",  "Willow",    "XProII"};

void WarnOnce(const std::string& what) {
    // Lives for the whole run and is shared by the filters that warn, so a filter applied every
    // frame logs a given message once. The full text is the key: another path or number still gets
    // its own line.
    static std::set<std::string> warned;
    if (warned.insert(what).second) Log::Warning(what);
}

// The table texture at a built-in resource path, or null (warned once).
std::shared_ptr<Texture2D> LutTexture(const std::string& path) {
    auto tex = Resources::Load<Texture2D>(path);
    if (!tex) {
        WarnOnce("Camera filter: no colour table \"" + path + "\"; the picture is left as it is");
        return nullptr;
    }
    // A table of size N must be N*N by N: 256x16 passes with N = 16, while 256x256 fails. A height
    // of 1 is refused too, although 1x1 would fit the formula.
    if (tex->height() < 2 || tex->width() != tex->height() * tex->height()) {
        WarnOnce("Camera filter: \"" + path + "\" is not a colour table strip");
        return nullptr;
    }
    return tex;
}

bool LookUp(RenderTexture& image, const std::shared_ptr<Texture2D>& lut, float amount, bool nearest, float blocks) {
    // Having no table counts as success with nothing to do. It is tested before the device, so a
    // missing table is not reported as a missing device.
    if (!lut) return true;
    if (!RenderDevice::Acquire()) return false;
    Material m("Hidden/Filters/ColorLookup");
    m.SetTexture("_Lut", lut);
    m.SetFloat("_LutSize", static_cast<float>(lut->height()));
    m.SetFloat("_Amount", std::clamp(amount, 0.0f, 1.0f));
    m.SetFloat("_Nearest", nearest ? 1.0f : 0.0f);
    m.SetFloat("_Blocks", blocks);
    return GpuRenderer::Blit(image, &image, &m);
}

}  // namespace

ColorLut ColorLut::Make(int size, const std::function<glm::vec3(glm::vec3)>& look) {
    ColorLut t;
    // At least 2, because the loop divides by n - 1; at most 64, which already makes a 4096x64
    // strip of 1 MiB.
    t.size = std::clamp(size, 2, 64);
    const int n = t.size;
    // Filling with 255 makes alpha opaque; the loop writes only the three colour bytes of each
    // entry.
    t.strip.assign(static_cast<size_t>(n) * n * n * 4, 255);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const glm::vec3 in(r / float(n - 1), g / float(n - 1), b / float(n - 1));
                // Clamped so that the scaled value fits a byte: 1.3 is stored as 255, and 0.5 as
                // lround(127.5) = 128.
                const glm::vec3 out = glm::clamp(look(in), glm::vec3(0), glm::vec3(1));
                // Green picks the row, blue the n-wide tile within it and red the column within
                // that tile. With n = 2, cell (1, 0, 1) starts at (1*4 + 1*2 + 1) * 4 = byte 28,
                // the last pixel of the bottom row. Cell repeats this formula, so the two must
                // change together.
                const size_t at = (static_cast<size_t>(n - 1 - g) * n * n + static_cast<size_t>(b) * n + r) * 4;
                for (int k = 0; k < 3; ++k) t.strip[at + k] = static_cast<uint8_t>(std::lround(out[k] * 255));
            }
    return t;
}

std::shared_ptr<Texture2D> ColorLut::ToTexture() const {
    auto tex = std::make_shared<Texture2D>(size * size, size);
    // With a repeating wrap mode, filtered samples at the left edge would blend in colours from
    // the far end of the strip.
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->SetPixels(strip);
    return tex;
}

bool ColorLut::FromTexture(const Texture2D& texture, ColorLut& out) {
    const int n = texture.height();
    // The byte count is checked as well as the shape, because Cell indexes the strip without
    // looking at its length. On failure `out` keeps its old contents.
    if (n < 2 || texture.width() != n * n || texture.pixels().size() != static_cast<size_t>(n) * n * n * 4) return false;
    out.size = n;
    out.strip = texture.pixels();
    return true;
}

glm::vec3 ColorLut::Cell(int r, int g, int b) const {
    const int n = size;
    // A cell outside the table reads as black instead of the nearest edge cell; an empty table
    // (size 0) ends here too.
    if (n <= 0 || r < 0 || g < 0 || b < 0 || r >= n || g >= n || b >= n) return glm::vec3(0);
    const size_t at = (static_cast<size_t>(n - 1 - g) * n * n + static_cast<size_t>(b) * n + r) * 4;
    return glm::vec3(strip[at], strip[at + 1], strip[at + 2]) / 255.0f;
}

std::vector<CameraFilter*> CameraFilter::ChainOf(const Camera& camera) {
    std::vector<CameraFilter*> out;
    if (camera.IsDestroyed() || !camera.gameObject()) return out;
    for (CameraFilter* f : camera.gameObject()->GetComponents<CameraFilter>())
        if (!f->IsDestroyed() && f->enabled()) out.push_back(f);
    return out;
}

void CameraFilter::RunChain(const Camera& camera, RenderTexture& image) {
    // The result of Apply is not used here, so a filter that returns false does not keep later
    // ones from running.
    for (CameraFilter* f : ChainOf(camera)) f->Apply(image);
}

std::string VintageLookName(int look) { return look >= 1 && look <= 27 ? kVintageNames[look - 1] : ""; }

std::string LoFiPaletteName(int palette) {
    switch (palette) {
        case static_cast<int>(LoFiPalette::FinlalA): return "FinlalA";
        case static_cast<int>(LoFiPalette::PavanzA): return "PavanzA";
        case static_cast<int>(LoFiPalette::PavanzB): return "PavanzB";
        default: return "";
    }
}

bool FastVintageFilter::Apply(RenderTexture& image) {
    const std::string name = VintageLookName(static_cast<int>(Filter));
    if (name.empty()) {
        WarnOnce("FastVintageFilter: unknown look " + std::to_string(static_cast<int>(Filter)));
        return true;
    }
    return LookUp(image, LutTexture("Filters/Vintage/" + name), Amount, false, 0);
}

bool LoFiPaletteFilter::Apply(RenderTexture& image) {
    const std::string name = LoFiPaletteName(static_cast<int>(Palette));
    if (name.empty()) {
        WarnOnce("LoFiPaletteFilter: unknown palette " + std::to_string(static_cast<int>(Palette)));
        return true;
    }
    // Nearest lookup keeps colours on palette entries instead of blending between them. The
    // vintage filter passes false and 0 for these last two arguments.
    return LookUp(image, LutTexture("Filters/LoFi/" + name), Amount, true, std::max(1.0f, PixelSize));
}

bool BloomFilter::Apply(RenderTexture& image) {
    if (!RenderDevice::Acquire()) return false;
    Material m("Hidden/Filters/Bloom");
    // The limits apply to the uniforms only; the public fields keep whatever was set.
    m.SetFloat("_Threshold", std::clamp(Threshold, 0.0f, 1.0f));
    m.SetFloat("_Intensity", std::max(0.0f, Intensity));
    m.SetFloat("_Radius", std::clamp(Radius, 0.0f, 64.0f));
    return GpuRenderer::Blit(image, &image, &m);
}

bool ComicBookFilter::Apply(RenderTexture& image) {
    if (!RenderDevice::Acquire()) return false;
    Material m("Hidden/Filters/ComicBook");
    m.SetFloat("_Levels", std::clamp(Levels, 2.0f, 32.0f));
    m.SetFloat("_EdgeStrength", std::max(0.0f, EdgeStrength));
    m.SetFloat("_DotSize", std::clamp(DotSize, 2.0f, 64.0f));
    m.SetFloat("_Amount", std::clamp(Amount, 0.0f, 1.0f));
    return GpuRenderer::Blit(image, &image, &m);
}

void RegisterCameraFilterTypes() {
    {
        auto& t = EnumNames<VintageLook>::Table();
        // Cleared first because the loop appends: a second registration would otherwise list each
        // look twice. The palette table below is assigned whole and needs no clearing.
        t.clear();
        for (int i = 1; i <= 27; ++i) t.push_back({kVintageNames[i - 1], static_cast<VintageLook>(i)});
    }
    EnumNames<LoFiPalette>::Table() = {
        {"FinlalA", LoFiPalette::FinlalA}, {"PavanzA", LoFiPalette::PavanzA}, {"PavanzB", LoFiPalette::PavanzB}};
    TypeRegistry::Register<FastVintageFilter>("FastVintageFilter")
        .Field("Filter", &FastVintageFilter::Filter)
        .Field("Amount", &FastVintageFilter::Amount);
    TypeRegistry::Register<LoFiPaletteFilter>("LoFiPaletteFilter")
        .Field("Palette", &LoFiPaletteFilter::Palette)
        .Field("PixelSize", &LoFiPaletteFilter::PixelSize)
        .Field("Amount", &LoFiPaletteFilter::Amount);
    TypeRegistry::Register<BloomFilter>("BloomFilter")
        .Field("Threshold", &BloomFilter::Threshold)
        .Field("Intensity", &BloomFilter::Intensity)
        .Field("Radius", &BloomFilter::Radius);
    TypeRegistry::Register<ComicBookFilter>("ComicBookFilter")
        .Field("Levels", &ComicBookFilter::Levels)
        .Field("EdgeStrength", &ComicBookFilter::EdgeStrength)
        .Field("DotSize", &ComicBookFilter::DotSize)
        .Field("Amount", &ComicBookFilter::Amount);
}

}  // namespace platform
