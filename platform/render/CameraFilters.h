#pragma once
// Image-effect filters for cameras: components on a camera's object that run over the camera's picture after
// its scene, post-processing and camera canvases (so over everything the camera shows), before any
// read-back. Every enabled filter component on the object joins the camera's chain in component order;
// one that is disabled or destroyed leaves it.
//
// The colour looks come from 3D colour lookup tables, stored as a strip picture (ColorLut below) among the
// built-in resources:
//   FastVintageFilter   "Filters/Vintage/<look name>"   (looks 1..27, see VintageLook)
//   LoFiPaletteFilter   "Filters/LoFi/<palette name>"   (palettes FinlalA 27, PavanzA 30, PavanzB 31)
// A look whose table is missing (or an unknown look number) leaves the picture unchanged and is logged once.
// `Amount` 0..1 mixes the original (0) with the look (1); values outside are clamped.
// BloomFilter and ComicBookFilter need no table.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Object.h"
#include "platform/assets/Texture.h"
#include "platform/render/RenderTexture.h"

namespace platform {

class Camera;

// A 3D colour lookup table of size N (N^3 entries), as an N*N wide, N high RGBA strip: entry (r, g, b)
// sits at column b * N + r, image row (N - 1 - g) counted from the top (so GL's row g). Inputs are the
// cell indices 0..N-1 of each channel; the filters interpolate between cells (vintage) or take the nearest
// cell (lo-fi).
struct ColorLut {
    int size = 0;
    std::vector<uint8_t> strip;  // size*size x size RGBA, rows top-down

    // Fills every cell from `look` (input and output 0..1 per channel).
    static ColorLut Make(int size, const std::function<glm::vec3(glm::vec3)>& look);
    // The strip as a texture, or a table from one (false when the picture is not an N*N x N strip).
    std::shared_ptr<Texture2D> ToTexture() const;
    static bool FromTexture(const Texture2D& texture, ColorLut& out);
    // The cell (r, g, b), 0..1; for tests and tools.
    glm::vec3 Cell(int r, int g, int b) const;
};

// Base of the filters: joins and leaves its camera's chain; Apply runs the effect over `image` in place.
class CameraFilter : public Component {
public:
    // False only when a device is needed and missing; a filter with nothing to do returns true.
    virtual bool Apply(RenderTexture& image) = 0;

    // The enabled, live filters on `camera`'s object, in component order.
    static std::vector<CameraFilter*> ChainOf(const Camera& camera);
    // Runs that chain over `image` (the camera's target or the screen).
    static void RunChain(const Camera& camera, RenderTexture& image);
};

enum class VintageLook {
    F1977 = 1, Aden, Amaro, Brannan, Crema, Earlybird, Hefe, Hudson, Inkwell, Juno, Kelvin, Lark, LoFi, Ludwig,
    Mayfair, Nashville, Perpetua, Reyes, Rise, Sierra, Slumber, Sutro, Toaster, Valencia, Walden, Willow, XProII
};
enum class LoFiPalette { FinlalA = 27, PavanzA = 30, PavanzB = 31 };

// Names of the looks and palettes as their tables are named; "" for a number that names none.
std::string VintageLookName(int look);
std::string LoFiPaletteName(int palette);

class FastVintageFilter : public CameraFilter {
public:
    VintageLook Filter = VintageLook::F1977;
    float Amount = 1;
    bool Apply(RenderTexture& image) override;
};

// Colours snap to the palette's nearest entry, and the picture to blocks: `PixelSize` blocks across its
// width (at least 1; 128 on a 720 px picture gives blocks of about 5.6 px).
class LoFiPaletteFilter : public CameraFilter {
public:
    LoFiPalette Palette = LoFiPalette::PavanzA;
    float PixelSize = 128;
    float Amount = 1;
    bool Apply(RenderTexture& image) override;
};

// A soft glow around the bright parts: what is brighter than `Threshold` (luma, 0..1) is blurred over
// `Radius` pixels and added with `Intensity`.
class BloomFilter : public CameraFilter {
public:
    float Threshold = 0.6f;
    float Intensity = 1.2f;
    float Radius = 6;
    bool Apply(RenderTexture& image) override;
};

// Comic-book print: colours posterised to `Levels` steps per channel, dark ink along edges, a dot screen
// in the mid tones.
class ComicBookFilter : public CameraFilter {
public:
    float Levels = 4;
    float EdgeStrength = 1;
    float DotSize = 6;
    float Amount = 1;
    bool Apply(RenderTexture& image) override;
};

// Registers the four filters with the component registry. Safe to call again.
void RegisterCameraFilterTypes();

}  // namespace platform
