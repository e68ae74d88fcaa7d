#pragma once
// Text to pixels for the UI: HarfBuzz shapes each line, FreeType rasterises the glyphs. The result is a
// texture of the requested size, white, with the glyph coverage in alpha, so a material colour tints it.
//
// Fonts: a font name that is an existing file path is used as is; every other name (content names fonts
// such as "Arial" that this machine does not have) falls back to the DejaVu family from the Debian package
// fonts-dejavu-core, by style. When no font file can be opened the text is not drawn and the failure is
// logged once per path.
#include <memory>
#include <string>

#include "platform/assets/Texture.h"

namespace platform {

struct TextRequest {
    std::string text;      // UTF-8; "\n" breaks lines
    std::string font;      // a file path, or a name resolved as above
    bool bold = false;
    bool italic = false;
    float pixelSize = 14;  // em size in target pixels
    int width = 0, height = 0;  // texture size in pixels
    int horizontal = 0;    // 0 left, 1 centre, 2 right
    int vertical = 0;      // 0 upper, 1 middle, 2 lower
    float lineSpacing = 1;
    bool wrap = true;      // break lines at spaces to fit the width
    bool richText = false; // strip <b>, <i>, <color=..>, <size=..> tags instead of printing them
};

class TextRasterizer {
public:
    // Null when the size is empty, the text is empty or no font can be opened.
    static std::shared_ptr<Texture2D> Rasterize(const TextRequest& request);
    // The font file a request would use ("" when none can be found).
    static std::string ResolveFont(const std::string& font, bool bold, bool italic);
    // Where the fallback family is looked for (default "/usr/share/fonts/truetype/dejavu"); tests point it
    // elsewhere. Changing it forgets the fonts opened so far and which failures were logged.
    static void SetFallbackFontDirectory(const std::string& directory);
    // Width in pixels of one shaped line (no wrapping), or -1 without a font.
    static float MeasureLine(const std::string& line, const std::string& font, float pixelSize);
};

}  // namespace platform
