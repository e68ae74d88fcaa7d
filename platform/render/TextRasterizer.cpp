/*
 * Lays out text and draws it into an RGBA texture that is white everywhere and carries the glyph
 * coverage in alpha. A request passes through font lookup, markup removal, line splitting,
 * optional wrapping and shaping with HarfBuzz, and FreeType then renders the glyphs one by one.
 * Measuring a line uses the same lookup and shaping. Open faces live in one shared cache behind a
 * mutex, which callers hold for as long as they use a face, since opening it at another size
 * changes it for everyone. Font lookup locks that mutex itself, so it has to finish before the
 * caller takes the lock.
 */
#include "platform/render/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Log.h"

namespace platform {

namespace {

// An open face together with the size last set on it. A path has a single entry, so asking for
// another size changes this one instead of adding a second.
struct FontFace {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    float pixelSize = 0;
};

// Neither Forget nor Open locks the mutex; the caller must already hold it.
struct Fonts {
    std::mutex mutex;
    FT_Library library = nullptr;
    // Remembers a failed start of FreeType, so that it is neither retried nor logged again. Forget
    // leaves this flag alone.
    bool libraryFailed = false;
    std::string fallbackDir = "/usr/share/fonts/truetype/dejavu";
    std::map<std::string, FontFace> faces;
    std::set<std::string> failed;  // logged once each

    // Closes the cached faces, which leaves earlier FontFace pointers dangling. Clearing the
    // failed paths as well lets them be tried again.
    void Forget() {
        for (auto& entry : faces) {
            hb_font_destroy(entry.second.hb);
            FT_Done_Face(entry.second.face);
        }
        faces.clear();
        failed.clear();
    }
};
Fonts& F() {
    static auto* f = new Fonts;  // used by the render thread until process exit
    return *f;
}

// Opens `path` at `pixelSize`; null (logged once per path) when it cannot be opened.
FontFace* Open(Fonts& f, const std::string& path, float pixelSize) {
    if (path.empty()) return nullptr;
    if (!f.library && !f.libraryFailed) {
        if (FT_Init_FreeType(&f.library) != 0) {
            f.libraryFailed = true;
            Log::Error("Text: FreeType could not be initialised; texts are not drawn");
        }
    }
    if (!f.library) return nullptr;
    auto it = f.faces.find(path);
    if (it == f.faces.end()) {
        if (f.failed.count(path)) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(f.library, path.c_str(), 0, &face) != 0) {
            f.failed.insert(path);
            Log::Error("Text: cannot open the font \"" + path + "\"; texts using it are not drawn");
            return nullptr;
        }
        it = f.faces.emplace(path, FontFace{face, nullptr, 0}).first;
    }
    FontFace& ff = it->second;
    // Sizes are given in points at 72 dpi, which makes a point equal to a pixel: 13.5 pixels
    // becomes 13.5 * 64 = 864.
    if (ff.pixelSize != pixelSize || !ff.hb) {
        // 26.6 fixed point keeps fractional sizes (a scaled canvas).
        FT_Set_Char_Size(ff.face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
        // HarfBuzz keeps scale data taken from the face, so it must be told about the new size or
        // its advances would still be those of the old one.
        if (ff.hb) hb_ft_font_changed(ff.hb);
        else ff.hb = hb_ft_font_create_referenced(ff.face);
        ff.pixelSize = pixelSize;
    }
    return &ff;
}

// The two lists run in parallel. After shaping, `codepoint` holds a glyph index of this face, no
// longer a Unicode value. Positions are in 1/64 pixel, `width` in whole pixels.
struct Shaped {
    std::vector<hb_glyph_info_t> infos;
    std::vector<hb_glyph_position_t> positions;
    float width = 0;
};

Shaped Shape(FontFace& ff, const std::string& line) {
    Shaped out;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(ff.hb, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // The arrays belong to the buffer, so they are copied before it is destroyed.
    out.infos.assign(info, info + n);
    out.positions.assign(pos, pos + n);
    for (unsigned i = 0; i < n; ++i) out.width += static_cast<float>(pos[i].x_advance) / 64.0f;
    hb_buffer_destroy(buf);
    return out;
}

// Drops the markup tags of rich text, keeping everything else (an unknown "<...>" stays as typed).
std::string StripRichText(const std::string& s) {
    static const char* kTags[] = {"b", "i", "color", "size", "material", "quad"};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i);
            if (close != std::string::npos) {
                std::string tag = s.substr(i + 1, close - i - 1);
                if (!tag.empty() && tag[0] == '/') tag.erase(0, 1);
                // Cuts off a value, so "color=red" is compared as "color". The match is exact and
                // case-sensitive, and tags need not be paired.
                tag = tag.substr(0, tag.find('='));
                if (std::any_of(std::begin(kTags), std::end(kTags), [&](const char* t) { return tag == t; })) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies just one character and looks again from the next, so in "a<<b>c" the first "<" is
        // kept, "<b>" is dropped and "a<c" remains.
        out += s[i++];
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& s) {
    // Starts with one line, so the result is never empty, even for empty text; Rasterize relies on
    // this when it subtracts one from the line count.
    std::vector<std::string> lines(1);
    for (char c : s) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    return lines;
}

// Greedy word wrap at spaces; a single word wider than the box stays on its own line.
std::vector<std::string> Wrap(FontFace& ff, const std::vector<std::string>& paragraphs, float width) {
    std::vector<std::string> out;
    for (const std::string& p : paragraphs) {
        std::string line;
        size_t i = 0;
        bool any = false;
        while (i <= p.size()) {
            size_t sp = p.find(' ', i);
            if (sp == std::string::npos) sp = p.size();
            const std::string word = p.substr(i, sp - i);
            const std::string candidate = any ? line + " " + word : word;
            // Shapes the whole candidate again, since kerning and spaces also count towards the
            // width. `any` keeps a too-wide first word from pushing an empty line ahead of it.
            if (any && Shape(ff, candidate).width > width) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
            // The last word ends at p.size(), so this steps past the end and stops the loop.
            i = sp + 1;
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace

void TextRasterizer::SetFallbackFontDirectory(const std::string& directory) {
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    f.Forget();
    f.fallbackDir = directory;
}

std::string TextRasterizer::ResolveFont(const std::string& font, bool bold, bool italic) {
    std::error_code ec;
    // Only a name containing a slash is taken as a file, and then bold and italic have no effect.
    // Other names get a face from the fallback directory.
    if (!font.empty() && font.find('/') != std::string::npos && std::filesystem::is_regular_file(font, ec)) return font;
    std::string dir;
    {
        // Held just long enough to copy the directory, leaving the file checks below outside the
        // lock.
        std::lock_guard lock(F().mutex);
        dir = F().fallbackDir;
    }
    const char* file = bold && italic ? "DejaVuSans-BoldOblique.ttf"
                       : bold         ? "DejaVuSans-Bold.ttf"
                       : italic       ? "DejaVuSans-Oblique.ttf"
                                      : "DejaVuSans.ttf";
    const std::filesystem::path styled = std::filesystem::path(dir) / file;
    if (std::filesystem::is_regular_file(styled, ec)) return styled.string();
    // fonts-dejavu-core lacks some styles on older releases: the regular face still draws the text.
    return (std::filesystem::path(dir) / "DejaVuSans.ttf").string();
}

float TextRasterizer::MeasureLine(const std::string& line, const std::string& font, float pixelSize) {
    const std::string path = ResolveFont(font, false, false);
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    FontFace* ff = Open(f, path, pixelSize);
    // Returns -1 when the font cannot be opened, which sets failure apart from the width 0 of an
    // empty line.
    return ff ? Shape(*ff, line).width : -1;
}

std::shared_ptr<Texture2D> TextRasterizer::Rasterize(const TextRequest& r) {
    // Written as a negated comparison so that a NaN size is rejected too.
    if (r.width <= 0 || r.height <= 0 || r.text.empty() || !(r.pixelSize > 0)) return nullptr;
    const int w = std::min(r.width, 4096), h = std::min(r.height, 4096);
    const std::string path = ResolveFont(r.font, r.bold, r.italic);
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    FontFace* ff = Open(f, path, std::min(r.pixelSize, 1024.0f));
    if (!ff) return nullptr;

    const std::string text = r.richText ? StripRichText(r.text) : r.text;
    std::vector<std::string> lines = SplitLines(text);
    if (r.wrap) lines = Wrap(*ff, lines, static_cast<float>(w));

    // Read after Open, because these metrics follow the size last set on the face.
    const FT_Size_Metrics& m = ff->face->size->metrics;
    const float ascender = static_cast<float>(m.ascender) / 64.0f;
    const float descender = static_cast<float>(m.descender) / 64.0f;  // negative
    const float lineHeight = static_cast<float>(m.height) / 64.0f * r.lineSpacing;
    // With three lines, a line height of 20, an ascender of 15 and a descender of -5, this gives 2
    // * 20 + 15 + 5 = 60; centred in a height of 100, the block starts at 20.
    const float block = static_cast<float>(lines.size() - 1) * lineHeight + ascender - descender;
    float top = 0;
    if (r.vertical == 1) top = (static_cast<float>(h) - block) / 2;
    else if (r.vertical == 2) top = static_cast<float>(h) - block;

    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;  // white, alpha 0
    for (size_t li = 0; li < lines.size(); ++li) {
        const Shaped s = Shape(*ff, lines[li]);
        float pen = 0;
        if (r.horizontal == 1) pen = (static_cast<float>(w) - s.width) / 2;
        else if (r.horizontal == 2) pen = static_cast<float>(w) - s.width;
        const float baseline = top + ascender + static_cast<float>(li) * lineHeight;
        for (size_t g = 0; g < s.infos.size(); ++g) {
            const hb_glyph_position_t& p = s.positions[g];
            // A glyph that fails to load is left out, but the pen still moves on by its advance.
            if (FT_Load_Glyph(ff->face, s.infos[g].codepoint, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot slot = ff->face->glyph;
                const FT_Bitmap& bm = slot->bitmap;
                const int gx = static_cast<int>(std::lround(pen + static_cast<float>(p.x_offset) / 64.0f)) + slot->bitmap_left;
                // Rows count downwards while both font offsets point up, hence the subtractions:
                // baseline 30 with a bitmap_top of 12 starts at row 18.
                const int gy = static_cast<int>(std::lround(baseline - static_cast<float>(p.y_offset) / 64.0f)) - slot->bitmap_top;
                // Only this mode stores one coverage byte per pixel, as the copy below expects;
                // bitmaps in other modes are not drawn.
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    for (unsigned y = 0; y < bm.rows; ++y) {
                        const int ty = gy + static_cast<int>(y);
                        if (ty < 0 || ty >= h) continue;
                        for (unsigned x = 0; x < bm.width; ++x) {
                            const int tx = gx + static_cast<int>(x);
                            if (tx < 0 || tx >= w) continue;
                            uint8_t& a = px[(static_cast<size_t>(ty) * w + tx) * 4 + 3];
                            // Taking the maximum keeps the empty corner of one glyph's bitmap from
                            // erasing a neighbour it overlaps.
                            a = std::max(a, bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + x]);
                        }
                    }
                }
            }
            // The pen keeps its fraction and only the drawing position is rounded, so rounding
            // errors do not add up along the line.
            pen += static_cast<float>(p.x_advance) / 64.0f;
        }
    }
    auto tex = std::make_shared<Texture2D>(w, h);
    tex->name = "Text";
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->SetPixels(px);
    return tex;
}

}  // namespace platform
