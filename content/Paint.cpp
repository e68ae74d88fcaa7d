/*
 * Rasterises simple shapes into a float RGBA image and hands it out as PNG bytes or as a texture.
 * The shape methods test pixel centres, turn the distance to the shape's edge into a coverage from
 * 0 to 1, and leave the colour change to Blend. Later calls cover earlier ones, so the order of
 * calls is the order of layers. Texture loads the bytes made by Png, so both outputs share the
 * same 8-bit rounding.
 */
#include "content/Paint.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/ImageCodec.h"

namespace tavimo_content {

Canvas::Canvas(int width, int height, glm::vec4 fill) : w_(width), h_(height), px_(size_t(width) * height, fill) {}

// Source-over blending with straight alpha. Half-opaque red over opaque white: a is 0.5, outA is
// 1, and the result is (1, 0.5, 0.5). Pixels outside the canvas are dropped, so shapes may hang
// over its edge.
void Canvas::Blend(int x, int y, glm::vec4 c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    glm::vec4& d = px_[size_t(y) * w_ + x];
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    const float outA = a + d.a * (1 - a);
    // Two fully transparent layers would otherwise divide by zero below.
    if (outA <= 0) {
        d = glm::vec4(0);
        return;
    }
    const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1 - a)) / outA;
    d = glm::vec4(rgb, outA);
}

void Canvas::Ellipse(glm::vec2 c, glm::vec2 r, glm::vec4 colour) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const glm::vec2 p((x + 0.5f - c.x) / r.x, (y + 0.5f - c.y) / r.y);
            // Scaling by the smaller radius is exact for circles and approximate for long
            // ellipses. Both radii must be non-zero.
            const float d = (1 - glm::length(p)) * std::min(r.x, r.y);  // ~ pixels inside the edge
            Blend(x, y, colour, std::clamp(d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Rect(glm::vec2 mn, glm::vec2 mx, glm::vec4 colour, float radius) {
    const glm::vec2 c = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const glm::vec2 q = glm::abs(glm::vec2(x + 0.5f, y + 0.5f) - c) - half + glm::vec2(radius);
            // Signed distance to a rounded box, negative inside. A side on a whole pixel stays
            // sharp: centres 0.5 outside get coverage 0, those 0.5 inside get 1.
            const float dist = glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            Blend(x, y, colour, std::clamp(0.5f - dist, 0.0f, 1.0f));
        }
}

void Canvas::Line(glm::vec2 a, glm::vec2 b, float width, glm::vec4 colour) {
    const glm::vec2 ab = b - a;
    // The floor keeps the division defined when a equals b, which then draws a round dot.
    const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
            const float d = glm::length(p - (a + ab * t)) - width * 0.5f;
            Blend(x, y, colour, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

void Canvas::Arc(glm::vec2 c, glm::vec2 r, float a0, float a1, float width, glm::vec4 colour) {
    // Neighbouring chords overlap at their joints, so a translucent colour would blend twice
    // there.
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        const float t0 = glm::radians(a0 + (a1 - a0) * i / steps), t1 = glm::radians(a0 + (a1 - a0) * (i + 1) / steps);
        Line(c + r * glm::vec2(std::cos(t0), std::sin(t0)), c + r * glm::vec2(std::cos(t1), std::sin(t1)), width, colour);
    }
}

void Canvas::Stripes(float period, float width, glm::vec4 colour) {
    for (int y = 0; y < h_; ++y)
        if (std::fmod(static_cast<float>(y), period) < width)
            for (int x = 0; x < w_; ++x) Blend(x, y, colour, 1);
}

std::vector<uint8_t> Canvas::Png() const {
    std::vector<uint8_t> rgba(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i)
        for (int k = 0; k < 4; ++k)
            rgba[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(px_[i][k], 0.0f, 1.0f) * 255));
    return platform::EncodePng(rgba, w_, h_);
}

std::shared_ptr<platform::Texture2D> Canvas::Texture(const std::string& name) const {
    auto t = std::make_shared<platform::Texture2D>(w_, h_);
    t->name = name;
    const auto png = Png();
    t->LoadImage(png);
    return t;
}

glm::vec4 Rgb(int r, int g, int b, int a) { return glm::vec4(r, g, b, a) / 255.0f; }
glm::vec4 Shade(glm::vec4 c, float f) {
    // A factor of 0.85 scales the colour down, 1.3 mixes in 30% white, and 2 or more gives white.
    if (f <= 1) return glm::vec4(glm::vec3(c) * f, c.a);
    return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1), std::min(f - 1, 1.0f)), c.a);
}

}  // namespace tavimo_content
